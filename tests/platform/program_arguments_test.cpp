// logo, Randomizer, vistrel-logon and vistrel-thumbnailer answer --help and
// --version, and bad usage gets the usage and exit status 2, each without
// touching anything.

#include <gtest/gtest.h>

#include <set>

#include "tests/fixtures/Programs.h"

using namespace vistrel::testing;

namespace {

// Every file and folder below the drive's root, but what running a program
// always writes (its drives.ini, its runtime folder and captured output).
std::set<std::string> snapshot(const TestDrive& drive) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.root())) {
        const std::string path = entry.path().lexically_relative(drive.root()).string();
        if (path != "stdout" && path != "stderr" && !path.starts_with("config") && path != "run" &&
            !path.starts_with("run/"))
            paths.insert(path);
    }
    return paths;
}

const std::string kVersion = VISTREL_VERSION;

TEST(ProgramArguments, HelpVersionAndBadUsageTouchNothing) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        int status;
        std::string out;  // the whole of standard output, or its first line when it ends in "..."
        std::string err;  // the first line of standard error
    } cases[] = {
        {VISTREL_RANDOMIZER, {"--help"}, 0, "Usage: Randomizer [--help] [--version]...", ""},
        {VISTREL_RANDOMIZER, {"-h"}, 0, "Usage: Randomizer [--help] [--version]...", ""},
        {VISTREL_RANDOMIZER, {"--version"}, 0, "Randomizer (Vistrel) " + kVersion + "\n", ""},
        {VISTREL_RANDOMIZER, {"--bogus"}, 2, "", "Randomizer: unrecognized option '--bogus'"},
        {VISTREL_RANDOMIZER, {"extra"}, 2, "", "Randomizer: unexpected argument 'extra'"},
        {VISTREL_RANDOMIZER, {"--version=2"}, 2, "", "Randomizer: option '--version' takes no value"},
        // No display in the environment: --help and --version need none.
        {VISTREL_LOGO, {"--help"}, 0, "Usage: logo [--library DIR | --default-library] [Qt options]...", ""},
        {VISTREL_LOGO, {"--version"}, 0, "logo (Vistrel) " + kVersion + "\n", ""},
        {VISTREL_LOGO, {"--bogus"}, 2, "", "logo: unrecognized option '--bogus'"},
        {VISTREL_LOGO, {"--library"}, 2, "", "logo: option '--library' needs a value"},
        {VISTREL_LOGO, {"--library", ".", "--default-library"}, 2, "",
         "logo: --library and --default-library exclude each other"},
        {VISTREL_LOGO, {"Set"}, 2, "", "logo: unexpected argument 'Set'"},
        {VISTREL_LOGO, {"--play"}, 2, "", "logo: --play needs a screen: --logo, --logow or --logos"},
        {VISTREL_LOGO, {"--logo", "Set\\logo.sys"}, 2, "", "logo: --logo, --logow and --logos go with --play"},
        {VISTREL_LOGO, {"--play", "--logo", "Set\\logo.sys", "--default-library"}, 2, "",
         "logo: --play opens no library"},
        {VISTREL_LOGON, {"--help"}, 0, "Usage: vistrel-logon [--help] [--version]...", ""},
        {VISTREL_LOGON, {"--version"}, 0, "vistrel-logon (Vistrel) " + kVersion + "\n", ""},
        {VISTREL_LOGON, {"-x"}, 2, "", "vistrel-logon: unrecognized option '-x'"},
        {VISTREL_THUMBNAILER, {"--help"}, 0, "Usage: vistrel-thumbnailer [-s SIZE] INPUT OUTPUT...", ""},
        {VISTREL_THUMBNAILER, {"--version"}, 0, "vistrel-thumbnailer (Vistrel) " + kVersion + "\n", ""},
        {VISTREL_THUMBNAILER, {"Set\\logo.sys"}, 2, "",
         "vistrel-thumbnailer: give the screen file and the picture to write"},
        {VISTREL_THUMBNAILER, {"-s", "0", "Set\\logo.sys", "out.png"}, 2, "",
         "vistrel-thumbnailer: the size must be a number of pixels from 1 to 4096"},
        {VISTREL_THUMBNAILER, {"--size"}, 2, "", "vistrel-thumbnailer: option '--size' needs a value"},
    };
    for (const auto& c : cases) {
        // A library that each program would change if it ran: no Originals
        // yet, a set to install, a Randomizer shortcut to start.
        TestDrive drive;
        drive.screen(drive.lib("Set\\logo.sys"), 1);
        drive.file(drive.root() / "startup" / "Shufflewick.lnk",
                   "[Shortcut]\nTarget=C:\\Vistrel\\Randomizer.exe\nWorkingDirectory=C:\\Vistrel\\\n");
        const std::set<std::string> before = snapshot(drive);

        const ProgramRun run = runProgram(drive, c.program, drive.library(), c.arguments);
        const std::string what = std::string(c.program) + " " + c.arguments.front();
        EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
        if (c.out.ends_with("...")) {
            EXPECT_TRUE(run.out.starts_with(c.out.substr(0, c.out.size() - 3) + "\n")) << what << "\n" << run.out;
            EXPECT_NE(run.out.find("--version  "), std::string::npos) << what;
        } else {
            EXPECT_EQ(run.out, c.out) << what;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            // The reason, then the usage.
            EXPECT_TRUE(run.err.starts_with(c.err + "\nUsage: ")) << what << "\n" << run.err;
        }
        EXPECT_EQ(snapshot(drive), before) << what;
    }
}

}  // namespace
