/*
 * Sorts errno values into the layer's few error codes and builds its errors from them, with the
 * system's own text as the reason. A value the table lacks becomes IoError.
 */
#include "platform/fs/HostErrors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace vistrel::fs {

ErrorCode codeFor(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorCode::AccessDenied;
    case EEXIST: return ErrorCode::Exists;
    case ENOTEMPTY: return ErrorCode::NotEmpty;
    case ENOSPC:
    case EDQUOT: return ErrorCode::NoSpace;
    case ENAMETOOLONG:
    case EINVAL: return ErrorCode::InvalidName;
    default: return ErrorCode::IoError;
    }
}

Error hostError(int err, const char* operation, const std::string& path) {
    return Error{codeFor(err), operation, path, std::strerror(err)};
}

Error ownError(ErrorCode code, const char* operation, const std::string& path, std::string reason) {
    return Error{code, operation, path, std::move(reason)};
}

int statEntry(const char* path, struct stat& st) {
    if (::stat(path, &st) == 0) return 0;
    // errno is kept before lstat can overwrite it, so the caller gets stat's failure. When lstat
    // succeeds, st describes the link itself.
    int err = errno;
    if (err == ENOENT && ::lstat(path, &st) == 0) return 0;
    return err;
}

}  // namespace vistrel::fs
