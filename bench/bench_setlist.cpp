// Scan and sort of the benchmark libraries (see BenchTrees.h), the core alone:
//   ScanAndSort/N             a scan with nothing remembered, as the Randomizer's
//   ScanAndSortRemembering/N  the same filling a memory of what it saw, as the
//                             main window's first rebuild after its start-up
//                             (later ones: bench_window)
// With VISTREL_BENCH_DIR set the libraries are made there and kept, so that
// run.sh can time other tools on the same trees.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchTrees.h"
#include "library/ProgramValues.h"
#include "library/SetList.h"
#include "platform/fs/FileSystem.h"

namespace {

using namespace vistrel;

void scanAndSort(benchmark::State& state, const bench::BenchTrees& trees, const std::filesystem::path& library,
                 int entries, bool remembering) {
    const fs::FileSystem fs = fs::FileSystem::fromEnvironment(trees.environment());
    // The library root is the working directory, as for the programs.
    std::filesystem::current_path(library);
    ProgramValues values;
    values.LibraryRoot = fs.currentDirectory() + "\\";
    for (auto _ : state) {
        SetListMemory memory;
        memory.used = true;  // as at the window's second scan: stamps taken, nothing to compare yet
        const ScanResult scan = ScanSetList(fs, values, kMaxSetCount, remembering ? &memory : nullptr);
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
        const bench::BenchTrees trees;
        for (int entries : bench::kLibrarySizes) {
            for (bool remembering : {false, true}) {
                const std::string name =
                    (remembering ? "ScanAndSortRemembering/" : "ScanAndSort/") + std::to_string(entries);
                benchmark::RegisterBenchmark(name.c_str(), [&trees, library = trees.library(entries), entries,
                                                            remembering](benchmark::State& state) {
                    scanAndSort(state, trees, library, entries, remembering);
                })->Unit(benchmark::kMillisecond);
            }
        }
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_setlist: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
