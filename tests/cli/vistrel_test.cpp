// The vistrel program as a user runs it: help, version and bad usage.

#include <gtest/gtest.h>

#include "tests/fixtures/RunVistrel.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel::testing;

namespace {

TEST(Vistrel, AnswersHelpAndVersion) {
    TestDrive drive;
    const ProgramRun version = runVistrel(drive, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vistrel " VISTREL_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const ProgramRun help = runVistrel(drive, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: vistrel [--help | --version] COMMAND [ARGUMENTS]\n")) << help.out;
    EXPECT_NE(help.out.find("\n  check FILE...\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const ProgramRun commandHelp = runVistrel(drive, {"check", "--help"});
    EXPECT_EQ(commandHelp.status, 0);
    EXPECT_TRUE(commandHelp.out.starts_with("Usage: vistrel check FILE...\n")) << commandHelp.out;
}

TEST(Vistrel, BadUsageEndsWithStatusTwoAndAHint) {
    TestDrive drive;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{}, "vistrel: no command given\nTry 'vistrel --help'.\n"},
        {{"--colour"}, "vistrel: unknown option '--colour'\nTry 'vistrel --help'.\n"},
        {{"paint"}, "vistrel: unknown command 'paint'\nTry 'vistrel --help'.\n"},
        {{"check"}, "vistrel check: no file given\nTry 'vistrel check --help'.\n"},
        {{"check", "--all", "a.sys"}, "vistrel check: unknown option '--all'\nTry 'vistrel check --help'.\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runVistrel(drive, c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
