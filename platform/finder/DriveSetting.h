#pragma once
// Choosing what a drive letter is, in drives.ini: a folder, or a FAT volume
// of a disk image, checked before anything is written; for C: the Windows
// folder found on it becomes [Windows] Directory. drives.ini is replaced in
// one step and keeps every other line, comment and mount as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/finder/Candidate.h"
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
    FatVolumeLook volume;        // what it holds

    // The value of its [Mounts] line: "/path" or "image:/path#N".
    std::string mountValue() const;
};

// A mount as its [Mounts] line gives it: "/path" or "image:/path#N".
std::string mountValue(const fs::Mount& mount);

// "C", "c:" or "C:\" as a letter; nullopt for anything else.
std::optional<char> driveLetter(const std::string& text);

// Checks what text names as drive letter: a folder, or a disk image with
// an optional "#N" for its partition N; without one, the partition holding
// Windows (as MSDOS.SYS records it first), else the first FAT volume.
// Relative paths start at the working directory. An error says why it
// cannot be that drive (not there, no disk, no such partition, no FAT).
fs::Result<DriveChoice> checkDrive(char letter, const std::string& text);

// drives.ini of env with the choice written: the letter's mount line
// replaced (any other spelling of it removed), and for C: [Windows]
// Directory set to the Windows folder found, or removed when none was.
fs::Status writeDriveChoice(const fs::Environment& env, const DriveChoice& choice);

// drives.ini of env without the letter's mount (and for C: without
// [Windows] Directory); nothing is written when it holds neither.
// removed tells whether there was a mount to take out.
fs::Status forgetDrive(const fs::Environment& env, char letter, bool& removed);

// drives.ini of env.
std::filesystem::path drivesIniPath(const fs::Environment& env);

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
