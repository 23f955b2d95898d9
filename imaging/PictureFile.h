#pragma once
// Reading any picture Qt can read (PNG, JPEG, GIF, BMP of any depth, WebP
// and TIFF with Qt's extra formats, ...), its format decided from its content.
// What the picture libraries say while they read (libpng's "known incorrect
// sRGB profile") is theirs, not ours: it is kept off the user's terminal.

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>

namespace vistrel::imaging {

// The picture in bytes, or a null image with the reason in `error`.
QImage readPicture(const std::string& bytes, std::string& error);

// The whole of a host file, opened by the bytes of its name; a file larger
// than any picture Vistrel reads is refused. nullopt with the reason.
std::optional<std::string> readPictureBytes(const std::filesystem::path& file, std::string& error);

}  // namespace vistrel::imaging
