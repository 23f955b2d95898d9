/*
 * Builds the folder trees on disk and hands out paths into them. The constructor settles the root
 * and writes the master screens and the installed ones; library() then builds a tree on demand,
 * linking its sets to those masters. What already exists under the root is kept, so a later run on
 * the same folder skips that work. groupsFor() fixes the split between grouped and top-level sets,
 * and both makeLibrary() and someSet() depend on it to agree on names.
 */
#include "bench/BenchTrees.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "assets/art/SampleScreen.h"

namespace vistrel::bench {

namespace {

namespace stdfs = std::filesystem;

constexpr int kSetsPerGroup = 9;
constexpr std::array<const char*, 3> kScreenNames{"logo.sys", "logow.sys", "logos.sys"};

// A group costs ten folders, itself and its nine sets: 1000 entries give 700 / 10 = 70 groups,
// leaving 300 top-level sets. Below 15 entries there are none.
int groupsFor(int entries) { return entries * 7 / 10 / (kSetsPerGroup + 1); }

void write(const stdfs::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The set's three screens as hard links to the masters (copies where links fail).
void makeSet(const stdfs::path& folder, const stdfs::path& masters) {
    stdfs::create_directory(folder);
    for (const char* name : kScreenNames) {
        // All links share one file, so writing through any set would change the masters too.
        if (::link((masters / name).c_str(), (folder / name).c_str()) != 0)
            stdfs::copy_file(masters / name, folder / name, stdfs::copy_options::overwrite_existing);
    }
}

void makeScreens(const stdfs::path& folder, unsigned seed) {
    stdfs::create_directories(folder);
    for (unsigned slot = 0; slot < 3; ++slot) write(folder / kScreenNames[slot], art::sampleScreenBmp(seed + slot));
}

void makeLibrary(const stdfs::path& library, const stdfs::path& masters, int entries) {
    const stdfs::path building = library.string() + ".part";
    // Clears what an interrupted build left behind.
    stdfs::remove_all(building);
    stdfs::create_directories(building);
    makeScreens(building / "Originals", 300);
    makeScreens(building / "Default", 200);
    write(building / "logo.ini", "[Colors]\r\nBackground=12632256\r\n");
    const int groups = groupsFor(entries);
    char name[64];
    for (int g = 0; g < groups; ++g) {
        std::snprintf(name, sizeof name, "Group %04d", g);
        const stdfs::path group = building / name;
        stdfs::create_directory(group);
        write(group / "group.txt", "");
        for (int s = 0; s < kSetsPerGroup; ++s) {
            std::snprintf(name, sizeof name, "Set %d-%d", g, s);
            makeSet(group / name, masters);
        }
    }
    // Numbering goes on after the folders the groups used, so 100 entries give set 00070 to set
    // 00099. Originals and Default are not counted.
    for (int s = groups * (kSetsPerGroup + 1); s < entries; ++s) {
        std::snprintf(name, sizeof name, "set %05d", s);
        makeSet(building / name, masters);
    }
    // The final name appears only once the tree is complete, which library() relies on when it
    // tests for existence.
    stdfs::rename(building, library);
}

}  // namespace

BenchTrees::BenchTrees() {
    if (const char* dir = std::getenv("VISTREL_BENCH_DIR"); dir && *dir) {
        // Made absolute because the benchmarks change the working directory later.
        root_ = stdfs::absolute(dir);
        keep_ = true;
    } else {
        std::string pattern = (stdfs::temp_directory_path() / "vistrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
    }
    stdfs::create_directories(root_ / "config" / "vistrel" / "startup");
    // logos.sys is written last, so finding it means the other two were written before it.
    if (!stdfs::exists(root_ / "screens" / "logos.sys")) makeScreens(root_ / "screens", 100);
    const auto screens = installed();
    if (!stdfs::exists(screens[2])) {
        stdfs::create_directories(screens[2].parent_path());
        for (unsigned slot = 0; slot < 3; ++slot) write(screens[slot], art::sampleScreenBmp(400 + slot));
    }
}

BenchTrees::~BenchTrees() {
    std::error_code ec;
    // Leaves the tree before removing it, as the benchmarks work inside a library. The error code
    // keeps the destructor from throwing.
    stdfs::current_path(stdfs::temp_directory_path(), ec);
    if (!keep_) stdfs::remove_all(root_, ec);
}

stdfs::path BenchTrees::library(int entries) const {
    const stdfs::path library = root_ / ("lib" + std::to_string(entries));
    if (!stdfs::exists(library)) makeLibrary(library, root_ / "screens", entries);
    return library;
}

std::array<stdfs::path, 3> BenchTrees::installed() const {
    const stdfs::path drive = root_ / "data" / "vistrel" / "drive_c";
    return {drive / "logo.sys", drive / "WINDOWS" / "logow.sys", drive / "WINDOWS" / "logos.sys"};
}

std::string BenchTrees::someSet(int entries, int which) {
    const int groups = groupsFor(entries);
    char name[64];
    if (groups == 0) {
        std::snprintf(name, sizeof name, "set %05d\\", which % entries);
    } else {
        const int g = which % groups;
        // With 100 entries (7 groups), which = 10 gives Group 0003\Set 3-1\.
        std::snprintf(name, sizeof name, "Group %04d\\Set %d-%d\\", g, g, which % kSetsPerGroup);
    }
    return name;
}

}  // namespace vistrel::bench
