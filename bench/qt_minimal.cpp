// bench_qt_minimal: the floor for logo's start-up, a Qt Widgets program that
// shows one empty window and ends as soon as it has painted.

#include <QApplication>
#include <QWidget>

#include "bench/QuitOnPaint.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(593, 370);  // about the size of logo's window
    vistrel::bench::QuitOnPaint quitOnPaint(&window);
    window.show();
    return QApplication::exec();
}
