#include "platform/finder/WindowsLook.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"

namespace vistrel::finder {
namespace {

// Where Windows 95 shows its three screens from: the root and the Windows folder.
constexpr const char* kScreenNames[] = {"LOGO.SYS", "LOGOW.SYS", "LOGOS.SYS"};

// Windows 95 writes MSDOS.SYS as a text file of a few kilobytes; the DOS
// before it kept its kernel under that name.
constexpr std::size_t kMsDosSysLimit = 64 * 1024;

bool isFile(const fs::FileSystem& fs, const std::string& path) {
    auto a = fs.attributes(path);
    return a && !a->folder;
}

bool isFolder(const fs::FileSystem& fs, const std::string& path) {
    auto a = fs.attributes(path);
    return a && a->folder;
}

// WinDir's folder on this volume, "C:\WINDOWS", if it is there.
std::optional<std::string> folderFromMsDosSys(const fs::FileSystem& fs) {
    auto text = fs.readFile("C:\\MSDOS.SYS");
    if (!text || text->size() > kMsDosSysLimit) return std::nullopt;
    auto winDir = fs::profileValue(*text, "Paths", "WinDir");
    if (!winDir) return std::nullopt;
    std::string reason;
    auto parsed = fs::parseWinPath(*winDir, reason);
    // The volume is C: here, whatever letter Windows gave it.
    if (!parsed || parsed->anchor != fs::WinPath::Anchor::Absolute || parsed->parts.empty()) return std::nullopt;
    const std::string folder = fs::joinWinPath('C', parsed->parts);
    if (!isFolder(fs, folder)) return std::nullopt;
    return folder;
}

std::optional<std::string> folderWithWinCom(const fs::FileSystem& fs) {
    if (isFile(fs, "C:\\WINDOWS\\WIN.COM")) return std::string("C:\\WINDOWS");
    auto folders = fs.listFolder("C:\\", fs::Filter::Folders);
    if (!folders) return std::nullopt;
    for (const fs::FolderEntry& entry : *folders)
        if (entry.folder && isFile(fs, "C:\\" + entry.name + "\\WIN.COM")) return "C:\\" + entry.name;
    return std::nullopt;
}

}  // namespace

FatVolumeLook lookForWindows(const fs::FileSystem& fs) {
    FatVolumeLook look;
    // One listing tells whether the drive can be read at all.
    if (auto root = fs.listFolder("C:\\", fs::Filter::Hidden); !root) {
        look.problem = root.error().reason;
        return look;
    }
    if (auto folder = folderFromMsDosSys(fs)) {
        look.windowsFolder = *folder;
        look.clue = WindowsClue::MsDosSys;
    } else if (auto withWinCom = folderWithWinCom(fs)) {
        look.windowsFolder = *withWinCom;
        look.clue = WindowsClue::WinCom;
    }
    look.screens[0] = isFile(fs, std::string("C:\\") + kScreenNames[0]);
    if (!look.windowsFolder.empty()) {
        for (int slot = 1; slot < 3; ++slot) look.screens[slot] = isFile(fs, look.windowsFolder + "\\" + kScreenNames[slot]);
    }
    return look;
}

}  // namespace vistrel::finder
