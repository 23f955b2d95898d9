#!/usr/bin/env bash
# The conversion figures of the README's "Performance" section: vistrel
# convert against what a user would use instead, ImageMagick's
#   convert IN -resize 320x400! -dither FloydSteinberg -colors 256 BMP3:OUT
# on the same photographs and drawings (drawn by bench_pictures, 1920 x 1080
# and 640 x 480), timed side by side and measured alike: the PSNR of each
# 256-colour result against its picture scaled to the screen in true colour.
#
#   bench/convert.sh [build folder, default build-bench]
#
# Needs hyperfine and ImageMagick (apt-get install hyperfine imagemagick).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
# ImageMagick's own program, wherever a wrapper of the same name may stand in PATH.
magick=${VISTREL_BENCH_MAGICK:-/usr/bin/convert}

command -v hyperfine >/dev/null || { echo "bench/convert.sh: hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }
[[ -x $magick ]] || { echo "bench/convert.sh: $magick is missing (apt-get install imagemagick)" >&2; exit 1; }

echo "Building into $build ..."
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vistrel bench_pictures bench_psnr >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-convert-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_pictures" "$work"

# The fastest run in milliseconds of each command into best[command], the
# commands taking turns for $1 rounds so that they share whatever else the
# machine is doing (which only ever slows a run down).
declare -A best
race() {
    local rounds=$1 round command ms
    shift
    best=()
    for ((round = 0; round < rounds; ++round)); do
        for command in "$@"; do
            hyperfine -N --warmup 1 --runs 5 --export-csv "$work/race.csv" "$command" >"$work/race.log" 2>&1 ||
                { echo "bench/convert.sh: timing failed: $command" >&2; cat "$work/race.log" >&2; exit 1; }
            ms=$(awk -F, 'NR == 2 { printf "%.2f", $7 * 1000 }' "$work/race.csv")
            if [[ -z ${best[$command]:-} ]] || awk -v a="$ms" -v b="${best[$command]}" 'BEGIN { exit !(a < b) }'; then
                best[$command]=$ms
            fi
        done
    done
}

echo
echo "Times in milliseconds (whole processes, the fastest of their runs); quality in dB of PSNR against"
echo "the picture scaled to 320 x 400 in true colour by ImageMagick's -resize, higher is better. vistrel"
echo "fills the 4:3 screen (--fill), cropping a 16:9 picture to its middle: its reference is that part."
printf '%-22s %11s %9s %7s %11s %9s\n' picture ImageMagick vistrel ratio "IM quality" "vistrel q."
for picture in photo-1920x1080.jpg drawing-1920x1080.png photo-640x480.jpg drawing-640x480.png; do
    in=$work/$picture
    size=${picture#*-}
    size=${size%.*}
    width=${size%x*} height=${size#*x}
    # The middle 4:3 of the picture, as --fill takes it.
    if ((width * 3 > height * 4)); then crop="$((height * 4 / 3))x$height"; else crop="${width}x$((width * 3 / 4))"; fi

    theirs="$magick $in -resize 320x400! -dither FloydSteinberg -colors 256 BMP3:$work/theirs.bmp"
    ours="$build/vistrel convert $in $work/ours.sys --fill"
    race 3 "$theirs" "$ours"
    "$build/vistrel" check "$work/ours.sys" >/dev/null ||
        { echo "bench/convert.sh: vistrel made a screen Windows cannot show from $picture" >&2; exit 1; }

    "$magick" "$in" -resize '320x400!' "PNG24:$work/reference-theirs.png"
    "$magick" "$in" -gravity center -crop "$crop+0+0" +repage -resize '320x400!' "PNG24:$work/reference-ours.png"
    theirsQuality=$("$build/bench/bench_psnr" "$work/reference-theirs.png" "$work/theirs.bmp")
    oursQuality=$("$build/bench/bench_psnr" "$work/reference-ours.png" "$work/ours.sys")
    printf '%-22s %11s %9s %7s %11s %9s\n' "$picture" "${best[$theirs]}" "${best[$ours]}" \
        "$(awk -v a="${best[$ours]}" -v b="${best[$theirs]}" 'BEGIN { printf "%.2f", a / b }')" \
        "$theirsQuality" "$oursQuality"
done
echo
echo "Goals: vistrel's time at most 1.0 times ImageMagick's, and its quality at least ImageMagick's, on every picture."
