#pragma once
// Where the look for Windows 95 disks looks, and how far: the user's home
// and settings folders (tests point them at temporary folders) and the
// mount table.

#include <chrono>
#include <filesystem>

namespace vistrel::finder {

struct FindPlaces {
    std::filesystem::path home;        // HOME
    std::filesystem::path configHome;  // XDG_CONFIG_HOME, as drives.ini's
    std::filesystem::path dataHome;    // XDG_DATA_HOME
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
    int homeDepth = 5;                                // folder levels below home looked through
    std::chrono::milliseconds homeTime{400};          // the look through home stops after this long
    static FindPlaces fromProcess();
};

}  // namespace vistrel::finder
