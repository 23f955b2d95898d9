// A whole folder listed once with each entry's folder attribute, for callers
// that walk many folders (the library scan) and would otherwise look every
// name up again to test it.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/fs/DosAttributes.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostNames.h"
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

// Whether an entry of a listing is a folder: d_type when the file system
// gives it, else a stat (a link counts as what it leads to; one that leads
// nowhere is no folder).
bool isFolderEntry(const char* entry, unsigned char type) {
    if (type == DT_DIR || type == DT_REG) return type == DT_DIR;
    struct stat st;
    return ::stat(entry, &st) == 0 && S_ISDIR(st.st_mode);
}

bool hiddenOrSystem(const char* entry) { return readDosAttrib(entry) & (kDosHidden | kDosSystem); }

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

Result<std::vector<FolderEntry>> FileSystem::listFolder(const std::string& folder, Filter filter) const {
    auto host = hostPath(folder);
    if (!host) {
        Error error = host.error();
        error.operation = "list";
        return error;
    }
    std::vector<FolderEntry> entries;
    EntryPaths paths(*host);
    const int err = forEachMatch(*host, "*", [&](const std::string& name, unsigned char type) {
        const char* entry = paths(name);
        const bool isFolder = isFolderEntry(entry, type);
        if (isFolder && filter != Filter::Folders) return true;
        const unsigned bits = readDosAttrib(entry);
        const bool hiddenPasses = !isFolder && filter == Filter::Hidden;
        if ((bits & kDosSystem) || ((bits & kDosHidden) && !hiddenPasses)) return true;
        entries.push_back({name, isFolder});
        return true;
    });
    if (err != 0) return Error{listingCode(err), "list", folder, std::strerror(err)};
    return entries;
}

Result<SubFolders> FileSystem::listSubFolders(const std::string& folder, std::string_view marker) const {
    SubFolders result;
    // As exists() finds the marker: the name spelled exactly, when there is
    // one, is the only candidate; otherwise any spelling that counts.
    std::optional<bool> exactMarker;
    bool otherMarker = false;
    std::optional<EntryPaths> paths;
    auto visit = [&](const std::string& name, unsigned char type) {
        const char* entry = (*paths)(name);
        const bool isFolder = isFolderEntry(entry, type);
        if (!marker.empty() && sameName(name, marker)) {
            const bool counts = !isFolder && !hiddenOrSystem(entry);
            if (name == marker) exactMarker = counts;
            else otherMarker = otherMarker || counts;
        }
        if (isFolder && !hiddenOrSystem(entry)) result.names.push_back(name);
        return true;
    };
    // The folder as spelled first, as a lookup would try it, without a stat
    // beforehand; its names are looked up without regard to case only when
    // that spelling is not on disk.
    int err = ENOENT;
    if (auto spelled = spelledHostPath(folder)) {
        paths.emplace(*spelled);
        err = forEachMatch(*spelled, "*", visit);
    }
    if (err == ENOENT) {
        auto host = hostPath(folder);
        if (!host) {
            Error error = host.error();
            error.operation = "list";
            return error;
        }
        paths.emplace(*host);
        err = forEachMatch(*host, "*", visit);
    }
    if (err != 0) return Error{listingCode(err), "list", folder, std::strerror(err)};
    result.holdsMarker = exactMarker.value_or(otherMarker);
    return result;
}

}  // namespace vistrel::fs
