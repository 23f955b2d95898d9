// Fuzzes how a disk image's partition table, boot sectors and VHD footer are
// read. Writes each input into a temporary file of its own.

#include <unistd.h>

#include <string>

#include "tests/fuzz/FuzzDriver.h"

namespace {

const std::filesystem::path& scratch() {
    static const std::filesystem::path file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern) / "disk.img";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    vistrel::fuzz::require(vistrel::fuzz::diskImageCase(vistrel::fuzz::asText(data, size), scratch()));
    return 0;
}
