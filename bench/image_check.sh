#!/usr/bin/env bash
# The figure of the README's "Performance" section for the check a disk image
# gets before Vistrel's first change of a run: the Randomizer on a 2 GB FAT16
# image as full as a real Windows 95 (20,000 files in 400 folders), raw and as
# a qcow2, once with the image changed since the last run (so fsck.fat -n,
# and for the qcow2 qemu-img check, look at it first) and once as the last
# run left it (no check), the two taking turns.
#
#   bench/image_check.sh [build folder, default build-bench]
#
# Needs hyperfine, mtools, sfdisk (fdisk), mkfs.fat and fsck.fat (dosfstools),
# qemu-img (qemu-utils), qemu-storage-daemon (qemu-system-common) and fuse3.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
for tool in hyperfine mcopy sfdisk mkfs.fat fsck.fat qemu-img qemu-storage-daemon fusermount3; do
    command -v "$tool" >/dev/null || { echo "bench/image_check.sh: $tool is missing" >&2; exit 1; }
done

echo "Building into $build ..."
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target Randomizer bench_trees >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
mkdir -p "$work/run" && chmod 700 "$work/run" && export XDG_RUNTIME_DIR=$work/run

echo "Making a library and a 2 GB disk image ..."
VISTREL_BENCH_DIR=$work "$build/bench/bench_trees" >/dev/null
library=$work/lib100
set100="$library/Group 0000/Set 0-0"
image=$work/win95.img
truncate -s 2G "$image"
printf 'label: dos\nstart=2048, type=6, bootable\n' | sfdisk -q "$image"
# FAT16 at its largest: 32 KB clusters, as Windows 95 formats a 2 GB partition.
mkfs.fat -F 16 -s 64 --offset 2048 "$image" $(((2048 * 1024 * 1024 - 1024 * 1024) / 1024)) >/dev/null
drive="$image@@1048576"
printf '[Paths]\r\nWinDir=C:\\WINDOWS\r\n' >"$work/msdos.sys"
mcopy -i "$drive" "$work/msdos.sys" ::/MSDOS.SYS
mkdir -p "$work/files/WINDOWS"
for ((f = 0; f < 400; ++f)); do
    mkdir "$work/files/WINDOWS/DIR$f"
    for ((k = 0; k < 50; ++k)); do : >"$work/files/WINDOWS/DIR$f/F$k.DLL"; done
done
mcopy -s -i "$drive" "$work/files/WINDOWS" ::/
for screen in logo.sys WINDOWS/logow.sys WINDOWS/logos.sys; do mcopy -o -i "$drive" "$set100/${screen##*/}" "::/$screen"; done
qemu-img convert -f raw -O qcow2 "$image" "$work/win95.qcow2"
for kind in raw qcow2; do
    file=$image
    [[ $kind == qcow2 ]] && file=$work/win95.qcow2
    mkdir -p "$work/$kind/vistrel"
    printf '[Mounts]\nC:\\=image:%s\nZ:\\=/\n' "$file" >"$work/$kind/vistrel/drives.ini"
done

# The fastest of its runs, in milliseconds; prepare runs before each one.
best() {
    local prepare=$1 command=$2
    (cd "$library" && hyperfine -N --warmup 1 --runs 5 --prepare "$prepare" --export-csv "$work/t.csv" "$command" \
        >"$work/t.log" 2>&1) || { cat "$work/t.log" >&2; exit 1; }
    awk -F, 'NR == 2 { printf "%.1f", $7 * 1000 }' "$work/t.csv"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }

declare -A changed unchanged
for kind in raw qcow2; do
    file=$image
    [[ $kind == qcow2 ]] && file=$work/win95.qcow2
    command="env XDG_CONFIG_HOME=$work/$kind $build/Randomizer"
    # Each run writes, and remembers the image as it left it; a touch is a change by someone else.
    for round in 1 2 3; do
        ms=$(best "touch '$file'" "$command")
        changed[$kind]=$(min "$ms" "${changed[$kind]:-$ms}")
        ms=$(best "true" "$command")
        unchanged[$kind]=$(min "$ms" "${unchanged[$kind]:-$ms}")
    done
done

echo
printf '%-44s %10s %10s %10s\n' "Randomizer, 2 GB FAT16, 20,000 files, ms" changed unchanged "the check"
for kind in raw qcow2; do
    printf '%-44s %10s %10s %10s\n' "$kind" "${changed[$kind]}" "${unchanged[$kind]}" \
        "$(awk -v a="${changed[$kind]}" -v b="${unchanged[$kind]}" 'BEGIN { printf "%.1f", a - b }')"
done
