/*
 * Finds the virtual disks that VMware's files name, each paired with the machine that holds it and
 * the .vmx file it was read from. vmwareDisks chooses the route by file name: a .vmx goes straight
 * to machineDisks, while any other file is scanned for values ending in .vmx, and each of those
 * goes to machineDisks in turn. Values are unescaped before use, and settingsPath makes the paths
 * absolute. Nothing is kept between calls.
 */
#include "finder/VMware.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <string>

#include "finder/SettingsFiles.h"

namespace vistrel::finder {
namespace {

// VMware writes a quote, a '|' and other characters of a value as |XX (hex).
std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        unsigned code = 0;
        const char* digits = value.data() + i + 1;
        // Both digits must lie inside the value and be hex, else the bar is copied as it stands:
        // a|22b gives a"b, but a trailing |2 stays |2.
        if (value[i] == '|' && i + 2 < value.size() && std::isxdigit(static_cast<unsigned char>(digits[0])) &&
            std::from_chars(digits, digits + 2, code, 16).ptr == digits + 2) {
            out += char(code);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<NamedDisk> machineDisks(const std::filesystem::path& vmx, const FindPlaces& places) {
    std::map<std::string, std::string> keys;  // lower-case keys: VMware reads them without regard to case
    // emplace keeps the first of several lines whose keys differ in letter case alone or not at
    // all.
    for (const auto& [key, value] : keyValueLines(readSettingsText(vmx))) keys.emplace(lower(key), unescaped(value));
    const auto name = keys.find("displayname");
    const Origin origin{"VMware machine " + (name != keys.end() ? name->second : vmx.stem().string()), vmx};
    std::vector<NamedDisk> disks;
    for (const auto& [key, value] : keys) {
        // DEVICE.filename, where DEVICE is a controller and slot such as scsi0:0
        if (!key.ends_with(".filename") || key.find(':') == std::string::npos) continue;
        // 9 is the length of ".filename": scsi0:0.filename leaves scsi0:0, the prefix under which
        // the device's other keys are looked up.
        const std::string device = key.substr(0, key.size() - 9);
        const auto type = keys.find(device + ".devicetype");
        // A device that states no type counts as a disk.
        const std::string kind = type != keys.end() ? lower(type->second) : "disk";
        if (kind.find("cdrom") != std::string::npos || kind == "rawdisk") continue;  // a CD image, a host disk
        // A device without this key counts as present; only "false", in any letter case, drops it.
        if (const auto present = keys.find(device + ".present"); present != keys.end() && lower(present->second) == "false")
            continue;
        if (auto path = settingsPath(value, vmx.parent_path(), places.home); !path.empty()) disks.push_back({path, origin});
    }
    return disks;
}

}  // namespace

std::vector<std::filesystem::path> vmwareSettings(const FindPlaces& places) {
    return {places.home / ".vmware" / "inventory.vmls", places.home / ".vmware" / "preferences"};
}

bool isVMwareMachine(std::string_view fileName) { return endsWithNoCase(fileName, ".vmx"); }

std::vector<NamedDisk> vmwareDisks(const std::filesystem::path& file, const FindPlaces& places) {
    if (isVMwareMachine(file.filename().string())) return machineDisks(file, places);
    std::vector<NamedDisk> disks;
    for (const auto& [key, value] : keyValueLines(readSettingsText(file))) {
        const std::string vmx = unescaped(value);
        // The key is not looked at: any value ending in .vmx counts as a machine.
        if (!endsWithNoCase(vmx, ".vmx")) continue;
        // Several lines may name the same machine, so a disk equal to one already held is not
        // added again.
        for (NamedDisk& disk : machineDisks(settingsPath(vmx, file.parent_path(), places.home), places))
            if (std::find(disks.begin(), disks.end(), disk) == disks.end()) disks.push_back(std::move(disk));
    }
    return disks;
}

}  // namespace vistrel::finder
