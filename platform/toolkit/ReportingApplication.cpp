#include "platform/toolkit/ReportingApplication.h"

#include <iostream>

#include "platform/shell/UnexpectedFailure.h"

namespace vistrel {

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void ReportingApplication::report(const std::string& reason) {
    if (report_) report_(reason);
    else std::cerr << applicationName().toStdString() << ": " << reason << '\n';
}

bool ReportingApplication::notify(QObject* receiver, QEvent* event) {
    // Caught here, before the exception unwinds through Qt's own frames,
    // which are not written to survive one.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report(unexpectedFailureReason(std::current_exception()));
        return false;
    }
}

}  // namespace vistrel
