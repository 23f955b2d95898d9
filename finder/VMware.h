#pragma once
// VMware Workstation and Player: each machine's .vmx file names its disks
// as DEVICE.fileName = "x.vmdk" (ide0:0, scsi0:1, sata0:0, nvme0:0),
// relative to the machine's folder; ~/.vmware/inventory.vmls and
// preferences name the machines' .vmx files.

#include <filesystem>
#include <string_view>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> vmwareSettings(const FindPlaces& places);
bool isVMwareMachine(std::string_view fileName);
// The disks of a .vmx file, or of the machines an inventory or preferences file names.
std::vector<NamedDisk> vmwareDisks(const std::filesystem::path& file, const FindPlaces& places);

}  // namespace vistrel::finder
