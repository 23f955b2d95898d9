/*
 * Reads the entry names of a ZIP file straight from its central directory, as raw bytes with no
 * change of character set. zipEntryNames finds the end record in the file's tail, loads the
 * directory it points to, walks its records and returns the names in the order of their local
 * headers. Anything that doesn't add up gives an empty list, never a partial one, so an empty
 * result can mean either no entries or a directory it can't use.
 */
#include "library/import/ZipNames.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>

namespace vistrel::import {

namespace {

// Little-endian number of up to 4 bytes, built from the highest byte down: 2C 01 gives 1, then 1 *
// 256 + 0x2C = 300. The caller checks that the bytes are there.
std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

// size bytes at offset, or "" when the file holds fewer.
std::string bytesAt(std::ifstream& in, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    // An earlier read that failed leaves the stream in an error state, in which the seek would
    // fail too.
    in.clear();
    in.seekg(std::streamoff(offset));
    if (!in.read(bytes.data(), std::streamsize(size))) return "";
    return bytes;
}

}  // namespace

std::vector<std::string> zipEntryNames(const std::filesystem::path& zip, std::size_t limit) {
    std::ifstream in(zip, std::ios::binary);
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(zip, ec);
    if (!in || ec || size < 22) return {};
    // The end record lies in the last 22 bytes, or before a comment of up to 64 KB.
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, 22 + 0xFFFF);
    const std::string tail = bytesAt(in, size - tailSize, std::size_t(tailSize));
    // Searched from the back, since the record comes last and the same four bytes may turn up in
    // the data before it.
    const std::size_t end = tail.rfind(std::string("PK\x05\x06", 4));
    if (tail.empty() || end == std::string::npos || end + 22 > tail.size()) return {};
    const std::uint32_t count = le(tail, end + 10, 2), directorySize = le(tail, end + 12, 4),
                        directoryAt = le(tail, end + 16, 4);
    // 0xFFFF and 0xFFFFFFFF are the marks of a ZIP64 file, whose real values are kept elsewhere.
    // The sum is taken in 64 bits because two large 32-bit values could wrap round and pass; it
    // also keeps the buffer for the directory within the file's size.
    if (count == 0xFFFF || directoryAt == 0xFFFFFFFF || count > limit ||
        std::uint64_t(directoryAt) + directorySize > size)
        return {};
    const std::string directory = bytesAt(in, directoryAt, directorySize);
    if (directory.size() != directorySize) return {};

    std::vector<std::pair<std::uint32_t, std::string>> entries;  // local header's offset, name
    for (std::size_t at = 0; entries.size() < count;) {
        if (at + 46 > directory.size() || directory.compare(at, 4, "PK\x01\x02", 4) != 0) return {};
        const std::size_t nameLength = le(directory, at + 28, 2), extraLength = le(directory, at + 30, 2),
                          commentLength = le(directory, at + 32, 2);
        if (at + 46 + nameLength > directory.size()) return {};
        entries.emplace_back(le(directory, at + 42, 4), directory.substr(at + 46, nameLength));
        // The extra field and comment may carry this past the end; the check at the top of the
        // next round catches that before anything is read.
        at += 46 + nameLength + extraLength + commentLength;
    }
    // The directory may list entries in another order than their data. Entries with equal offsets
    // keep the directory's order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& entry : entries) names.push_back(std::move(entry.second));
    return names;
}

}  // namespace vistrel::import
