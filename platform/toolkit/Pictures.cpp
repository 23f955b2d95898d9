#include "platform/toolkit/Pictures.h"

#include <QImageReader>

namespace vistrel {

QPixmap LoadPicture(const fs::FileSystem& fs, const std::string& path) {
    if (path.empty()) return {};
    auto host = fs.hostPath(path);
    if (!host) return {};
    QImageReader reader(QString::fromStdString(host->string()));
    reader.setDecideFormatFromContent(true);
    // A damaged or hostile file must not make us allocate without bound.
    reader.setAllocationLimit(256);
    QImage image = reader.read();
    if (image.isNull()) return {};
    return QPixmap::fromImage(std::move(image));
}

}  // namespace vistrel
