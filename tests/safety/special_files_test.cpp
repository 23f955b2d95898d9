// Only regular files are screens and pictures: a FIFO (or a device) in a set
// or given to a command is refused or skipped at once, with what it is, and
// no program ever waits on opening one. Each run is cut off by timeout(1)
// well before the test's own limit, so that a hang is a failure, not a stall.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

constexpr const char* kFifo = "it is a FIFO, not a file";
constexpr int kTimedOut = 124;  // timeout(1)'s status for a program it had to end

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"logo.sys", "logow.sys", "logos.sys"}) drive.screen(drive.lib(std::string("Sun/") + name), 100);
        drive.screen(drive.lib("Pipe/logow.sys"), 101);
        fifo = drive.lib("Pipe/logo.sys");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((drive.root() / "pack.zip").c_str(), 0600), 0);
        std::filesystem::create_directories(drive.root() / "pack");
        ASSERT_EQ(::mkfifo((drive.root() / "pack" / "LOGO.SYS").c_str(), 0600), 0);
        drive.screen(drive.root() / "pack" / "LOGOW.SYS", 102);
    }
    // The program, ended after 20 s if it is still running.
    ProgramRun run(const char* program, std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/timeout", "20", program});
        const ProgramRun ran = runProgram(drive, "/usr/bin/env", drive.library(), args);
        EXPECT_NE(ran.status, kTimedOut) << program << " waited on a FIFO";
        return ran;
    }

    TestDrive drive;
    std::filesystem::path fifo;
};

TEST_F(SpecialFiles, NoProgramWaitsOnAFifoAndEachSaysWhatItIs) {
    const std::string set = fifo.parent_path().string();
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int status;
        const char* said;  // in its standard error; "" for nothing in particular
    };
    const std::vector<Case> cases = {
        {VISTREL_CLI, {"check", fifo.string()}, 1, kFifo},
        {VISTREL_CLI, {"convert", fifo.string(), (drive.root() / "out.sys").string()}, 1, kFifo},
        {VISTREL_CLI, {"install", "Pipe"}, 1, kFifo},
        {VISTREL_CLI, {"list"}, 0, ""},
        {VISTREL_CLI, {"new-set", "Copy", "--logo", fifo.string()}, 1, kFifo},
        {VISTREL_CLI, {"import", (drive.root() / "pack.zip").string()}, 1, ""},
        {VISTREL_CLI, {"import", (drive.root() / "pack").string()}, 0, ""},
    };
    for (const Case& c : cases) {
        const ProgramRun ran = run(c.program, c.args);
        EXPECT_EQ(ran.status, c.status) << c.args[0] << ": " << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << c.args[0] << ": " << ran.err;
    }
    // The folder's other screen made a set; its FIFO was left out.
    EXPECT_EQ(TestDrive::read(drive.lib("pack/logow.sys")), TestDrive::screenBytes(102));
    EXPECT_EQ(TestDrive::read(drive.lib("pack/logo.sys")), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(drive.root() / "out.sys"));
}

TEST_F(SpecialFiles, TheRandomizerAtLogOnGoesOnOrStopsWithTheFifoNamed) {
    std::filesystem::remove_all(drive.lib("Sun"));
    const ProgramRun ran = run(VISTREL_RANDOMIZER, {});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find(kFifo), std::string::npos) << ran.err;
    EXPECT_EQ(TestDrive::read(drive.host("C:\\WINDOWS\\logow.sys")), "<missing>") << "nothing was installed";
}

TEST_F(SpecialFiles, TheDriveReadsNoFifoOrDevice) {
    std::filesystem::create_symlink("/dev/null", drive.lib("Pipe/logos.sys"));
    for (const char* name : {"C:\\Vistrel\\Pipe\\logo.sys", "C:\\Vistrel\\Pipe\\logos.sys"}) {
        const auto read = drive.fs().readFile(name);
        ASSERT_FALSE(read) << name;
        EXPECT_EQ(read.error().code, fs::ErrorCode::AccessDenied) << name;
        const auto copied = drive.fs().copy(name, "C:\\WINDOWS\\logo.sys");
        ASSERT_FALSE(copied) << name;
        EXPECT_EQ(copied.error().reason, read.error().reason) << name;
    }
    EXPECT_EQ(drive.fs().readFile("C:\\Vistrel\\Pipe\\logo.sys").error().reason, kFifo);
    EXPECT_EQ(drive.fs().readFile("C:\\Vistrel\\Pipe\\logos.sys").error().reason, "it is a device, not a file");
}

}  // namespace
