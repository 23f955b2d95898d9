// A whole folder listed once with each entry's folder attribute, for callers
// that walk many folders (the library scan) and would otherwise look every
// name up again to test it.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/DosAttributes.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/HostNames.h"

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

}  // namespace

Result<std::vector<FolderEntry>> FileSystem::listFolder(const std::string& folder, Filter filter) const {
    auto host = hostPath(folder);
    if (!host) {
        Error error = host.error();
        error.operation = "list";
        return error;
    }
    std::vector<FolderEntry> entries;
    const int err = forEachMatch(*host, "*", [&](const std::string& name, unsigned char type) {
        const std::filesystem::path entry = *host / name;
        bool isFolder = type == DT_DIR;
        if (type != DT_DIR && type != DT_REG) {
            // A link counts as what it leads to; one that leads nowhere is no folder.
            struct stat st;
            isFolder = ::stat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder && filter != Filter::Folders) return true;
        const unsigned bits = readDosAttrib(entry.c_str());
        const bool hiddenPasses = !isFolder && filter == Filter::Hidden;
        if ((bits & kDosSystem) || ((bits & kDosHidden) && !hiddenPasses)) return true;
        entries.push_back({name, isFolder});
        return true;
    });
    if (err != 0) return Error{listingCode(err), "list", folder, std::strerror(err)};
    return entries;
}

}  // namespace vistrel::fs
