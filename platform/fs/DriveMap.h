#pragma once
// Which drive a Windows path lies on and where on it, and which Windows path
// a host path has: the mounts read both ways. The longest prefix wins.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/Drive.h"
#include "platform/fs/Mounts.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {

class ImageDisk;

// A mount's drive, and the disk image it lies inside (none for a host folder).
struct MountedDrive {
    std::shared_ptr<Drive> drive;
    std::shared_ptr<ImageDisk> disk;
};

// A Windows path located: its drive and the place on it.
struct Located {
    Drive* drive = nullptr;
    ImageDisk* disk = nullptr;  // the disk image the drive lies inside; nullptr for a host folder
    Place place;
    // base is a drive root ("C:\"); nullopt: base is the working directory, not yet asked
    std::optional<bool> baseIsDriveRoot;
    std::string baseName;  // the Windows name of a mounted folder that is not a drive root
};

class DriveMap {
public:
    // Normalises the table (prefixes in one spelling, hosts absolute) and
    // gives each mount its drive; host serves paths off every mount.
    DriveMap(const MountTable& table, std::shared_ptr<Drive> host,
             const std::function<MountedDrive(const Mount&)>& driveFor);

    const MountTable& table() const { return table_; }
    // The drive of each mount of table(), in the same order.
    const std::vector<std::shared_ptr<Drive>>& drives() const { return drives_; }

    // relativeAsDot: a path below the working directory starts at "." rather
    // than at the working directory's absolute path (no getcwd).
    Result<Located> locate(const WinPath& path, const char* operation, const std::string& text,
                           bool relativeAsDot = false) const;
    // Parses text first; a path that does not parse is an InvalidName error.
    Result<Located> locate(const std::string& text, const char* operation, bool relativeAsDot = false) const;

    // The Windows text of a host path through the host-folder mounts; "" when none covers it.
    std::string windowsPathOf(const std::filesystem::path& host) const;
    // Whether a host folder is what a drive root ("C:\") is mapped to.
    bool isDriveRootHost(const std::filesystem::path& host) const;

private:
    Result<Located> locateAbsolute(char drive, std::vector<std::string> parts, const char* operation,
                                   const std::string& text) const;

    MountTable table_;
    std::vector<std::shared_ptr<Drive>> drives_;
    std::vector<std::shared_ptr<ImageDisk>> disks_;  // of each mount, nullptr for a host folder
    std::shared_ptr<Drive> host_;
};

}  // namespace vistrel::fs
