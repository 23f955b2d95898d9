// Fuzzes the Windows path parser.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::winPathCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
