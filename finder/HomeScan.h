#pragma once
// The look through the home folder: breadth first, a few levels down,
// skipping hidden folders, links to folders and folders mounted from a
// network, and stopping once its time is up. It collects files whose names
// say they may be disk images and the settings files of the emulators
// (86box.cfg, *.vbox, *.vmx, dosbox*.conf) wherever a user keeps them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "finder/FindPlaces.h"
#include "finder/HostMounts.h"

namespace vistrel::finder {

struct HomeScan {
    std::vector<std::filesystem::path> images;    // by name: .img, .vhd, .qcow2, ... (no floppy-sized raw file)
    std::vector<std::filesystem::path> settings;  // emulators' settings files
    std::size_t folders = 0;                      // folders looked through
    bool timedOut = false;                        // stopped by its time, deeper folders unseen
    bool stopped = false;                         // stopped by keepGoing
};

// keepGoing is asked now and then with the folders looked through so far;
// false stops the look.
HomeScan scanHome(const FindPlaces& places, const std::vector<MountPoint>& mounts,
                  const std::function<bool(std::size_t folders)>& keepGoing);

}  // namespace vistrel::finder
