/*
 * Builds the filter string of New Set's file dialog: the fixed system file and bitmap types first,
 * then the further kinds Qt reports a reader for, and last one entry that joins all their
 * patterns.
 */
#include "dialogs/PictureTypes.h"

#include <QImageReader>
#include <QStringList>

namespace vistrel {

namespace {

struct PictureType {
    const char* format;  // as QImageReader names the reader
    const char* description;
    QStringList patterns;
};

}  // namespace

QString newSetFileTypes() {
    QString filter = QStringLiteral(
        "System Files (*.sys)|*.sys|Bitmaps (*.bmp)|*.bmp|All Selectable Images (*.sys,*.bmp)|*.sys;*.bmp");
    // Bitmaps of any depth already have their type above.
    const PictureType types[] = {
        {"png", "PNG Pictures", {"*.png"}},
        {"jpeg", "JPEG Pictures", {"*.jpg", "*.jpeg"}},
        {"gif", "GIF Pictures", {"*.gif"}},
        {"webp", "WebP Pictures", {"*.webp"}},
        {"tiff", "TIFF Pictures", {"*.tif", "*.tiff"}},
    };
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList all{QStringLiteral("*.sys"), QStringLiteral("*.bmp")};
    for (const PictureType& type : types) {
        // A kind without a reader is skipped before either addition, so it is missing from the
        // closing entry too.
        if (!readable.contains(type.format)) continue;
        // The patterns are joined by commas for the user and by semicolons for the dialog: "|JPEG
        // Pictures (*.jpg,*.jpeg)|*.jpg;*.jpeg".
        filter += QStringLiteral("|%1 (%2)|%3")
                      .arg(QLatin1String(type.description), type.patterns.join(QLatin1Char(',')),
                           type.patterns.join(QLatin1Char(';')));
        all += type.patterns;
    }
    filter += QStringLiteral("|All Pictures (%1)|%2").arg(all.join(QLatin1Char(',')), all.join(QLatin1Char(';')));
    return filter;
}

}  // namespace vistrel
