// Listings of host folders: the matches of a pattern, and whole folders read
// once with each entry's folder attribute, for callers that walk many folders
// (the library scan) and would otherwise look every name up again.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/fs/host/DosAttributes.h"
#include "platform/fs/host/HostDrive.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostNames.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {

namespace {

ErrorCode listingCode(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ErrorCode::NotFound;
    case EACCES:
    case EPERM: return ErrorCode::AccessDenied;
    default: return ErrorCode::IoError;
    }
}

Error listingError(int err, const Place& place) {
    return Error{listingCode(err), place.operation, place.text, std::strerror(err)};
}

Stamp stampOf(const struct stat& st) {
    constexpr std::int64_t kNano = 1'000'000'000;
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), st.st_mtim.tv_sec * kNano + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * kNano + st.st_ctim.tv_nsec};
}

// Whether an entry of a listing is a folder: d_type when the file system
// gives it, else a stat (a link counts as what it leads to; one that leads
// nowhere is no folder).
bool isFolderEntry(const char* entry, unsigned char type) {
    if (type == DT_DIR || type == DT_REG) return type == DT_DIR;
    struct stat st;
    return ::stat(entry, &st) == 0 && S_ISDIR(st.st_mode);
}

// Host paths of a folder's entries, built in one reused buffer: a
// filesystem::path per entry would split the whole path into parts again.
class EntryPaths {
public:
    explicit EntryPaths(const std::filesystem::path& folder) : text_(folder.native()) {
        if (text_.empty() || text_.back() != '/') text_ += '/';
        base_ = text_.size();
    }
    const char* operator()(const std::string& name) {
        text_.resize(base_);
        text_ += name;
        return text_.c_str();
    }

private:
    std::string text_;
    std::size_t base_ = 0;
};

}  // namespace

Status HostDrive::list(const Place& place, std::string_view pattern, std::optional<Filter> filter,
                       const std::function<bool(const FolderEntry&)>& visit) {
    auto folder = resolve(place, false);
    if (!folder) return folder.error();
    EntryPaths paths(*folder);
    std::optional<bool> fat;
    const int err = forEachMatch(*folder, pattern, [&](const std::string& name, unsigned char type) {
        const char* entry = paths(name);
        const bool isFolder = isFolderEntry(entry, type);
        if (filter) {
            if (isFolder && filter != Filter::Folders) return true;  // no need to read its attributes
            if (!fat) fat = calls_.onFat(folder->c_str());
            const unsigned bits = dotHidden(name) | calls_.read(entry, *fat);
            if (!passesFilter(*filter, isFolder, bits & kDosHidden, bits & kDosSystem)) return true;
        }
        return visit(FolderEntry{name, isFolder});
    });
    if (err != 0) return listingError(err, place);
    return {};
}

std::optional<Result<SubFolders>> HostDrive::subFolders(const Place& place, std::string_view marker, bool stamped) {
    SubFolders result;
    // As exists() finds the marker: the name spelled exactly, when there is
    // one, is the only candidate; otherwise any spelling that counts.
    std::optional<bool> exactMarker;
    bool otherMarker = false;
    std::optional<EntryPaths> paths;
    std::filesystem::path listed;
    // Whether the folder is on FAT, asked only once an entry's attributes are
    // needed: a set's folder holds only files, and most folders are sets.
    std::optional<bool> fat;
    auto onFat = [&] {
        if (!fat) fat = calls_.onFat(listed.c_str());
        return *fat;
    };
    auto hiddenOrSystem = [&](const char* entry, const std::string& name) {
        return dotHidden(name) || (calls_.read(entry, onFat()) & (kDosHidden | kDosSystem));
    };
    auto visit = [&](const std::string& name, unsigned char type) {
        const char* entry = (*paths)(name);
        const bool markerLike = !marker.empty() && sameName(name, marker);
        std::optional<struct stat> st;
        // A plain file other than the marker never changes what the listing
        // gives; anything else is stamped before its attributes are read, so
        // that a change in between shows as a new stamp next time.
        if (result.seen && (type != DT_REG || markerLike)) {
            st.emplace();
            Stamp stamp;
            if (::stat(entry, &*st) == 0) {
                stamp = stampOf(*st);
            } else {
                st.reset();
                // A link that leads nowhere is seen as nothing there; any other failure leaves no stamps.
                if (type == DT_DIR || (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)) result.seen.reset();
            }
            if (result.seen) result.seen->push_back({name, stamp, false});
        }
        const bool isFolder = st && type != DT_DIR && type != DT_REG ? S_ISDIR(st->st_mode) : isFolderEntry(entry, type);
        if (markerLike) {
            const bool counts = !isFolder && !hiddenOrSystem(entry, name);
            if (name == marker) exactMarker = counts;
            else otherMarker = otherMarker || counts;
        }
        if (isFolder && !hiddenOrSystem(entry, name)) {
            result.names.push_back(name);
            if (result.seen) result.seen->back().listed = true;
        }
        return true;
    };
    // The folder as spelled first, as a lookup would try it, without a stat
    // beforehand; its names are looked up without regard to case only when
    // that spelling is not on disk.
    std::filesystem::path spelled = place.base;
    for (const std::string& part : place.parts) spelled /= part;
    auto start = [&](const std::filesystem::path& folder) {
        paths.emplace(folder);
        listed = folder;
        fat.reset();
        if (stamped) result.seen.emplace();
        else result.seen.reset();
    };
    start(spelled);
    int err = forEachMatch(spelled, "*", visit);
    if (err == ENOENT) {
        auto host = resolve(place, true);
        if (!host) {
            Error error = host.error();
            error.operation = "list";
            return error;
        }
        start(*host);
        err = forEachMatch(*host, "*", visit);
    }
    if (err != 0) return listingError(err, place);
    // FAT keeps no stamps worth trusting.
    if (result.seen && onFat()) result.seen.reset();
    result.holdsMarker = exactMarker.value_or(otherMarker);
    return result;
}

bool HostDrive::stampsUnchanged(const Place& place, const std::vector<SeenEntry>& seen) {
    std::filesystem::path spelled = place.base;
    for (const std::string& part : place.parts) spelled /= part;
    const int folder = ::open(spelled.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    bool same = true;
    for (auto it = seen.begin(); same && it != seen.end(); ++it) {
        struct stat st;
        same = (::fstatat(folder, it->name.c_str(), &st, 0) == 0 ? stampOf(st) : Stamp{}) == it->stamp;
    }
    ::close(folder);
    return same;
}

}  // namespace vistrel::fs
