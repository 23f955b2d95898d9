// bench_logo_start: logo started as its main() starts it, ending as soon as the
// main window has painted for the first time. run.sh times it as a whole
// process against bench_qt_minimal, in the library folder, offscreen.

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "mainwindow/Startup.h"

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
    vistrel::LogoProgram logo;
    if (!vistrel::startLogo(logo)) return 1;
    // The first paint happens in the event loop, after the filter is in place.
    QuitOnPaint quitOnPaint;
    logo.window->surface->installEventFilter(&quitOnPaint);
    return QApplication::exec();
}
