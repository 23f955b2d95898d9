#pragma once
// A folder of our own in the temporary folder, for the files one run of
// mcopy reads, removed with the object. Its name says which process made it:
// making one clears every such folder whose process has ended (one killed
// while it copied), and never one whose process still runs.

#include <filesystem>
#include <string>

namespace vistrel::fs {

class ImageStaging {
public:
    ImageStaging();
    ~ImageStaging();
    ImageStaging(const ImageStaging&) = delete;
    ImageStaging& operator=(const ImageStaging&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace vistrel::fs
