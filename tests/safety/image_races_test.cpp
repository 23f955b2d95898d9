// Several of our programs at work on one disk image at the same moment, as at
// log-on while the window installs a set: they take turns on the image, so
// the file system stays sound, every installed screen is whole, and each
// program succeeds or says why. The machine's own mtools settings and a
// program planted in the library change nothing of it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <set>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/FatImage.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;

class ImageRaces : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk, mtools and fsck.fat are needed";
        image = std::make_unique<FatImage>(drive.root() / "win95.img", FatImage::Layout::Partitioned);
        for (int slot = 0; slot < 3; ++slot) image->put(kTargets[slot], TestDrive::screenBytes(400 + unsigned(slot)));
        for (unsigned base : {100u, 110u, 120u}) {
            const std::string set = "Set" + std::to_string(base);
            for (int slot = 0; slot < 3; ++slot) {
                drive.screen(drive.lib(set + "/" + kNames[slot]), base + unsigned(slot));
                whole[slot].insert(TestDrive::screenBytes(base + unsigned(slot)));
            }
        }
        for (int slot = 0; slot < 3; ++slot) whole[slot].insert(TestDrive::screenBytes(400 + unsigned(slot)));
        const auto config = drive.root() / "config";
        std::filesystem::create_directories(config / "vistrel");
        std::ofstream(config / "vistrel" / "drives.ini")
            << "[Mounts]\nC:\\=image:" << image->file().string() << "\nZ:\\=/\n";
        std::filesystem::create_directories(drive.root() / "home");
        environment = {"XDG_CONFIG_HOME=" + config.string(), "XDG_DATA_HOME=" + (drive.root() / "data").string(),
                       "HOME=" + (drive.root() / "home").string(), "PATH=/usr/bin:/bin"};
    }

    ProgramRun randomizer() const { return runCommand({VISTREL_RANDOMIZER}, drive.library(), environment); }

    // "" when every installed screen is one whole known screen, else what is wrong.
    std::string torn() const {
        for (int slot = 0; slot < 3; ++slot)
            if (!whole[slot].count(image->read(kTargets[slot]))) return std::string("slot ") + char('0' + slot) + " is torn";
        return "";
    }

    static constexpr const char* kTargets[3] = {"/logo.sys", "/WINDOWS/logow.sys", "/WINDOWS/logos.sys"};
    static constexpr const char* kNames[3] = {"logo.sys", "logow.sys", "logos.sys"};
    TestDrive drive;
    std::unique_ptr<FatImage> image;
    std::set<std::string> whole[3];
    std::vector<std::string> environment;
};

TEST_F(ImageRaces, RandomizersAndAnInstallStartedTogetherTakeTurns) {
    for (int round = 0; round < 4; ++round) {
        std::vector<std::future<ProgramRun>> runs;
        for (int i = 0; i < 3; ++i) runs.push_back(std::async(std::launch::async, [&] { return randomizer(); }));
        runs.push_back(std::async(std::launch::async, [&] {
            return runCommand({VISTREL_CLI, "--library", drive.library().string(), "install", "Set110"}, drive.library(), environment);
        }));
        for (auto& run : runs) {
            const ProgramRun done = run.get();
            EXPECT_EQ(done.status, 0) << "round " << round << ": " << done.err;
        }
        ASSERT_EQ(torn(), "") << "round " << round;
        ASSERT_EQ(image->fsck(), "") << "round " << round;
        EXPECT_EQ(image->names().find(".tmp"), std::string::npos) << image->names();
    }
}

TEST_F(ImageRaces, TheMachinesSettingsAndTheLibrarysFilesChangeNothing) {
    // A broken ~/.mtoolsrc, an empty PATH entry (the working directory, which
    // is the library) and a program there named as an mtools program.
    std::ofstream(drive.root() / "home" / ".mtoolsrc") << "drive c: file=\"/nonexistent\" \"unterminated\n";
    const auto planted = drive.library() / "mattrib";
    std::ofstream(planted) << "#!/bin/sh\ntouch " << (drive.root() / "planted-ran").string() << "\nexit 0\n";
    std::filesystem::permissions(planted, std::filesystem::perms::owner_all);
    environment.back() = "PATH=:/usr/bin:/bin";
    const ProgramRun run = randomizer();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(drive.root() / "planted-ran"));
    EXPECT_EQ(torn(), "");
    EXPECT_NE(image->read("/logo.sys"), TestDrive::screenBytes(400)) << "a set was installed";
}

}  // namespace
}  // namespace vistrel::testing
