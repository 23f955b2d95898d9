/*
 * Lists PCem's machine files and picks the hard disk images out of one, with the file's stem as
 * the machine's name. It relies on keyValueLines to stop at the first section and on settingsPath
 * to turn a value into a path.
 */
#include "finder/PCem.h"

#include "finder/SettingsFiles.h"
#include "platform/fs/WinPath.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> pcemSettings(const FindPlaces& places) {
    return filesIn(places.home / ".pcem" / "configs", ".cfg");
}

std::vector<NamedDisk> pcemDisks(const std::filesystem::path& cfg, const FindPlaces& places) {
    std::vector<NamedDisk> disks;
    const Origin origin{"PCem machine " + cfg.stem().string(), cfg};
    for (const auto& [key, value] : keyValueLines(readSettingsText(cfg))) {
        // hdc_fn for the first hard disk, then hdd_fn ... hdh_fn
        if (key.size() != 6 || !fs::sameName(key.substr(0, 2), "hd") || !fs::sameName(key.substr(3), "_fn")) continue;
        // Setting bit 0x20 makes an ASCII capital small: C, 0x43, becomes c, 0x63. Letters outside
        // c to h are passed over.
        if (const char drive = char(key[2] | 0x20); drive < 'c' || drive > 'h') continue;
        if (auto path = settingsPath(value, cfg.parent_path(), places.home); !path.empty()) disks.push_back({path, origin});
    }
    return disks;
}

}  // namespace vistrel::finder
