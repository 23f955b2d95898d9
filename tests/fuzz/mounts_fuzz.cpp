// Fuzzes drives.ini and the resolution of Windows paths through its mounts.
// Writes drives.ini into a temporary folder of its own; paths are only looked
// up, never written.

#include <unistd.h>

#include <string>

#include "tests/fuzz/FuzzDriver.h"

namespace {

const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::mountsCase(vistrel::fuzz::asText(data, size), scratch()));
    return 0;
}
