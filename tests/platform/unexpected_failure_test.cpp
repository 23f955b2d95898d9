// An exception that reaches a program's top ends in the program's own failure
// message, and in logo the event loop goes on after telling of it.

#include <gtest/gtest.h>

#include <QInputDevice>
#include <QTimer>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/shell/UnexpectedFailure.h"
#include "platform/toolkit/ReportingApplication.h"

using namespace vistrel;

namespace {

// Runs work with 1 as the status to give on failure, checks that status and hands back the reason
// told. The reason stays empty if the callback is not called, so a match with real words also
// proves that something was told.
std::string reasonFor(const std::function<int()>& work) {
    std::string said;
    const int status = runReportingFailures(work, [&](const std::string& reason) { said = reason; }, 1);
    EXPECT_EQ(status, 1);
    return said;
}

TEST(UnexpectedFailure, EachKindOfExceptionIsToldInWords) {
    EXPECT_EQ(reasonFor([]() -> int { throw std::bad_alloc(); }), "not enough memory");
    // The exact text of what() is left to the standard library, so the test compares with the
    // exception's own words and not with a literal.
    const std::filesystem::filesystem_error missing("cannot read", "/gone",
                                                   std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(reasonFor([&]() -> int { throw missing; }), missing.what());
    EXPECT_EQ(reasonFor([]() -> int { throw 7; }), "an unknown failure");

    // Work that returns normally keeps its own status, here 0 and not the 1 given for failures,
    // and the callback stays silent.
    bool told = false;
    EXPECT_EQ(runReportingFailures([] { return 0; }, [&](const std::string&) { told = true; }, 1), 0);
    EXPECT_FALSE(told);
}

class Throwing : public QObject {
protected:
    bool event(QEvent*) override { throw std::bad_alloc(); }
};

TEST(UnexpectedFailure, AnEventHandlerThatThrowsIsReportedAndTheProgramGoesOn) {
    QInputDevice::devices();
    // QCoreApplication refers to argc and argv for as long as it lives, so both must outlive app.
    static int argc = 1;
    static char name[] = "logo";
    static char* argv[] = {name, nullptr};
    ReportingApplication app(argc, argv);
    std::vector<std::string> reported;
    app.onFailure([&](const std::string& reason) { reported.push_back(reason); });

    Throwing target;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));

    // Inside the event loop: the loop carries on to the next event.
    const std::filesystem::filesystem_error failed("cannot open", std::make_error_code(std::errc::io_error));
    bool after = false;
    // Both timers fire within the one exec(): the first throws, the second proves that the loop
    // went on and then quits it. Without the second, exec() would not return.
    QTimer::singleShot(0, [&] { throw failed; });
    QTimer::singleShot(0, [&] {
        after = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(after);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "not enough memory");
    EXPECT_EQ(reported[1], failed.what());
}

}  // namespace
