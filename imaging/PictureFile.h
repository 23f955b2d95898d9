#pragma once
// Reading any picture Qt can read (PNG, JPEG, GIF, BMP of any depth, ...)
// from a host file, its format decided from its content.

#include <QImage>
#include <filesystem>
#include <string>

namespace vistrel::imaging {

// The picture, or a null image with the reason in `error`.
QImage readPictureFile(const std::filesystem::path& file, std::string& error);

}  // namespace vistrel::imaging
