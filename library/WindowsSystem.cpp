#include "library/WindowsSystem.h"

#include <cctype>
#include <vector>

#include "library/MsDosSys.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"

namespace vistrel {
namespace {

// The files in the root of a drive DOS starts from: MS-DOS's and Windows 9x's
// kernel, PC DOS's, FreeDOS's, and the command interpreter.
constexpr const char* kDosFiles[] = {"IO.SYS", "MSDOS.SYS", "IBMBIO.COM", "IBMDOS.COM", "KERNEL.SYS", "COMMAND.COM"};

bool isFile(const fs::FileSystem& fs, const std::string& path) {
    auto a = fs.attributes(path);
    return a && !a->folder;
}

bool isFolder(const fs::FileSystem& fs, const std::string& path) {
    auto a = fs.attributes(path);
    return a && a->folder;
}

// Without WinVer= (Windows 95 before OSR2 writes none), the folders only
// later ones make: that of the drivers Windows 98 brought (WDM), which ME
// has too, then System Restore's of Windows ME. Look-ups only, the first in
// the Windows folder, whose listing the look at its screens needs anyway.
WindowsVersion versionOf(const fs::FileSystem& fs, const std::string& msdosSys,
                         const std::optional<std::string>& windowsFolder, VersionLook look) {
    WindowsVersion version;
    version.winVer = winVerOf(msdosSys);
    if (!version.winVer.empty()) {
        version.name = versionName(version.winVer);
        return version;
    }
    if (!windowsFolder || look == VersionLook::WinVerOnly) return version;
    if (!isFolder(fs, *windowsFolder + "\\SYSTEM32\\DRIVERS")) version.name = "Windows 95";
    else if (isFolder(fs, *windowsFolder + "\\SYSTEM\\RESTORE")) version.name = "Windows ME";
    else version.name = "Windows 98 or 98 SE";
    return version;
}

// The folder a Windows path names, "D:\WINDOWS", or "" when it names none.
std::string folderPath(const std::string& text) {
    std::string reason;
    auto parsed = fs::parseWinPath(text, reason);
    if (!parsed || parsed->anchor != fs::WinPath::Anchor::Absolute || parsed->parts.empty()) return {};
    return fs::joinWinPath(char(std::toupper(static_cast<unsigned char>(parsed->drive))), parsed->parts);
}

}  // namespace

BootDriveLook lookAtBootDrive(const fs::FileSystem& fs, const DosPathOnDrive& onDrive, VersionLook versionLook) {
    auto on = [&](const std::string& dosPath) -> std::optional<std::string> {
        return onDrive ? onDrive(dosPath) : std::optional<std::string>(dosPath);
    };
    BootDriveLook look;
    const std::string msdosSys = on("C:\\MSDOS.SYS").value_or("C:\\MSDOS.SYS");
    if (auto text = fs.readFile(msdosSys); text && isWindowsMsDosSys(*text)) {
        // Windows 9x's settings, where DOS keeps its kernel: a [Paths] section naming the Windows folder.
        if (auto winDir = fs::profileValue(*text, "Paths", "WinDir")) {
            look.system = WindowsSystem::Windows9x;
            look.namedFolder = folderPath(*winDir);
            std::optional<std::string> where;
            if (!look.namedFolder.empty())
                if (where = on(look.namedFolder); where && isFolder(fs, *where)) look.windowsFolder = look.namedFolder;
            if (look.windowsFolder.empty()) where.reset();
            look.startupScreenOff = startupScreenOff(*text);
            look.version = versionOf(fs, *text, where, versionLook);
            return look;
        }
    }
    // Windows 3.x: C:\WINDOWS first, then any folder of the root.
    if (isFile(fs, on("C:\\WINDOWS\\WIN.COM").value_or(""))) {
        look.system = WindowsSystem::Windows3;
        look.windowsFolder = "C:\\WINDOWS";
        return look;
    }
    const std::string root = on("C:\\").value_or("C:\\");
    if (auto folders = fs.listFolder(root, fs::Filter::Folders)) {
        for (const fs::FolderEntry& entry : *folders) {
            if (!entry.folder || !isFile(fs, root + entry.name + "\\WIN.COM")) continue;
            look.system = WindowsSystem::Windows3;
            look.windowsFolder = "C:\\" + entry.name;
            return look;
        }
    }
    for (const char* file : kDosFiles)
        if (isFile(fs, root + file)) look.system = WindowsSystem::Dos;
    return look;
}

std::string_view systemName(WindowsSystem system) {
    switch (system) {
        case WindowsSystem::None: return "no system";
        case WindowsSystem::Dos: return "DOS without Windows";
        case WindowsSystem::Windows3: return "Windows 3.x";
        case WindowsSystem::Windows9x: return "Windows 95, 98 or ME";
    }
    return "no system";
}

}  // namespace vistrel
