#pragma once
// Ends the process once the watched widget has painted for the first time:
// the end of a start-up that the whole-process benchmarks time. A window is
// painted and flushed in one go; the first timer or queued call that the
// event loop delivers after that paint ends the process before it runs, so
// that work a program queues for after its first paint (logo builds its tree
// then) is not timed, nor is tearing the program down.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace vistrel::bench {

class QuitOnPaint : public QObject {
public:
    explicit QuitOnPaint(QObject* widget) : widget_(widget) {
        widget->installEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && watched == widget_ && event->type() == QEvent::Paint) {
            painted_ = true;
            // Something to deliver after the paint, should nothing else come.
            QTimer::singleShot(0, this, [] {});
        } else if (painted_ && (event->type() == QEvent::MetaCall || event->type() == QEvent::Timer)) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        return false;
    }

private:
    QObject* widget_;
    bool painted_ = false;
};

}  // namespace vistrel::bench
