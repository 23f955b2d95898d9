/*
 * Makes a temporary folder whose name carries this process's owner tag and removes it, contents
 * included, on destruction; the constructor first sweeps the same parent folder for ones whose
 * owner is gone.
 */
#include "platform/fs/image/ImageStaging.h"

#include <stdlib.h>

#include <string_view>

#include "platform/fs/host/HostTempFile.h"
#include "platform/process/Owner.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kPrefix = "vistrel-copy-";

// "vistrel-copy-<owner>-XXXXXX": the owner between the prefix and the last dash.
void clearLeftFolders(const stdfs::path& temp) {
    std::error_code ec;
    for (auto it = stdfs::directory_iterator(temp, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kPrefix)) continue;
        const std::size_t last = name.rfind('-');
        // The owner needs at least one character: the prefix is 13 long, so in vistrel-copy-AbCdEf
        // the last dash is at 12 and the name is skipped.
        if (last <= kPrefix.size()) continue;
        const std::string_view owner = std::string_view(name).substr(kPrefix.size(), last - kPrefix.size());
        std::error_code ignored;
        if (process::ownerGone(owner) == true && it->is_directory(ignored) && !it->is_symlink(ignored))
            stdfs::remove_all(it->path(), ignored);
    }
}

}  // namespace

ImageStaging::ImageStaging() {
    const stdfs::path temp = temporaryFolder();
    clearLeftFolders(temp);
    std::string pattern = (temp / (std::string(kPrefix) + process::ownerTag() + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in pattern; on failure root_ stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(pattern.data())) root_ = pattern;
}

ImageStaging::~ImageStaging() {
    std::error_code ignored;
    if (!root_.empty()) stdfs::remove_all(root_, ignored);
}

}  // namespace vistrel::fs
