/*
 * Fills a FatVolumeLook for drive C: in three steps: a listing of the root proves the drive
 * readable, lookAtBootDrive supplies the system and Windows folder, and isFile checks for each
 * screen. The folder must be known before the last step, as two of the screens are sought inside
 * it.
 */
#include "finder/WindowsLook.h"

#include <optional>
#include <string>

namespace vistrel::finder {
namespace {

// Where Windows 95 shows its three screens from: the root and the Windows folder.
constexpr const char* kScreenNames[] = {"LOGO.SYS", "LOGOW.SYS", "LOGOS.SYS"};

bool isFile(const fs::FileSystem& fs, const std::optional<std::string>& path) {
    // A DOS path that onDrive could not place counts as a missing file; so does a folder of that
    // name.
    if (!path) return false;
    auto a = fs.attributes(*path);
    return a && !a->folder;
}

}  // namespace

FatVolumeLook lookForWindows(const fs::FileSystem& fs, const DosPathOnDrive& onDrive) {
    // Without onDrive the DOS path is used unchanged.
    auto on = [&](const std::string& dosPath) -> std::optional<std::string> {
        return onDrive ? onDrive(dosPath) : std::optional<std::string>(dosPath);
    };
    FatVolumeLook look;
    // One listing tells whether the drive can be read at all.
    if (auto root = fs.listFolder(on("C:\\").value_or("C:\\"), fs::Filter::Hidden); !root) {
        look.problem = root.error().reason;
        return look;
    }
    const BootDriveLook boot = lookAtBootDrive(fs, onDrive);
    look.system = boot.system;
    look.windowsFolder = boot.windowsFolder;
    look.startupScreenOff = boot.startupScreenOff;
    look.version = boot.version;
    // The empty folder is tested first, so a system found without a Windows folder still gives
    // None.
    look.clue = boot.windowsFolder.empty()                       ? WindowsClue::None
                : boot.system == WindowsSystem::Windows9x ? WindowsClue::MsDosSys
                                                                 : WindowsClue::WinCom;
    look.screens[0] = isFile(fs, on(std::string("C:\\") + kScreenNames[0]));
    // Slots 1 and 2 live in the Windows folder, such as C:\WINDOWS\LOGOW.SYS for slot 1; with no
    // folder they are not looked for.
    if (!look.windowsFolder.empty()) {
        for (int slot = 1; slot < 3; ++slot) look.screens[slot] = isFile(fs, on(look.windowsFolder + "\\" + kScreenNames[slot]));
    }
    return look;
}

}  // namespace vistrel::finder
