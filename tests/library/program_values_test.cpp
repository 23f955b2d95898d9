// The program-wide values each program fixes at its start, from one place.

#include <gtest/gtest.h>

#include "library/ProgramValues.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using vistrel::testing::TestDrive;

namespace {

TEST(ProgramValuesAtStart, EachProgramFixesItsOwn) {
    TestDrive drive;  // the working directory is C:\Vistrel
    ProgramValues logo, randomizer;
    logo.TargetGroup = randomizer.TargetGroup = "G\\";
    ASSERT_TRUE(fixProgramValues(logo, drive.fs(), Program::Logo));
    ASSERT_TRUE(fixProgramValues(randomizer, drive.fs(), Program::Randomizer));

    const struct {
        const ProgramValues& values;
        std::vector<std::string> expected;
    } cases[] = {
        {logo,
         {"C:\\Vistrel\\", "c:\\", "C:\\WINDOWS\\", "c:\\logo.sys", "C:\\WINDOWS\\logow.sys", "C:\\WINDOWS\\logos.sys",
          "C:\\Vistrel\\logo.ini", ""}},
        // The Randomizer's own boot root, and no settings file: it reads none.
        {randomizer,
         {"C:\\Vistrel\\", "C:\\", "C:\\WINDOWS\\", "C:\\logo.sys", "C:\\WINDOWS\\logow.sys", "C:\\WINDOWS\\logos.sys",
          "", "G\\"}},
    };
    for (const auto& c : cases) {
        const ProgramValues& v = c.values;
        EXPECT_EQ((std::vector<std::string>{v.LibraryRoot, v.BootRoot, v.WinDir, v.CurLogoPath, v.CurLogowPath,
                                            v.CurLogosPath, v.IniPath, v.TargetGroup}),
                  c.expected);
    }

    // A drive's root as the library doubles the backslash after it.
    std::filesystem::current_path(drive.drive());
    ASSERT_TRUE(fixProgramValues(logo, drive.fs(), Program::Logo));
    EXPECT_EQ(logo.LibraryRoot, "C:\\\\");
    EXPECT_EQ(logo.IniPath, "C:\\\\logo.ini");

    // A working directory on no mapped drive fixes nothing.
    fs::MountTable onlyC;
    onlyC.mounts.push_back({"C:\\", drive.drive()});
    std::filesystem::current_path(drive.root());
    ProgramValues untouched;
    EXPECT_FALSE(fixProgramValues(untouched, fs::FileSystem(onlyC), Program::Logo));
    EXPECT_EQ(untouched.LibraryRoot, "");
}

}  // namespace
