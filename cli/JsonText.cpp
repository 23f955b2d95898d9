/*
 * Builds a quoted JSON string in one pass over the bytes, escaping, copying or replacing as it
 * goes.
 */
#include "cli/JsonText.h"

namespace vistrel::cli {

std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            static const char* const hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // UTF-8 passes as it is; any other byte becomes U+FFFD.
            const int length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            // A sequence cut off by the end of the text fails here, before the loop could read
            // past it.
            bool valid = length > 0 && i + length <= text.size();
            for (int k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                out.append(text.substr(i, length));
                // One less than the length, as the loop itself steps over the last byte.
                i += length - 1;
            } else {
                // Replaces this one byte; the next is judged afresh.
                out += "\xEF\xBF\xBD";
            }
        }
    }
    return out + "\"";
}

}  // namespace vistrel::cli
