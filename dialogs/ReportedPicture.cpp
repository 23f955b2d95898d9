/*
 * Loads a picture through the file system and, when that gives a null image, reads the file again
 * to learn the reason and shows it in a message.
 */
#include "dialogs/ReportedPicture.h"

#include "dialogs/ShowFailure.h"
#include "platform/fs/ShownFile.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

QImage loadPictureOrReport(const fs::FileSystem& fs, DialogService& dialogs, const std::string& path) {
    QImage picture = LoadPictureImage(fs, path);
    if (!picture.isNull()) return picture;
    // Reading the bytes tells a missing or unreadable file from one that is no picture.
    auto bytes = fs.readFile(path);
    // A read that succeeds leaves only the contents to blame, so an error is made up for that;
    // otherwise the read's own error is told.
    const fs::Error error = bytes ? fs::Error{fs::ErrorCode::IoError, "load picture", path,
                                              "the file is not a picture this program can read"}
                                  : bytes.error();
    dialogs.message(failureMessage(QStringLiteral("The picture %1 could not be loaded.\n\n%2")
                                       .arg(QString::fromStdString(fs::shownFile(fs, path)), shownText(error.message()))));
    return {};
}

}  // namespace vistrel
