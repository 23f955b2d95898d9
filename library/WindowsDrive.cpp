/*
 * Answers whether screens put into values.WinDir would be shown by what starts from drive C:, as
 * nullopt or as a refusal in words. notAScreenDrive judges the system first, through lookAtDriveC,
 * and only then the Windows folder, so a wrong system is told before a missing folder.
 * lookAtDriveC supplies the look with a mapping from DOS paths to paths below BootRoot.
 */
#include "library/WindowsDrive.h"

#include "platform/fs/ShownText.h"
#include "platform/fs/WinPath.h"

namespace vistrel {
namespace {

// "C:\WINDOWS" for "c:\windows\", the way the finder spells a folder.
std::string folderText(const std::string& path) {
    // Text that does not parse, or is not absolute, comes back as it came; the parser's reason is
    // dropped.
    std::string reason;
    auto parsed = fs::parseWinPath(path, reason);
    if (!parsed || parsed->anchor != fs::WinPath::Anchor::Absolute) return path;
    return fs::joinWinPath(parsed->drive, parsed->parts);
}

}  // namespace

BootDriveLook lookAtDriveC(const fs::FileSystem& fs, const ProgramValues& values, VersionLook versionLook) {
    // BootRoot names drive C: in the program's own spelling; the look reads it as DOS does.
    const std::string boot = folderText(values.BootRoot);
    // Swaps the three characters of "C:\" for boot: "C:\WINDOWS\WIN.COM" becomes boot followed by
    // "WINDOWS\WIN.COM". Other letters pass unchanged, so a Windows folder on D: is looked for
    // there.
    return lookAtBootDrive(fs, [&](const std::string& dosPath) {
        return dosPath.starts_with("C:\\") ? std::optional<std::string>(boot + dosPath.substr(3)) : dosPath;
    }, versionLook);
}

// Nothing is put between the two, so BootRoot has to end in a backslash.
std::string msdosSysPath(const ProgramValues& values) { return values.BootRoot + "MSDOS.SYS"; }

std::optional<std::string> notAScreenDrive(const fs::FileSystem& fs, const ProgramValues& values) {
    // Before every change: no look-up more than the system needs.
    const BootDriveLook look = lookAtDriveC(fs, values, VersionLook::WinVerOnly);
    const std::string windows = folderText(values.WinDir);
    switch (look.system) {
        case WindowsSystem::Dos:
            return "drive C: holds DOS without Windows 95, 98 or ME, which shows none of these screens";
        case WindowsSystem::Windows3:
            return "drive C: holds Windows 3.x (WIN.COM in " + fs::shownPath(look.windowsFolder) +
                   ", no MSDOS.SYS of Windows 95, 98 or ME), which shows none of these screens";
        case WindowsSystem::Windows9x:
            if (!look.namedFolder.empty() && !fs::sameName(look.namedFolder, windows))
                return "Windows reads its screens from " + fs::shownPath(look.namedFolder) + ", as MSDOS.SYS names it, "
                       "not from " + fs::shownPath(windows) + "; choose drive C: again (Windows Drive, or vistrel drive C:)";
            break;
        case WindowsSystem::None: break;
    }
    // Reached by Windows 9x and by a drive with no system at all. A file under the folder's name
    // counts as not there, as does NotFound for that very path; another error, or NotFound for a
    // different path, is told in the file system's own words.
    auto folder = fs.attributes(windows);
    if (folder && folder->folder) return std::nullopt;
    if (folder || (folder.error().code == fs::ErrorCode::NotFound && folder.error().path == windows))
        return "the Windows folder " + fs::shownPath(windows) + " is not there";
    return fs::escapedText(folder.error().message());
}

}  // namespace vistrel
