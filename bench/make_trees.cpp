// bench_trees: makes the benchmark libraries and drive in VISTREL_BENCH_DIR
// (see BenchTrees.h) and prints nothing; run.sh calls it once per run so that
// every measurement reuses the same trees.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/BenchTrees.h"

int main() {
    const char* dir = std::getenv("VISTREL_BENCH_DIR");
    if (!dir || !*dir) {
        std::fprintf(stderr, "bench_trees: set VISTREL_BENCH_DIR to the folder that is to hold the trees\n");
        return 1;
    }
    try {
        const vistrel::bench::BenchTrees trees;
        for (int entries : vistrel::bench::kLibrarySizes) trees.library(entries);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_trees: %s\n", error.what());
        return 1;
    }
    return 0;
}
