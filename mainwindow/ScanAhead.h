#pragma once
// The library scanned on a worker thread while the main window is shown and
// first painted, for the tree that is built after that paint; the thread that
// takes the scan helps it finish, with more threads for a large library. One
// thread scans beside the window until then: a second would slow its paint. The scan only reads, and nothing else uses the
// file system until the tree takes it.

#include <future>
#include <memory>
#include <optional>

#include "library/ProgramValues.h"
#include "library/SetList.h"
#include "library/SetListMemory.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

class ScanAhead {
public:
    ScanAhead() = default;  // nothing scanned ahead
    // Starts scanning the library at values.LibraryRoot, which is the working
    // directory, keeping at most limit entries. fs must outlive the scan.
    ScanAhead(const fs::FileSystem& fs, const ProgramValues& values, int limit);

    // Waits for the scan and puts what it found into values and memory, as a
    // scan of that library with that limit and memory would, if one was made
    // ahead for them. Nothing otherwise, and nothing a second time.
    std::optional<ScanResult> take(ProgramValues& values, int limit, SetListMemory& memory);

private:
    struct Scan {
        ProgramValues values;
        SetListMemory memory;
        ScanResult result;
    };
    int limit_ = 0;
    std::shared_ptr<ScanHelp> help_;
    std::future<Scan> scan_;
};

}  // namespace vistrel
