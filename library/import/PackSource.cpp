/*
 * Opens a folder or a single picture as a PackSource, and hands other regular files to openArchive
 * first. Both sources here work in two steps: list names the entries, then read takes indices into
 * that listing and passes each file's bytes to the caller's function. FolderPack keeps the sorted
 * names between the two, so list has to run before read. Both read through readHostFile, which
 * enforces the size limit on the bytes that really arrive. readableName stands apart and turns raw
 * name bytes into UTF-8.
 */
#include "library/import/PackSource.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>

#include "library/import/ArchivePack.h"
#include "library/import/PackSets.h"
#include "platform/fs/host/HostRead.h"

namespace vistrel::import {

namespace stdfs = std::filesystem;

namespace {

// raw converted by iconv, or nullopt when it holds a byte the character set lacks.
std::optional<std::string> converted(const char* from, const std::string& raw) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == iconv_t(-1)) return std::nullopt;
    // A code page 437 byte becomes at most three bytes of UTF-8, as the box-drawing characters do,
    // so the output can't run out of room for that character set.
    std::string out(raw.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size(), outLeft = out.size();
    char* at = out.data();
    const bool whole = iconv(cd, &in, &inLeft, &at, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!whole) return std::nullopt;
    // outLeft counts the bytes iconv left unused; cutting them off removes the zero padding.
    out.resize(out.size() - outLeft);
    return out;
}

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Most names are ASCII or UTF-8: told apart without opening a converter.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        // The lead byte gives the length, and 0 marks a byte that can't start a character. 0xC0
        // and 0xC1 would only spell ASCII the long way, and 0xF5 and up lie past the last Unicode
        // character. For "é", 0xC3 gives 2, and 0xA9 then passes as a continuation byte.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 && c >= 0xC2 ? 2 : (c >> 4) == 0xE ? 3
                                   : c >= 0xF0 && c < 0xF5                     ? 4
                                                                               : 0;
        // Checked before the loop below, which would otherwise read past the end of a name cut off
        // inside a character.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The whole of a host file, read by its bytes and bounded.
EntryBytes readHostFile(std::size_t index, const stdfs::path& file, const ImportLimits& limits) {
    EntryBytes got{index, {}, {}};
    std::string notAFile;
    // The listing was made earlier, so O_NOFOLLOW is passed in case a link has since taken the
    // file's place.
    const int fd = fs::openPlainFile(file, notAFile, O_NOFOLLOW);
    if (fd < 0) {
        // notAFile is used when it was filled in; otherwise errno tells why the open failed.
        got.error = !notAFile.empty() ? notAFile : std::strerror(errno);
        return got;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            got.error = std::strerror(errno);
            break;
        }
        if (n == 0) break;
        // Tested before appending, so bytes never grows past the limit even if the file has grown
        // since it was listed. With the default of 64 MB, a file of exactly 67108864 bytes is
        // accepted and one more byte is an error.
        if (got.bytes.size() + std::size_t(n) > limits.entryBytes) {
            got.error = "larger than any picture Vistrel reads (" + megabytes(limits.entryBytes) + ")";
            break;
        }
        got.bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    // A half-read picture is never handed on: an error always comes with empty bytes.
    if (!got.error.empty()) got.bytes.clear();
    return got;
}

// A folder and what is below it, each name relative to it; links are listed
// as links and never entered.
class FolderPack : public PackSource {
public:
    explicit FolderPack(stdfs::path root) : root_(std::move(root)) {}
    PackKind kind() const override { return PackKind::Folder; }

    PackListing list(const ImportLimits& limits) override {
        PackListing out;
        std::error_code ec;
        // The iterator doesn't enter linked folders unless asked to, so a link shows up as one
        // entry and a loop of links can't trap the walk.
        for (stdfs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
            // Reached only when there is one more entry to add, so a folder with exactly
            // limits.entries entries is still accepted.
            if (out.entries.size() == limits.entries) {
                out.refusal = "it holds more than " + std::to_string(limits.entries) + " entries";
                out.entries.clear();
                return out;
            }
            PackEntry entry;
            entry.name = it->path().lexically_relative(root_).generic_string();
            const stdfs::file_status status = it->symlink_status(ec);
            entry.kind = status.type() == stdfs::file_type::symlink     ? EntryKind::Link
                         : status.type() == stdfs::file_type::directory ? EntryKind::Folder
                         : status.type() == stdfs::file_type::regular   ? EntryKind::File
                                                                         : EntryKind::Other;
            if (entry.kind == EntryKind::File) entry.size = it->file_size(ec);
            out.entries.push_back(std::move(entry));
        }
        // The entries gathered before the error stay in the listing; only refusal empties it.
        if (ec) out.stopped = "the folder could not be read to its end: " + ec.message();
        // The same order on every file system.
        std::sort(out.entries.begin(), out.entries.end(),
                  [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
        // Copied after the sort, so that an index into the returned listing finds the same file in
        // read.
        names_.clear();
        for (const PackEntry& entry : out.entries) names_.push_back(entry.name);
        return out;
    }

    ReadStop read(const std::vector<std::size_t>& wanted, const ImportLimits& limits,
                  const std::function<bool(EntryBytes)>& take) override {
        // A file that can't be read goes to take with its error and the loop carries on. Only take
        // returning false ends it, so the ReadStop returned is always empty.
        for (std::size_t index : wanted)
            if (!take(readHostFile(index, root_ / names_.at(index), limits))) break;
        return {};
    }

private:
    stdfs::path root_;
    std::vector<std::string> names_;
};

// One file as a pack of one entry, so its index is always 0 and read needs only to know whether
// anything is wanted.
class PicturePack : public PackSource {
public:
    explicit PicturePack(stdfs::path file) : file_(std::move(file)) {}
    PackKind kind() const override { return PackKind::Picture; }

    PackListing list(const ImportLimits&) override {
        PackListing out;
        std::error_code ec;
        PackEntry entry;
        entry.name = file_.filename().string();
        // A FIFO or a device is listed for what it is, and skipped so, never read.
        const stdfs::file_status status = stdfs::status(file_, ec);
        if (!ec && !stdfs::is_regular_file(status)) entry.kind = EntryKind::Other;
        else entry.size = stdfs::file_size(file_, ec);
        out.entries.push_back(std::move(entry));
        return out;
    }

    ReadStop read(const std::vector<std::size_t>& wanted, const ImportLimits& limits,
                  const std::function<bool(EntryBytes)>& take) override {
        if (!wanted.empty()) take(readHostFile(0, file_, limits));
        return {};
    }

private:
    stdfs::path file_;
};

}  // namespace

std::string readableName(const std::string& raw) {
    if (validUtf8(raw)) return raw;
    // A lone 0x81 is not valid UTF-8 and becomes "ü" from code page 437. If the conversion fails,
    // the raw bytes come back unchanged, so the result is not certain to be UTF-8.
    return converted("CP437", raw).value_or(raw);
}

std::unique_ptr<PackSource> openPack(const stdfs::path& path) {
    std::error_code ec;
    const stdfs::file_status status = stdfs::status(path, ec);
    // Folders are settled before the name is looked at, so a folder called "x.bmp" is still walked
    // as a folder.
    if (stdfs::is_directory(status)) return std::make_unique<FolderPack>(path);
    // A picture is never taken for an archive, whatever libarchive would make of it;
    // a FIFO or a device is never opened as one (reading it as a picture refuses it).
    if (!screenExtension(path.filename().string()) && (ec || stdfs::is_regular_file(status)))
        if (auto archive = openArchive(path)) return archive;
    // Also the fallback for a file that openArchive gives nothing for.
    return std::make_unique<PicturePack>(path);
}

}  // namespace vistrel::import
