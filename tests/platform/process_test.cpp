// Starting programs: how each one ended is known for certain, a time limit
// ends it with whatever it started, and what it leaves in the background
// does not hold the caller.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>

#include "platform/process/Process.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;
using End = process::Run::End;

namespace {

process::Launch command(std::vector<std::string> argv) {
    process::Launch launch;
    launch.argv = std::move(argv);
    return launch;
}

// The script is a single argument to sh, so it needs no quoting beyond its own.
process::Launch shell(const std::string& script) { return command({"/bin/sh", "-c", script}); }

TEST(Process, TellsHowEachProgramEnded) {
    // The reason comes from the best source at hand: the first line of standard error if the
    // program failed and wrote one, otherwise the exit status or the signal. For a killed program,
    // code holds the signal number.
    const struct {
        const char* script;
        End end;
        int code;
        const char* reason;
    } cases[] = {
        {"echo done", End::Exited, 0, "it succeeded"},
        {"echo 'Disk full' >&2; echo more >&2; exit 1", End::Exited, 1, "Disk full"},
        {"exit 3", End::Exited, 3, "it failed with status 3"},
        {"kill -9 $$", End::Killed, SIGKILL, "it was ended by signal 9 (Killed)"},
    };
    for (const auto& c : cases) {
        const process::Run run = process::run(shell(c.script));
        EXPECT_EQ(run.end, c.end) << c.script;
        EXPECT_EQ(run.code, c.code) << c.script;
        EXPECT_EQ(run.reason(), c.reason) << c.script;
    }
    // Started directly, not through sh: a shell would itself start and then exit with 127, which
    // would count as Exited.
    const process::Run missing = process::run(command({"/nonexistent/program"}));
    EXPECT_EQ(missing.end, End::NotStarted);
    EXPECT_EQ(missing.reason(), "it could not be started: /nonexistent/program: No such file or directory");
}

TEST(Process, CollectsBothOutputsOfProgramsRunTogether) {
    // 200000 bytes are more than a Linux pipe holds by default (65536), so the first program can
    // finish only if its output is read while it runs. The results stand in the order of the
    // launches, whichever ends first.
    const std::vector<process::Run> runs = process::runAll(
        {shell("head -c 200000 /dev/zero | tr '\\0' a; echo e >&2"), shell("echo second; exit 2")});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].out, std::string(200000, 'a'));
    EXPECT_EQ(runs[0].err, "e\n");
    EXPECT_EQ(runs[1].out, "second\n");
    EXPECT_EQ(runs[1].code, 2);
}

TEST(Process, DoesNotWaitForWhatAProgramLeftInTheBackground) {
    // The background job keeps the error pipe open and writes to it later.
    const process::Run run = process::run(shell("(sleep 2; echo late >&2) & echo early >&2; exit 4"));
    EXPECT_EQ(run.end, End::Exited);
    EXPECT_EQ(run.code, 4);
    // Had run waited for the pipe to close, "late" would be here too.
    EXPECT_EQ(run.err, "early\n");
}

// A zombie counts as ended, and so does a process whose stat file cannot be read. Splitting at
// spaces works only for a program name without any, such as "(sleep)".
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return stat >> pidText >> name >> state && state != "Z";
}

TEST(Process, ATimeLimitEndsTheProgramAndWhatItStarted) {
    TestDrive drive;
    const auto pidFile = drive.root() / "child";
    // An ignored signal stays ignored in child processes, so neither the shell nor sleep ends on
    // TERM; it takes a signal that cannot be ignored. The wait keeps the shell alive past the
    // limit, and the file tells the test which process to look for.
    process::Launch launch = shell("trap '' TERM; sleep 30 & echo $! > '" + pidFile.string() + "'; wait");
    launch.timeLimit = std::chrono::milliseconds(300);
    const process::Run run = process::run(launch);
    EXPECT_EQ(run.end, End::TimedOut);
    EXPECT_FALSE(run.ok());
    EXPECT_EQ(run.reason(), "it did not finish within 300 ms and was stopped");
    const pid_t child = std::stoi(TestDrive::read(pidFile));
    // Gives the child up to 100 times 10 ms, one second, to disappear.
    for (int i = 0; i < 100 && running(child); ++i) ::usleep(10'000);  // init reaps it
    EXPECT_FALSE(running(child));
}

TEST(Process, AnOutputLimitEndsAProgramThatWritesMore) {
    // yes never stops by itself, so only the limit can end this run.
    process::Launch endless = shell("yes");
    endless.outLimit = 100'000;
    const process::Run run = process::run(endless);
    EXPECT_EQ(run.end, End::TooMuchOutput);
    EXPECT_FALSE(run.ok());
    EXPECT_EQ(run.reason(), "it wrote more than 100000 bytes and was stopped");

    process::Launch within = shell("printf 12345");
    // The limit is inclusive: exactly 5 bytes of 5 are still within it.
    within.outLimit = 5;
    const process::Run whole = process::run(within);
    EXPECT_TRUE(whole.ok()) << whole.reason();
    EXPECT_EQ(whole.out, "12345");
}

TEST(Process, AnEndThatCannotBeKnownIsAFailure) {
    // A parent that ignores SIGCHLD: the kernel reaps the child first.
    ::signal(SIGCHLD, SIG_IGN);
    // The program does succeed, but its status is lost before it can be collected, and ok() must
    // not guess.
    const process::Run unknown = process::run(shell("exit 0"));
    // The signal setting belongs to the whole process, so it is put back before the next run,
    // which then has to see its status again.
    process::restoreChildSignals();
    EXPECT_EQ(unknown.end, End::Unknown);
    EXPECT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.reason().starts_with("its exit status cannot be known")) << unknown.reason();

    const process::Run known = process::run(shell("exit 0"));
    EXPECT_TRUE(known.ok()) << known.reason();
}

TEST(Process, PassesOpenFilesAsTheDescriptorsAsked) {
    // Close-on-exec keeps the descriptor from reaching cat by plain inheritance; only passFiles
    // can deliver it.
    const int memory = ::memfd_create("passed", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    ASSERT_EQ(::write(memory, "bytes", 5), 5);
    // The position is shared with duplicates of the descriptor. Without the rewind cat would start
    // at byte 5 and read nothing.
    ASSERT_EQ(::lseek(memory, 0, SEEK_SET), 0);
    process::Launch launch = shell("cat <&3");
    // The file may already be number 3 here. Duplicating a descriptor onto itself changes nothing,
    // so close-on-exec must then be cleared separately.
    launch.passFiles = {{memory, 3}};
    const process::Run run = process::run(launch);
    ::close(memory);
    EXPECT_TRUE(run.ok()) << run.reason();
    EXPECT_EQ(run.out, "bytes");
}

TEST(Process, FindsProgramsOutsideTheWorkingDirectoryOnly) {
    TestDrive drive;
    const auto here = drive.root() / "library";
    const auto installed = drive.root() / "bin";
    for (const auto& folder : {here, here / "bin", installed}) {
        drive.file(folder / "vistrel-fake-tool", "#!/bin/sh\n");
        std::filesystem::permissions(folder / "vistrel-fake-tool", std::filesystem::perms::owner_all);
    }
    const std::filesystem::path before = std::filesystem::current_path();
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    std::filesystem::current_path(here);
    // The first four entries lead to the working directory or its bin folder, twice relative and
    // twice absolute, and each holds a matching executable. The installed one comes last, so it is
    // found only if all four are passed over.
    const std::string path = ":.:bin:" + here.string() + ":" + (here / "bin").string() + ":" + installed.string();
    setenv("PATH", path.c_str(), 1);
    const auto found = process::findProgram("vistrel-fake-tool");
    const auto absent = process::findProgram("vistrel-no-such-tool");
    // PATH and the working directory are shared by the whole process. They are restored before the
    // checks, because a failing ASSERT leaves the test at once.
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::current_path(before);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, std::filesystem::weakly_canonical(installed / "vistrel-fake-tool"));
    EXPECT_FALSE(absent.has_value());
}

}  // namespace
