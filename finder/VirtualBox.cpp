/*
 * Lists the disk images named in VirtualBox's XML, from one machine's file or from the global
 * settings. virtualBoxDisks tells the two apart by content, not by name: a Machine element under
 * the root goes to machineDisks; otherwise the global registry's images come first, then those of
 * each machine file it lists, loaded in turn and passed to machineDisks. Duplicates are not
 * removed, so one image can appear under both the registry's origin and a machine's.
 */
#include "finder/VirtualBox.h"

#include <pugixml.hpp>

#include "finder/SettingsFiles.h"

namespace vistrel::finder {
namespace {

bool load(pugi::xml_document& doc, const std::filesystem::path& file) {
    // load_buffer parses a copy of its own, so text may go while doc lives on. Empty text has no
    // document element and gives false.
    const std::string text = readSettingsText(file);
    return bool(doc.load_buffer(text.data(), text.size()));
}

// The <HardDisk> of registry with uuid, a differencing child of another too.
pugi::xml_node hardDisk(const pugi::xml_node registry, std::string_view uuid) {
    // find_node searches the whole tree below registry, which is how it reaches a HardDisk nested
    // in another. The uuid must match exactly, letter case included.
    return registry.find_node([uuid](const pugi::xml_node node) {
        return std::string_view(node.name()) == "HardDisk" && std::string_view(node.attribute("uuid").as_string()) == uuid;
    });
}

std::vector<NamedDisk> machineDisks(const pugi::xml_node machine, const std::filesystem::path& vbox,
                                    const FindPlaces& places) {
    std::vector<NamedDisk> disks;
    const Origin origin{"VirtualBox machine " + std::string(machine.attribute("name").as_string()), vbox};
    const pugi::xml_node registry = machine.child("MediaRegistry");
    for (const pugi::xml_node controller : machine.child("StorageControllers").children("StorageController")) {
        for (const pugi::xml_node device : controller.children("AttachedDevice")) {
            // This view points into the caller's document, which must outlive the loop. A drive
            // with no Image gives an empty uuid and is skipped.
            const std::string_view uuid = device.child("Image").attribute("uuid").as_string();
            if (std::string_view(device.attribute("type").as_string()) != "HardDisk" || uuid.empty()) continue;
            const pugi::xml_node disk = hardDisk(registry, uuid);
            // With no image of that uuid, disk is a null node: its location reads as "", and the
            // empty path is dropped.
            const auto path = settingsPath(disk.attribute("location").as_string(), vbox.parent_path(), places.home);
            if (!path.empty()) disks.push_back({path, origin});
        }
    }
    return disks;
}

}  // namespace

std::vector<std::filesystem::path> virtualBoxSettings(const FindPlaces& places) {
    return {places.configHome / "VirtualBox" / "VirtualBox.xml", places.home / ".VirtualBox" / "VirtualBox.xml"};
}

bool isVirtualBoxMachine(std::string_view fileName) { return endsWithNoCase(fileName, ".vbox"); }

std::vector<NamedDisk> virtualBoxDisks(const std::filesystem::path& file, const FindPlaces& places) {
    pugi::xml_document doc;
    if (!load(doc, file)) return {};
    const pugi::xml_node root = doc.child("VirtualBox");
    if (const pugi::xml_node machine = root.child("Machine")) return machineDisks(machine, file, places);

    std::vector<NamedDisk> disks;
    const pugi::xml_node global = root.child("Global");
    const Origin origin{"VirtualBox media registry", file};
    // Takes direct children only, so an image nested in another HardDisk is not listed from here.
    for (const pugi::xml_node disk : global.child("MediaRegistry").child("HardDisks").children("HardDisk")) {
        const auto path = settingsPath(disk.attribute("location").as_string(), file.parent_path(), places.home);
        if (!path.empty()) disks.push_back({path, origin});
    }
    for (const pugi::xml_node entry : global.child("MachineRegistry").children("MachineEntry")) {
        const auto vbox = settingsPath(entry.attribute("src").as_string(), file.parent_path(), places.home);
        pugi::xml_document machineDoc;
        // A machine file that is gone or does not parse is passed over, and the rest are still
        // read.
        if (vbox.empty() || !load(machineDoc, vbox)) continue;
        for (NamedDisk& disk : machineDisks(machineDoc.child("VirtualBox").child("Machine"), vbox, places))
            disks.push_back(std::move(disk));
    }
    return disks;
}

}  // namespace vistrel::finder
