#pragma once
// Reading a picture file the user chose or asked to see, telling the user
// (with the path and the reason) when it is gone or is no picture.

#include <QImage>
#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

// The picture in path, or a null picture after a message such as
// "The picture C:\pics\a.bmp could not be loaded.\n\nread C:\pics\a.bmp: No such file or directory".
QImage loadPictureOrReport(const fs::FileSystem& fs, DialogService& dialogs, const std::string& path);

}  // namespace vistrel
