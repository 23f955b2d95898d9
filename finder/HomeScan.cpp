#include "finder/HomeScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "finder/DosBox.h"
#include "finder/EightySixBox.h"
#include "finder/SettingsFiles.h"
#include "finder/VMware.h"
#include "finder/VirtualBox.h"

namespace vistrel::finder {
namespace {

namespace stdfs = std::filesystem;

// Names of the disk images emulators and virtual machines make. The name
// only picks which files to look at; their content tells what they are.
bool imageName(std::string_view name) {
    static constexpr std::string_view suffixes[] = {".img", ".ima",  ".raw", ".dsk",  ".hdd",  ".vhd",
                                                    ".vhdx", ".qcow", ".qcow2", ".vdi", ".vmdk"};
    if (std::none_of(std::begin(suffixes), std::end(suffixes), [&](std::string_view s) { return endsWithNoCase(name, s); }))
        return false;
    // The extents of a split VMDK (x-s001.vmdk, x-f001.vmdk) belong to the descriptor x.vmdk.
    if (endsWithNoCase(name, ".vmdk") && name.size() > 10) {
        const std::string_view tail = name.substr(name.size() - 10, 5);
        if ((tail[1] == 's' || tail[1] == 'f') && tail[0] == '-' &&
            std::all_of(tail.begin() + 2, tail.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    return true;
}

bool settingsName(std::string_view name) {
    return isEightySixBoxSettings(name) || isVirtualBoxMachine(name) || isVMwareMachine(name) || isDosBoxSettings(name);
}

// A raw file no larger than the largest floppy (2.88 MB) holds no hard disk.
constexpr off_t kLargestFloppy = 2949120;

bool rawByName(std::string_view name) {
    return endsWithNoCase(name, ".img") || endsWithNoCase(name, ".ima") || endsWithNoCase(name, ".raw") ||
           endsWithNoCase(name, ".dsk") || endsWithNoCase(name, ".hdd");
}

}  // namespace

HomeScan scanHome(const FindPlaces& places, const std::vector<MountPoint>& mounts,
                  const std::function<bool(std::size_t folders)>& keepGoing) {
    HomeScan scan;
    const auto deadline = std::chrono::steady_clock::now() + places.homeTime;
    // A folder mounted from a network may keep a look waiting for minutes.
    std::unordered_map<std::string, bool> mountedLocal;
    for (const MountPoint& mount : mounts) mountedLocal[mount.path.string()] = isLocalDiskType(mount.type);

    struct Folder {
        stdfs::path path;
        int depth;
    };
    std::deque<Folder> queue{{places.home, 0}};
    while (!queue.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            scan.timedOut = true;
            break;
        }
        if (keepGoing && scan.folders % 64 == 0 && !keepGoing(scan.folders)) {
            scan.stopped = true;
            break;
        }
        const Folder folder = std::move(queue.front());
        queue.pop_front();
        DIR* dir = ::opendir(folder.path.c_str());
        if (!dir) continue;
        ++scan.folders;
        const int dirFd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = entry->d_type;
            struct stat st;
            if (type == DT_UNKNOWN) {
                if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            stdfs::path path = folder.path / entry->d_name;
            if (type == DT_DIR) {
                if (name.front() == '.' || folder.depth + 1 > places.homeDepth) continue;
                if (auto mount = mountedLocal.find(path.string()); mount != mountedLocal.end() && !mount->second) continue;
                queue.push_back({std::move(path), folder.depth + 1});
                continue;
            }
            if (type != DT_REG && type != DT_LNK) continue;
            const bool image = imageName(name);
            if (!image && !settingsName(name)) continue;
            // A link to a file counts as the file; a link to a folder is not followed.
            if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
            if (!image) scan.settings.push_back(std::move(path));
            else if (st.st_size > 0 && !(rawByName(name) && st.st_size <= kLargestFloppy)) scan.images.push_back(std::move(path));
        }
        ::closedir(dir);
    }
    return scan;
}

}  // namespace vistrel::finder
