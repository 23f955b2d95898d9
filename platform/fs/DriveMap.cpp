/*
 * Normalises a mount table once, gives each kept mount its drive, and then answers look-ups both
 * ways: a Windows path to a drive and a place on it, a host path to Windows text. Both directions
 * pick the mount that leaves the fewest names over. Relative paths without ".." go straight to the
 * host drive; other forms that depend on the working directory are first turned into an absolute
 * Windows path through the host-to-Windows direction, then located like any other. The lists of
 * mounts, drives and disks share one index and stay unchanged after construction.
 */
#include "platform/fs/DriveMap.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostNames.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// A Windows prefix as mounts hold it, taken apart again.
struct Prefix {
    char drive = 0;
    std::vector<std::string> parts;
};

// Gives nullopt for text that doesn't parse and for paths not anchored at a drive's root, so
// callers treat both alike; the parser's reason is dropped.
std::optional<Prefix> parsePrefix(const std::string& text) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed || parsed->anchor != WinPath::Anchor::Absolute) return std::nullopt;
    return Prefix{parsed->drive, std::move(parsed->parts)};
}

// Compares whole names, so /home/ab does not lie below /home/a. Case counts here, unlike in the
// Windows look-ups, which use sameName.
bool startsWith(const std::vector<std::string>& whole, const std::vector<std::string>& prefix) {
    if (prefix.size() > whole.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (whole[i] != prefix[i]) return false;
    return true;
}

}  // namespace

DriveMap::DriveMap(const MountTable& table, std::shared_ptr<Drive> host,
                   const std::function<MountedDrive(const Mount&)>& driveFor)
    : host_(std::move(host)) {
    // Prefixes in one spelling ("C:\x", drive in capitals), hosts absolute and
    // lexically clean; a prefix that names no drive is dropped.
    const stdfs::path cwd = hostWorkingDirectory();
    for (const Mount& mount : table.mounts) {
        auto prefix = parsePrefix(mount.prefix);
        if (!prefix) continue;
        std::string text = joinWinPath(prefix->drive, prefix->parts);
        bool duplicate = false;
        // The first mount of a prefix wins; a later one is skipped before driveFor is called, so
        // no drive is made for it.
        for (const Mount& kept : table_.mounts) duplicate = duplicate || sameName(kept.prefix, text);
        if (duplicate) continue;
        Mount normal = mount;
        normal.prefix = std::move(text);
        // A relative host folder is tied to the working directory of this moment; a later change
        // of directory does not move the mount.
        normal.host = joinHostParts(hostParts(mount.host.is_absolute() ? mount.host : cwd / mount.host));
        MountedDrive mounted = driveFor(normal);
        // These three lists must grow together: locateAbsolute uses a mount's index to find its
        // drive and disk.
        drives_.push_back(std::move(mounted.drive));
        disks_.push_back(std::move(mounted.disk));
        table_.mounts.push_back(std::move(normal));
    }
    if (auto directory = parsePrefix(table.windowsDirectory))
        table_.windowsDirectory = joinWinPath(directory->drive, directory->parts);
}

std::string DriveMap::windowsPathOf(const stdfs::path& host) const {
    stdfs::path absolute = host.is_absolute() ? host : hostWorkingDirectory() / host;
    std::vector<std::vector<std::string>> hostForms{hostParts(absolute)};
    std::error_code ec;
    // weakly_canonical accepts a path whose last names don't exist yet, so a file about to be
    // created still gets its resolved form.
    if (stdfs::path real = stdfs::weakly_canonical(absolute, ec); !ec) hostForms.push_back(hostParts(real));

    // The mount whose host folder is the longest prefix (fewest names left over)
    // wins; a symbolic link in either path is tried both ways.
    const Mount* best = nullptr;
    std::vector<std::string> bestRest;
    std::size_t bestLeft = SIZE_MAX;
    for (const Mount& mount : table_.mounts) {
        if (!mount.hostFolder()) continue;
        std::vector<std::vector<std::string>> mountForms{hostParts(mount.host)};
        if (stdfs::path real = stdfs::canonical(mount.host, ec); !ec) mountForms.push_back(hostParts(real));
        for (const auto& h : hostForms) {
            for (const auto& m : mountForms) {
                // startsWith comes first, so the subtraction cannot wrap. With /home/a and
                // /home/a/disk mounted, /home/a/disk/GAMES leaves 2 names and then 1, so the
                // second wins; on a tie the earlier mount stays.
                if (!startsWith(h, m) || h.size() - m.size() >= bestLeft) continue;
                best = &mount;
                bestLeft = h.size() - m.size();
                bestRest.assign(h.begin() + std::ptrdiff_t(m.size()), h.end());
            }
        }
    }
    if (!best) return "";
    auto prefix = parsePrefix(best->prefix);
    if (!prefix) return "";
    for (std::string& part : bestRest) {
        if (part.find('\\') != std::string::npos) return "";  // no Windows path can spell it
        prefix->parts.push_back(std::move(part));
    }
    return joinWinPath(prefix->drive, prefix->parts);
}

bool DriveMap::isDriveRootHost(const stdfs::path& host) const {
    std::vector<std::string> h = hostParts(host);
    for (const Mount& mount : table_.mounts) {
        auto prefix = parsePrefix(mount.prefix);
        if (!prefix || !prefix->parts.empty() || !mount.hostFolder()) continue;
        std::error_code ec;
        stdfs::path real = stdfs::canonical(mount.host, ec);
        if (hostParts(mount.host) == h || (!ec && hostParts(real) == h)) return true;
    }
    return false;
}

Result<Located> DriveMap::locateAbsolute(char drive, std::vector<std::string> parts, const char* operation,
                                         const std::string& text) const {
    std::size_t best = table_.mounts.size();
    std::optional<Prefix> bestPrefix;
    for (std::size_t i = 0; i < table_.mounts.size(); ++i) {
        auto prefix = parsePrefix(table_.mounts[i].prefix);
        if (!prefix || prefix->drive != drive || prefix->parts.size() > parts.size()) continue;
        if (bestPrefix && prefix->parts.size() <= bestPrefix->parts.size()) continue;
        bool match = true;
        for (std::size_t k = 0; match && k < prefix->parts.size(); ++k) match = sameName(prefix->parts[k], parts[k]);
        if (!match) continue;
        best = i;
        bestPrefix = std::move(prefix);
    }
    if (!bestPrefix)
        return ownError(ErrorCode::NotMapped, operation, text, std::string("no folder is mapped to drive ") + drive + ":");
    Located located;
    // Plain pointers into this map's own lists: a Located must not outlive the DriveMap that gave
    // it.
    located.drive = drives_[best].get();
    located.disk = disks_[best].get();
    located.place = Place{table_.mounts[best].root(), {}, operation, text};
    located.place.parts.assign(parts.begin() + std::ptrdiff_t(bestPrefix->parts.size()), parts.end());
    located.baseIsDriveRoot = bestPrefix->parts.empty();
    if (!bestPrefix->parts.empty()) located.baseName = bestPrefix->parts.back();
    return located;
}

Result<Located> DriveMap::locate(const WinPath& path, const char* operation, const std::string& text,
                                 bool relativeAsDot) const {
    using A = WinPath::Anchor;
    if (path.anchor == A::Absolute) return locateAbsolute(path.drive, path.parts, operation, text);

    if (path.anchor == A::Relative && path.ups == 0) {
        // Straight from the host's working directory, which need not be mapped.
        Located located;
        located.drive = host_.get();
        located.place = Place{".", path.parts, operation, text};
        if (relativeAsDot) return located;
        located.place.base = hostWorkingDirectory();
        // errno still has to be the one left by hostWorkingDirectory, so no call that may change
        // it can come in between.
        if (located.place.base.empty()) return hostError(errno, operation, text);
        return located;
    }

    auto current = parsePrefix(windowsPathOf(hostWorkingDirectory()));
    if (path.anchor == A::Relative && !current) {
        // ".." from a working directory no mount covers: climb on the host.
        std::vector<std::string> parts = hostParts(hostWorkingDirectory());
        // Climbing stops at the root: five ".." from a folder two names deep end at "/".
        for (std::size_t i = 0; i < path.ups && !parts.empty(); ++i) parts.pop_back();
        Located located;
        located.drive = host_.get();
        located.place = Place{joinHostParts(parts), path.parts, operation, text};
        return located;
    }
    if (!current)
        return ownError(ErrorCode::NotMapped, operation, text, "the current directory is on no mapped drive");
    if (path.anchor == A::CurrentDrive) return locateAbsolute(current->drive, path.parts, operation, text);
    // No current folder is kept for other drives, so such a path starts at that drive's root.
    if (path.anchor == A::DriveRelative && path.drive != current->drive)
        return locateAbsolute(path.drive, path.parts, operation, text);

    // The climb is made in Windows names and the mount chosen anew: from C:\GAMES, "..\X" becomes
    // C:\X on whatever holds C:\, even if GAMES is mounted from elsewhere on the host.
    std::vector<std::string> parts = std::move(current->parts);
    for (std::size_t i = 0; i < path.ups && !parts.empty(); ++i) parts.pop_back();
    parts.insert(parts.end(), path.parts.begin(), path.parts.end());
    return locateAbsolute(current->drive, std::move(parts), operation, text);
}

Result<Located> DriveMap::locate(const std::string& text, const char* operation, bool relativeAsDot) const {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed) return ownError(ErrorCode::InvalidName, operation, text, reason);
    return locate(*parsed, operation, text, relativeAsDot);
}

}  // namespace vistrel::fs
