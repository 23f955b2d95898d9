#pragma once
// DOSBox-X, DOSBox Staging and DOSBox: the imgmount lines of a
// configuration's [autoexec] section name the disk images a start mounts
// ("imgmount c /path/win95.img -t hdd -size 512,63,16,1023"). Their own
// configurations live in <config home>/dosbox-x, <config home>/dosbox and
// ~/.dosbox; a game's or a machine's own dosbox*.conf may be anywhere.

#include <filesystem>
#include <string_view>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> dosBoxSettings(const FindPlaces& places);
bool isDosBoxSettings(std::string_view fileName);
std::vector<NamedDisk> dosBoxDisks(const std::filesystem::path& conf, const FindPlaces& places);

}  // namespace vistrel::finder
