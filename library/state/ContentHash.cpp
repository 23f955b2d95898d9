/*
 * Hashes the bytes with nettle's SHA-256 and spells the digest in hexadecimal; isContentHash
 * checks for the same length and digits, so the two must change together.
 */
#include "library/state/ContentHash.h"

#include <nettle/sha2.h>

namespace vistrel {

std::string contentHash(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (std::uint8_t byte : digest) {
        // The high half goes first: byte 0x3F becomes "3f".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

bool isContentHash(std::string_view text) {
    return text.size() == 2 * SHA256_DIGEST_SIZE && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace vistrel
