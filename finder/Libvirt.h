#pragma once
// QEMU machines of libvirt's session (virt-manager, GNOME Boxes): one
// <config home>/libvirt/qemu/NAME.xml each (for GNOME Boxes from Flathub,
// ~/.var/app/org.gnome.Boxes/config/libvirt/qemu/NAME.xml), whose
// <disk device="disk"> of type file names its image in <source file="..."/>.

#include <filesystem>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> libvirtSettings(const FindPlaces& places);
std::vector<NamedDisk> libvirtDisks(const std::filesystem::path& xml, const FindPlaces& places);

}  // namespace vistrel::finder
