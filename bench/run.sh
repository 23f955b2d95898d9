#!/usr/bin/env bash
# Builds and runs the library-scan benchmark, then times
# `find LIBRARY -mindepth 1 -maxdepth 2 -type d` on the same trees and prints
# how the scan compares. Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build-bench}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bench_setlist >/dev/null

trees=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-bench-XXXXXX")
cleanup() {
    echo "Removing the trees in $trees ..."
    rm -rf "$trees"
}
trap cleanup EXIT

csv=$trees/scan.csv
VISTREL_BENCH_DIR=$trees "$build/bench/bench_setlist" --benchmark_out="$csv" --benchmark_out_format=csv

# Mean wall time of one find run in milliseconds.
time_find() {
    local library=$1 runs=$2
    if command -v hyperfine >/dev/null; then
        hyperfine -N --warmup 3 --runs "$runs" --export-json "$trees/find.json" \
            "find $library -mindepth 1 -maxdepth 2 -type d" >/dev/null
        grep -m1 '"mean"' "$trees/find.json" | tr -dc '0-9.e-' | awk '{ printf "%.4f", $1 * 1000 }'
    else
        find "$library" -mindepth 1 -maxdepth 2 -type d >/dev/null  # warm the caches
        local start end
        start=$(date +%s%N)
        for ((i = 0; i < runs; i++)); do find "$library" -mindepth 1 -maxdepth 2 -type d >/dev/null; done
        end=$(date +%s%N)
        awk -v ns=$((end - start)) -v runs="$runs" 'BEGIN { printf "%.4f", ns / runs / 1e6 }'
    fi
}

# Mean wall time of one scan and sort in milliseconds, from the benchmark's CSV.
time_scan() {
    awk -F, -v name="\"ScanAndSort/$1\"" '
        $1 == name {
            scale = ($5 == "\"ns\"") ? 1e-6 : ($5 == "\"us\"") ? 1e-3 : ($5 == "\"s\"") ? 1e3 : 1
            printf "%.4f", $3 * scale
        }' "$csv"
}

echo
printf '%-8s %14s %14s %8s\n' folders "scan+sort ms" "find ms" ratio
for entries in 100 1000 32767; do
    library=$trees/lib$entries
    runs=$((entries > 10000 ? 10 : 50))
    scan=$(time_scan "$entries")
    found=$(time_find "$library" "$runs")
    ratio=$(awk -v a="$scan" -v b="$found" 'BEGIN { printf "%.2f", a / b }')
    printf '%-8s %14s %14s %8s\n' "$entries" "$scan" "$found" "$ratio"
done
echo "find starts a process per run; on small trees that start-up is most of its time."
