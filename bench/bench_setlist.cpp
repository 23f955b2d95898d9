// Scan and sort of the benchmark libraries (see BenchTrees.h), the core alone,
// as the main window runs them at every rebuild. With VISTREL_BENCH_DIR set the
// libraries are made there and kept, so that run.sh can time other tools on
// the same trees.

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
                 int entries) {
    const fs::FileSystem fs = fs::FileSystem::fromEnvironment(trees.environment());
    // The library root is the working directory, as for the programs.
    std::filesystem::current_path(library);
    ProgramValues values;
    values.LibraryRoot = fs.currentDirectory() + "\\";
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
        const bench::BenchTrees trees;
        for (int entries : bench::kLibrarySizes) {
            const std::string name = "ScanAndSort/" + std::to_string(entries);
            benchmark::RegisterBenchmark(name.c_str(), [&trees, library = trees.library(entries), entries](
                                                           benchmark::State& state) {
                scanAndSort(state, trees, library, entries);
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
