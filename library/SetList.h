#pragma once
// The library's groups and sets as one list of folder paths relative to the
// library root: "Name\" for a top-level folder, "Parent\Child" for a folder
// directly inside one. Both programs walk this list.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "library/ProgramValues.h"
#include "library/SetListMemory.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// Positions are counted in 16 bits by the walking loops.
inline constexpr int kMaxSetCount = 32767;

// The file that makes a top-level folder a group.
inline constexpr const char* kGroupMarker = "group.txt";

struct ScanResult {
    // Folders the scan found after the list was full; they are not in SetList.
    int leftOut = 0;
};

// Lets a thread help a scan that runs on another: once the scan has listed
// the top level, the helper looks into top-level folders beside it.
class ScanHelp {
public:
    // Waits until the scan has listed the top level, then looks into its
    // folders with it until none is left to start, with as many more threads
    // as the scan asked for; returns at once once the scan is over.
    void help();

    // For the scan: offers work to a helper, which starts `more` threads of
    // its own for it, then takes it back, waiting for every helper that is
    // still at it.
    void offer(std::function<void()> work, unsigned more = 0);
    void withdraw();

private:
    enum class State { Waiting, Offered, Over };
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Waiting;
    std::function<void()> work_;
    unsigned more_ = 0;
    int helping_ = 0;
};

// Replaces SetList and SetCount with every top-level folder of LibraryRoot in
// listing order, then the sub-folders of each in turn; SetGroups with the
// top-level entries whose folder holds the group marker as a plain file, seen
// while the folder was listed anyway. A large library on host folders is
// listed by several threads at once (as many as the machine has cores for, up
// to a few); one with a disk image in it by one thread. ".", "..", "Originals"
// and "Default" (exactly so spelled) are left out at both levels, and so are
// hidden and system folders. The second level is listed through paths relative
// to the working directory, which must be the library root. A folder that
// cannot be listed meanwhile is passed over. At most `limit` entries are kept.
// With a memory of the last scan, a top-level folder that has not changed
// since (see SetListMemory) is taken from it rather than listed again; the
// result is the same. The memory then holds what this scan saw. The first
// scan with a memory lists as a fresh one and takes no stamps, so that a
// program that scans once (the window's start-up) pays nothing for them;
// the second takes them, and the later ones list only what changed.
// With help, the scan starts no thread of its own: the threads that call
// help.help() work on it beside the one that scans (on host folders only).
ScanResult ScanSetList(const fs::FileSystem& fs, ProgramValues& values, int limit = kMaxSetCount,
                       SetListMemory* memory = nullptr, ScanHelp* help = nullptr);

// Puts SetList in ascending order of character codes.
void SortSetList(ProgramValues& values);

}  // namespace vistrel
