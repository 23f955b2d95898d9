/*
 * Translates between attribute bits and the hex text held in an extended attribute. Reading tries
 * a fixed buffer first and asks for the size only when that is too small; both ways end in
 * parseDosAttrib.
 */
#include "platform/fs/host/DosAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace vistrel::fs {

unsigned parseDosAttrib(std::string_view value) {
    // Without a NUL, find gives npos and substr keeps the whole value.
    value = value.substr(0, value.find('\0'));
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
    unsigned bits = 0;
    for (char c : value.substr(2)) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else break;
        // Each digit moves the earlier ones up four bits: "0x22" gives 2, then 0x22. The first
        // character that is no hex digit ends the number.
        bits = (bits << 4) | digit;
    }
    return bits;
}

unsigned readDosAttrib(const char* path) {
    char buffer[256];
    ssize_t n = ::getxattr(path, kDosAttribName, buffer, sizeof buffer);
    if (n >= 0) return parseDosAttrib(std::string_view(buffer, std::size_t(n)));
    if (errno != ERANGE) return 0;  // ENODATA, ENOTSUP, ...
    // Samba's binary form can outgrow the buffer; only its leading text matters.
    ssize_t size = ::getxattr(path, kDosAttribName, nullptr, 0);
    if (size <= 0) return 0;
    std::string big(std::size_t(size), '\0');
    n = ::getxattr(path, kDosAttribName, big.data(), big.size());
    // The value may have grown since its size was asked; that failure also reads as 0.
    return n < 0 ? 0 : parseDosAttrib(std::string_view(big.data(), std::size_t(n)));
}

int writeDosAttrib(const char* path, unsigned bits) {
    if (bits == 0) {
        if (::removexattr(path, kDosAttribName) == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
        return errno;
    }
    char text[16];
    int len = std::snprintf(text, sizeof text, "0x%x", bits);
    if (::setxattr(path, kDosAttribName, text, std::size_t(len), 0) == 0) return 0;
    return errno;
}

}  // namespace vistrel::fs
