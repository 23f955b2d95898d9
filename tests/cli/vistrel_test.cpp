// The vistrel program as a user runs it: help, version and bad usage.

#include <gtest/gtest.h>

#include "tests/fixtures/RunVistrel.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel::testing;

namespace {

// Help and version are answers, not errors: status 0, with the text on standard output.
TEST(Vistrel, AnswersHelpAndVersion) {
    TestDrive drive;
    const ProgramRun version = runVistrel(drive, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The macro must expand to a string literal, because it is joined to its neighbours as the
    // code is compiled.
    EXPECT_EQ(version.out, "vistrel " VISTREL_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const ProgramRun help = runVistrel(drive, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: vistrel [--help | --version] COMMAND [ARGUMENTS]\n")) << help.out;
    // The newlines and the indent make this match a whole line of the command list, not a mention
    // within other text.
    EXPECT_NE(help.out.find("\n  check FILE...\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    // After a command, --help belongs to that command and is answered even though check has no
    // file, which is an error otherwise.
    const ProgramRun commandHelp = runVistrel(drive, {"check", "--help"});
    EXPECT_EQ(commandHelp.status, 0);
    EXPECT_TRUE(commandHelp.out.starts_with("Usage: vistrel check FILE...\n")) << commandHelp.out;
}

// The words before the colon and the command in the hint go together: "vistrel" when the program
// itself refuses, "vistrel check" when the command does.
TEST(Vistrel, BadUsageEndsWithStatusTwoAndAHint) {
    TestDrive drive;
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // In the "--library=" case the empty value is refused and "list" is not taken in its place. A
    // value on a plain switch is worded differently: "--version=2" is an unknown option, but
    // convert says that --fill takes no value.
    const std::vector<Case> cases = {
        {{}, "vistrel: no command given\nTry 'vistrel --help'.\n"},
        {{"--colour"}, "vistrel: unknown option '--colour'\nTry 'vistrel --help'.\n"},
        {{"paint"}, "vistrel: unknown command 'paint'\nTry 'vistrel --help'.\n"},
        {{"check"}, "vistrel check: no file given\nTry 'vistrel check --help'.\n"},
        {{"check", "--all", "a.sys"}, "vistrel check: unknown option '--all'\nTry 'vistrel check --help'.\n"},
        // Each program's own words for what the one reader of options finds.
        {{"--library"}, "vistrel: option '--library' needs a folder\nTry 'vistrel --help'.\n"},
        {{"--library=", "list"}, "vistrel: option '--library' needs a folder\nTry 'vistrel --help'.\n"},
        {{"--version=2"}, "vistrel: unknown option '--version=2'\nTry 'vistrel --help'.\n"},
        {{"list", "--json=yes"}, "vistrel list: unknown option '--json=yes'\nTry 'vistrel list --help'.\n"},
        {{"new-set", "Sun", "--group"}, "vistrel new-set: option '--group' needs a value\nTry 'vistrel new-set --help'.\n"},
        {{"convert", "a.png", "b.sys", "--band"}, "vistrel convert: --band needs a value\nTry 'vistrel convert --help'.\n"},
        {{"convert", "--fill=1", "a.png", "b.sys"}, "vistrel convert: --fill takes no value\nTry 'vistrel convert --help'.\n"},
        {{"convert", "-x", "a.png", "b.sys"}, "vistrel convert: unknown option '-x'\nTry 'vistrel convert --help'.\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runVistrel(drive, c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
