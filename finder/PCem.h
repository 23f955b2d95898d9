#pragma once
// PCem: each machine is <home>/.pcem/configs/NAME.cfg, whose lines before
// any section name the hard disk images as hdc_fn, hdd_fn, ... hdh_fn.

#include <filesystem>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> pcemSettings(const FindPlaces& places);
std::vector<NamedDisk> pcemDisks(const std::filesystem::path& cfg, const FindPlaces& places);

}  // namespace vistrel::finder
