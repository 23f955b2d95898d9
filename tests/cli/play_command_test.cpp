// vistrel play starts logo --play beside itself with the set's screens, each
// from where Set as Current would take it, and tells how it went. A stand-in
// logo records what it is given; the real one plays in the window tests.

#include <fstream>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

class PlayCommand : public MainWindowTest {
public:
    // vistrel copied into a folder of its own beside a logo that writes each
    // argument on a line of logo.args and ends with the status in logo.status.
    PlayCommand() {
        bin = drive.root() / "bin";
        drive.folder(bin);
        stdfs::copy_file(VISTREL_CLI, bin / "vistrel");
        drive.file(bin / "logo",
                   "#!/bin/sh\n"
                   ": >\"$0.args\"\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\" >>\"$0.args\"; done\n"
                   "status=0\n"
                   "[ -f \"$0.status\" ] && read -r status <\"$0.status\"\n"
                   "exit \"$status\"\n");
        stdfs::permissions(bin / "logo", stdfs::perms::owner_all);
        makeOriginals();
    }

    ProgramRun play(const std::string& set) {
        return runProgram(drive, (bin / "vistrel").c_str(), drive.library(), {"play", set});
    }
    // What logo was given, one argument a line; empty when it did not run.
    Lines logoArguments() const {
        Lines lines;
        std::ifstream in(bin / "logo.args");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string at(const std::string& relative) const { return drive.lib(relative).string(); }

    stdfs::path bin;
};

TEST_F(PlayCommand, StartsLogoWithEachScreenFromWhereSetAsCurrentTakesIt) {
    makeSet("Sun", {0});
    makeDefault({1});
    const ProgramRun run = play("sun");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Playing C:\\Vistrel\\Sun\n"
                       "  start-up screen: C:\\Vistrel\\Sun\\logo.sys\n"
                       "  waiting screen: C:\\Vistrel\\Default\\logow.sys\n"
                       "  shut-off screen: C:\\Vistrel\\Originals\\logos.sys\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(logoArguments(), (Lines{"--play", "--logo", at("Sun/logo.sys"), "--logow", at("Default/logow.sys"),
                                      "--logos", at("Originals/logos.sys")}));
}

TEST_F(PlayCommand, ASlotNoneCanFillIsLeftOutAndNothingToPlayIsRefused) {
    std::filesystem::remove_all(drive.lib("Originals"));
    drive.folder(drive.lib("Originals"));
    makeSet("Moon", {2});
    ProgramRun run = play("Moon");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Playing C:\\Vistrel\\Moon\n"
                       "  start-up screen: none\n"
                       "  waiting screen: none\n"
                       "  shut-off screen: C:\\Vistrel\\Moon\\logos.sys\n");
    EXPECT_EQ(logoArguments(), (Lines{"--play", "--logos", at("Moon/logos.sys")}));

    stdfs::remove(bin / "logo.args");
    makeSet("Empty", {});
    drive.group("G");
    struct Case {
        std::string set, err;
    };
    for (const Case& c : {
             Case{"Empty", "vistrel play: C:\\Vistrel\\Empty has no screen to play, and neither have the Default set "
                           "and the Originals\n"},
             Case{"G", "vistrel play: C:\\Vistrel\\G is a group; play takes a set\n"},
             Case{"Nowhere", "vistrel play: C:\\Vistrel\\Nowhere: there is no such set in the library\n"},
         }) {
        SCOPED_TRACE(c.set);
        run = play(c.set);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(logoArguments(), Lines{}) << "logo was not started";
    }
}

TEST_F(PlayCommand, ALogoThatFailsIsToldAndItsStatusIsOne) {
    makeSet("Sun", {0, 1, 2});
    drive.file(bin / "logo.status", "3\n");
    ProgramRun run = play("Sun");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vistrel play: logo could not play the set: it failed with status 3\n");

    stdfs::remove(bin / "logo");
    run = play("Sun");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("vistrel play: logo could not be started: ")) << run.err;
}

}  // namespace
