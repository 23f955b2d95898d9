/*
 * Matches names against DOS wildcard patterns. matchesPattern settles the special endings first,
 * then leaves the comparison to wildcardMatch, which must use up both the whole pattern and the
 * whole name. hasWildcards only looks for the two characters.
 */
#include "platform/fs/Pattern.h"

#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

// '*' any run, '?' exactly one character; iterative, backtracking to the last '*'.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Let the last '*' take one more character and retry: "*ab" on "aab" fails at the
            // second 'a', restarts with n at 1 and matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool matchesPattern(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (pattern.size() > 2 && pattern.ends_with(".*")) {
        return wildcardMatch(pattern, name) || wildcardMatch(pattern.substr(0, pattern.size() - 2), name);
    }
    // A pattern of nothing but dots has no stem, so it falls through to the plain match.
    if (pattern.size() > 1 && pattern.back() == '.' && pattern.find_first_not_of('.') != std::string_view::npos) {
        std::string_view stem = pattern.substr(0, pattern.find_last_not_of('.') + 1);
        return name.find('.') == std::string_view::npos && wildcardMatch(stem, name);
    }
    return wildcardMatch(pattern, name);
}

}  // namespace vistrel::fs
