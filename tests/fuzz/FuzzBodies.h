#pragma once
// What each fuzzer does with one input, shared by the libFuzzer drivers and by
// the test that replays the kept corpus in every build. A body returns why
// the input broke a rule the code promises, or nothing when all held; a crash,
// a hang or a sanitizer report is a finding too.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/ScreenCheck.h"
#include "library/state/InstallState.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/host/HostNames.h"
#include "platform/fs/Mounts.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"
#include "platform/shell/ShellLink.h"
#include "platform/fs/image/DiskImage.h"
#include "platform/fs/image/ImageListing.h"
#include "platform/fs/image/ImageTree.h"

namespace vistrel::fuzz {

using Finding = std::optional<std::string>;

// The input cut at its first `count` NUL bytes; fields that are missing stay
// empty, and the last field keeps every byte after them, NULs included.
inline std::vector<std::string_view> fields(std::string_view input, std::size_t count) {
    std::vector<std::string_view> out;
    while (out.size() < count) {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) break;
        out.push_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    out.resize(count);
    out.push_back(input);
    return out;
}

inline std::string shown(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            static const char* const hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return '"' + out + '"';
}

// Names and values the program itself hands to the profile writer: no line
// break, no blank at either end; a key without '=' that opens no section or
// comment; a section without ']'.
inline bool plainProfileText(std::string_view s) {
    if (s.find_first_of("\r\n") != std::string_view::npos) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return s.empty() || (!blank(s.front()) && !blank(s.back()));
}
inline bool writableKey(std::string_view k) {
    return !k.empty() && plainProfileText(k) && k.find('=') == std::string_view::npos && k.front() != ';' &&
           k.front() != '[';
}
inline bool writableSection(std::string_view s) {
    return !s.empty() && plainProfileText(s) && s.find(']') == std::string_view::npos;
}

// Input: the text of a state file. A damaged one is refused, never a crash;
// one that reads is written back as text that reads the same.
inline Finding stateCase(std::string_view input) {
    const std::optional<vistrel::InstallState> state = vistrel::parseState(input);
    if (!state) return std::nullopt;
    const std::string text = vistrel::formatState(*state);
    const std::optional<vistrel::InstallState> again = vistrel::parseState(text);
    if (!again) return "the state written back does not read: " + shown(text);
    if (vistrel::formatState(*again) != text) return "the state changes when read back: " + shown(text);
    return std::nullopt;
}

// Input: section NUL key NUL value NUL file text. Reading never fails; a key
// written is read back as written, other keys of the section keep their
// values, and a key removed is gone.
inline Finding profileCase(std::string_view input) {
    const auto f = fields(input, 3);
    const std::string_view section = f[0], key = f[1], value = f[2], text = f[3];
    (void)fs::profileSection(text, section);
    (void)fs::profileValue(text, section, key);
    if (!writableSection(section) || !writableKey(key) || !plainProfileText(value)) {
        (void)fs::withProfileValue(text, section, key, value);
        (void)fs::withProfileValue(text, section, key, std::nullopt);
        return std::nullopt;
    }

    const std::string written = fs::withProfileValue(text, section, key, value);
    if (fs::profileValue(written, section, key) != std::optional<std::string>(value))
        return "key " + shown(key) + " written as " + shown(value) + " reads back as " +
               shown(fs::profileValue(written, section, key).value_or("<none>")) + " from " + shown(written);
    for (const auto& [other, before] : fs::profileSection(text, section)) {
        if (fs::sameName(other, key)) continue;
        const auto after = fs::profileValue(written, section, other);
        if (after != std::optional<std::string>(before))
            return "writing " + shown(key) + " changed " + shown(other) + " from " + shown(before) + " to " +
                   shown(after.value_or("<none>")) + " in " + shown(written);
    }
    const std::string removed = fs::withProfileValue(written, section, key, std::nullopt);
    if (auto left = fs::profileValue(removed, section, key))
        return "key " + shown(key) + " removed still reads " + shown(*left) + " from " + shown(removed);
    return std::nullopt;
}

// Input: a Windows path. What parses holds no empty, "." or ".." part and no
// backslash inside a part, and an absolute path reads the same once joined again.
inline Finding winPathCase(std::string_view input) {
    std::string reason;
    const auto parsed = fs::parseWinPath(input, reason);
    if (!parsed) return reason.empty() ? Finding("refused " + shown(input) + " without a reason") : std::nullopt;
    for (const std::string& part : parsed->parts)
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return "part " + shown(part) + " of " + shown(input);
    using A = fs::WinPath::Anchor;
    const bool drive = parsed->anchor == A::Absolute || parsed->anchor == A::DriveRelative;
    if (drive != (parsed->drive >= 'A' && parsed->drive <= 'Z')) return "drive of " + shown(input);
    const bool rooted = parsed->anchor == A::Absolute || parsed->anchor == A::CurrentDrive;
    if (parsed->ups > 0 && rooted) return "climbs above its root: " + shown(input);
    if (parsed->anchor == A::Absolute) {
        const std::string joined = fs::joinWinPath(parsed->drive, parsed->parts);
        const auto again = fs::parseWinPath(joined, reason);
        if (!again || again->anchor != A::Absolute || again->drive != parsed->drive || again->parts != parsed->parts)
            return shown(input) + " joined as " + shown(joined) + " reads differently";
    }
    return std::nullopt;
}

// What a name pattern should match, worked out the slow and obvious way:
// every split of the name tried for each '*'.
inline bool referenceWildcard(std::string_view p, std::string_view n) {
    std::vector<std::vector<char>> memo(p.size() + 1, std::vector<char>(n.size() + 1, -1));
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    auto match = [&](auto& self, std::size_t i, std::size_t j) -> bool {
        char& m = memo[i][j];
        if (m >= 0) return m;
        bool r;
        if (i == p.size()) r = j == n.size();
        else if (p[i] == '*') r = self(self, i + 1, j) || (j < n.size() && self(self, i, j + 1));
        else r = j < n.size() && (p[i] == '?' || lower(p[i]) == lower(n[j])) && self(self, i + 1, j + 1);
        m = r;
        return r;
    };
    return match(match, 0, 0);
}

// DOS rules on top: "*" and "*.*" match all, "x.*" also matches "x", and a
// pattern ending in dots matches names without a dot by the rest.
inline bool referencePattern(std::string_view p, std::string_view n) {
    if (p == "*" || p == "*.*") return true;
    if (p.size() > 2 && p.ends_with(".*")) return referenceWildcard(p, n) || referenceWildcard(p.substr(0, p.size() - 2), n);
    if (p.size() > 1 && p.back() == '.' && p.find_first_not_of('.') != std::string_view::npos)
        return n.find('.') == std::string_view::npos && referenceWildcard(p.substr(0, p.find_last_not_of('.') + 1), n);
    return referenceWildcard(p, n);
}

// Input: pattern NUL name. The matcher agrees with the reference.
inline Finding patternCase(std::string_view input) {
    const auto f = fields(input, 1);
    const std::string_view pattern = f[0], name = f[1];
    if (pattern.size() > 256 || name.size() > 256) return std::nullopt;  // names are at most 255 bytes
    const bool got = fs::matchesPattern(pattern, name), want = referencePattern(pattern, name);
    if (got != want)
        return shown(pattern) + (got ? " matches " : " does not match ") + shown(name);
    if (fs::hasWildcards(pattern) != (pattern.find_first_of("*?") != std::string_view::npos))
        return "wildcards of " + shown(pattern);
    return std::nullopt;
}

inline bool startsWithParts(const std::vector<std::string>& whole, const std::vector<std::string>& prefix) {
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// Input: drives.ini text NUL Windows path, with scratch an empty folder of
// our own for configuration. Loading never fails; an absolute path found
// through the mounts lies inside the host folder of a mount whose prefix it
// begins with: no path climbs out of the folder its drive is mapped to.
inline Finding mountsCase(std::string_view input, const std::filesystem::path& scratch) {
    const auto f = fields(input, 1);
    const std::string_view ini = f[0];
    const std::string path(f[1]);
    std::filesystem::create_directories(scratch / "config" / "vistrel");
    {
        std::ofstream out(scratch / "config" / "vistrel" / "drives.ini", std::ios::binary | std::ios::trunc);
        out.write(ini.data(), std::streamsize(ini.size()));
    }
    const fs::Environment env{scratch / "config", scratch / "data", scratch / "state"};
    const fs::MountTable table = fs::loadMounts(env);
    (void)fs::startupFolder(table);
    const fs::FileSystem files(table);
    (void)files.currentDirectory();

    std::string reason;
    const auto parsed = fs::parseWinPath(path, reason);
    const auto host = files.hostPath(path);
    if (!parsed || parsed->anchor != fs::WinPath::Anchor::Absolute || !host) return std::nullopt;
    const std::vector<std::string> found = fs::hostParts(*host);
    for (const fs::Mount& mount : files.mounts().mounts) {
        const auto prefix = fs::parseWinPath(mount.prefix, reason);
        if (!prefix || prefix->drive != parsed->drive || prefix->parts.size() > parsed->parts.size()) continue;
        bool covers = true;
        for (std::size_t i = 0; covers && i < prefix->parts.size(); ++i)
            covers = fs::sameName(prefix->parts[i], parsed->parts[i]);
        if (covers && startsWithParts(found, fs::hostParts(mount.host))) return std::nullopt;
    }
    return shown(path) + " was found at " + shown(host->string()) + ", outside every mount that covers it";
}

// Input: the bytes of a file. The check reads the header alone: the whole
// file and its head with the same size give the same answer. What it calls
// showable is a 320 x 400 bitmap with 8 bits a pixel, and an animation starts
// at an entry of the palette.
inline Finding screenCheckCase(std::string_view input) {
    const ScreenCheck whole = checkScreen(input, input.size());
    const ScreenCheck head = checkScreen(input.substr(0, kScreenHeadBytes), input.size());
    if (whole.problems != head.problems || whole.firstCycling != head.firstCycling)
        return "the check read past the header of " + shown(input.substr(0, kScreenHeadBytes));
    if (whole.firstCycling < 0 || whole.firstCycling > 255 || whole.cyclingEntries() < 0)
        return "first cycling entry " + std::to_string(whole.firstCycling);
    auto field = [&](std::size_t at) {
        return std::uint8_t(input[at]) | std::uint32_t(std::uint8_t(input[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(input[at + 2])) << 16 | std::uint32_t(std::uint8_t(input[at + 3])) << 24;
    };
    if (whole.showable() && (input.size() < kScreenHeadBytes + 4 + 320 * 400 || input.substr(0, 2) != "BM" ||
                             field(18) != 320 || field(22) != 400 || (field(28) & 0xffff) != 8 || field(30) != 0))
        return "showable: " + shown(input.substr(0, kScreenHeadBytes));
    // A head that claims more bytes than it has is taken too.
    (void)checkScreen(input.substr(0, kScreenHeadBytes), UINT64_MAX);
    (void)describeScreen(whole);
    return std::nullopt;
}

inline bool sameLink(const ShellLink& a, const ShellLink& b) {
    return a.target == b.target && a.arguments == b.arguments && a.workingDirectory == b.workingDirectory;
}

inline std::string shownLink(const ShellLink& link) {
    return "{" + shown(link.target) + ", " + shown(link.arguments) + ", " + shown(link.workingDirectory) + "}";
}

// Input: target NUL arguments NUL working directory NUL shortcut file. A
// shortcut file of any bytes is read without harm, and what it starts has a
// target; a shortcut written from values the program could hold reads back as
// written, and so does one written again from what was read.
inline Finding shellLinkCase(std::string_view input) {
    const auto f = fields(input, 3);
    const auto plain = [](const ShellLink& link) {
        return plainProfileText(link.target) && plainProfileText(link.arguments) &&
               plainProfileText(link.workingDirectory);
    };
    if (const auto read = parseShellLink(std::string(f[3]))) {
        if (read->target.empty()) return "a shortcut without a target was read from " + shown(f[3]);
        const auto again = parseShellLink(shellLinkText(*read));
        if (plain(*read) && (!again || !sameLink(*again, *read)))
            return shownLink(*read) + " read from " + shown(f[3]) + " does not read back from its own text";
    }
    const ShellLink made{std::string(f[0]), std::string(f[1]), std::string(f[2])};
    if (made.target.empty() || !plain(made)) return std::nullopt;
    const auto read = parseShellLink(shellLinkText(made));
    if (!read || !sameLink(*read, made))
        return shownLink(made) + " written reads back as " + (read ? shownLink(*read) : std::string("nothing"));
    return std::nullopt;
}

// Input: a partition number byte, then the bytes of a disk image, written to
// scratch. Finding the volume never fails hard; a volume found lies inside
// the file (a fixed VHD's footer aside) and starts with a FAT boot sector.
// The layout of a disk that has a FAT volume: every partition called FAT
// is reached by its number, the boot partition is one of them (C:), and DOS's
// letters follow one another from C:, each on a FAT partition, once.
inline Finding diskLayoutFinding(const std::filesystem::path& disk) {
    const auto layout = fs::readDiskLayout(disk);
    if (!layout) return "a disk with a FAT volume has no layout: " + layout.error().message();
    for (const fs::DiskPartition& p : layout->partitions)
        if (p.fat && !fs::findFatVolume(disk, p.number)) return "partition " + std::to_string(p.number) + " is FAT but not reached";
    const int boot = fs::bootPartition(*layout);
    const auto letters = fs::dosLetters(*layout, boot);
    if (letters.empty() || letters.front().partition != boot) return "drive C: is not the boot partition";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i].letter != char('C' + i)) return "the letters do not follow one another";
        const bool fat = layout->bareVolume ||
                         std::any_of(layout->partitions.begin(), layout->partitions.end(),
                                     [&](const fs::DiskPartition& p) { return p.number == letters[i].partition && p.fat; });
        if (!fat) return std::string("drive ") + letters[i].letter + ": is no FAT partition";
        for (std::size_t k = 0; k < i; ++k)
            if (letters[k].partition == letters[i].partition) return "a partition has two letters";
    }
    return std::nullopt;
}

inline Finding diskImageCase(std::string_view input, const std::filesystem::path& scratch) {
    if (input.empty()) return std::nullopt;
    const int partition = static_cast<unsigned char>(input[0]) % 10;
    const std::string_view bytes = input.substr(1);
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const auto found = fs::findFatVolume(scratch, partition);
    if (!found) {
        if (found.error().reason.empty() || found.error().path != scratch.string())
            return "a refusal without a reason or the file's name: " + found.error().message();
        return std::nullopt;
    }
    const std::uint64_t offset = found->offset, size = found->size;
    if (offset % 512 != 0 || size == 0 || offset + size > bytes.size())
        return "partition " + std::to_string(partition) + ": a volume of " + std::to_string(size) + " bytes at " +
               std::to_string(offset) + " in a file of " + std::to_string(bytes.size());
    if (bytes.substr(std::size_t(offset) + 510, 2) != "\x55\xaa")
        return "partition " + std::to_string(partition) + ": no boot sector at " + std::to_string(offset);
    return diskLayoutFinding(scratch);
}

// The two listings mtools would print for folders: mattrib -X ::/A/* and mdir -a -f ::/A/.
inline std::pair<std::string, std::string> renderListings(const std::vector<fs::ListedFolder>& folders) {
    std::string attributes, directory;
    for (const fs::ListedFolder& folder : folders) {
        directory += "Directory for ::" + folder.path + "\n\n";
        if (folder.path != "/") {
            attributes += "D ::" + folder.path + "/.\nD ::" + folder.path + "/..\n";
            directory += ".            <DIR>     2026-01-02   3:04 \n..           <DIR>     2026-01-02   3:04 \n";
        }
        for (const fs::ListedEntry& n : folder.entries) {
            const fs::Attributes& a = n.attributes;
            attributes += std::string(a.archive ? "A" : "") + (a.folder ? "D" : "") + (a.system ? "S" : "") +
                          (a.hidden ? "H" : "") + (a.readOnly ? "R" : "") + " ::" + n.path + "\n";
            directory += std::string("LONGNA~1 NAM ") +
                         (n.attributes.folder ? "<DIR>    " : std::string(" ") + std::to_string(n.size)) +
                         " 2026-01-02  03:04  " + n.path.substr(n.path.find_last_of('/') + 1) + "\n";
        }
        directory += folder.entries.empty() && folder.path == "/" ? "No files\n"
                                                                  : "        1 file                    0 bytes\n";
    }
    return {attributes, directory};
}

// Input: mattrib's listing NUL mdir's listing. Reading never fails hard; what
// is read holds no name with a line break or a slash, each entry lies in a
// folder listed, and the listings that mtools would print for it read back as
// the same folders and entries.
inline Finding imageListingCase(std::string_view input) {
    const auto f = fields(input, 1);
    const fs::ParsedListing parsed = fs::parseListing(f[0], f[1]);
    if (!parsed.folders) return parsed.problem.empty() ? Finding("refused without a reason") : std::nullopt;
    std::string names;
    bool broken = false;
    for (const fs::ListedFolder& folder : *parsed.folders)
        for (const fs::ListedEntry& n : folder.entries) {
            names += n.path + ";";
            const std::string name = n.path.substr(n.path.find_last_of('/') + 1);
            if (name.find_first_of("\n") != std::string::npos || name.empty() || fs::parentOf(n.path) != folder.path)
                broken = true;
        }
    if (broken) return "a name with a line break or a slash, or out of its folder, in " + shown(names);
    const auto [a, d] = renderListings(*parsed.folders);
    const fs::ParsedListing again = fs::parseListing(a, d);
    if (!again.folders)
        return "its own listings are refused: " + again.problem + " for " + shown(a) + " and " + shown(d);
    auto describe = [](const std::vector<fs::ListedFolder>& folders) {
        std::vector<std::string> entries;
        for (const fs::ListedFolder& folder : folders) {
            entries.push_back(folder.path + "/");
            for (const fs::ListedEntry& n : folder.entries) {
                const fs::Attributes& x = n.attributes;
                entries.push_back(n.path + " " + std::to_string(n.size) + " " + std::to_string(x.folder) +
                                  std::to_string(x.readOnly) + std::to_string(x.hidden) + std::to_string(x.system) +
                                  std::to_string(x.archive));
            }
        }
        std::sort(entries.begin(), entries.end());
        std::string out;
        for (const std::string& e : entries) out += e + "\n";
        return out;
    };
    if (describe(*parsed.folders) != describe(*again.folders))
        return "read back differently: " + shown(describe(*parsed.folders)) + " against " +
               shown(describe(*again.folders));
    return std::nullopt;
}

}  // namespace vistrel::fuzz
