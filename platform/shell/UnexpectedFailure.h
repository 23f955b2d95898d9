#pragma once
// Failures no code path reports itself: an exception that reaches a program's
// top (memory that cannot be had, a file-system call that throws). Every
// program turns it into its usual failure message instead of an abort.

#include <exception>
#include <string>

namespace vistrel {

// The failure in the user's words: "not enough memory", or what the
// exception says of itself.
std::string unexpectedFailureReason(const std::exception_ptr& failure);

// Runs work and returns its result; an exception from it is handed to report
// with its reason, and failed is returned instead.
template <class Result, class Work, class Report>
Result runReportingFailures(Work&& work, Report&& report, Result failed) {
    try {
        return work();
    } catch (...) {
        report(unexpectedFailureReason(std::current_exception()));
        return failed;
    }
}

}  // namespace vistrel
