#pragma once
// An archive read with libarchive; see PackSource.h.

#include <filesystem>
#include <memory>

#include "library/import/PackSource.h"

namespace vistrel::import {

// nullptr when libarchive knows no archive format in the file.
std::unique_ptr<PackSource> openArchive(const std::filesystem::path& path);

}  // namespace vistrel::import
