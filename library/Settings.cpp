#include "library/Settings.h"

#include <charconv>

#include "platform/fs/ReadBound.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/ShownFile.h"

namespace vistrel {

namespace {

constexpr std::size_t kMaxValueLength = 254;

// A settings file too large to read, said in its own words rather than a screen's.
fs::Error settingsReadError(fs::Error error) {
    if (error.code == fs::ErrorCode::TooLarge)
        error.reason = "it is larger than any settings file Vistrel reads (over " + std::to_string(fs::kMaxReadBytes >> 20) + " MB)";
    return error;
}

}  // namespace

fs::Result<std::string> readSettingsFile(const fs::FileSystem& fs, const std::string& file) {
    if (fs.exists(file, fs::Filter::Hidden)) {
        fs::Result<std::string> text = fs.readFile(file);
        if (!text) return settingsReadError(text.error());
        return text;
    }
    // No settings are read from a folder of that name; that is told.
    if (auto found = fs.attributes(file); found && found->folder)
        return fs::Error{fs::ErrorCode::AccessDenied, "read", file, "it is a folder"};
    return std::string();
}

std::string unreadableSettings(const fs::FileSystem& fs, const std::string& file) {
    const fs::Result<std::string> text = readSettingsFile(fs, file);
    if (text) return "";
    return "The settings file " + fs::knownPath(fs, file) + " cannot be read, so its settings are not used: " +
           text.error().reason + ".";
}

std::string ReadIniValue(const fs::FileSystem& fs, const std::string& section, const std::string& key,
                         const std::string& file) {
    const fs::Result<std::string> text = readSettingsFile(fs, file);
    if (!text) return "";
    std::string value = fs::profileValue(*text, section, key).value_or("");
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
}

fs::Status WriteIniValue(fs::FileSystem& fs, const std::string& section, const std::string& key,
                         const std::optional<std::string>& value, const std::string& file) {
    return WriteIniValues(fs, section, {{key, value}}, file);
}

fs::Status WriteIniValues(fs::FileSystem& fs, const std::string& section, const std::vector<IniChange>& changes,
                          const std::string& file) {
    for (const IniChange& change : changes)
        if (change.value && change.value->find_first_of("\r\n") != std::string::npos)
            return fs::Error{fs::ErrorCode::InvalidName, "write setting", file,
                             "the value of " + change.key + " holds a line break"};

    // Asked of the file itself, not of a listing: a hidden or system file is
    // one no listing shows, and it must be updated, never made afresh.
    auto found = fs.attributes(file);
    if (!found && found.error().code != fs::ErrorCode::NotFound) return found.error();
    if (found && found->folder)
        return fs::Error{fs::ErrorCode::AccessDenied, "write setting", file, "it is a folder"};

    std::string text;
    if (found) {
        auto read = fs.readFile(file);
        if (!read) return settingsReadError(read.error());
        text = *read;
    }
    std::string updated = text;
    for (const IniChange& change : changes) {
        std::optional<std::string_view> v;
        if (change.value) v = *change.value;
        updated = fs::withProfileValue(updated, section, change.key, v);
    }
    // Removing keys that are not there changes nothing, and nothing is written;
    // a missing file is still made, empty.
    if (found && updated == text) return {};
    if (!found || !found->readOnly) return fs.writeFile(file, updated);

    // A read-only file is written all the same and stays read-only.
    fs::Attributes writable = *found;
    writable.readOnly = false;
    if (auto lent = fs.setAttributes(file, writable); !lent) return lent;
    fs::Status written = fs.writeFile(file, updated);
    fs::Status restored = fs.setAttributes(file, *found);
    return written ? restored : written;
}

std::string GetWindowsDir(const fs::FileSystem& fs) { return fs.windowsDirectory() + "\\"; }

std::optional<unsigned> colourValue(const std::string& text) {
    // Leading spaces and a trailing non-digit tail are tolerated, as a
    // numeric conversion of the text would.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    long long n = 0;
    // Text after the number is let be, as the profile functions' reader lets it be.
    const auto ec = std::from_chars(text.data() + start, text.data() + text.size(), n).ec;
    if (ec != std::errc() || n <= 0 || n > 0xFFFFFF) return std::nullopt;
    return static_cast<unsigned>(n);
}

}  // namespace vistrel
