#pragma once
// DOS name patterns: '*' and '?', letters matched without regard to case.

#include <string_view>

namespace vistrel::fs {

bool hasWildcards(std::string_view name);

// As FindFirstFile matches: "*" and "*.*" match every name; '?' is one
// character; a trailing ".*" also matches a name without that extension
// ("logo.*" matches "logo"); a trailing '.' asks for a name without any dot
// ("*." matches "readme", not "readme.txt").
bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace vistrel::fs
