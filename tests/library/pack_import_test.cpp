// The core's import, without a front end: a cancel keeps the sets made whole
// before it and leaves nothing half-made; the core alone copies what Windows
// can show and names what it cannot convert.

#include <gtest/gtest.h>

#include "library/import/ImportPacks.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

std::vector<std::string> libraryNames(const TestDrive& drive) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.library()))
        names.push_back(entry.path().lexically_relative(drive.library()).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PackImport, ACancelKeepsTheSetsMadeWholeAndNothingHalfMade) {
    TestDrive drive;
    const std::filesystem::path pack = drive.root() / "pack";
    for (const char* set : {"A", "B", "C"}) {
        drive.screen(pack / set / "logo.sys", 1);
        drive.screen(pack / set / "logow.sys", 2);
    }
    import::ImportRequest request;
    request.paths = {pack};
    std::vector<std::size_t> seen;
    // Cancelled as the fourth screen, B's second, is about to be read.
    request.progress = [&](const import::ImportProgress& at) {
        seen.push_back(at.done);
        EXPECT_EQ(at.total, 6u);
        return at.done < 3;
    };
    const import::ImportReport report = import::importPacks(drive.fs(), "C:\\Vistrel\\", request);
    EXPECT_TRUE(report.cancelled);
    ASSERT_EQ(report.sets.size(), 1u);
    EXPECT_EQ(report.sets[0].key, "A");
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(libraryNames(drive), (std::vector<std::string>{"A", "A/logo.sys", "A/logow.sys"}));
}

TEST(PackImport, WithoutAConverterOnlyScreensWindowsCanShowAreTaken) {
    TestDrive drive;
    const std::filesystem::path pack = drive.root() / "pack";
    drive.screen(pack / "Sun" / "logo.sys", 1);
    drive.file(pack / "Sun" / "logow.gif", "GIF89a not really");
    import::ImportRequest request;
    request.paths = {pack};
    const import::ImportReport report = import::importPacks(drive.fs(), "C:\\Vistrel\\", request);
    ASSERT_EQ(report.sets.size(), 1u);
    EXPECT_EQ(report.sets[0].screens.size(), 1u);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].file, pack.string() + ": Sun/logow.gif");
    EXPECT_EQ(report.skipped[0].reason, "Windows cannot show it, and no converter was given");
    EXPECT_EQ(TestDrive::read(drive.lib("Sun") / "logo.sys"), TestDrive::screenBytes(1));
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Sun") / "logow.sys"));
}

}  // namespace
