# Sourced by ./run and ./test: installs what the build needs, then builds.
# Usage: vistrel_setup BUILD_DIR [extra cmake options...]

VISTREL_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev libnotify-dev libgtest-dev
                  libbenchmark-dev fonts-liberation libimagequant-dev libmagickcore-6.q16-dev libarchive-dev
                  libpugixml-dev nettle-dev mtools dosfstools)
# The tests make their own disk images: sfdisk (fdisk) and mkfs.fat (dosfstools),
# and check that QEMU (qemu-io) keeps off an image Vistrel writes, and make
# images of every format a virtual machine uses (qemu-img) that Vistrel reaches
# through qemu-storage-daemon (qemu-system-common) and FUSE (fuse3); their own
# screen packs: bsdtar (libarchive-tools), and 7zz (7zip) for a 7-Zip archive
# whose list of entries is encrypted; read WebP and TIFF pictures with Qt's
# extra image formats; and ask the installed MIME database what a screen file
# is, as a file manager does (update-mime-database, gio).
VISTREL_TEST_PACKAGES=(dosfstools fdisk qemu-utils qemu-system-common fuse3 libarchive-tools 7zip
                       qt6-image-formats-plugins shared-mime-info libglib2.0-bin)
# Only `.ci/package` needs these: it builds the Debian package, checks it and
# its desktop files, installs it and removes it again.
VISTREL_PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream)
# Only `./test --sanitize` and `./test --fuzz` need these: both build with
# clang, in one build that holds the fuzzers; libFuzzer comes with clang's runtime.
VISTREL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

vistrel_install() {
    local missing=()
    for package in "${VISTREL_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Vistrel needs these packages; install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]}..."
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

vistrel_build() {
    local dir=$1
    shift
    cmake -S "$VISTREL_TOP" -B "$dir" -G Ninja "$@" >/dev/null &&
        cmake --build "$dir" -j "$(nproc)"
}
