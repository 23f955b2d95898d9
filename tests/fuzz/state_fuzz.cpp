// Fuzzes the reader and writer of the history's state file.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::stateCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
