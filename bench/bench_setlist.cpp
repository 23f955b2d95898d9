// Scan and sort of libraries of 100, 1,000 and 32,767 folders (groups of nine
// sets and top-level sets, each set with its three screens), made once in a
// temporary folder. With VISTREL_BENCH_DIR set, the libraries are made there
// and kept, so that run.sh can time other tools on the same trees.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "library/ProgramValues.h"
#include "library/SetList.h"
#include "platform/fs/FileSystem.h"

namespace {

namespace stdfs = std::filesystem;
using namespace vistrel;

constexpr int kSetsPerGroup = 9;

void touch(const stdfs::path& file, const std::string& content = "") {
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void makeSet(const stdfs::path& folder) {
    stdfs::create_directory(folder);
    for (const char* name : {"logo.sys", "logow.sys", "logos.sys"}) touch(folder / name, "BM screen bytes");
}

// `entries` folders: seven in ten inside groups of nine sets, the rest top-level sets.
void makeLibrary(const stdfs::path& library, int entries) {
    const stdfs::path building = library.string() + ".part";
    stdfs::remove_all(building);
    stdfs::create_directories(building);
    makeSet(building / "Originals");
    makeSet(building / "Default");
    touch(building / "logo.ini", "[Colors]\nBackground=12632256\n");
    const int groups = entries * 7 / 10 / (kSetsPerGroup + 1);
    char name[64];
    for (int g = 0; g < groups; ++g) {
        std::snprintf(name, sizeof name, "Group %04d", g);
        const stdfs::path group = building / name;
        stdfs::create_directory(group);
        touch(group / "group.txt");
        for (int s = 0; s < kSetsPerGroup; ++s) {
            std::snprintf(name, sizeof name, "Set %d-%d", g, s);
            makeSet(group / name);
        }
    }
    for (int s = groups * (kSetsPerGroup + 1); s < entries; ++s) {
        std::snprintf(name, sizeof name, "set %05d", s);
        makeSet(building / name);
    }
    stdfs::rename(building, library);
}

// The folder that holds the libraries, and whether it goes when the program ends.
struct Trees {
    stdfs::path root;
    bool keep = false;

    Trees() {
        if (const char* dir = std::getenv("VISTREL_BENCH_DIR"); dir && *dir) {
            root = dir;
            keep = true;
            stdfs::create_directories(root);
            return;
        }
        std::string pattern = (stdfs::temp_directory_path() / "vistrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root = pattern;
    }
    ~Trees() {
        std::error_code ec;
        stdfs::current_path(stdfs::temp_directory_path(), ec);
        if (!keep) stdfs::remove_all(root, ec);
    }

    // "lib<entries>", made on first use; a complete one is reused.
    stdfs::path library(int entries) const {
        const stdfs::path library = root / ("lib" + std::to_string(entries));
        if (!stdfs::exists(library)) makeLibrary(library, entries);
        return library;
    }
};

void scanAndSort(benchmark::State& state, const stdfs::path& library, int entries) {
    fs::MountTable table;
    table.mounts.push_back({"C:\\", library.parent_path()});
    const fs::FileSystem fs(table);
    // The second level of the scan is relative to the working directory.
    stdfs::current_path(library);

    ProgramValues values;
    values.LibraryRoot = "C:\\" + library.filename().string() + "\\";
    for (auto _ : state) {
        const ScanResult scan = ScanSetList(fs, values);
        SortSetList(values);
        benchmark::DoNotOptimize(values.SetList.data());
        if (values.SetCount != entries || scan.leftOut != 0) {
            state.SkipWithError("the scan did not list every folder");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        const Trees trees;
        for (int entries : {100, 1000, 32767}) {
            const std::string name = "ScanAndSort/" + std::to_string(entries);
            benchmark::RegisterBenchmark(name.c_str(), [library = trees.library(entries), entries](benchmark::State& state) {
                scanAndSort(state, library, entries);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_setlist: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
