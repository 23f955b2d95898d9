#pragma once
// Pictures from screen files and background images. The format is decided
// from the content, as screens are bitmaps named ".sys". The empty picture is
// a null QPixmap.

#include <QPixmap>
#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

QPixmap LoadPicture(const fs::FileSystem& fs, const std::string& path);

}  // namespace vistrel
