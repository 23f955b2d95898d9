#pragma once
// Whole files written into a folder of Vistrel's state, which one program at
// a time writes to (StateFolder holds it): each under a temporary name beside
// it, its data put on disk, then renamed over the name, so that the name
// holds the old content or the whole new one, never half a file. The folder's
// record of the new names is put on disk by sync(), once for every file
// written before it, where a write of its own each would flush the folder
// once for each file.

#include <filesystem>
#include <string>
#include <string_view>

namespace vistrel {

class FolderWrites {
public:
    explicit FolderWrites(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes name in the folder whole; 0 or errno, and then name is as it was.
    // A crash before the next sync() may leave the old content.
    int write(const std::string& name, std::string_view bytes);
    // Puts the names written since the last sync on disk, as far as the file
    // system can flush a folder (some cannot: the files are whole all the same).
    void sync();

    // Whether name is one of the temporary names, which only a write cut
    // short leaves behind.
    static bool temporary(std::string_view name);

private:
    std::filesystem::path folder_;
    bool unsynced_ = false;
};

}  // namespace vistrel
