// Fuzzes the recogniser of a pack's listing with a listing of names.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/PackSetsBody.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::packSetsCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
