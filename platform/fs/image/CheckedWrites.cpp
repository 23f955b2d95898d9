#include "platform/fs/image/CheckedWrites.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "platform/fs/host/HostRead.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel::fs {
namespace {

constexpr const char* kFirstLine = "vistrel checked write 1";
// The record is not flushed to the disk (see writeCheckedWrite): one that a
// crash left short lacks its last line and is no record.
constexpr const char* kLastLine = "end";

// FNV-1a: the same name for the same path in every run and every build.
std::uint64_t nameHash(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

}  // namespace

std::filesystem::path checkedWriteFile(const std::filesystem::path& folder, const std::filesystem::path& image) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(image, ec);
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64 ".checked", nameHash((ec ? image : real).string()));
    return folder / name;
}

std::optional<CheckedWrite> readCheckedWrite(const std::filesystem::path& file) {
    const std::string text = readSettingsFile(file);
    std::istringstream in(text);
    std::string first;
    if (!std::getline(in, first) || first != kFirstLine) return std::nullopt;
    CheckedWrite record;
    unsigned long long dev = 0, ino = 0, sec = 0, nsec = 0;
    long long size = 0;
    if (!(in >> dev >> ino >> size >> sec >> nsec)) return std::nullopt;
    record.stamp = FileStamp{dev_t(dev), ino_t(ino), off_t(size), timespec{time_t(sec), long(nsec)}};
    // Then a line for each sound volume ("<offset>") and for each volume
    // found ("volume <partition> <offset> <size>"), and the last line.
    std::string line;
    std::getline(in, line);  // the end of the stamp's line
    while (std::getline(in, line)) {
        if (line == kLastLine) return in.peek() == std::char_traits<char>::eof() ? std::optional(record) : std::nullopt;
        std::istringstream words(line);
        std::string first;
        words >> first;
        std::uint64_t offset = 0, size = 0;
        int partition = 0;
        if (first == "volume") {
            if (!(words >> partition >> offset >> size) || partition < 0) return std::nullopt;
            record.found[partition] = {offset, size};
        } else {
            const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), offset);
            if (ec != std::errc() || end != first.data() + first.size()) return std::nullopt;
            record.volumes.insert(offset);
        }
        if (words >> first) return std::nullopt;
    }
    return std::nullopt;
}

void writeCheckedWrite(const std::filesystem::path& file, const CheckedWrite& record) {
    std::ostringstream out;
    out << kFirstLine << '\n'
        << record.stamp.dev << ' ' << record.stamp.ino << ' ' << record.stamp.size << ' ' << record.stamp.mtime.tv_sec << ' '
        << record.stamp.mtime.tv_nsec << '\n';
    for (std::uint64_t offset : record.volumes) out << offset << '\n';
    for (const auto& [partition, volume] : record.found)
        out << "volume " << partition << ' ' << volume.first << ' ' << volume.second << '\n';
    out << kLastLine << '\n';
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Not waited for on the disk: a record lost to a crash costs one check,
    // and one cut short is read as none.
    (void)writeWholeFile(file, out.str(), HostTempFile::Flush::Later);
}

}  // namespace vistrel::fs
