#pragma once
// Text for the command line's JSON output.

#include <string>
#include <string_view>

namespace vistrel::cli {

// text as a JSON string, quotes included: UTF-8 passes as it is, control
// characters are escaped, and a byte that is no UTF-8 becomes U+FFFD, so
// that a folder name of any bytes gives valid JSON.
std::string jsonText(std::string_view text);

}  // namespace vistrel::cli
