#pragma once
// The libraries the benchmarks measure, made once and shared by every program
// of a run: libraries of 100, 1,000, 10,000 and 32,767 folders (seven in ten
// inside groups of nine sets, the rest top-level sets, every set holding its
// three screens), each with Originals, Default and logo.ini, and a C: drive
// with installed screens, all under one folder laid out as
//
//   config/, data/           XDG_CONFIG_HOME and XDG_DATA_HOME of the programs
//   data/vistrel/drive_c/    C:\, with logo.sys and WINDOWS\logow.sys, logos.sys
//   lib<N>/                  the library of N folders (reached as Z:\...)
//
// Screens are generated 320 x 400 bitmaps; the sets hard-link the same three
// files, so that a library of 32,767 folders costs no more disk than one set.

#include <array>
#include <filesystem>
#include <string>

#include "platform/fs/Mounts.h"

namespace vistrel::bench {

inline constexpr std::array<int, 4> kLibrarySizes{100, 1000, 10000, 32767};

class BenchTrees {
public:
    // The folder named by VISTREL_BENCH_DIR, kept afterwards; without it a
    // temporary folder that goes when this object does.
    BenchTrees();
    ~BenchTrees();
    BenchTrees(const BenchTrees&) = delete;
    BenchTrees& operator=(const BenchTrees&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // "lib<entries>", made on first use; a complete one is reused.
    std::filesystem::path library(int entries) const;
    // The environment the programs are started with.
    fs::Environment environment() const { return {root_ / "config", root_ / "data", root_ / "state"}; }
    // The three installed screens, in slot order.
    std::array<std::filesystem::path, 3> installed() const;
    // A set of the library with all three screens, the name relative to the library.
    static std::string someSet(int entries, int which = 0);

private:
    std::filesystem::path root_;
    bool keep_ = false;
};

}  // namespace vistrel::bench
