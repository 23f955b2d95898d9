#include "mainwindow/ScanAhead.h"

namespace vistrel {

ScanAhead::ScanAhead(const fs::FileSystem& fs, const ProgramValues& values, int limit)
    : limit_(limit), help_(std::make_shared<ScanHelp>()) {
    try {
        // help is a shared copy, so the ScanHelp lives as long as the worker needs it, even if
        // this object is moved.
        scan_ = std::async(std::launch::async, [&fs, root = values.LibraryRoot, limit, help = help_] {
            Scan scan;
            scan.values.LibraryRoot = root;
            scan.result = ScanSetList(fs, scan.values, limit, &scan.memory, help.get());
            return scan;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the tree scans for itself.
    }
}

std::optional<ScanResult> ScanAhead::take(ProgramValues& values, int limit, SetListMemory& memory) {
    if (!scan_.valid()) return std::nullopt;
    help_->help();  // the rest of a large library with this thread and more
    Scan scan = scan_.get();
    if (limit != limit_ || scan.values.LibraryRoot != values.LibraryRoot || memory.used)
        return std::nullopt;
    values.SetList = std::move(scan.values.SetList);
    values.SetCount = scan.values.SetCount;
    values.SetGroups = std::move(scan.values.SetGroups);
    memory.used = scan.memory.used;
    memory.folders = std::move(scan.memory.folders);
    return scan.result;
}

}  // namespace vistrel
