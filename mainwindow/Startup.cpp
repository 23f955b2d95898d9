#include "mainwindow/Startup.h"

#include <QApplication>

#include "dialogs/frmDrive.h"
#include "mainwindow/LibraryCheck.h"
#include "platform/toolkit/ProgramStyle.h"

namespace vistrel {

bool startLogo(LogoProgram& logo) {
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION));
    useProgramStyle();
    const auto drivesIni = logo.settings.configHome / "vistrel" / "drives.ini";
    std::error_code ec;
    // The start-up screen the Windows Drive window asked for, turned on or
    // off once the window works on that drive.
    std::optional<bool> startupScreen;
    if (!std::filesystem::exists(std::filesystem::symlink_status(drivesIni, ec))) {
        frmDrive choice(logo.settings, logo.findPlaces, *logo.dialogs);
        if (choice.exec() == QDialog::Accepted) {
            logo.fs = fs::FileSystem::fromEnvironment(logo.settings);
            startupScreen = choice.startupScreenWanted;
        }
    }
    if (!libraryIsReachable(logo.fs, *logo.dialogs, drivesIni)) return false;
    // A drive that cannot be used is told, and Windows Drive opens on it, until
    // one that can is chosen; Cancel ends the program as before.
    while (!drivesAreUsable(logo.fs, *logo.dialogs, drivesIni)) {
        frmDrive choice(logo.settings, logo.findPlaces, *logo.dialogs);
        if (choice.exec() != QDialog::Accepted) return false;
        logo.fs = fs::FileSystem::fromEnvironment(logo.settings);
        startupScreen = choice.startupScreenWanted;
        if (!libraryIsReachable(logo.fs, *logo.dialogs, drivesIni)) return false;
    }
    // While the window is made: it shows the screens installed on C:. The
    // window's building slows down when another thread runs beside it
    // (mostly Qt's first loading of fonts), so only this small read goes
    // alongside it.
    logo.fs.readAhead("C:\\");
    (void)fixProgramValues(logo.values, logo.fs, Program::Logo);  // reachable, as checked above
    PicturesAhead pictures = frmVistrel::makePicturesAhead(logo.values, logo.fs);
    logo.window = std::make_unique<frmVistrel>(logo.values, logo.fs, *logo.dialogs);
    logo.window->driveSettings = logo.settings;
    logo.window->findPlaces = logo.findPlaces;
    logo.window->usePicturesAhead(std::move(pictures));
    logo.window->Form_Load();
    if (startupScreen) logo.window->applyStartupScreen(*startupScreen);
    // While the window is shown and painted: its tree is built after that.
    logo.window->useScanAhead(ScanAhead(logo.fs, logo.values, kMaxSetCount));
    logo.window->showAndActivate();
    return true;
}

}  // namespace vistrel
