// Fuzzes the reading and writing of the Startup folder's shortcut files, which
// the log-on runner reads from a folder anyone with the user's rights can fill.
#include "tests/fuzz/FuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::shellLinkCase(vistrel::fuzz::asText(data, size)));
    return 0;
}
