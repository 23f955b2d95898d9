// Every input the fuzzers kept, replayed in the ordinary build and under the
// sanitizers: each still holds the rules its fuzzer checks.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/fixtures/TestDrive.h"
#include "tests/fuzz/FuzzBodies.h"
#include "tests/fuzz/PackSetsBody.h"

using namespace vistrel;

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(VISTREL_SOURCE_DIR) / "tests" / "fuzz" / "corpus";

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs body over every file of the target's corpus folder; returns how many there were.
template <class Body>
int replay(const char* target, Body body) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus / target)) {
        const std::string input = readAll(entry.path());
        const fuzz::Finding finding = body(input);
        EXPECT_FALSE(finding) << entry.path().filename() << ": " << finding.value_or("");
        ++count;
    }
    return count;
}

TEST(FuzzCorpus, EveryKeptInputStillHoldsTheRules) {
    vistrel::testing::TestDrive scratch;  // a working directory of our own for relative paths
    EXPECT_GT(replay("profile", fuzz::profileCase), 0);
    EXPECT_GT(replay("winpath", fuzz::winPathCase), 0);
    EXPECT_GT(replay("pattern", fuzz::patternCase), 0);
    EXPECT_GT(replay("screencheck", fuzz::screenCheckCase), 0);
    EXPECT_GT(replay("shelllink", fuzz::shellLinkCase), 0);
    EXPECT_GT(replay("packsets", fuzz::packSetsCase), 0);
    EXPECT_GT(replay("state", fuzz::stateCase), 0);
    EXPECT_GT(replay("mounts", [&](std::string_view input) { return fuzz::mountsCase(input, scratch.root() / "fuzz"); }),
              0);
    EXPECT_GT(replay("disk", [&](std::string_view input) { return fuzz::diskImageCase(input, scratch.root() / "disk.img"); }),
              0);
    EXPECT_GT(replay("listing", fuzz::imageListingCase), 0);
}

TEST(FuzzCorpus, TheBodiesSeeABrokenRule) {
    // A listing is read a line an entry, its first byte its kind.
    const auto listing = fuzz::packListing("fSet/LOGO.SYS\nd../x\ne");
    ASSERT_EQ(listing.size(), 3u);
    EXPECT_EQ(listing[0].name, "Set/LOGO.SYS");
    EXPECT_EQ(listing[1].kind, import::EntryKind::Folder);
    EXPECT_TRUE(listing[2].encrypted);
    EXPECT_TRUE(fuzz::reachesOut("a/../b"));
    EXPECT_FALSE(fuzz::reachesOut("a/..b/c"));
    // The reference itself: a pattern that must not match, checked the slow way.
    EXPECT_FALSE(fuzz::referencePattern("a*b", "acb-"));
    EXPECT_TRUE(fuzz::referencePattern("A*.*", "abc"));
    EXPECT_TRUE(fuzz::referencePattern("ab?.", "abc"));
    EXPECT_FALSE(fuzz::referencePattern("ab?.", "abc.d"));
    // Fields are cut at NULs and the last keeps the rest.
    const auto f = fuzz::fields(std::string_view("a\0b\0c\0d", 7), 2);
    EXPECT_EQ(f, (std::vector<std::string_view>{"a", "b", std::string_view("c\0d", 3)}));
}

}  // namespace
