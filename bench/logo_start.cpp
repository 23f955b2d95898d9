// bench_logo_start: logo started as its main() starts it, ending as soon as the
// main window has painted for the first time. run.sh times it as a whole
// process against bench_qt_minimal, in the library folder, offscreen.

#include <QApplication>

#include "bench/QuitOnPaint.h"
#include "mainwindow/Startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    vistrel::LogoProgram logo;
    if (!vistrel::startLogo(logo)) return 1;
    // The first paint happens in the event loop, after the filter is in place.
    vistrel::bench::QuitOnPaint quitOnPaint;
    logo.window->surface->installEventFilter(&quitOnPaint);
    return QApplication::exec();
}
