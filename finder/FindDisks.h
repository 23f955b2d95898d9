#pragma once
// The look for the user's Windows 95 disks, shared by the window and the
// command line: the disk images that emulators' and virtual machines'
// settings name, disk images in the home folder, and mounted FAT file
// systems, each looked into. Reads only, and leaves nothing open.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

struct FindProgress {
    std::string_view step;  // what is being done: "Reading the settings of emulators and virtual machines", ...
    std::size_t done = 0;   // disks looked into so far (folders, while the home folder is looked through)
    std::size_t total = 0;  // disks to look into; 0 while not known
};

// Told of the progress now and then, on the thread that runs the look;
// returning false stops the look, which then hands back what it has.
using FindObserver = std::function<bool(const FindProgress&)>;

struct FindResult {
    std::vector<Candidate> candidates;  // the likely Windows 95 ones first
    std::vector<std::string> notes;     // what the look left out, for the user
    bool stopped = false;               // the observer stopped it
};

FindResult findWindowsDisks(const FindPlaces& places, const FindObserver& observer = {});

// Why image is no drive because another image builds on it: one that the
// look names, or one beside it, has it as its backing file. nullopt when
// none does. Looks at the disks' headers only.
std::optional<std::string> builtOnBy(const std::filesystem::path& image, const FindPlaces& places);

// Whether a ranks before b: Windows 95, 98 or ME, then disks of kinds not
// looked into, then FAT volumes without Windows, then those of DOS or
// Windows 3.x, then the rest; among equals those an emulator's settings
// name first, then by path.
bool ranksBefore(const Candidate& a, const Candidate& b);

}  // namespace vistrel::finder
