// logo: the Vistrel main program. Started in the library folder, which it
// manages for as long as it runs.

#include <QApplication>

#include "library/ProgramValues.h"
#include "mainwindow/LibraryCheck.h"
#include "mainwindow/frmVistrel.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/ProgramStyle.h"
#include "platform/toolkit/QtDialogService.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationVersion(QStringLiteral("3.0"));
    vistrel::useProgramStyle();

    vistrel::fs::FileSystem fs = vistrel::fs::FileSystem::fromEnvironment();
    vistrel::ProgramValues values;
    vistrel::QtDialogService dialogs(fs);
    const auto drivesIni = vistrel::fs::Environment::fromProcess().configHome / "vistrel" / "drives.ini";
    if (!vistrel::libraryIsReachable(fs, dialogs, drivesIni)) return 1;
    vistrel::frmVistrel window(values, fs, dialogs);
    window.Form_Load();
    window.showAndActivate();
    return QApplication::exec();
}
