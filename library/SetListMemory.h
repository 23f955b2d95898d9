#pragma once
// What the last library scan saw of each top-level folder, for a caller that
// scans the same library again and again (the main window, after each
// dialog): a folder whose stamp and whose sub-folders' and marker's stamps
// are those of its last listing is not listed again. Only where the file
// system gives stamps (host folders off FAT); elsewhere every scan lists all.

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fs/Entries.h"

namespace vistrel {

struct SetListMemory {
    // A file system's clock is coarse: a change made just after a listing may
    // leave the same times behind. So a listing is remembered only when every
    // stamp it holds lies this far before the start of the scan that took it.
    // Tests that wait for a tick of the file system's clock before each change
    // set zero, so that what they made a moment ago is trusted.
    std::chrono::nanoseconds margin = std::chrono::seconds(2);

    // One top-level folder as last listed.
    struct Folder {
        fs::Stamp stamp;                  // the folder's own, taken before it was listed
        std::vector<fs::SeenEntry> seen;  // what the listing looked at; its sub-folders are the listed ones
        bool group = false;               // it held the group marker
    };

    // Kept by ScanSetList: whether a scan has had this memory yet, and each
    // top-level folder by its name as stored. A folder of another library has
    // another stamp: nothing is mistaken for it.
    bool used = false;
    std::unordered_map<std::string, Folder> folders;
};

}  // namespace vistrel
