#include "mainwindow/Startup.h"

#include <QApplication>

#include "mainwindow/LibraryCheck.h"
#include "platform/toolkit/ProgramStyle.h"

namespace vistrel {

bool startLogo(LogoProgram& logo) {
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION));
    useProgramStyle();
    const auto drivesIni = fs::Environment::fromProcess().configHome / "vistrel" / "drives.ini";
    if (!libraryIsReachable(logo.fs, logo.dialogs, drivesIni)) return false;
    if (!drivesAreUsable(logo.fs, logo.dialogs, drivesIni)) return false;
    logo.fs.readAhead("C:\\");  // while the window is made; it shows the screens installed there
    logo.window = std::make_unique<frmVistrel>(logo.values, logo.fs, logo.dialogs);
    logo.window->Form_Load();
    logo.window->showAndActivate();
    return true;
}

}  // namespace vistrel
