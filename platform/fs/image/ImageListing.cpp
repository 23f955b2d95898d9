#include "platform/fs/image/ImageListing.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/fs/image/ImageTree.h"

namespace vistrel::fs {
namespace {

// The lines of a listing; false when the text does not end a line.
bool splitLines(std::string_view text, std::vector<std::string_view>& lines) {
    // Empty text gives no lines and counts as complete.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        // The lines are views into text, so the caller's text must outlive them.
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return true;
}

// A path as the listings print it after "::": "/" or "/A/B", no empty name.
bool soundPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    // The root is settled here because the loop below would find an empty name after its slash and
    // refuse it.
    if (path == "/") return true;
    std::size_t start = 1;
    // The bound is <= so that a slash at the end is caught: for "/A/" start becomes 3, the size,
    // and the name found there is empty.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
}

// One entry as the folder listing gives it. readDirectory fills only the folder flag and the size;
// the other attributes come from the other listing.
struct Listed {
    Attributes attributes;
    std::uint64_t size = 0;
};

// "ASHR ::/path": the letters of A, D (folder), S, H and R in that order, a
// space and the path. Every line is one entry; a folder's "." and ".." and
// the root's own line ("D ::/", from a listing of the whole volume) are passed over.
std::optional<std::string> readAttributes(std::string_view text, std::vector<std::pair<std::string, Attributes>>& out) {
    std::vector<std::string_view> lines;
    if (!splitLines(text, lines)) return "the attribute listing ends in the middle of a line";
    for (std::string_view line : lines) {
        Attributes a;
        std::size_t i = 0;
        // Each letter is tried once and i moves only on a match, so a letter out of order stays
        // unread: in "DA ::/X" the D is taken, the A is left, and the test for " ::" refuses the
        // line.
        for (auto [letter, flag] : {std::pair{'A', &a.archive}, {'D', &a.folder}, {'S', &a.system}, {'H', &a.hidden},
                                    {'R', &a.readOnly}}) {
            if (i < line.size() && line[i] == letter) {
                *flag = true;
                ++i;
            }
        }
        if (line.substr(i, 3) != " ::") return "an attribute line reads \"" + std::string(line) + "\"";
        const std::string_view path = line.substr(i + 3);
        // A folder's own entries: "D ::/A/." and "D ::/A/..".
        if (a.folder && (path.ends_with("/.") || path.ends_with("/..")) &&
            soundPath(path.substr(0, std::max<std::size_t>(path.rfind('/'), 1))))
            continue;
        if (!soundPath(path)) return "an attribute line names \"" + std::string(path) + "\"";
        if (path == "/") continue;
        // A path named twice is kept twice here; parseListing finds the repeat.
        out.emplace_back(path, a);
    }
    return std::nullopt;
}

// Where the count-th character (UTF-8) after pos starts; npos when the text is shorter.
std::size_t skipCharacters(std::string_view s, std::size_t pos, int count) {
    // A character is its first byte and the 10xxxxxx bytes after it, so a two-byte letter counts
    // once. The result may equal s.size() when the text ends right after the last character
    // counted.
    for (int n = 0; n < count; ++n) {
        if (pos >= s.size()) return std::string_view::npos;
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos;
}

bool digitsAt(std::string_view s, std::size_t pos, std::size_t count) {
    // Text too short counts as no digits, so callers need not check the length first.
    if (pos + count > s.size()) return false;
    for (std::size_t i = pos; i < pos + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// One entry of mdir: the short name (8 characters, a space, 3, a space), the
// size or <DIR>, the date and time, and the long name when there is one.
// Returns false for any other line.
bool readEntry(std::string_view line, std::string& name, bool& folder, std::uint64_t& size) {
    const std::size_t baseEnd = skipCharacters(line, 0, 8);
    if (baseEnd == std::string_view::npos || line.substr(baseEnd, 1) != " ") return false;
    const std::size_t extEnd = skipCharacters(line, baseEnd + 1, 3);
    if (extEnd == std::string_view::npos || line.substr(extEnd, 1) != " ") return false;
    const std::string_view base = line.substr(0, baseEnd), ext = line.substr(baseEnd + 1, extEnd - baseEnd - 1);
    // Any character but the separator may be in a short name, controls
    // included (a tool other than Windows may have written them): the line
    // it is read from ends only at a line break.
    if (line.substr(0, extEnd).find('/') != std::string_view::npos) return false;
    std::size_t pos = extEnd + 1;
    if (line.substr(pos, 9) == "<DIR>    ") {
        folder = true;
        size = 0;
        pos += 9;
    } else {
        folder = false;
        while (pos < line.size() && line[pos] == ' ') ++pos;
        const std::size_t digits = pos;
        size = 0;
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
            if (pos - digits >= 15) return false;
            size = size * 10 + std::uint64_t(line[pos++] - '0');
        }
        if (pos == digits || digits == extEnd + 1) return false;
    }
    // " yyyy-mm-dd  hh:mm "
    if (line.substr(pos, 1) != " " || !digitsAt(line, pos + 1, 4) || line.substr(pos + 5, 1) != "-" ||
        !digitsAt(line, pos + 6, 2) || line.substr(pos + 8, 1) != "-" || !digitsAt(line, pos + 9, 2) ||
        line.substr(pos + 11, 2) != "  " || (line.substr(pos + 13, 1) != " " && !digitsAt(line, pos + 13, 1)) ||
        !digitsAt(line, pos + 14, 1) || line.substr(pos + 15, 1) != ":" || !digitsAt(line, pos + 16, 2) ||
        line.substr(pos + 18, 1) != " ")
        return false;
    pos += 19;
    if (pos == line.size()) {
        const std::string_view shortBase = trimRight(base), shortExt = trimRight(ext);
        if (shortBase.empty()) return false;
        name = std::string(shortBase) + (shortExt.empty() ? "" : "." + std::string(shortExt));
        return true;
    }
    if (line[pos] != ' ' || pos + 1 == line.size()) return false;
    name = std::string(line.substr(pos + 1));
    return name.find('/') == std::string::npos;
}

// Matches the totals line by its parts: at least one space, a count, " file " or " files ", then
// only digits and spaces up to " bytes". The byte total is printed in groups, hence the spaces
// allowed in it.
bool summaryLine(std::string_view line) {
    // "        3 files           6 129 081 bytes"
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t count = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == count || count == 0) return false;
    std::string_view rest = line.substr(i);
    if (rest.starts_with(" files ")) rest.remove_prefix(7);
    else if (rest.starts_with(" file ")) rest.remove_prefix(6);
    else return false;
    if (!rest.ends_with(" bytes")) return false;
    rest.remove_suffix(6);
    return !rest.empty() && rest.find_first_not_of(" 0123456789") == std::string_view::npos;
}

// Walks the lines with one piece of state, the folder named by the last heading, and files each
// entry under it. An entry before the first heading is refused.
std::optional<std::string> readDirectory(std::string_view text, std::map<std::string, Listed>& out,
                                         std::vector<std::string>& folders) {
    std::vector<std::string_view> lines;
    if (!splitLines(text, lines)) return "the folder listing ends in the middle of a line";
    std::optional<std::string> folder;
    for (std::string_view line : lines) {
        if (line.empty() || line == "Total files listed:" || line == "No files" || summaryLine(line)) continue;
        // The volume's header lines are accepted only before the first heading; after it they are
        // held to the form of an entry, which they do not have.
        if (!folder && (line.starts_with(" Volume in drive : ") || line.starts_with(" Volume Serial Number is ")))
            continue;
        if (line.starts_with("Directory for ::")) {
            const std::string_view path = line.substr(16);
            if (!soundPath(path)) return "the folder listing names the folder \"" + std::string(path) + "\"";
            folder = std::string(path);
            // The folder is noted even if no entry follows, so an empty folder still appears in
            // the result.
            folders.push_back(*folder);
            continue;
        }
        std::string name;
        Listed entry;
        if (!folder || !readEntry(line, name, entry.attributes.folder, entry.size))
            return "a line of the folder listing reads \"" + std::string(line) + "\"";
        // Tested after readEntry, so even these lines must have the full form of an entry.
        if (name == "." || name == "..") continue;
        const std::string path = childPath(*folder, name);
        // emplace leaves an existing entry alone and reports false, which shows a path named
        // twice.
        if (!out.emplace(path, entry).second) return "the folder listing names " + path + " twice";
    }
    return std::nullopt;
}

}  // namespace

ParsedListing parseListing(std::string_view attributes, std::string_view directory) {
    std::vector<std::pair<std::string, Attributes>> byAttributes;
    std::map<std::string, Listed> bySize;
    std::vector<std::string> folders;
    if (auto problem = readAttributes(attributes, byAttributes)) return {std::nullopt, *problem};
    if (auto problem = readDirectory(directory, bySize, folders)) return {std::nullopt, *problem};

    // The same entries in both, each a file or a folder in both, each in a folder listed.
    const std::string differ = "the two listings of the volume do not agree";
    // Equal counts, every attribute path found in bySize and no path seen twice together prove
    // that both hold the same set. Without the count, an entry only in the folder listing would go
    // unnoticed.
    if (byAttributes.size() != bySize.size()) return {std::nullopt, differ + " on how many entries it holds"};
    std::vector<ListedFolder> listed;
    // Holds places in listed, not pointers, because listed moves its elements as it grows.
    std::map<std::string, std::size_t> folderAt;
    for (const std::string& folder : folders) {
        if (!folderAt.emplace(folder, listed.size()).second)
            return {std::nullopt, "the folder listing names the folder " + folder + " twice"};
        listed.push_back({folder, {}});
    }
    std::set<std::string> seen;
    for (const auto& [path, a] : byAttributes) {
        const auto sized = bySize.find(path);
        if (sized == bySize.end() || sized->second.attributes.folder != a.folder)
            return {std::nullopt, differ + " on " + path};
        // Needed beside the count: "/A" twice against "/A" and "/B" gives two entries on each
        // side, and only the repeat shows the difference.
        if (!seen.insert(path).second) return {std::nullopt, "the listing names " + path + " twice"};
        const auto parent = folderAt.find(parentOf(path));
        if (parent == folderAt.end()) return {std::nullopt, path + " lies in no folder listed"};
        // The attributes come from one listing and the size from the other, in the order of the
        // attribute listing.
        listed[parent->second].entries.push_back({path, a, sized->second.size});
    }
    return {std::move(listed), {}};
}

}  // namespace vistrel::fs
