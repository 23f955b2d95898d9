// Draws the installed program icon from our own icon art, at build time:
//   make-icons OUTPUT_FOLDER ICON_NAME
// writes OUTPUT_FOLDER/SIZExSIZE/apps/ICON_NAME.png for each size the
// desktop's icon theme asks for, and OUTPUT_FOLDER/scalable/apps/ICON_NAME.svg.

#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "assets/icons/IconArt.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-icons OUTPUT_FOLDER ICON_NAME\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");  // drawing only; no display needed
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            vistrel::drawProgramIcon(painter, size);
        }
        if (!QDir().mkpath(dir) || !image.save(dir + "/" + name + ".png")) {
            std::fprintf(stderr, "make-icons: cannot write %s/%s.png\n", qPrintable(dir), qPrintable(name));
            return 1;
        }
    }

    const QString dir = folder + "/scalable/apps";
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make-icons: cannot make %s\n", qPrintable(dir));
        return 1;
    }
    constexpr int kSvgSize = 256;  // outlines as thin as at the largest PNG
    QSvgGenerator svg;
    svg.setFileName(dir + "/" + name + ".svg");
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle(QStringLiteral("Vistrel"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "make-icons: cannot write %s/%s.svg\n", qPrintable(dir), qPrintable(name));
        return 1;
    }
    vistrel::drawProgramIcon(painter, kSvgSize);
    return painter.end() ? 0 : 1;
}
