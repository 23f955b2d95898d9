/*
 * Lists the settings files of 86Box machines, then turns the hard disk entries of one such file
 * into disks whose origin names the machine after the folder the file lies in. FindDisks.cpp calls
 * these functions through its table of readers. A missing machines folder gives an empty list, not
 * an error.
 */
#include "finder/EightySixBox.h"

#include <system_error>

#include "finder/SettingsFiles.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"

namespace vistrel::finder {

std::vector<std::filesystem::path> eightySixBoxSettings(const FindPlaces& places) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    const auto machines = places.dataHome / "86Box" / "Virtual Machines";
    for (std::filesystem::directory_iterator it(machines, ec), end; !ec && it != end; it.increment(ec)) {
        const auto cfg = it->path() / "86box.cfg";
        // For a folder without 86box.cfg this may leave an error in ec, but increment(ec) sets ec
        // anew before the loop tests it, so the next machine is still reached.
        if (std::filesystem::is_regular_file(cfg, ec)) files.push_back(cfg);
    }
    return files;
}

bool isEightySixBoxSettings(std::string_view fileName) { return fs::sameName(fileName, "86box.cfg"); }

std::vector<NamedDisk> eightySixBoxDisks(const std::filesystem::path& cfg, const FindPlaces& places) {
    std::vector<NamedDisk> disks;
    const Origin origin{"86Box machine " + cfg.parent_path().filename().string(), cfg};
    for (const auto& [key, value] : fs::profileSection(readSettingsText(cfg), "Hard disks")) {
        // hdd_01_fn ... hdd_NN_fn
        if (key.size() != 9 || !fs::sameName(key.substr(0, 4), "hdd_") || !fs::sameName(key.substr(6), "_fn")) continue;
        if (auto path = settingsPath(value, cfg.parent_path(), places.home); !path.empty()) disks.push_back({path, origin});
    }
    return disks;
}

}  // namespace vistrel::finder
