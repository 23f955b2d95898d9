/*
 * Rewrites text so that it can be printed without controlling a terminal. ASCII is judged on the
 * byte alone, anything higher by a UTF-8 check that returns the length to copy, and each refused
 * byte becomes a four-character mark.
 */
#include "platform/fs/ShownText.h"

#include "platform/fs/WinPath.h"

namespace vistrel::fs {

namespace {

// The byte is unsigned so that the shift yields 0 to 15: 0x7F gives 7 and 15, written <7F>.
void mark(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '<';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
    out += '>';
}

// The length of the valid UTF-8 sequence at text[at], 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, min = 0x10000;
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return 0;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9
    // starts with 3, then (3 << 6) | 0x29 is U+00E9.
    unsigned code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past Unicode's end are no UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string escapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                mark(out, byte);
            else
                out += char(byte);
            ++at;
            continue;
        }
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            // Marks and skips one byte only, so that a good character right after it survives: E2
            // 41 becomes <E2>A.
            mark(out, byte);
            ++at;
            continue;
        }
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            mark(out, byte);
            mark(out, static_cast<unsigned char>(text[at + 1]));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

std::string shownPath(std::string_view text) { return escapedText(singleBackslashes(text)); }

}  // namespace vistrel::fs
