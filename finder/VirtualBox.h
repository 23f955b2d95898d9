#pragma once
// VirtualBox: its media registry in <config home>/VirtualBox/VirtualBox.xml
// (or ~/.VirtualBox) names base disk images and every machine's .vbox
// file; a .vbox file names the images its drives hold now through its own
// registry, relative to the machine's folder (a snapshot's differencing
// image where one was taken, as the machine sees it).

#include <filesystem>
#include <string_view>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> virtualBoxSettings(const FindPlaces& places);
bool isVirtualBoxMachine(std::string_view fileName);
// The disks of a registry (with those of the machines it names) or of a .vbox file.
std::vector<NamedDisk> virtualBoxDisks(const std::filesystem::path& file, const FindPlaces& places);

}  // namespace vistrel::finder
