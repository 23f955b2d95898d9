#pragma once
// 86Box: each machine is a folder holding 86box.cfg, whose [Hard disks]
// section names each disk image as hdd_NN_fn, relative to the machine's
// folder. Its own manager keeps machines in <data home>/86Box/Virtual Machines.

#include <filesystem>
#include <string_view>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> eightySixBoxSettings(const FindPlaces& places);
bool isEightySixBoxSettings(std::string_view fileName);
std::vector<NamedDisk> eightySixBoxDisks(const std::filesystem::path& cfg, const FindPlaces& places);

}  // namespace vistrel::finder
