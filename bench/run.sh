#!/usr/bin/env bash
# Every performance figure of the README's "Performance" section, measured in
# one run on this machine: makes the benchmark libraries (100, 1,000, 10,000
# and 32,767 folders) once, runs the in-process benchmarks, times the whole
# processes side by side with their floors and prints the ratios.
#
#   bench/run.sh [build folder, default build-bench]
#
# Needs Google Benchmark (libbenchmark-dev), hyperfine (a developer tool:
# apt-get install hyperfine) and GNU time (/usr/bin/time, package time); the
# disk image row needs mtools, sfdisk (fdisk) and mkfs.fat (dosfstools); the
# qcow2 row qemu-img (qemu-utils), qemu-storage-daemon (qemu-system-common) and fuse3;
# the import row bsdtar (libarchive-tools). The conversion's figures take
# minutes and a few wallpaper packages: bench/convert.sh measures them.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
sizes=(100 1000 10000 32767)

for tool in hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is missing (apt-get install ${tool##*/})" >&2; exit 1; }
done

echo "Building into $build ..."
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bench_trees bench_setlist bench_window bench_logo_start bench_qt_minimal bench_qt_window bench_find_disks Randomizer vistrel >/dev/null

trees=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-bench-XXXXXX")
cleanup() {
    echo "Removing the trees in $trees ..."
    rm -rf "$trees"
}
trap cleanup EXIT
export VISTREL_BENCH_DIR=$trees
# The programs find their drives and settings here, never in the user's home.
export XDG_CONFIG_HOME=$trees/config XDG_DATA_HOME=$trees/data XDG_STATE_HOME=$trees/state QT_QPA_PLATFORM=offscreen

echo "Making the libraries in $trees ..."
"$build/bench/bench_trees"
drive=$trees/data/vistrel/drive_c
# A drive chosen, as every user's after the first start: logo opens at once.
mkdir -p "$XDG_CONFIG_HOME/vistrel"
printf '[Mounts]\nC:\\=%s\n' "$drive" >"$XDG_CONFIG_HOME/vistrel/drives.ini"
set1000="$trees/lib1000/Group 0000/Set 0-0"

echo "In-process benchmarks ..."
for bench in bench_setlist bench_window; do
    "$build/bench/$bench" --benchmark_repetitions=5 \
        --benchmark_out="$trees/$bench.csv" --benchmark_out_format=csv >/dev/null 2>"$trees/$bench.log" ||
        { cat "$trees/$bench.log" >&2; exit 1; }
done

# Wall time in milliseconds of a Google Benchmark figure ("Rebuild/1000"): the
# fastest of its repetitions, each itself a mean over many iterations.
gbench() {
    awk -F, -v name="\"$2\"" '
        $1 == name {
            unit = $5
            gsub(/"/, "", unit)
            ms = $3 * ((unit == "ns") ? 1e-6 : (unit == "us") ? 1e-3 : (unit == "s") ? 1e3 : 1)
            if (best == "" || ms < best) best = ms
        }
        END { printf "%.1f", best }' "$trees/$1.csv"
}

# The fastest run in milliseconds of each command into best[command], the
# commands run in folder $1 taking turns for $2 rounds so that they share
# whatever else the machine is doing (which only ever slows a run down).
declare -A best
race() {
    local folder=$1 rounds=$2 round command ms
    shift 2
    best=()
    for ((round = 0; round < rounds; ++round)); do
        for command in "$@"; do
            if ! (cd "$folder" && hyperfine -N --warmup 1 --runs 3 --export-csv "$trees/race.csv" "$command" \
                >"$trees/race.log" 2>&1); then
                echo "bench/run.sh: timing failed in $folder: $command" >&2
                cat "$trees/race.log" >&2
                exit 1
            fi
            ms=$(awk -F, 'NR == 2 { printf "%.2f", $7 * 1000 }' "$trees/race.csv")
            if [[ -z ${best[$command]:-} ]] || awk -v a="$ms" -v b="${best[$command]}" 'BEGIN { exit !(a < b) }'; then
                best[$command]=$ms
            fi
        done
    done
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
# The goals, each row "figure|what was measured|goal|met" by its key, printed together at the end.
declare -A goals
# "yes" when every ratio given is at most the goal.
within() {
    local goal=$1 r
    shift
    for r in "$@"; do awk -v a="$r" -v b="$goal" 'BEGIN { exit !(a <= b) }' || { echo no; return; }; done
    echo yes
}
goal() { goals[$1]="$2|$3|$4|$5"; }
sum() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { printf "%.1f", a + b + c }'; }
millis() { awk -v a="$1" 'BEGIN { printf "%.1f", a }'; }

echo "Timing whole processes ..."
randomizerCmd="'$build/Randomizer'"
logoCmd="'$build/bench/bench_logo_start'"
readyCmd="'$build/bench/bench_logo_start' --ready"
minimalCmd="'$build/bench/bench_qt_minimal'"
windowCmd="'$build/bench/bench_qt_window'"
copy1="cp '$set1000/logo.sys' '$drive/logo.sys'"
copy2="cp '$set1000/logow.sys' '$set1000/logos.sys' '$drive/WINDOWS/'"
declare -A find randomizer copy logo ready minimal window logoMem
for n in "${sizes[@]}"; do
    lib=$trees/lib$n
    findCmd="find '$lib' -mindepth 1 -maxdepth 2 -type d"
    race "$lib" $((n > 10000 ? 2 : n > 1000 ? 4 : 8)) "$findCmd" "$randomizerCmd" "$copy1" "$copy2" \
        "$minimalCmd" "$windowCmd" "$logoCmd" "$readyCmd"
    find[$n]=$(millis "${best[$findCmd]}")
    randomizer[$n]=$(millis "${best[$randomizerCmd]}")
    copy[$n]=$(sum "${best[$copy1]}" "${best[$copy2]}" 0)
    minimal[$n]=$(millis "${best[$minimalCmd]}")
    window[$n]=$(millis "${best[$windowCmd]}")
    logo[$n]=$(millis "${best[$logoCmd]}")
    ready[$n]=$(millis "${best[$readyCmd]}")
    logoMem[$n]=$(peak "$lib" "$build/bench/bench_logo_start" --ready)
done
# The Randomizer drawing without repeats against the plain draw, in the same
# library and taking turns: before each run hyperfine gives the library the
# logo.ini that chooses the way of drawing, or takes it away.
printf '[Randomize]\nNoRepeats=1\n' >"$trees/norepeats.ini"
declare -A plainDraw noRepeatsDraw
for n in "${sizes[@]}"; do
    lib=$trees/lib$n
    for ((round = 0; round < (n > 10000 ? 2 : n > 1000 ? 4 : 8); ++round)); do
        for mode in plain norepeats; do
            prepare="rm -f '$lib/logo.ini'"
            [[ $mode == norepeats ]] && prepare="cp '$trees/norepeats.ini' '$lib/logo.ini'"
            (cd "$lib" && hyperfine -N --warmup 1 --runs 3 --prepare "$prepare" --export-csv "$trees/race.csv" \
                "$randomizerCmd" >"$trees/race.log" 2>&1) || { cat "$trees/race.log" >&2; exit 1; }
            ms=$(awk -F, 'NR == 2 { printf "%.2f", $7 * 1000 }' "$trees/race.csv")
            if [[ $mode == plain ]]; then current=${plainDraw[$n]:-}; else current=${noRepeatsDraw[$n]:-}; fi
            if [[ -z $current ]] || awk -v a="$ms" -v b="$current" 'BEGIN { exit !(a < b) }'; then
                if [[ $mode == plain ]]; then plainDraw[$n]=$ms; else noRepeatsDraw[$n]=$ms; fi
            fi
        done
    done
    rm -f "$lib/logo.ini"
done
minimalMem=$(peak "$trees/lib1000" "$build/bench/bench_qt_minimal")
windowMem=$(peak "$trees/lib1000" "$build/bench/bench_qt_window")
qtLibraries=$(ldd "$build/Randomizer" | grep -c 'libQt' || true)

echo
echo "Times in milliseconds, each the fastest of its runs; memory is the median peak of five runs;"
echo "ratios divide by the floor beside them."
echo
echo "Library scan and sort (core, in process) against find LIBRARY -mindepth 1 -maxdepth 2 -type d; goal <= 0.5"
echo "at 1,000, 10,000 and 32,767 folders; the same filling a memory of what it saw, as the main window's first"
echo "rebuild after start-up"
printf '%-8s %12s %10s %8s %12s %8s\n' folders "scan+sort" find ratio remembering ratio
declare -A scanRatio
for n in "${sizes[@]}"; do
    scan=$(gbench bench_setlist "ScanAndSort/$n")
    remembering=$(gbench bench_setlist "ScanAndSortRemembering/$n")
    scanRatio[$n]=$(ratio "$scan" "${find[$n]}")
    printf '%-8s %12s %10s %8s %12s %8s\n' "$n" "$scan" "${find[$n]}" "${scanRatio[$n]}" \
        "$remembering" "$(ratio "$remembering" "${find[$n]}")"
done
goal scan "Scan and sort ÷ find" "${scanRatio[1000]} / ${scanRatio[10000]} / ${scanRatio[32767]} (1,000 / 10,000 / 32,767)" \
    "<= 0.5" "$(within 0.5 "${scanRatio[1000]}" "${scanRatio[10000]}" "${scanRatio[32767]}")"
echo
echo "Main window (in process): rebuild (Form_Activate after an earlier one), the same with the paint that follows,"
echo "and a click on a set that loads its three previews; goals 20 ms at 1,000 folders and 16 ms;"
echo "rebuild and paint at most 0.5 times find at 32,767 folders"
printf '%-8s %12s %16s %10s %10s\n' folders rebuild "rebuild+paint" "÷ find" select
for n in "${sizes[@]}"; do
    rebuildAndPaint=$(gbench bench_window "RebuildAndPaint/$n")
    printf '%-8s %12s %16s %10s %10s\n' "$n" "$(gbench bench_window "Rebuild/$n")" "$rebuildAndPaint" \
        "$(ratio "$rebuildAndPaint" "${find[$n]}")" "$(gbench bench_window "Select/$n")"
done
echo
echo "Randomizer, whole process, against cp of one set's three screens plus find; goal <= 1.0 at 100 and 1,000"
echo "folders, <= 0.5 at 10,000 and 32,767"
echo "Qt libraries the Randomizer loads: $qtLibraries"
printf '%-8s %12s %8s %8s %8s\n' folders Randomizer cp find ratio
declare -A randomizerRatio
for n in "${sizes[@]}"; do
    floor=$(sum "${copy[$n]}" "${find[$n]}" 0)
    randomizerRatio[$n]=$(ratio "${randomizer[$n]}" "$floor")
    printf '%-8s %12s %8s %8s %8s\n' "$n" "${randomizer[$n]}" "${copy[$n]}" "${find[$n]}" "${randomizerRatio[$n]}"
done
goal host-small "Randomizer on a host folder ÷ (cp + find)" "${randomizerRatio[100]} / ${randomizerRatio[1000]} (100 / 1,000)" "<= 1.0" \
    "$(within 1.0 "${randomizerRatio[100]}" "${randomizerRatio[1000]}")"
goal host-large "the same" "${randomizerRatio[10000]} / ${randomizerRatio[32767]} (10,000 / 32,767)" "<= 0.5" \
    "$(within 0.5 "${randomizerRatio[10000]}" "${randomizerRatio[32767]}")"
echo
echo "Randomizer drawing without repeats against the plain draw, whole process, same library; goal <= 1.1"
printf '%-8s %12s %12s %8s\n' folders plain "no repeats" ratio
for n in "${sizes[@]}"; do
    printf '%-8s %12s %12s %8s\n' "$n" "$(millis "${plainDraw[$n]}")" "$(millis "${noRepeatsDraw[$n]}")" \
        "$(ratio "${noRepeatsDraw[$n]}" "${plainDraw[$n]}")"
done
echo
echo "logo up to its first painted window (offscreen), whole process, against a minimal Qt Widgets"
echo "program showing one empty window ($minimalMem MB peak); goal <= 1.3 in time and memory. Qt alone:"
echo "a window of the same kinds of widgets as logo's without any of Vistrel's work ($windowMem MB peak)."
printf '%-8s %8s %8s %8s %10s %8s %8s %8s\n' folders minimal "Qt alone" logo ratio "logo MB" ratio "Qt ratio"
for n in "${sizes[@]}"; do
    printf '%-8s %8s %8s %8s %10s %8s %8s %8s\n' "$n" "${minimal[$n]}" "${window[$n]}" "${logo[$n]}" \
        "$(ratio "${logo[$n]}" "${minimal[$n]}")" "${logoMem[$n]}" "$(ratio "${logoMem[$n]}" "$minimalMem")" \
        "$(ratio "${window[$n]}" "${minimal[$n]}")"
done
echo
echo "logo against Qt alone: its first paint (goal <= 1.1), its tree complete and taking clicks"
echo "(goal <= Qt alone + 0.5 x find, 1.0 in the ratio) and its peak memory with the tree complete (goal <= 1.3)"
printf '%-8s %10s %8s %10s %10s %8s %8s %8s\n' folders "1st paint" ratio "tree done" "Qt+find/2" ratio "logo MB" ratio
declare -A treeRatio
for n in "${sizes[@]}"; do
    floor=$(awk -v a="${window[$n]}" -v b="${find[$n]}" 'BEGIN { printf "%.1f", a + b / 2 }')
    treeRatio[$n]=$(ratio "${ready[$n]}" "$floor")
    printf '%-8s %10s %8s %10s %10s %8s %8s %8s\n' "$n" "${logo[$n]}" "$(ratio "${logo[$n]}" "${window[$n]}")" \
        "${ready[$n]}" "$floor" "${treeRatio[$n]}" "${logoMem[$n]}" \
        "$(ratio "${logoMem[$n]}" "$windowMem")"
done
goal tree "Tree complete ÷ (Qt alone + find ÷ 2)" "${treeRatio[10000]} / ${treeRatio[32767]} (10,000 / 32,767)" "<= 1.0" \
    "$(within 1.0 "${treeRatio[10000]}" "${treeRatio[32767]}")"

# The Randomizer with C: on a virtual machine's disk image (one FAT16
# partition at 1 MiB), against its shell floor: mcopy of the three screens
# straight over the installed ones (no temporary copy, nothing refused) plus
# find over the library.
echo
echo "Making a disk image ..."
image=$trees/win95.img
imageDrive="$image@@1048576"
truncate -s 64M "$image"
printf 'label: dos\nstart=2048, type=6\n' | sfdisk -q "$image"
mkfs.fat -F 16 --offset 2048 "$image" 64512 >/dev/null
export MTOOLS_SKIP_CHECK=1
mmd -i "$imageDrive" ::/WINDOWS
for screen in logo.sys WINDOWS/logow.sys WINDOWS/logos.sys; do
    mcopy -i "$imageDrive" "$set1000/${screen##*/}" "::/$screen"
done
mkdir -p "$trees/imageconfig/vistrel"
printf '[Mounts]\nC:\\=image:%s\nZ:\\=/\n' "$image" >"$trees/imageconfig/vistrel/drives.ini"
imageRandomizerCmd="env XDG_CONFIG_HOME='$trees/imageconfig' '$build/Randomizer'"
# One set of the library installed as Set as Current installs it, onto the same drive.
imageInstallCmd="env XDG_CONFIG_HOME='$trees/imageconfig' '$build/vistrel' --library '$trees/lib1000' install 'Group 0000/Set 0-0'"
mcopy1="mcopy -o -i '$imageDrive' '$set1000/logo.sys' ::/logo.sys"
mcopy2="mcopy -o -i '$imageDrive' '$set1000/logow.sys' ::/WINDOWS/logow.sys"
mcopy3="mcopy -o -i '$imageDrive' '$set1000/logos.sys' ::/WINDOWS/logos.sys"
findCmd="find '$trees/lib1000' -mindepth 1 -maxdepth 2 -type d"
race "$trees/lib1000" 8 "$findCmd" "$imageRandomizerCmd" "$imageInstallCmd" "$mcopy1" "$mcopy2" "$mcopy3"
imageCopy=$(sum "${best[$mcopy1]}" "${best[$mcopy2]}" "${best[$mcopy3]}")
imageRatio=$(ratio "${best[$imageRandomizerCmd]}" "$(sum "$imageCopy" "${best[$findCmd]}" 0)")
installMs=$(millis "${best[$imageInstallCmd]}")
installRatio=$(ratio "$installMs" "$imageCopy")
echo
echo "Randomizer with C: on a disk image, whole process, against three mcopy plus find; goal <= 1.5"
printf '%-8s %12s %8s %8s %8s\n' folders Randomizer mcopy find ratio
printf '%-8s %12s %8s %8s %8s\n' 1000 "$(millis "${best[$imageRandomizerCmd]}")" "$imageCopy" \
    "$(millis "${best[$findCmd]}")" "$imageRatio"
goal raw "Randomizer with C: on a raw image, 1,000 sets, ÷ (three mcopy + find)" "$imageRatio" "<= 1.5" \
    "$(within 1.5 "$imageRatio")"
echo
echo "vistrel install of one set with C: on the same disk image, whole process, against three mcopy; goal <= 5"
printf '%-8s %12s %8s %8s\n' "" install mcopy ratio
printf '%-8s %12s %8s %8s\n' "" "$installMs" "$imageCopy" "$installRatio"

# The same on a disk as full as a real Windows 95 (20,000 files in 400
# folders), raw and as a qcow2 holding the same partition, which Vistrel
# reaches through qemu-storage-daemon (its start and stop are in the figure).
echo
echo "Making a full disk image and its qcow2 ..."
full=$trees/full.img
fullDrive="$full@@1048576"
cp "$image" "$full"
rm -rf "$trees/fullfiles" && mkdir -p "$trees/fullfiles"
for ((f = 0; f < 400; ++f)); do
    mkdir "$trees/fullfiles/DIR$f"
    for ((k = 0; k < 50; ++k)); do : >"$trees/fullfiles/DIR$f/F$k.DLL"; done
done
mcopy -s -i "$fullDrive" "$trees"/fullfiles/* ::/WINDOWS/
qemu-img convert -f raw -O qcow2 "$full" "$trees/full.qcow2"
mkdir -p "$trees/fullconfig/vistrel" "$trees/qcowconfig/vistrel"
printf '[Mounts]\nC:\\=image:%s\nZ:\\=/\n' "$full" >"$trees/fullconfig/vistrel/drives.ini"
printf '[Mounts]\nC:\\=image:%s\nZ:\\=/\n' "$trees/full.qcow2" >"$trees/qcowconfig/vistrel/drives.ini"
fullRandomizerCmd="env XDG_CONFIG_HOME='$trees/fullconfig' '$build/Randomizer'"
qcowRandomizerCmd="env XDG_CONFIG_HOME='$trees/qcowconfig' '$build/Randomizer'"
mcopy1="mcopy -o -i '$fullDrive' '$set1000/logo.sys' ::/logo.sys"
mcopy2="mcopy -o -i '$fullDrive' '$set1000/logow.sys' ::/WINDOWS/logow.sys"
mcopy3="mcopy -o -i '$fullDrive' '$set1000/logos.sys' ::/WINDOWS/logos.sys"
race "$trees/lib1000" 4 "$findCmd" "$fullRandomizerCmd" "$qcowRandomizerCmd" "$mcopy1" "$mcopy2" "$mcopy3"
fullCopy=$(sum "${best[$mcopy1]}" "${best[$mcopy2]}" "${best[$mcopy3]}")
echo
echo "Randomizer on a disk image of 20,000 files: raw against three mcopy plus find (goal <= 1.5),"
echo "qcow2 against the raw image's own figure (goal <= 2)"
printf '%-8s %12s %8s %8s %8s\n' image Randomizer mcopy find ratio
fullRatio=$(ratio "${best[$fullRandomizerCmd]}" "$(sum "$fullCopy" "${best[$findCmd]}" 0)")
qcowRatio=$(ratio "${best[$qcowRandomizerCmd]}" "${best[$fullRandomizerCmd]}")
printf '%-8s %12s %8s %8s %8s\n' raw "$(millis "${best[$fullRandomizerCmd]}")" "$fullCopy" \
    "$(millis "${best[$findCmd]}")" "$fullRatio"
printf '%-8s %12s %8s %8s %8s\n' qcow2 "$(millis "${best[$qcowRandomizerCmd]}")" "" "" "$qcowRatio"
goal full "the same on a full disk (20,000 files)" "$fullRatio" "<= 1.5" "$(within 1.5 "$fullRatio")"
goal qcow2 "the same disk as qcow2 ÷ the raw image" "$qcowRatio" "<= 2" "$(within 2 "$qcowRatio")"
goal install "vistrel install on a raw image ÷ three mcopy" "$installRatio ($installMs ms against $imageCopy)" "<= 5" \
    "$(within 5 "$installRatio")"

# The look for Windows 95 disks (vistrel drive --find) on a home folder of a
# few dozen disk images and a deep tree, made and removed by the program itself.
echo
"$build/bench/bench_find_disks" 7

# The import, as bench/import.sh measures it on its own.
echo
"$repo/bench/import.sh" "$build" | tee "$trees/import.txt"
importRatio=$(awk '/^import \/ bsdtar/ { print $4 }' "$trees/import.txt")
goal import "vistrel import ÷ bsdtar -x (bench/import.sh)" "$importRatio" "<= 1.2" "$(within 1.2 "$importRatio")"
goal convert "vistrel convert ÷ ImageMagick, every picture" "bench/convert.sh (minutes; wallpaper packages)" \
    "<= 1.0, PSNR kept" "see there"

echo
echo "The goals, each figure against its floor in this run:"
printf '%-70s %-50s %-18s %s\n' figure measured goal met
for key in raw full qcow2 install host-small host-large scan tree import convert; do
    IFS='|' read -r figure measured target met <<<"${goals[$key]:-$key|not measured||no}"
    printf '%-70s %-50s %-18s %s\n' "$figure" "$measured" "$target" "$met"
done
