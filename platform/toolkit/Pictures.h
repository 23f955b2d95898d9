#pragma once
// Pictures from screen files and background images. The format is decided
// from the content, as screens are bitmaps named ".sys". The empty picture is
// a null image or pixmap.

#include <QImage>
#include <QPixmap>
#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// The picture as the file holds it: a 256-colour screen stays 8 bits a pixel,
// a quarter of what it takes once made ready for drawing.
QImage LoadPictureImage(const fs::FileSystem& fs, const std::string& path);

// The picture ready for drawing.
QPixmap LoadPicture(const fs::FileSystem& fs, const std::string& path);

}  // namespace vistrel
