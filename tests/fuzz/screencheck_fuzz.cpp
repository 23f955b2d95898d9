// Fuzzes the screen check with the bytes of a file.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::screenCheckCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
