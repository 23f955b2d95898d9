// Fuzzes the reading of a disk image's two mtools listings.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::imageListingCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
