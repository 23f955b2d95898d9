#!/usr/bin/env bash
# The import figure of the README's "Performance" section: vistrel import of
# a ZIP pack of 100 sets (300 screens, each copied byte for byte) into an
# empty library, against bsdtar -x of the same pack into an empty folder, the
# two taking turns.
#
#   bench/import.sh [build folder, default build-bench]
#
# Needs hyperfine and bsdtar (apt-get install hyperfine libarchive-tools).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
for tool in hyperfine bsdtar; do
    command -v "$tool" >/dev/null || { echo "bench/import.sh: $tool is missing" >&2; exit 1; }
done

echo "Building into $build ..."
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vistrel bench_pack >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-import-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_pack" "$work/stage" 100
(cd "$work/stage" && bsdtar --format zip -cf "$work/pack.zip" SET*)
mkdir -p "$work/config/vistrel"
# The library's folder is drive C: itself, as drives.ini can map it.
printf '[Mounts]\nC:\\=%s/library\n' "$work" >"$work/config/vistrel/drives.ini"

fresh='rm -rf '"$work"'/out '"$work"'/library && mkdir '"$work"'/out '"$work"'/library'
extract="bsdtar -x -f $work/pack.zip -C $work/out"
import="env XDG_CONFIG_HOME=$work/config $build/vistrel --library $work/library import $work/pack.zip"
# Both must do their work; a failed import is no figure.
eval "$fresh" && eval "$import" >/dev/null
[[ $(find "$work/library" -name '*.sys' | wc -l) == 300 ]] || { echo "bench/import.sh: the import made no 300 screens" >&2; exit 1; }

best() {  # the fastest of its runs, in milliseconds
    hyperfine -N --warmup 2 --runs 15 --prepare "bash -c '$fresh'" --export-csv "$work/t.csv" "$1" >/dev/null
    awk -F, 'NR == 2 { printf "%.1f", $7 * 1000 }' "$work/t.csv"
}
bsdtarMs=$(best "$extract")
importMs=$(best "$import")
bsdtarMs2=$(best "$extract")
importMs2=$(best "$import")
bsdtarMs=$(awk -v a="$bsdtarMs" -v b="$bsdtarMs2" 'BEGIN { print (a < b ? a : b) }')
importMs=$(awk -v a="$importMs" -v b="$importMs2" 'BEGIN { print (a < b ? a : b) }')
echo
printf '%-40s %8s\n' "100 sets, 300 screens (ZIP, $(du -k "$work/pack.zip" | cut -f1) KB)" "ms"
printf '%-40s %8s\n' "bsdtar -x into an empty folder" "$bsdtarMs"
printf '%-40s %8s\n' "vistrel import into an empty library" "$importMs"
printf '%-40s %8s   (goal <= 1.2)\n' "import / bsdtar" "$(awk -v a="$importMs" -v b="$bsdtarMs" 'BEGIN { printf "%.2f", a / b }')"
