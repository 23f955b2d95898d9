// vistrel-thumbnailer: draws a screen file as Windows shows it, for the
// desktop's file managers, which start it through the thumbnailer entry that
// the package installs. It opens no window and asks nothing: a file that is no
// screen gets no thumbnail, one line on standard error and exit status 1, and
// nothing is written.

#include <QByteArray>
#include <QSaveFile>
#include <QUrl>
#include <charconv>
#include <iostream>

#include "imaging/PictureFile.h"
#include "imaging/ScreenThumbnail.h"
#include "platform/shell/CommandLine.h"

namespace {

constexpr const char* kUsage =
    "Usage: vistrel-thumbnailer [-s SIZE] INPUT OUTPUT\n"
    "Draws the screen file INPUT (a logo.sys, logow.sys or logos.sys, given as a\n"
    "path or a file:// URI) as Windows shows it, stretched to 4:3, SIZE pixels\n"
    "wide (256 unless given), and writes it to OUTPUT as a PNG picture.\n"
    "\n"
    "  -s, --size SIZE  the thumbnail's width in pixels, 1 to 4096\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Exit status: 0 when the thumbnail is written; 1 when INPUT is no screen\n"
    "Windows can show or cannot be read, or OUTPUT cannot be written; 2 on bad\n"
    "usage.\n";

constexpr int kLargestSize = 4096;

int badUsage(const std::string& error) {
    std::cerr << "vistrel-thumbnailer: " << error << "\n" << kUsage;
    return 2;
}

int failed(const std::string& input, const std::string& reason) {
    std::cerr << "vistrel-thumbnailer: " << input << ": " << reason << '\n';
    return 1;
}

// A path as it is, or the local file a file:// URI names; "" for another URI.
std::string localFile(const std::string& input) {
    if (!input.starts_with("file:")) return input;
    const QUrl url(QString::fromStdString(input));
    if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    return QByteArray::fromPercentEncoding(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority |
                                                        QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded)
                                               .toLatin1())
        .toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace vistrel;
    std::vector<OptionSpec> options = standardOptions();
    options.push_back({{"--size", "-s"}, true});
    CommandLine line = parseCommandLine(argc, argv, options);
    if (!line.error.empty()) return badUsage(line.error);
    if (line.has("--help") || line.has("--version")) {
        line.operands.clear();
        return *standardAnswer(line, "vistrel-thumbnailer", kUsage, std::cout, std::cerr);
    }
    if (line.operands.size() != 2) return badUsage("give the screen file and the picture to write");
    int size = 256;
    if (auto given = line.value("--size")) {
        const auto [end, parsed] = std::from_chars(given->data(), given->data() + given->size(), size);
        if (parsed != std::errc() || end != given->data() + given->size() || size < 1 || size > kLargestSize)
            return badUsage("the size must be a number of pixels from 1 to " + std::to_string(kLargestSize));
    }
    const std::string& input = line.operands[0];
    const std::string file = localFile(input);
    if (file.empty()) return failed(input, "not a local file");

    std::string error;
    const auto bytes = imaging::readPictureBytes(file, error);
    if (!bytes) return failed(input, error);
    const QImage thumbnail = imaging::screenThumbnail(*bytes, size, error);
    if (thumbnail.isNull()) return failed(input, error);

    // Written whole or not at all: a half-written thumbnail would be shown.
    QSaveFile output(QString::fromStdString(line.operands[1]));
    if (!output.open(QIODevice::WriteOnly) || !thumbnail.save(&output, "PNG") || !output.commit())
        return failed(line.operands[1], output.errorString().toStdString());
    return 0;
}
