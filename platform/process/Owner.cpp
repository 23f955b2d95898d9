#include "platform/process/Owner.h"

#include "platform/text/Ascii.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>

namespace vistrel::process {
namespace {

// When process pid started (field 22 of /proc/PID/stat); nullopt when there
// is no such process.
std::optional<unsigned long long> startOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The name in parentheses may hold spaces and parentheses: the fields start after the last ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::size_t pos = close + 2;
    for (int field = 3; field < 22 && pos < stat.size(); ++field) pos = stat.find(' ', pos) + 1;
    if (pos == 0 || pos >= stat.size()) return std::nullopt;
    unsigned long long start = 0;
    const auto [end, error] = std::from_chars(stat.data() + pos, stat.data() + stat.size(), start);
    if (error != std::errc()) return std::nullopt;
    return start;
}


}  // namespace

std::string ownerTag() {
    const std::string pid = std::to_string(::getpid());
    return pid + "-" + std::to_string(startOf("self").value_or(0));
}

std::optional<bool> ownerGone(std::string_view tag) {
    const std::size_t dash = tag.find('-');
    if (dash == std::string_view::npos || !text::allDigits(tag.substr(0, dash)) || !text::allDigits(tag.substr(dash + 1)))
        return std::nullopt;
    const auto start = startOf(std::string(tag.substr(0, dash)));
    return !start || std::to_string(*start) != tag.substr(dash + 1);
}

}  // namespace vistrel::process
