/*
 * Follows backing names from image to image and returns the layers, nearest first. Each step
 * resolves a name against the file that holds it, makes sure it leads to a regular file not met
 * before, and reads that file's header for the next name. The walk ends at a layer that names
 * none; a refusal at any depth is reported against the image it started from.
 */
#include "platform/fs/image/view/BackingChain.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vistrel::fs::qemu {
namespace {

constexpr int kDeepest = 16;

Error refused(const std::filesystem::path& image, const ImageFormat& format, const std::string& why) {
    return Error{ErrorCode::AccessDenied, "use disk image", image.string(), "it is " + format.kind + "; " + why};
}

}  // namespace

// The overlay /vm/snap/b.qcow2 naming "../a.qcow2" gives /vm/a.qcow2.
std::filesystem::path backingPath(const std::filesystem::path& overlay, const std::string& name) {
    const std::filesystem::path named(name);
    return (named.is_absolute() ? named : overlay.parent_path() / named).lexically_normal();
}

Result<std::vector<BackingLayer>> backingChain(const std::filesystem::path& image, const ImageFormat& format) {
    std::vector<BackingLayer> chain;
    std::vector<std::pair<dev_t, ino_t>> seen;
    struct stat st {};
    // The image itself counts as seen, so a chain that leads back to it is caught as a loop.
    if (::stat(image.c_str(), &st) == 0) seen.emplace_back(st.st_dev, st.st_ino);
    std::filesystem::path overlay = image;
    ImageFormat layer = format;
    while (!layer.backingName.empty()) {
        const std::string& name = layer.backingName;
        if (namesNoPlainFile(name))
            return refused(image, format, "its backing file is named \"" + name +
                                              "\", which is no plain file (Vistrel opens a backing file only as a file)");
        const std::filesystem::path file = backingPath(overlay, name);
        if (::stat(file.c_str(), &st) != 0)
            return refused(image, format, "its backing file " + file.string() +
                                              (errno == ENOENT ? " is missing" : ": " + std::string(std::strerror(errno))));
        if (!S_ISREG(st.st_mode)) return refused(image, format, "its backing file " + file.string() + " is no file");
        // Device and inode are compared rather than paths, since links can give one file several
        // names.
        for (const auto& [dev, ino] : seen)
            if (dev == st.st_dev && ino == st.st_ino)
                return refused(image, format, "its backing file " + file.string() + " builds on itself");
        // Tested before the layer is added: the 16th backing file is accepted, a 17th is refused.
        if (int(chain.size()) == kDeepest)
            return refused(image, format, "it builds on more than " + std::to_string(kDeepest) + " backing files");
        seen.emplace_back(st.st_dev, st.st_ino);
        // A file of no known format is taken as raw, which names no backing file and so ends the
        // loop.
        ImageFormat base = imageFormat(file).value_or(rawFormat());
        if (base.refusal) return refused(image, format, "its backing file " + file.string() + " is " + base.kind + "; " + *base.refusal);
        chain.push_back({file, base});
        overlay = file;
        // name refers into layer, so it must not be read after this assignment.
        layer = std::move(base);
    }
    return chain;
}

}  // namespace vistrel::fs::qemu
