#pragma once
// Choosing what a drive letter is, in drives.ini: a folder, or a FAT volume
// of a disk image, checked before anything is written; for C: the Windows
// folder found on it becomes [Windows] Directory. drives.ini is replaced in
// one step and keeps every other line, comment and mount as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "finder/Candidate.h"
#include "finder/FindPlaces.h"
#include "platform/fs/Mounts.h"
#include "platform/fs/Result.h"

namespace vistrel::finder {

// A drive letter and what it is to be.
struct DriveChoice {
    char letter = 'C';
    std::filesystem::path path;  // the folder or image file, absolute
    bool image = false;
    DiskKind kind = DiskKind::Folder;
    int partition = 0;           // of the image; 0 for a bare volume
    FatVolumeLook volume;        // what it holds; for C:, volume.otherLetters are mapped too

    // The value of its [Mounts] line: "/path" or "image:/path#N".
    std::string mountValue() const;
    // The value of the [Mounts] line of another letter the Windows folder needs.
    std::string mountValue(const fs::DriveLetter& other) const;
};

// A mount as its [Mounts] line gives it: "/path" or "image:/path#N".
std::string mountValue(const fs::Mount& mount);

// "C", "c:" or "C:\" as a letter; nullopt for anything else.
std::optional<char> driveLetter(const std::string& text);

// Checks what text names as drive letter: a folder, or a disk image with
// an optional "#N" for its partition N; without one, the partition that
// Windows 95, 98 or ME starts from, else the boot partition. Relative paths
// start at the working directory. An error says why it cannot be that drive
// (not there, no disk, no such partition, no FAT); for C:, also a volume
// whose screens nothing shows (DOS alone, Windows 3.x, a logical drive).
// An image that another image builds on (found as the look finds disks, in
// places) is refused too.
fs::Result<DriveChoice> checkDrive(char letter, const std::string& text, const FindPlaces& places);

// drives.ini of env with the choice written: the letter's mount line
// replaced (any other spelling of it removed), and for C: the lines of the
// other letters its Windows folder needs, [Windows] Directory set to the
// Windows folder found (or removed when none was), and the lines of letters
// that came with the former C: (partitions of its image) taken out.
fs::Status writeDriveChoice(const fs::Environment& env, const DriveChoice& choice);

// drives.ini of env without the letter's mount (and for C: without
// [Windows] Directory); nothing is written when it holds neither.
// removed tells whether there was a mount to take out.
fs::Status forgetDrive(const fs::Environment& env, char letter, bool& removed);

// drives.ini of env.
std::filesystem::path drivesIniPath(const fs::Environment& env);

// The mount drives.ini of env gives letter's root; nullopt when it gives none
// (the letter is a default, or not mapped).
std::optional<fs::Mount> chosenDrive(const fs::Environment& env, char letter);

// What one mapped drive is now, for a person: each mount of a table.
struct MappedDrive {
    fs::Mount mount;
    bool fromFile = false;         // drives.ini maps it; otherwise a default
    std::string what;              // "folder", "partition 1 of a raw disk image", ...
    std::string windowsFolder;     // the table's Windows directory when it lies on this drive
    bool windowsFolderThere = false;
    std::string writable;          // "" when it can be written now, else why not
};
std::vector<MappedDrive> describeMappedDrives(const fs::Environment& env);

}  // namespace vistrel::finder
