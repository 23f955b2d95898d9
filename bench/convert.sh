#!/usr/bin/env bash
# The conversion figures of the README's "Performance" section: vistrel
# convert against what a user would use instead, on photographs and drawings
# from Debian's wallpaper packages and on the bench's own drawn pictures:
#   time: ImageMagick's usual
#     convert IN -resize 320x400! -dither FloydSteinberg -colors 256 BMP3:OUT
#   quality: ImageMagick's resize followed by pngquant, the best free tools,
#     and ImageMagick's own colour reduction above,
# each measured as the PSNR of its 256-colour result against the same
# full-colour reference: the picture (its middle 4:3, as vistrel's --fill
# takes it) scaled to 320 x 400 by ImageMagick's -resize.
#
#   bench/convert.sh [build folder, default build-bench]
#
# Needs hyperfine, ImageMagick, pngquant and the wallpaper packages; run as
# root it installs what is missing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
# ImageMagick's own program, wherever a wrapper of the same name may stand in PATH.
magick=${VISTREL_BENCH_MAGICK:-/usr/bin/convert}

packages=(hyperfine imagemagick pngquant mate-backgrounds gnome-backgrounds xfdesktop4-data qt6-image-formats-plugins)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    if [[ $(id -u) != 0 ]]; then
        echo "bench/convert.sh: install ${missing[*]} (sudo apt-get install ${missing[*]})" >&2
        exit 1
    fi
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "Building into $build ..."
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target vistrel bench_pictures bench_psnr >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vistrel-convert-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_pictures" "$work"
mate=/usr/share/backgrounds/mate gnome=/usr/share/backgrounds/gnome xfce=/usr/share/backgrounds/xfce
pictures=(
    "$mate/nature/LadyBird.jpg" "$mate/nature/Storm.jpg" "$mate/nature/RainDrops.jpg"  # photographs
    "$mate/abstract/Elephants.jpg"                                                     # a painting
    "$mate/desktop/GreenTraditional.jpg" "$xfce/xfce-verticals.png"                    # flat colours
    "$gnome/symbolic-l.webp" "$gnome/truchet-l.webp"                                   # drawings, 4096 x 4096
    "$work/photo-1920x1080.jpg" "$work/drawing-1920x1080.png" "$work/photo-640x480.jpg" "$work/drawing-640x480.png"
)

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
            ms=$(awk -F, 'NR == 2 { printf "%.1f", $7 * 1000 }' "$work/race.csv")
            if [[ -z ${best[$command]:-} ]] || awk -v a="$ms" -v b="${best[$command]}" 'BEGIN { exit !(a < b) }'; then
                best[$command]=$ms
            fi
        done
    done
}
psnr() { "$build/bench/bench_psnr" "$work/reference.png" "$1"; }

echo
echo "Times in milliseconds (whole processes, the fastest of their runs); quality in dB of PSNR against the"
echo "picture's middle 4:3 scaled to 320 x 400 in true colour by ImageMagick's -resize, higher is better."
printf '%-22s %9s %9s %6s %11s %9s %9s\n' picture IM vistrel ratio "IM+pngquant" "IM alone" vistrel
for in in "${pictures[@]}"; do
    read -r width height < <(identify -format '%w %h\n' "$in[0]")
    # The middle 4:3 of the picture, rounded as vistrel's --fill takes it.
    if ((width * 3 > height * 4)); then cw=$(((height * 8 + 3) / 6)) ch=$height; else cw=$width ch=$(((width * 6 + 4) / 8)); fi
    crop="${cw}x${ch}+$(((width - cw) / 2))+$(((height - ch) / 2))"

    theirs="$magick $in -resize 320x400! -dither FloydSteinberg -colors 256 BMP3:$work/theirs.bmp"
    ours="$build/vistrel convert $in $work/ours.sys --fill"
    race 3 "$theirs" "$ours"
    "$build/vistrel" check "$work/ours.sys" >/dev/null ||
        { echo "bench/convert.sh: vistrel made a screen Windows cannot show from $in" >&2; exit 1; }

    "$magick" "$in" -crop "$crop" +repage -resize '320x400!' "PNG24:$work/reference.png"
    "$magick" "$in" -crop "$crop" +repage -resize '320x400!' -dither FloydSteinberg -colors 256 "PNG24:$work/alone.png"
    rm -f "$work/pngquant.png"
    pngquant 256 --output "$work/pngquant.png" "$work/reference.png"
    printf '%-22s %9s %9s %6s %11s %9s %9s\n' "$(basename "$in")" "${best[$theirs]}" "${best[$ours]}" \
        "$(awk -v a="${best[$ours]}" -v b="${best[$theirs]}" 'BEGIN { printf "%.2f", a / b }')" \
        "$(psnr "$work/pngquant.png")" "$(psnr "$work/alone.png")" "$(psnr "$work/ours.sys")"
done
echo
echo "Goals: vistrel's time at most 1.0 times ImageMagick's, and its quality at least ImageMagick's resize"
echo "followed by pngquant, on every picture."
