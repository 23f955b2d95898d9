// Fuzzes the settings-file reader and writer.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::profileCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
