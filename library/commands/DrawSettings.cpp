/*
 * Keeps the random draw's settings in an ini file: one switch and a list of folder keys left out.
 * Keys are escaped when written, then unescaped and lower-cased when read, so isLeftOut ignores
 * ASCII case. Switching a setting off passes no value instead of "0". carryMarks checks which
 * folders exist, so it must run after they have been moved or deleted.
 */
#include "library/commands/DrawSettings.h"

#include <vector>

#include "library/Settings.h"
#include "library/commands/Keys.h"
#include "library/state/StateText.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"

namespace vistrel {

namespace {

constexpr const char* kModeSection = "Randomize";
constexpr const char* kLeftOutSection = "Left Out of Random";

std::string lower(std::string text) {
    for (char& c : text) c = fs::lowerAscii(c);
    return text;
}

std::string markName(const std::string& key) {
    std::string name = escapeText(key, "=[];\"");
    // Done after escapeText, which would otherwise turn the '%' of "%20" into "%25".
    if (name.starts_with(' ')) name.replace(0, 1, "%20");
    return name;
}

// Any text but "" and exactly "0" counts as set, even "no" or "00".
bool marked(const std::string& value) { return !value.empty() && value != "0"; }

// What cannot be read is no settings; unreadableSettings tells why.
std::string iniText(const fs::FileSystem& fs, const std::string& iniPath) {
    return readSettingsFile(fs, iniPath).value_or("");
}

}  // namespace

bool DrawSettings::isLeftOut(const std::string& key) const { return !leftOut.empty() && leftOut.count(lower(key)); }

DrawSettings readDrawSettings(const fs::FileSystem& fs, const std::string& iniPath) {
    DrawSettings settings;
    const std::string text = iniText(fs, iniPath);
    if (text.empty()) return settings;
    settings.noRepeats = marked(fs::profileValue(text, kModeSection, "NoRepeats").value_or(""));
    for (const auto& [name, value] : fs::profileSection(text, kLeftOutSection)) {
        // A name that cannot be unescaped is passed over, and the other marks still count.
        const std::optional<std::string> key = unescapeText(name);
        if (key && marked(value)) settings.leftOut.insert(lower(*key));
    }
    return settings;
}

fs::Status setNoRepeats(fs::FileSystem& fs, const std::string& iniPath, bool on) {
    return WriteIniValue(fs, kModeSection, "NoRepeats", on ? std::optional<std::string>("1") : std::nullopt, iniPath);
}

fs::Status setLeftOut(fs::FileSystem& fs, const std::string& iniPath, const std::string& key, bool out) {
    return WriteIniValue(fs, kLeftOutSection, markName(key), out ? std::optional<std::string>("1") : std::nullopt,
                         iniPath);
}

void carryMarks(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& from,
                const std::optional<std::string>& to, std::vector<std::string>& problems) {
    const std::string iniPath = libraryRoot + "logo.ini";
    const std::string text = iniText(fs, iniPath);
    if (text.empty()) return;
    // Lower-casing works byte by byte and keeps the length, so from.size() still cuts the original
    // key correctly below.
    const std::string below = lower(from);
    std::vector<IniChange> changes;
    for (const auto& [name, value] : fs::profileSection(text, kLeftOutSection)) {
        const std::optional<std::string> key = unescapeText(name);
        // The backslash ending from keeps "Nature\" from matching "Nature2\Forest\".
        if (!key || !lower(*key).starts_with(below) || isFolderAt(fs, libraryRoot + *key)) continue;
        // Uses the name as the file spells it, since markName might escape the same key
        // differently.
        changes.push_back({name, std::nullopt});
        if (!to || !marked(value)) continue;
        // With from "Nature\" and to "", the mark "Nature\Forest\" moves to "Forest\". The group's
        // own mark becomes "" and is dropped.
        const std::string moved = *to + key->substr(from.size());
        if (!moved.empty() && isFolderAt(fs, libraryRoot + moved)) changes.push_back({markName(moved), value});
    }
    if (changes.empty()) return;
    // Removals and additions go in one call; if it fails, the folders stay as the command left
    // them and only the problem is told.
    if (fs::Status written = WriteIniValues(fs, kLeftOutSection, changes, iniPath); !written)
        problems.push_back(written.error().message());
}

}  // namespace vistrel
