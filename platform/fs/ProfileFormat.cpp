/*
 * Looks up, lists and changes INI entries in text held in memory. Both readers run on forEachKey,
 * which takes the lines cut by profileLines and hands the key lines of one section to a callback.
 * The writer makes its own pass, because it needs byte offsets to copy everything it does not
 * change. Lines are views into the caller's text, so results are copied into strings before they
 * are returned.
 */
#include "platform/fs/ProfileFormat.h"

#include <algorithm>

#include "platform/fs/ProfileLines.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

using Line = ProfileLine;
using KeyLine = ProfileKeyLine;

// Calls visit(line, key line) for every key line of the first section named section.
template <class Visit>
void forEachKey(const std::vector<Line>& lines, std::string_view section, Visit visit) {
    bool inside = false, seen = false;
    for (const Line& line : lines) {
        if (auto name = profileSectionName(line.body)) {
            // The next header ends the walk, even one that repeats the same name, so keys under a
            // second "[Section]" are not visited.
            if (inside) return;
            inside = !seen && sameName(*name, section);
            seen = seen || inside;
            continue;
        }
        if (!inside) continue;
        if (auto kv = profileKeyLine(line.body)) {
            // A callback returns false to stop early.
            if (!visit(line, *kv)) return;
        }
    }
}

}  // namespace

std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    std::optional<std::string> found;
    forEachKey(profileLines(text), section, [&](const Line&, const KeyLine& kv) {
        if (!sameName(kv.key, key)) return true;
        found = std::string(kv.value);
        return false;
    });
    return found;
}

std::vector<std::pair<std::string, std::string>> profileSection(std::string_view text,
                                                                std::string_view section) {
    std::vector<std::pair<std::string, std::string>> pairs;
    forEachKey(profileLines(text), section, [&](const Line&, const KeyLine& kv) {
        // Spellings that differ only in case are one key: "A=1" then "a=2" yields just A=1.
        bool known = std::any_of(pairs.begin(), pairs.end(),
                                 [&](const auto& p) { return sameName(p.first, kv.key); });
        if (!known) pairs.emplace_back(std::string(kv.key), std::string(kv.value));
        return true;
    });
    return pairs;
}

std::string withProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::optional<std::string_view> value) {
    const std::vector<Line> lines = profileLines(text);
    const std::string_view eol = lineEndOf(text, "\n");
    // Dereferences value, so it may be called only where value is known to be set.
    auto keyText = [&] {
        std::string s(key);
        s += '=';
        s += *value;
        return s;
    };

    // Where the section starts and ends, and the lines that hold the key.
    std::optional<std::size_t> header;
    // Blank lines before the next header stay behind an added key: in "[A]\nx=1\n\n[B]\n" this
    // ends at 8, not 9.
    std::size_t sectionEnd = 0;  // offset just past the section's last non-blank line
    std::vector<const Line*> keyLines;
    bool inside = false;
    for (const Line& line : lines) {
        if (auto name = profileSectionName(line.body)) {
            if (inside) break;
            if (!header && sameName(*name, section)) {
                header = line.begin;
                sectionEnd = line.end;
                inside = true;
            }
            continue;
        }
        if (!inside) continue;
        if (!trimBlanks(line.body).empty()) sectionEnd = line.end;
        if (auto kv = profileKeyLine(line.body); kv && sameName(kv->key, key)) keyLines.push_back(&line);
    }

    std::string out;
    if (!header) {
        if (!value) return std::string(text);
        out = text;
        // An empty text, or one holding just a byte order mark, gets no line end ahead of its
        // first header.
        if (out.size() > byteOrderMarkLength(text) && out.back() != '\n' && out.back() != '\r') out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        out += keyText();
        out += eol;
        return out;
    }

    if (!keyLines.empty()) {
        // Replace the first occurrence, drop any duplicates of the key.
        std::size_t pos = 0;
        // Copies the gaps between key lines and skips the lines themselves. Setting k to 9 in
        // "k=1\nx=2\nK=3\n" gives "k=9\nx=2\n"; with no value, both key lines go.
        for (std::size_t i = 0; i < keyLines.size(); ++i) {
            const Line& line = *keyLines[i];
            out.append(text.substr(pos, line.begin - pos));
            if (i == 0 && value) {
                out += keyText();
                // Reuses the replaced line's own end, so mixed line ends survive and a last line
                // without one stays that way.
                out.append(text.substr(line.begin + line.body.size(), line.end - line.begin - line.body.size()));
            }
            pos = line.end;
        }
        out.append(text.substr(pos));
        return out;
    }

    if (!value) return std::string(text);
    out.append(text.substr(0, sectionEnd));
    // The section may end the text without a line end; without this, "[A]" would become "[A]k=v".
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out += keyText();
    out += eol;
    out.append(text.substr(sectionEnd));
    return out;
}

}  // namespace vistrel::fs
