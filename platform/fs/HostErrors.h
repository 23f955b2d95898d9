#pragma once
// Host failures turned into the layer's errors, in one table as Wine keeps
// one, and the few stat-level facts every backend on the host reads alike.

#include <sys/stat.h>

#include <string>

#include "platform/fs/Result.h"

namespace vistrel::fs {

ErrorCode codeFor(int err);
Error hostError(int err, const char* operation, const std::string& path);
Error ownError(ErrorCode code, const char* operation, const std::string& path, std::string reason);

// Read-only as Wine reads it: no write bit set at all.
inline bool readOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// stat, or lstat for a symbolic link that leads nowhere; 0 or errno.
int statEntry(const char* path, struct stat& st);

}  // namespace vistrel::fs
