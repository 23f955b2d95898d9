// Fuzzes the listing pattern matcher against a slow reference.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::patternCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
