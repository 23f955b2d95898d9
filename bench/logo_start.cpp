// bench_logo_start: logo as mainwindow/main.cpp starts it, ending as soon as the
// main window has painted for the first time. run.sh times it as a whole
// process against bench_qt_minimal, in the library folder, offscreen.

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "library/ProgramValues.h"
#include "mainwindow/LibraryCheck.h"
#include "mainwindow/frmVistrel.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/ProgramStyle.h"
#include "platform/toolkit/QtDialogService.h"

namespace {

// Ends the event loop once the watched widget has painted.
class QuitOnPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool quitting_ = false;
};

}  // namespace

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
    QuitOnPaint quitOnPaint;
    window.surface->installEventFilter(&quitOnPaint);
    window.Form_Load();
    window.showAndActivate();
    return QApplication::exec();
}
