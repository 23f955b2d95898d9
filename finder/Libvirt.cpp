/*
 * Finds the machine files of libvirt's session and reads the image files their hard disks use. The
 * two folders are listed one after the other, and one that is missing adds nothing. Text that does
 * not parse as XML gives no disks.
 */
#include "finder/Libvirt.h"

#include <pugixml.hpp>

#include "finder/SettingsFiles.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> libvirtSettings(const FindPlaces& places) {
    std::vector<std::filesystem::path> files = filesIn(places.configHome / "libvirt" / "qemu", ".xml");
    // GNOME Boxes installed from Flathub keeps libvirt's session in its own sandbox folder.
    for (std::filesystem::path& file : filesIn(places.home / ".var/app/org.gnome.Boxes/config/libvirt/qemu", ".xml"))
        files.push_back(std::move(file));
    return files;
}

std::vector<NamedDisk> libvirtDisks(const std::filesystem::path& xml, const FindPlaces& places) {
    std::vector<NamedDisk> disks;
    const std::string text = readSettingsText(xml);
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return disks;
    // pugixml hands back a null node for a missing child, and reading from that gives empty
    // values, so a file without domain or devices simply yields no disks.
    const pugi::xml_node domain = doc.child("domain");
    const Origin origin{"QEMU machine " + std::string(domain.child_value("name")), xml};
    for (const pugi::xml_node disk : domain.child("devices").children("disk")) {
        // A disk element without a device attribute counts as a hard disk; one marked cdrom or
        // floppy is passed over.
        const std::string_view device = disk.attribute("device").as_string("disk");
        if (device != "disk" || std::string_view(disk.attribute("type").as_string()) != "file") continue;
        const auto path = settingsPath(disk.child("source").attribute("file").as_string(), xml.parent_path(), places.home);
        if (!path.empty()) disks.push_back({path, origin});
    }
    return disks;
}

}  // namespace vistrel::finder
