#pragma once
// Names for content: the SHA-256 of bytes, so that equal screens share one
// name and a kept copy can be checked before it is put back.

#include <string>
#include <string_view>

namespace vistrel {

// 64 lower-case hexadecimal digits.
std::string contentHash(std::string_view bytes);

// Whether text has the form contentHash gives.
bool isContentHash(std::string_view text);

}  // namespace vistrel
