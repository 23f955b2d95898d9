#include "platform/toolkit/Pictures.h"

#include <QBuffer>
#include <QImageReader>

namespace vistrel {

namespace {

// A damaged or hostile file must not make us allocate without bound.
constexpr int kAllocationLimitMb = 256;

// Screens are bitmaps: a file that starts like one is read by Qt's own
// bitmap decoder at once. Deciding from content asks every image plugin
// first, which loads them all (JPEG, TIFF, WebP, ...) on the way to the
// same decoder; anything else still goes that way.
QImage readPicture(QIODevice& file) {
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
    // Read through the file-system layer, so a screen inside a disk image
    // shows as one in a folder does.
    auto bytes = fs.readFile(path);
    if (!bytes) return {};
    QByteArray data = QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size()));
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    return readPicture(file);
}

QPixmap LoadPicture(const fs::FileSystem& fs, const std::string& path) {
    QImage image = LoadPictureImage(fs, path);
    if (image.isNull()) return {};
    return QPixmap::fromImage(std::move(image));
}

}  // namespace vistrel
