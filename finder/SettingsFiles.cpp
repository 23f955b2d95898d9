/*
 * Helpers the settings readers share: reading a small file whole, listing a folder's files by
 * suffix, splitting key=value lines and turning a value into a path. Failures come back as empty
 * results, so a reader needs no error handling of its own.
 */
#include "finder/SettingsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/fs/host/HostRead.h"
#include "platform/fs/WinPath.h"

namespace vistrel::finder {
namespace {

// 1 MiB; a larger file is read as empty text, not cut short.
constexpr off_t kSettingsLimit = 1 << 20;

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string readSettingsText(const std::filesystem::path& file) {
    struct stat st;
    // Checked before opening, as opening a device or pipe can have effects of its own. The fstat
    // below checks again, because the name may lead to another file by then, and O_NONBLOCK keeps
    // the open from waiting on a pipe.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kSettingsLimit) return {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kSettingsLimit)
        text = fs::readAll(fd, std::size_t(st.st_size));
    ::close(fd);
    return text.value_or(std::string());
}

bool endsWithNoCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && fs::sameName(name.substr(name.size() - suffix.size()), suffix);
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder, std::string_view suffix) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (endsWithNoCase(name, suffix) && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::pair<std::string, std::string>> keyValueLines(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // trim leaves a carriage return alone, so it is cut here and the blanks before it are
        // trimmed again.
        if (!line.empty() && line.back() == '\r') line = trim(line.substr(0, line.size() - 1));
        if (line.starts_with('[')) break;
        // The first equals sign splits the line, so a value may hold more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.starts_with('#') || line.starts_with(';')) continue;
        std::string_view value = trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        pairs.emplace_back(std::string(trim(line.substr(0, equals))), std::string(value));
    }
    return pairs;
}

std::filesystem::path settingsPath(const std::string& text, const std::filesystem::path& folder,
                                   const std::filesystem::path& home) {
    if (text.empty()) return {};
    std::filesystem::path path(text);
    // For ~/vm/a.img the first two characters are dropped and vm/a.img is put under home. For ~
    // alone min gives 1, since substr(2) on one character would throw.
    if (text == "~" || text.starts_with("~/")) path = home / text.substr(std::min<std::size_t>(2, text.size()));
    else if (path.is_relative()) path = folder / path;
    // Dots are resolved in the text, not on disk: ../d/x.img under /home/u/vm becomes
    // /home/u/d/x.img, whether or not it exists.
    return path.lexically_normal();
}

}  // namespace vistrel::finder
