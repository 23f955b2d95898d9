#include "imaging/PictureFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstring>

namespace vistrel::imaging {

namespace {

// A damaged or hostile file must not make us allocate without bound.
constexpr int kAllocationLimitMb = 512;

}  // namespace

QImage readPictureFile(const std::filesystem::path& file, std::string& error) {
    // Opened by its bytes: a name that is not UTF-8 has no QString that finds it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    QFile device;
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = device.errorString().toStdString();
        return {};
    }
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    QImage picture = reader.read();
    if (picture.isNull()) {
        error = reader.error() == QImageReader::UnsupportedFormatError
                    ? "not a picture vistrel can read"
                    : "the picture cannot be read: " + reader.errorString().toStdString();
    }
    return picture;
}

}  // namespace vistrel::imaging
