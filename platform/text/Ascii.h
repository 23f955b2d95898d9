#pragma once
// How Windows names and other outside text are compared: ASCII letters
// without regard to case and every other byte exactly, whatever the locale
// says, as Windows compares names and mtools keys them; and what counts as
// a number in the names and fields Vistrel reads.

#include <algorithm>
#include <string_view>

namespace vistrel::text {

// An ASCII letter in lower case; every other byte as it is.
constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Whether a and b are the same name, ASCII letters in any case.
inline bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Names in order, ASCII letters in any case; bytes compared unsigned.
inline bool nameLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    });
}

// Whether s is 1 to most decimal digits and nothing else.
inline bool allDigits(std::string_view s, std::size_t most = 20) {
    return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace vistrel::text
