#include "imaging/PictureFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/fs/host/HostRead.h"

namespace vistrel::imaging {

namespace {

// A damaged or hostile file must not make us allocate without bound.
constexpr int kAllocationLimitMb = 512;
// No picture Vistrel converts comes near this; a screen is 129 KB.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

// Qt's image readers pass on what libpng, libjpeg and the others say as
// messages of these categories; the program's own messages are untouched.
void quietPictureLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false")); });
}

}  // namespace

QImage readPicture(const std::string& bytes, std::string& error) {
    quietPictureLibraries();
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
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

std::optional<std::string> readPictureBytes(const std::filesystem::path& file, std::string& error) {
    // Opened by its bytes: a name that is not UTF-8 has no QString that finds it.
    std::string notAFile;
    const int fd = fs::openPlainFile(file, notAFile);
    if (fd < 0) {
        error = !notAFile.empty() ? notAFile : std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = std::strerror(errno);
        if (n <= 0) break;
        if (bytes.size() + std::size_t(n) > kMaxPictureBytes) {
            error = "larger than any picture Vistrel reads (64 MB)";
            break;
        }
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    if (!error.empty()) return std::nullopt;
    return bytes;
}

}  // namespace vistrel::imaging
