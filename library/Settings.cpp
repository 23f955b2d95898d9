#include "library/Settings.h"

#include <charconv>

#include "platform/fs/ProfileFormat.h"

namespace vistrel {

namespace {
constexpr std::size_t kMaxValueLength = 254;
}

std::string ReadIniValue(const fs::FileSystem& fs, const std::string& section, const std::string& key,
                         const std::string& file) {
    if (!fs.exists(file, fs::Filter::Hidden)) return "";
    auto text = fs.readFile(file);
    if (!text) return "";
    std::string value = fs::profileValue(*text, section, key).value_or("");
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
}

fs::Status WriteIniValue(fs::FileSystem& fs, const std::string& section, const std::string& key,
                         const std::optional<std::string>& value, const std::string& file) {
    if (value && value->find_first_of("\r\n") != std::string::npos)
        return fs::Error{fs::ErrorCode::InvalidName, "write setting", file,
                         "the value of " + key + " holds a line break"};
    if (!fs.exists(file, fs::Filter::Normal)) {
        if (auto made = fs.createEmpty(file); !made) return made;
    }
    auto text = fs.readFile(file);
    if (!text) return text.error();
    std::optional<std::string_view> v;
    if (value) v = *value;
    // Removing a key that is not there changes nothing, and nothing is written.
    std::string updated = fs::withProfileValue(*text, section, key, v);
    if (updated == *text) return {};
    return fs.writeFile(file, updated);
}

std::string GetWindowsDir(const fs::FileSystem& fs) { return fs.windowsDirectory() + "\\"; }

std::optional<unsigned> colourValue(const std::string& text) {
    // Leading spaces and a trailing non-digit tail are tolerated, as a
    // numeric conversion of the text would.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    long long n = 0;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), n);
    if (ec != std::errc() || n <= 0 || n > 0xFFFFFF) return std::nullopt;
    (void)end;
    return static_cast<unsigned>(n);
}

}  // namespace vistrel
