/*
 * Checks, stores, removes and describes the drives a user sets in the [Mounts] section of
 * drives.ini. checkDrive turns a typed path into a DriveChoice after looking at the disk, and
 * writeDriveChoice puts that choice into the file; forgetDrive takes one out. These edits share
 * one way: read the whole text, change it in memory, and replace the file once. Drive C: brings
 * more with it than other letters do, namely the letters of its image's other partitions and the
 * Windows directory, so these are set and removed along with it.
 */
#include "finder/DriveSetting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "finder/DiskKind.h"
#include "finder/DiskProbe.h"
#include "finder/FindDisks.h"
#include "finder/WindowsLook.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostRead.h"
#include "platform/fs/host/HostTempFile.h"
#include "platform/fs/image/ImageUse.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"

namespace vistrel::finder {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* kUse = "use as a drive";

fs::Error refused(const std::string& path, std::string reason) {
    return fs::Error{fs::ErrorCode::InvalidName, kUse, path, std::move(reason)};
}

// "C:\" for 'C'.
std::string rootPrefix(char letter) { return std::string(1, letter) + ":\\"; }

// Whether a [Mounts] key names the root of letter, in any spelling ("c:\", "C:\\").
bool rootKey(const std::string& key, char letter) {
    // Keys are compared once parsed, not as text, so different spellings count as one drive; a key
    // that names a folder below the root is no match.
    std::string reason;
    auto parsed = fs::parseWinPath(key, reason);
    return parsed && parsed->anchor == fs::WinPath::Anchor::Absolute && parsed->parts.empty() && parsed->drive == letter;
}

// "disk.img#2": the file and the partition; no partition without a '#' and digits.
std::pair<std::string, int> splitPartition(const std::string& text) {
    // The last # decides, so a#1#2 is a#1 with partition 2. At most three digits keep stoi in
    // range; disk#1234 stays a whole name with partition 0.
    const std::size_t hash = text.rfind('#');
    if (hash == std::string::npos) return {text, 0};
    const std::string digits = text.substr(hash + 1);
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return {text, 0};
    return {text.substr(0, hash), std::stoi(digits)};
}

// The text of drives.ini; "" when there is none. An error when it is there
// and cannot be read, so that it is never replaced by one that lost its lines.
fs::Result<std::string> readDrivesIni(const stdfs::path& ini) {
    const int fd = ::open(ini.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::string();
        return fs::hostError(errno, "read", ini.string());
    }
    struct stat st;
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0) text = fs::readAll(fd, std::size_t(st.st_size));
    // Kept before the close, which may set errno itself.
    const int err = errno;
    ::close(fd);
    if (!text) return fs::hostError(err, "read", ini.string());
    return *text;
}

// Replaces drives.ini with text: a temporary file beside it renamed over it.
// A drives.ini that is a link (a user's kept settings) is written where it leads.
fs::Status writeDrivesIni(const stdfs::path& ini, const std::string& text) {
    std::error_code ec;
    stdfs::path target = ini;
    // Renaming over the link itself would put a plain file in its place and leave the file it
    // leads to unchanged.
    if (stdfs::is_symlink(ini, ec)) target = stdfs::weakly_canonical(ini, ec);
    // A failure here is not looked at: the write below then fails and reports it.
    stdfs::create_directories(target.parent_path(), ec);
    if (int err = fs::writeWholeFile(target, text); err != 0) return fs::hostError(err, "write", ini.string());
    return {};
}

// text with letter's mount set to value in place of its first line, in the
// spelling found there, or taken out when value is nullopt; any other
// spelling of it taken out too.
std::string withMount(std::string text, char letter, const std::optional<std::string>& value) {
    std::vector<std::string> keys;
    for (const auto& [key, ignored] : fs::profileSection(text, "Mounts"))
        if (rootKey(key, letter)) keys.push_back(key);
    const std::string kept = keys.empty() ? rootPrefix(letter) : keys.front();
    for (const std::string& key : keys)
        if (!fs::sameName(key, kept)) text = fs::withProfileValue(text, "Mounts", key, std::nullopt);
    return fs::withProfileValue(text, "Mounts", kept, value ? std::optional<std::string_view>(*value) : std::nullopt);
}

// The image file a [Mounts] value names, without its partition; empty for a folder.
stdfs::path imageOf(const std::string& value) {
    // Normalized, so that /d/./a.img and /d/a.img compare equal in writeDriveChoice.
    const auto image = fs::imageMountValue(value);
    return image ? image->first.lexically_normal() : stdfs::path();
}

bool writableFile(const stdfs::path& path, std::string& why) {
    // On success why is left as it was, so a caller that passes an empty string can read empty as
    // writable.
    if (::access(path.c_str(), W_OK) == 0) return true;
    why = std::strerror(errno);
    return false;
}

}  // namespace

// Partition 2 of /d/win.img gives image:/d/win.img#2; partition 0 gets no suffix, and a folder is
// written as its bare path.
std::string mountValue(const fs::Mount& mount) {
    if (!mount.image) return mount.host.string();
    return "image:" + mount.host.string() + (mount.partition > 0 ? "#" + std::to_string(mount.partition) : std::string());
}

std::string DriveChoice::mountValue() const { return finder::mountValue(fs::Mount{rootPrefix(letter), path, image, partition}); }

std::string DriveChoice::mountValue(const fs::DriveLetter& other) const {
    return finder::mountValue(fs::Mount{rootPrefix(other.letter), path, image, other.partition});
}

std::optional<char> driveLetter(const std::string& text) {
    if (text.empty() || text.size() > 3 || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    if (text.size() >= 2 && text[1] != ':') return std::nullopt;
    if (text.size() == 3 && text[2] != '\\' && text[2] != '/') return std::nullopt;
    return char(std::toupper(static_cast<unsigned char>(text[0])));
}

// The checks go from the text to the disk to the volume, and the first that fails gives the
// refusal; nothing is written here. The choice returned holds the volume looked at, from which
// writeDriveChoice takes the other letters and the Windows folder.
fs::Result<DriveChoice> checkDrive(char letter, const std::string& text, const FindPlaces& places) {
    if (text.empty()) return refused(text, "no folder or disk image given");
    // An entry is a single line, so a break would cut the value short and begin another line.
    if (text.find_first_of("\r\n") != std::string::npos) return refused(text, "drives.ini cannot hold a name with a line break");
    auto [file, partition] = splitPartition(text);
    std::error_code ec;
    DriveChoice choice;
    choice.letter = letter;
    choice.path = stdfs::absolute(file, ec).lexically_normal();
    if (choice.path.has_parent_path() && !choice.path.has_filename() && choice.path != choice.path.root_path())
        choice.path = choice.path.parent_path();  // "/x/" is "/x"
    const std::string shown = choice.path.string();
    if (shown.back() == ' ' || shown.back() == '\t') return refused(shown, "drives.ini cannot hold a name that ends in a space");

    const auto disk = readDiskKind(choice.path);
    if (!disk) {
        // "disk#3" may be a file of that name, which drives.ini cannot name.
        if (partition > 0 && stdfs::exists(text, ec))
            return refused(text, "drives.ini reads a name ending in #" + std::to_string(partition) +
                                     " as a partition number; rename the file");
        return fs::Error{disk.error().code, kUse, shown, disk.error().reason};
    }
    choice.kind = disk->kind;
    choice.image = disk->kind != DiskKind::Folder;
    if (!choice.image && partition > 0) return refused(shown, "it is a folder, which has no partitions");
    if (choice.image && partition > 0) {
        // The partition is tried by itself before the look at the whole disk, so that a number
        // that cannot be used is refused with its own error.
        if (const fs::Status usable = fs::FileSystem(driveCOn(choice.path, true, partition)).checkDrives(); !usable)
            return fs::Error{usable.error().code, kUse, shown, usable.error().reason};
    }
    const Candidate candidate = probeDisk(choice.path);
    if (!candidate.problem.empty()) return refused(shown, candidate.problem);
    if (choice.image)
        if (auto built = builtOnBy(choice.path, places)) return refused(shown, *built);
    // Without a number, the volume that would be drive C: is taken. With one, only that very
    // partition will do: the default is dropped, so a miss cannot fall back on it.
    const FatVolumeLook* volume = candidate.driveVolume();
    if (partition > 0) {
        volume = nullptr;
        for (const FatVolumeLook& v : candidate.volumes)
            if (v.partition == partition) volume = &v;
    }
    if (!volume) {
        if (partition == 0) return refused(shown, "it holds no FAT file system that can be read");
        // A partition past those the look reaches: looked at alone.
        choice.volume = lookForWindows(fs::FileSystem(driveCOn(choice.path, true, partition)));
        choice.volume.partition = partition;
    } else {
        choice.volume = *volume;
    }
    // The number found replaces the one given: /d/win.img with its drive volume on partition 1
    // gives partition 1, and mountValue then writes image:/d/win.img#1.
    choice.partition = choice.volume.partition;
    if (!choice.volume.problem.empty()) return fs::Error{fs::ErrorCode::IoError, kUse, shown, choice.volume.problem};
    // The other letters are only written along with C:. For C: itself a volume with a reason in
    // notForScreens is refused; substr(3) cuts the first three characters of that reason, so its
    // wording must still read on after the partition's number.
    if (letter != 'C') {
        choice.volume.otherLetters.clear();
    } else if (const std::string why = choice.volume.notForScreens(); !why.empty()) {
        // Windows shows no screen from it: nothing of ours would ever be seen.
        return refused(shown, (partition > 0 ? "its partition " + std::to_string(partition) + " " + why.substr(3) : why) +
                                  "; drive C: is where Windows 95, 98 or ME starts from");
    }
    return choice;
}

stdfs::path drivesIniPath(const fs::Environment& env) { return env.configHome / "vistrel" / "drives.ini"; }

std::optional<fs::Mount> chosenDrive(const fs::Environment& env, char letter) {
    // A drives.ini that cannot be read counts as empty here, hence as no choice.
    const std::string text = readDrivesIni(drivesIniPath(env)).value_or(std::string());
    bool given = false;
    for (const auto& [key, value] : fs::profileSection(text, "Mounts")) given = given || (rootKey(key, letter) && !value.empty());
    if (!given) return std::nullopt;
    // The file was searched first because loadMounts may also give drives that no line of it
    // names. The mount itself is taken from there, so that it is the one really in use.
    for (const fs::Mount& mount : fs::loadMounts(env).mounts)
        if (mount.prefix == rootPrefix(letter)) return mount;
    return std::nullopt;
}

// The changes are made on one text in memory and written once at the end, so an error before that
// leaves drives.ini as it was. Entries are looked up in the text as read, while updated collects
// the changes.
fs::Status writeDriveChoice(const fs::Environment& env, const DriveChoice& choice) {
    const stdfs::path ini = drivesIniPath(env);
    auto text = readDrivesIni(ini);
    if (!text) return text.error();
    std::string updated = *text;
    if (choice.letter == 'C') {
        // The letters that came with the former C: go with it: other partitions of its image.
        std::optional<stdfs::path> formerImage;
        // The first C: line is the one that counts; a folder there gives an empty path, which
        // keeps the loop below from running.
        for (const auto& [key, value] : fs::profileSection(*text, "Mounts"))
            if (rootKey(key, 'C') && !formerImage) formerImage = imageOf(value);
        // With C: on image:/d/a.img#1, a D: on image:/d/a.img#5 is taken out, while a D: on
        // another image or on a folder stays.
        for (char other = 'A'; formerImage && !formerImage->empty() && other <= 'Z'; ++other) {
            if (other == 'C') continue;
            const auto& needed = choice.volume.otherLetters;
            if (std::any_of(needed.begin(), needed.end(), [&](const fs::DriveLetter& l) { return l.letter == other; }))
                continue;  // written in its place below
            for (const auto& [key, value] : fs::profileSection(*text, "Mounts"))
                if (rootKey(key, other) && imageOf(value) == *formerImage) updated = withMount(updated, other, std::nullopt);
        }
        for (const fs::DriveLetter& other : choice.volume.otherLetters)
            updated = withMount(updated, other.letter, choice.mountValue(other));
        // Without a Windows folder the Directory line is taken out, or the new C: would keep the
        // one of the former.
        const std::string& folder = choice.volume.windowsFolder;
        updated = fs::withProfileValue(updated, "Windows", "Directory",
                                       folder.empty() ? std::nullopt : std::optional<std::string_view>(folder));
    }
    updated = withMount(updated, choice.letter, choice.mountValue());
    return writeDrivesIni(ini, updated);
}

fs::Status forgetDrive(const fs::Environment& env, char letter, bool& removed) {
    const stdfs::path ini = drivesIniPath(env);
    auto text = readDrivesIni(ini);
    if (!text) return text.error();
    // Tells whether a line for the letter was there, and is set before the write, so it means a
    // removal only if the returned status is good. When reading fails it is left untouched.
    removed = false;
    for (const auto& [key, ignored] : fs::profileSection(*text, "Mounts")) removed = removed || rootKey(key, letter);
    std::string updated = withMount(*text, letter, std::nullopt);
    if (letter == 'C') updated = fs::withProfileValue(updated, "Windows", "Directory", std::nullopt);
    // Unchanged text is not written, so forgetting a drive that was not set creates no file.
    if (updated == *text) return {};
    return writeDrivesIni(ini, updated);
}

// Each mount is put into words first, then the one that holds the Windows directory is marked. In
// writable an empty text means no obstacle was found; otherwise it is the reason.
std::vector<MappedDrive> describeMappedDrives(const fs::Environment& env) {
    const fs::MountTable table = fs::loadMounts(env);
    const std::string iniText = readDrivesIni(drivesIniPath(env)).value_or(std::string());
    const fs::FileSystem whole(table);
    std::vector<MappedDrive> drives;
    for (const fs::Mount& mount : whole.mounts().mounts) {
        MappedDrive drive;
        drive.mount = mount;
        for (const auto& [key, value] : fs::profileSection(iniText, "Mounts")) {
            std::string reason;
            auto parsed = fs::parseWinPath(key, reason);
            // Key and prefix are compared in their joined form, so the key's spelling does not
            // matter. Unlike in rootKey, a mount below a drive's root counts too.
            drive.fromFile = drive.fromFile ||
                             (parsed && fs::sameName(fs::joinWinPath(parsed->drive, parsed->parts), mount.prefix));
        }
        if (!mount.image) {
            drive.what = "folder";
            if (std::error_code ec; stdfs::is_directory(mount.host, ec)) writableFile(mount.host, drive.writable);
            else if (drive.fromFile) drive.writable = "it is not there";
            else drive.what += ", made when Vistrel first uses it";
        } else {
            const auto disk = readDiskKind(mount.host);
            const std::string kind = disk ? std::string(kindName(disk->kind)) : "disk image";
            drive.what = mount.partition > 0 ? "partition " + std::to_string(mount.partition) + " of a " + kind
                                             : "the first FAT volume of a " + kind;
            // The image is mounted alone and as C:, whatever its own letter, so that an error
            // belongs to this drive and no other. Whether the file can be written and whether it
            // is in use are asked only once that works, so the first obstacle is the one told.
            if (const fs::Status usable = fs::FileSystem(driveCOn(mount.host, true, mount.partition)).checkDrives(); !usable)
                drive.writable = usable.error().reason;
            else if (writableFile(mount.host, drive.writable))
                if (auto user = fs::imageInUse(mount.host)) drive.writable = "it is in use: " + *user;
        }
        drives.push_back(std::move(drive));
    }
    // Which mount the Windows directory lies on: the longest prefix that holds it.
    const std::string& directory = whole.mounts().windowsDirectory;
    MappedDrive* holder = nullptr;
    for (MappedDrive& drive : drives) {
        const std::string& prefix = drive.mount.prefix;
        // The prefix must end where a folder name ends: C:\WIN does not hold C:\WINDOWS, since the
        // character at index 6 is D and not a backslash. A directory shorter than the prefix fails
        // the first comparison, so that index is not read past its end.
        const bool holds = fs::sameName(directory.substr(0, prefix.size()), prefix) &&
                           (directory.size() == prefix.size() || prefix.back() == '\\' || directory[prefix.size()] == '\\');
        if (holds && (!holder || prefix.size() > holder->mount.prefix.size())) holder = &drive;
    }
    if (holder) {
        holder->windowsFolder = directory;
        // Asked through all the mounts, as the directory is a DOS path and may lie inside an
        // image.
        const auto attributes = whole.attributes(directory);
        holder->windowsFolderThere = attributes && attributes->folder;
    }
    return drives;
}

}  // namespace vistrel::finder
