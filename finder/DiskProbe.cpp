/*
 * Looks into a folder or disk image and fills a Candidate with its kind, size and volumes.
 * probeDisk gets the kind first; a folder is looked at as drive C: directly, while an image goes
 * to lookIntoImage, which mounts it at private letters and reads the partition table through them.
 * Those letters are not the ones DOS gives, so probePaths translates between the two during the
 * look. driveCOn and drivesOf build tables in the DOS letters instead.
 */
#include "finder/DiskProbe.h"

#include <cctype>

#include "finder/DiskKind.h"
#include "finder/WindowsLook.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/image/DiskImage.h"

namespace vistrel::finder {
namespace {

// The look mounts the whole disk at once, so that one view of it serves
// every partition: B: the boot partition or the bare volume, from which the
// partition table is read, and partition N at the letter C: + N - 1.
constexpr char kWholeDisk = 'B';
// 'C' + 24 - 1 is 'Z', so partition 24 is the last that gets a letter.
constexpr int kLastProbed = 24;  // Z:

// Partition 0 gives B, 1 gives C, 5 gives G; past 24 the 0 means no letter, and lookIntoImage
// leaves such a partition out.
char probeLetter(int partition) {
    return partition == 0 ? kWholeDisk : partition <= kLastProbed ? char('C' + partition - 1) : 0;
}

fs::MountTable probeTable(const std::filesystem::path& image) {
    fs::MountTable table;
    for (int partition = 0; partition <= kLastProbed; ++partition)
        table.mounts.push_back(fs::Mount{std::string(1, probeLetter(partition)) + ":\\", image, true, partition});
    return table;
}

// Paths of the disk in the letters DOS gives it, taken to the probe's.
DosPathOnDrive probePaths(const std::vector<fs::DriveLetter>& letters) {
    // With C at partition 1 and D at partition 5, D:\WINDOWS becomes G:\WINDOWS. A path without a
    // drive passes unchanged, and a letter the disk does not have gives nullopt. The letters are
    // captured by value because the parameter may refer to a temporary.
    return [letters](const std::string& dosPath) -> std::optional<std::string> {
        if (dosPath.size() < 2 || dosPath[1] != ':') return dosPath;
        const char letter = char(std::toupper(static_cast<unsigned char>(dosPath[0])));
        for (const fs::DriveLetter& l : letters)
            if (l.letter == letter) return std::string(1, probeLetter(l.partition)) + dosPath.substr(1);
        return std::nullopt;
    };
}

void lookIntoImage(Candidate& candidate) {
    const fs::FileSystem disk(probeTable(candidate.path));
    const auto layout = disk.diskLayout(std::string(1, kWholeDisk) + ":\\");
    if (!layout) {
        candidate.problem = layout.error().reason;
        return;
    }
    candidate.size = layout->size;
    if (layout->bareVolume) {
        FatVolumeLook look = lookForWindows(disk, probePaths({{'C', 0}}));
        look.boot = true;
        candidate.volumes.push_back(std::move(look));
        return;
    }
    const int boot = fs::bootPartition(*layout);
    for (const fs::DiskPartition& p : layout->partitions) {
        if (!p.fat || !probeLetter(p.number)) continue;
        FatVolumeLook look;
        // The lettering depends on which partition is C:, so it is worked out anew for each one
        // that may be. A logical drive is looked at that way only when it is the boot partition.
        if (p.primary() || p.number == boot) {
            const std::vector<fs::DriveLetter> letters = fs::dosLetters(*layout, p.number);
            look = lookForWindows(disk, probePaths(letters));
            // Only the letter Windows itself lies on is kept, and none when that is C:, the
            // partition being looked at.
            const char windowsOn = look.windowsFolder.empty() ? 'C' : look.windowsFolder[0];
            for (const fs::DriveLetter& l : letters)
                if (l.letter == windowsOn && windowsOn != 'C') look.otherLetters.push_back(l);
        } else {
            look.bootable = false;
            // Listing the root is enough to learn whether the file system can be read.
            if (auto root = disk.listFolder(std::string(1, probeLetter(p.number)) + ":\\", fs::Filter::Hidden); !root)
                look.problem = root.error().reason;
        }
        look.partition = p.number;
        look.boot = p.number == boot;
        candidate.volumes.push_back(std::move(look));
    }
    // Each volume's letter when the one that would be C: is.
    if (const FatVolumeLook* drive = candidate.driveVolume()) {
        const std::vector<fs::DriveLetter> letters = fs::dosLetters(*layout, drive->partition);
        for (FatVolumeLook& volume : candidate.volumes) {
            // Reset to 0, so that a volume without a letter in this lettering shows none.
            volume.letter = 0;
            for (const fs::DriveLetter& l : letters)
                if (l.partition == volume.partition) volume.letter = l.letter;
        }
    }
}

}  // namespace

fs::MountTable driveCOn(const std::filesystem::path& path, bool image, int partition) {
    fs::MountTable table;
    table.mounts.push_back(fs::Mount{"C:\\", path, image, partition});
    return table;
}

fs::MountTable drivesOf(const std::filesystem::path& path, bool image, const FatVolumeLook& volume) {
    fs::MountTable table = driveCOn(path, image, volume.partition);
    for (const fs::DriveLetter& l : volume.otherLetters)
        table.mounts.push_back(fs::Mount{std::string(1, l.letter) + ":\\", path, image, l.partition});
    if (!volume.windowsFolder.empty()) table.windowsDirectory = volume.windowsFolder;
    return table;
}

Candidate probeDisk(const std::filesystem::path& path) {
    Candidate candidate;
    candidate.path = path;
    const auto file = readDiskKind(path);
    if (!file) {
        candidate.problem = file.error().reason;
        return candidate;
    }
    candidate.kind = file->kind;
    // For an image, size is later replaced by the disk's size from its layout, while fileSize
    // stays the file's own.
    candidate.size = candidate.fileSize = file->size;

    if (candidate.kind == DiskKind::Folder) {
        FatVolumeLook look = lookForWindows(fs::FileSystem(driveCOn(path, false, 0)));
        look.boot = true;
        // A folder whose look failed leaves its reason on the candidate and adds no volume.
        if (!look.problem.empty()) candidate.problem = look.problem;
        else candidate.volumes.push_back(std::move(look));
        return candidate;
    }
    lookIntoImage(candidate);
    return candidate;
}

}  // namespace vistrel::finder
