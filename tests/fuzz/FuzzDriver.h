#pragma once
// The libFuzzer side of a fuzzer: a finding is printed and the run stops,
// so libFuzzer keeps the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/FuzzBodies.h"

namespace vistrel::fuzz {

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void require(const Finding& finding) {
    if (!finding) return;
    std::fprintf(stderr, "finding: %s\n", finding->c_str());
    std::abort();
}

}  // namespace vistrel::fuzz
