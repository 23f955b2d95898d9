// bench_logo_start: logo started as its main() starts it, ending as soon as the
// main window has painted for the first time, or with --ready as soon as its
// tree is complete and takes clicks. run.sh times it as a whole process
// against bench_qt_minimal and bench_qt_window, in the library folder, offscreen.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/QuitOnPaint.h"
#include "mainwindow/Startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool ready = argc > 1 && std::strcmp(argv[1], "--ready") == 0;
    vistrel::LogoProgram logo;
    if (!vistrel::startLogo(logo)) return 1;
    if (ready) {
        // Ended the moment the tree is complete, as the first paint's end is:
        // tearing the program down is not part of its start-up.
        QObject::connect(logo.window.get(), &vistrel::frmVistrel::treeRebuilt, [] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
        return QApplication::exec();
    }
    // The first paint happens in the event loop, after the filter is in place.
    vistrel::bench::QuitOnPaint quitOnPaint(logo.window->surface);
    return QApplication::exec();
}
