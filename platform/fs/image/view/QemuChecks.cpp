/*
 * Looks at one image in three ways: through the headers of its neighbours for one that builds on
 * it, through qemu-img check for damage to its own tables, and through a QemuExport that shows one
 * range of it as a file. The three share only the path and format given at construction and can be
 * called in any order. An empty text from formatDamage means that no damage was reported, which
 * also covers a missing qemu-img and a format it has no check for.
 */
#include "platform/fs/image/view/QemuChecks.h"

#include <dirent.h>
#include <sys/stat.h>

#include <utility>

#include "platform/fs/image/view/BackingChain.h"
#include "platform/fs/image/view/QemuExport.h"
#include "platform/process/Process.h"

namespace vistrel::fs::qemu {
namespace {

// A folder of more files than this is looked through only so far.
constexpr int kFolderLimit = 4000;

}  // namespace

QemuChecks::QemuChecks(std::filesystem::path image, std::optional<ImageFormat> format)
    : image_(std::move(image)), format_(std::move(format)) {}

std::optional<std::filesystem::path> QemuChecks::builtOnBy() {
    struct stat self {};
    if (::stat(image_.c_str(), &self) != 0) return std::nullopt;
    // A bare file name has an empty parent path, which opendir could not open; "." stands for the
    // current folder.
    const std::filesystem::path folder = image_.parent_path().empty() ? "." : image_.parent_path();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::filesystem::path> found;
    int looked = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Each entry counts towards the limit, folders and "." included. A match made in one round
        // ends the loop here in the next.
        if (++looked > kFolderLimit || found) break;
        // Some file systems report no type, and a link may lead to an image, so both go on to
        // imageFormat.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
        const std::filesystem::path file = folder / entry->d_name;
        const auto format = imageFormat(file);  // reads regular files only
        if (!format || format->backingName.empty() || namesNoPlainFile(format->backingName)) continue;
        struct stat base {};
        const std::filesystem::path named = backingPath(file, format->backingName);
        // Device and inode decide, so a link or another spelling of the path still matches. Only
        // an image directly on top is found, not one that builds on that one in turn.
        if (::stat(named.c_str(), &base) == 0 && base.st_dev == self.st_dev && base.st_ino == self.st_ino) found = file;
    }
    ::closedir(dir);
    return found;
}

Result<std::string> QemuChecks::formatDamage() {
    if (!format_) return std::string();
    const auto qemuImg = process::findProgram("qemu-img");
    if (!qemuImg) return std::string();  // qemu-utils is not installed: the tables go unchecked, as QEMU itself leaves them
    process::Launch launch;
    // The image's own tables only: no backing file is opened ("backing=" is
    // none). Our own lock on the image keeps other writers away meanwhile.
    launch.argv = {qemuImg->string(), "check", "-U", "--image-opts",
                   "driver=" + format_->driver + ",file.driver=file,file.locking=off,file.filename=" +
                       qemuOptionValue(image_.string()) + ",backing="};
    // The messages are searched for English words below, so the locale is fixed.
    launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    std::error_code ec;
    // A shift by 27 bits allows one second for each 128 MiB of file: 64 GiB adds 512 s to the 20
    // s.
    launch.timeLimit = std::chrono::seconds(20) + std::chrono::seconds(std::filesystem::file_size(image_, ec) >> 27);
    const process::Run run = process::run(launch);
    // 0: sound; 3: only clusters leaked, which wastes room and loses nothing; 63: no check for this format.
    if (run.end == process::Run::End::Exited && (run.code == 0 || run.code == 3 || run.code == 63)) return std::string();
    std::string first, summary;
    for (const std::string& text : {run.out, run.err}) {
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            // Keeps the first error line as the reason; notices of deprecated options share the
            // qemu-img prefix and must not pass for it.
            if (first.empty() && (line.starts_with("ERROR") || (line.starts_with("qemu-img: ") && line.find("deprecated") == std::string::npos)))
                first = line.starts_with("qemu-img: ") ? line.substr(10) : line;
            if (line.find("errors were found on the image") != std::string::npos) summary = line;
        }
    }
    // Status 2 means the check was completed and found corruption; any other status left here
    // means there is no result to report.
    if (run.end != process::Run::End::Exited || run.code != 2)
        return Error{ErrorCode::IoError, "check disk image", image_.string(),
                     "qemu-img check could not check it: " + (first.empty() ? run.ending() : first)};
    return "qemu-img check: " + (summary.empty() ? std::string("errors were found on the image") : summary) +
           (first.empty() ? "" : " (" + first + ")");
}

Result<std::unique_ptr<RawView>> QemuChecks::window(std::uint64_t offset, std::uint64_t size) {
    auto view = std::make_unique<QemuExport>(image_, format_.value_or(rawFormat()), QemuExport::Window{offset, size});
    // file() starts the read-only export at once, so a failure is returned here and not at the
    // caller's first read. The export lasts as long as the returned view, whose destructor stops
    // it.
    if (auto file = view->file(); !file) return file.error();
    return std::unique_ptr<RawView>(std::move(view));
}

}  // namespace vistrel::fs::qemu
