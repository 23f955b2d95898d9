#include "mainwindow/LibraryCheck.h"

#include "platform/fs/HostNames.h"

namespace vistrel {

bool libraryIsReachable(const fs::FileSystem& fs, DialogService& dialogs, const std::filesystem::path& drivesIni) {
    if (!fs.currentDirectory().empty()) return true;
    dialogs.message(failureMessage(
        QStringLiteral("Vistrel cannot use the folder %1 as its library: no drive that %2 maps holds it.\n\n"
                       "Map a drive to it in that file, or start Vistrel in a folder on a mapped drive.")
            .arg(QString::fromStdString(fs::hostWorkingDirectory().string()), QString::fromStdString(drivesIni.string()))));
    return false;
}

}  // namespace vistrel
