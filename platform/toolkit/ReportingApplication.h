#pragma once
// logo's application object: an exception that leaves an event handler
// (memory that cannot be had, a file-system call that throws) is reported
// and the event loop goes on, where Qt would end the program with an abort.

#include <QApplication>
#include <functional>
#include <string>

namespace vistrel {

class ReportingApplication : public QApplication {
public:
    using Report = std::function<void(const std::string& reason)>;

    ReportingApplication(int& argc, char** argv);

    // Until one is given, a failure is one line on standard error.
    void onFailure(Report report) { report_ = std::move(report); }
    // Tells of a failure that ended some work, as an event's would be.
    void report(const std::string& reason);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Report report_;
};

}  // namespace vistrel
