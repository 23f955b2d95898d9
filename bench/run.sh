#!/usr/bin/env bash
# Every performance figure of the README's "Performance" section, measured in
# one run on this machine: makes the benchmark libraries (100, 1,000, 10,000
# and 32,767 folders) once, runs the in-process benchmarks, times the whole
# processes side by side with their floors and prints the ratios.
#
#   bench/run.sh [build folder, default build-bench]
#
# Needs Google Benchmark (libbenchmark-dev), hyperfine (a developer tool:
# apt-get install hyperfine) and GNU time (/usr/bin/time, package time).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
sizes=(100 1000 10000 32767)

for tool in hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is missing (apt-get install ${tool##*/})" >&2; exit 1; }
done

echo "Building into $build ..."
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bench_trees bench_setlist bench_window bench_logo_start bench_qt_minimal bench_qt_window Randomizer >/dev/null

trees=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-bench-XXXXXX")
cleanup() {
    echo "Removing the trees in $trees ..."
    rm -rf "$trees"
}
trap cleanup EXIT
export VISTREL_BENCH_DIR=$trees
# The programs find their drives and settings here, never in the user's home.
export XDG_CONFIG_HOME=$trees/config XDG_DATA_HOME=$trees/data QT_QPA_PLATFORM=offscreen

echo "Making the libraries in $trees ..."
"$build/bench/bench_trees"
drive=$trees/data/vistrel/drive_c
set1000="$trees/lib1000/Group 0000/Set 0-0"

echo "In-process benchmarks ..."
for bench in bench_setlist bench_window; do
    "$build/bench/$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$trees/$bench.csv" --benchmark_out_format=csv >/dev/null 2>"$trees/$bench.log" ||
        { cat "$trees/$bench.log" >&2; exit 1; }
done

# Median wall time in milliseconds of a Google Benchmark figure ("Rebuild/1000").
gbench() {
    awk -F, -v name="\"$2_median\"" '
        $1 == name {
            scale = ($5 == "\"ns\"") ? 1e-6 : ($5 == "\"us\"") ? 1e-3 : ($5 == "\"s\"") ? 1e3 : 1
            printf "%.1f", $3 * scale
        }' "$trees/$1.csv"
}

# Median wall time in milliseconds of a command run in folder $1; the rest is
# the command. With a shell (for cp) hyperfine takes the shell's own start off.
timed() {
    local folder=$1 runs=$2 shell=$3
    shift 3
    local csv
    csv=$(mktemp "$trees/timing-XXXXXX.csv")
    if ! (cd "$folder" && hyperfine $shell --warmup 2 --runs "$runs" --export-csv "$csv" "$@" >"$csv.log" 2>&1); then
        echo "bench/run.sh: timing failed in $folder: $*" >&2
        cat "$csv.log" >&2
        exit 1
    fi
    awk -F, 'NR == 2 { printf "%.1f", $4 * 1000 }' "$csv"
}

# Median peak resident memory in MB of a command run in folder $1.
peak() {
    local folder=$1
    shift
    for _ in 1 2 3 4 5; do
        (cd "$folder" && /usr/bin/time -f %M -o "$trees/peak.txt" "$@" >/dev/null 2>&1) ||
            { echo "bench/run.sh: $* failed in $folder" >&2; exit 1; }
        cat "$trees/peak.txt"
    done | sort -n | awk '{ kb[NR] = $1 } END { printf "%.1f", kb[3] / 1024 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
runsFor() { echo $(($1 > 10000 ? 5 : $1 > 1000 ? 10 : 30)); }

echo "Timing whole processes ..."
declare -A find randomizer logo logoMem
for n in "${sizes[@]}"; do
    lib=$trees/lib$n
    find[$n]=$(timed "$trees" "$(runsFor "$n")" -N "find lib$n -mindepth 1 -maxdepth 2 -type d")
    randomizer[$n]=$(timed "$lib" "$(runsFor "$n")" -N "$build/Randomizer")
    logo[$n]=$(timed "$lib" "$(runsFor "$n")" -N "$build/bench/bench_logo_start")
    logoMem[$n]=$(peak "$lib" "$build/bench/bench_logo_start")
done
copy=$(timed "$trees" 30 "" "cp '$set1000/logo.sys' '$drive/logo.sys' && cp '$set1000/logow.sys' '$set1000/logos.sys' '$drive/WINDOWS/'")
minimal=$(timed "$trees/lib1000" 30 -N "$build/bench/bench_qt_minimal")
minimalMem=$(peak "$trees/lib1000" "$build/bench/bench_qt_minimal")
window=$(timed "$trees/lib1000" 30 -N "$build/bench/bench_qt_window")
windowMem=$(peak "$trees/lib1000" "$build/bench/bench_qt_window")
qtLibraries=$(ldd "$build/Randomizer" | grep -c 'libQt' || true)

echo
echo "All times are medians in milliseconds; ratios divide by the floor beside them."
echo
echo "Library scan and sort (core, in process) against find LIBRARY -mindepth 1 -maxdepth 2 -type d; goal <= 1.5"
printf '%-8s %12s %10s %8s\n' folders "scan+sort" find ratio
for n in "${sizes[@]}"; do
    scan=$(gbench bench_setlist "ScanAndSort/$n")
    printf '%-8s %12s %10s %8s\n' "$n" "$scan" "${find[$n]}" "$(ratio "$scan" "${find[$n]}")"
done
echo
echo "Main window (in process): full rebuild (Form_Activate), the same with the paint that follows,"
echo "and a click on a set that loads its three previews; goals 20 ms at 1,000 folders and 16 ms"
printf '%-8s %12s %16s %10s\n' folders rebuild "rebuild+paint" select
for n in "${sizes[@]}"; do
    printf '%-8s %12s %16s %10s\n' "$n" "$(gbench bench_window "Rebuild/$n")" \
        "$(gbench bench_window "RebuildAndPaint/$n")" "$(gbench bench_window "Select/$n")"
done
echo
echo "Randomizer, whole process, against cp of one set's three screens ($copy ms) plus find; goal <= 2"
echo "Qt libraries the Randomizer loads: $qtLibraries"
printf '%-8s %12s %14s %8s\n' folders Randomizer "cp + find" ratio
for n in "${sizes[@]}"; do
    floor=$(awk -v a="$copy" -v b="${find[$n]}" 'BEGIN { printf "%.1f", a + b }')
    printf '%-8s %12s %14s %8s\n' "$n" "${randomizer[$n]}" "$floor" "$(ratio "${randomizer[$n]}" "$floor")"
done
echo
echo "logo up to its first painted window (offscreen), whole process, against a minimal Qt Widgets"
echo "(\"Qt alone\": a window of the same kinds of widgets without any of Vistrel's work)"
echo "program showing one empty window ($minimal ms, $minimalMem MB peak); goal <= 1.3 in time and memory"
printf '%-8s %10s %8s %12s %8s\n' folders "logo ms" ratio "logo MB" ratio
printf '%-8s %10s %8s %12s %8s\n' "Qt alone" "$window" "$(ratio "$window" "$minimal")" \
    "$windowMem" "$(ratio "$windowMem" "$minimalMem")"
for n in "${sizes[@]}"; do
    printf '%-8s %10s %8s %12s %8s\n' "$n" "${logo[$n]}" "$(ratio "${logo[$n]}" "$minimal")" \
        "${logoMem[$n]}" "$(ratio "${logoMem[$n]}" "$minimalMem")"
done
