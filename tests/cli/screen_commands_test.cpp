// vistrel check and vistrel convert, run as a user runs them.

#include <gtest/gtest.h>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/ScreenBytes.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel::testing;

namespace {

ProgramRun vistrel(TestDrive& drive, std::vector<std::string> args) {
    args.insert(args.begin(), VISTREL_CLI);
    return runCommand(args, drive.root());
}

TEST(CheckCommand, PrintsOneLinePerFileAndFailsWhenAnyCannotBeShown) {
    TestDrive drive;
    drive.file(drive.root() / "logo.sys", screenFile(1, 236));
    drive.file(drive.root() / "logos.sys", screenFile(2));
    drive.file(drive.root() / "photo.png", "\x89PNG\r\n\x1a\n and the rest");
    drive.file(drive.root() / "-dash.sys", screenFile(3));

    const ProgramRun valid = vistrel(drive, {"check", "logo.sys", "logos.sys", "--", "-dash.sys"});
    EXPECT_EQ(valid.status, 0);
    EXPECT_EQ(valid.out,
              "logo.sys: Windows can show it; animated, 20 palette entries cycle (236 to 255)\n"
              "logos.sys: Windows can show it; not animated\n"
              "-dash.sys: Windows can show it; not animated\n");
    EXPECT_EQ(valid.err, "");

    const ProgramRun mixed = vistrel(drive, {"check", "photo.png", "missing.sys", "logos.sys"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out,
              "photo.png: Windows cannot show it: a PNG picture, not a Windows bitmap\n"
              "logos.sys: Windows can show it; not animated\n");
    EXPECT_EQ(mixed.err, "vistrel check: missing.sys: No such file or directory\n");
}

}  // namespace
