/*
 * Start-up checks that return true in silence, or show one message with the path concerned and
 * return false, so that the caller has only to stop.
 */
#include "mainwindow/LibraryCheck.h"

#include "platform/fs/host/HostNames.h"

namespace vistrel {

bool libraryIsReachable(const fs::FileSystem& fs, DialogService& dialogs, const std::filesystem::path& drivesIni) {
    // Without a Windows path to show, the message names the folder by its host path.
    if (!fs.currentDirectory().empty()) return true;
    dialogs.message(failureMessage(
        QStringLiteral("Vistrel cannot use the folder %1 as its library: no drive that %2 maps holds it.\n\n"
                       "Map a drive to it in that file, or start Vistrel in a folder on a mapped drive.")
            .arg(QString::fromStdString(fs::hostWorkingDirectory().string()), QString::fromStdString(drivesIni.string()))));
    return false;
}

bool enterLibrary(const fs::Result<std::filesystem::path>& folder, DialogService& dialogs) {
    std::error_code ec;
    // With ec given, current_path reports a failure there instead of throwing. When folder holds
    // an error nothing is entered and ec stays clear, so the next line has to test both.
    if (folder) std::filesystem::current_path(*folder, ec);
    if (folder && !ec) return true;
    // A folder that could not be entered takes its reason from ec; one that was never obtained
    // brings its own path and reason.
    const QString path = QString::fromStdString(folder ? folder->string() : folder.error().path);
    const QString reason = QString::fromStdString(folder ? ec.message() : folder.error().reason);
    dialogs.message(failureMessage(QStringLiteral("Vistrel cannot open the library %1: %2.").arg(path, reason)));
    return false;
}

bool drivesAreUsable(const fs::FileSystem& fs, DialogService& dialogs, const std::filesystem::path& drivesIni) {
    const fs::Status usable = fs.checkDrives();
    if (usable) return true;
    dialogs.message(failureMessage(
        QStringLiteral("Vistrel cannot use the disk image %1 that %2 maps as a drive: %3.")
            .arg(QString::fromStdString(usable.error().path), QString::fromStdString(drivesIni.string()),
                 QString::fromStdString(usable.error().reason))));
    return false;
}

}  // namespace vistrel
