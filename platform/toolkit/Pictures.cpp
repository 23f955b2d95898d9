#include "platform/toolkit/Pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>

namespace vistrel {

namespace {

// A damaged or hostile file must not make us allocate without bound.
constexpr int kAllocationLimitMb = 256;

// Screens are bitmaps: a file that starts like one is read by Qt's own
// bitmap decoder at once. Deciding from content asks every image plugin
// first, which loads them all (JPEG, TIFF, WebP, ...) on the way to the
// same decoder; anything else still goes that way.
QImage readPicture(QFile& file) {
    if (file.peek(2) == "BM") {
        QImageReader bitmap(&file, "bmp");
        bitmap.setAutoDetectImageFormat(false);
        bitmap.setAllocationLimit(kAllocationLimitMb);
        QImage image = bitmap.read();
        if (!image.isNull() || !file.seek(0)) return image;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    return reader.read();
}

}  // namespace

QImage LoadPictureImage(const fs::FileSystem& fs, const std::string& path) {
    if (path.empty()) return {};
    auto host = fs.hostPath(path);
    if (!host) return {};
    // Opened by its bytes: a name that is not UTF-8 has no QString that finds it.
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return readPicture(file);
}

QPixmap LoadPicture(const fs::FileSystem& fs, const std::string& path) {
    QImage image = LoadPictureImage(fs, path);
    if (image.isNull()) return {};
    return QPixmap::fromImage(std::move(image));
}

}  // namespace vistrel
