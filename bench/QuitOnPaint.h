#pragma once
// Ends the event loop once the watched widget has painted for the first time:
// the end of a start-up that the whole-process benchmarks time.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace vistrel::bench {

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

}  // namespace vistrel::bench
