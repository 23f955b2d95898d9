#include "library/MsDosSys.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/fs/ProfileFormat.h"
#include "platform/fs/ProfileLines.h"
#include "platform/text/Ascii.h"

namespace vistrel {
namespace {

// Windows writes MSDOS.SYS as a text file of a few kilobytes; the DOS
// before it kept its kernel under that name.
constexpr std::size_t kMsDosSysLimit = 64 * 1024;

constexpr std::string_view kOptions = "Options";
constexpr std::string_view kLogo = "Logo";

}  // namespace

bool isWindowsMsDosSys(std::string_view msdosSys) {
    return msdosSys.size() <= kMsDosSysLimit && fs::profileValue(msdosSys, "Paths", "WinDir").has_value();
}

bool startupScreenOff(std::string_view msdosSys) {
    const std::optional<std::string> value = fs::profileValue(msdosSys, kOptions, kLogo);
    return value && !value->empty() && std::all_of(value->begin(), value->end(), [](char c) { return c == '0'; });
}

std::string winVerOf(std::string_view msdosSys) {
    return fs::profileValue(msdosSys, kOptions, "WinVer").value_or("");
}

std::string withStartupScreen(std::string_view msdosSys, bool on) {
    const std::vector<fs::ProfileLine> lines = fs::profileLines(msdosSys);
    // The first [Options], as the profile format reads it: its header, its
    // Logo= lines and its last setting of any kind.
    std::optional<std::size_t> header, lastSetting;
    std::vector<std::size_t> logoLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = fs::profileSectionName(lines[i].body)) {
            if (header) break;
            if (text::sameName(*name, kOptions)) header = i;
            continue;
        }
        if (!header) continue;
        const std::optional<fs::ProfileKeyLine> setting = fs::profileKeyLine(lines[i].body);
        if (!setting) continue;
        lastSetting = i;
        if (text::sameName(setting->key, kLogo)) logoLines.push_back(i);
    }

    const std::string_view digit = on ? "1" : "0";
    std::string out(msdosSys);
    if (!logoLines.empty()) {
        // From the last, so that the offsets of the earlier ones stay right.
        for (auto it = logoLines.rbegin(); it != logoLines.rend(); ++it) {
            const std::string_view value = fs::profileKeyLine(lines[*it].body)->value;
            out.replace(std::size_t(value.data() - msdosSys.data()), value.size(), digit);
        }
        return out;
    }
    if (on) return out;

    const std::string_view eol = fs::lineEndOf(msdosSys, "\r\n");  // Windows writes MSDOS.SYS with CR LF
    if (header) {
        const fs::ProfileLine& after = lines[lastSetting.value_or(*header)];
        const bool ended = after.end > after.begin + after.body.size();
        if (ended) out.insert(after.end, std::string("Logo=0") + std::string(eol));
        else out.insert(after.end, std::string(eol) + "Logo=0");
        return out;
    }
    // A DOS end-of-file mark stays the last byte.
    std::string end;
    if (!out.empty() && out.back() == '\x1a') {
        end = "\x1a";
        out.pop_back();
    }
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out += "[Options]";
    out += eol;
    out += "Logo=0";
    out += eol;
    return out + end;
}

}  // namespace vistrel
