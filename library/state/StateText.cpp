/*
 * Escapes and restores text one byte at a time: escapeText writes upper-case hex, while
 * unescapeText reads either case through hexValue and gives up at the first broken escape.
 */
#include "library/state/StateText.h"

namespace vistrel {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string escapeText(std::string_view text, std::string_view special) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Taken as unsigned, a UTF-8 byte such as 0xC3 is not below 0x20 and stays as it is, while
        // a tab, 9, becomes %09.
        if (byte < 0x20 || byte == 0x7f || c == '%' || special.find(c) != std::string_view::npos) {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // "%4" has i + 2 equal to its size and is refused; "%41" passes and gives 4 * 16 + 1 = 65,
        // 'A'.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace vistrel
