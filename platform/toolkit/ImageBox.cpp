#include "platform/toolkit/ImageBox.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace vistrel {
namespace {

// A 256-colour picture at half its size in full colour, each pixel the mean of
// the 2 x 2 it stands for. Each palette entry is held with its channels ten
// bits apart, so that four of them add up without one spilling into another.
QImage halved(const QImage& picture) {
    std::array<quint32, 256> spread{};
    const QList<QRgb> colours = picture.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(colours.size(), 256); ++i)
        spread[i] = quint32(qRed(colours[i])) << 20 | quint32(qGreen(colours[i])) << 10 | quint32(qBlue(colours[i]));
    QImage half(picture.width() / 2, picture.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y) {
        const uchar* top = picture.constScanLine(2 * y);
        const uchar* bottom = picture.constScanLine(2 * y + 1);
        auto* out = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            const quint32 sum = spread[top[2 * x]] + spread[top[2 * x + 1]] + spread[bottom[2 * x]] +
                                spread[bottom[2 * x + 1]] + (2u << 20 | 2u << 10 | 2u);  // rounded
            out[x] = qRgb(int(sum >> 22 & 0xff), int(sum >> 12 & 0xff), int(sum >> 2 & 0xff));
        }
    }
    return half;
}

// The picture smoothly scaled in full colour: Qt would give a 256-colour
// picture back in its own colours, dithered, which speckles a preview. A
// picture at least twice the box's size is halved first, so the full-colour
// copy that scaling works on is a quarter of the size; filling that copy's
// fresh memory is most of what a preview costs.
QImage smoothlyScaled(const QImage& picture, QSize pixels) {
    const bool halves = picture.format() == QImage::Format_Indexed8 && !picture.hasAlphaChannel() &&
                        picture.width() % 2 == 0 && picture.height() % 2 == 0 &&
                        picture.width() >= 2 * pixels.width() && picture.height() >= 2 * pixels.height();
    const QImage full = halves ? halved(picture)
                               : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                   : QImage::Format_RGB32);
    return full.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

constexpr int kBorder = 1;  // the single-line border, in pixels

}  // namespace

PreparedPicture preparePicture(QImage picture, QSize pixels) {
    QImage shown = picture.isNull() || pixels.isEmpty() ? QImage() : smoothlyScaled(picture, pixels);
    return {std::move(picture), std::move(shown)};
}

ImageBox::ImageBox(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::Box);
    setLineWidth(kBorder);
    setMouseTracking(true);
}

QSize ImageBox::picturePixels(QSize box, qreal ratio) { return (box - QSize(2 * kBorder, 2 * kBorder)) * ratio; }

void ImageBox::setPicture(const QImage& picture) { setPreparedPicture({picture, {}}); }

void ImageBox::setPreparedPicture(PreparedPicture prepared) {
    picture_ = std::move(prepared.picture);
    prepared_ = std::move(prepared.shown);
    shown_ = QPixmap();
    update();
}

void ImageBox::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);  // the border
    if (picture_.isNull()) return;
    const QRect box = contentsRect();
    if (box.isEmpty()) return;
    // Scaled for the screen's pixels, so that it stays sharp at any pixel ratio.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = box.size() * ratio;
    if (shown_.size() != pixels) {
        shown_ = QPixmap::fromImage(prepared_.size() == pixels ? prepared_ : smoothlyScaled(picture_, pixels));
        shown_.setDevicePixelRatio(ratio);
        prepared_ = QImage();
    }
    QPainter(this).drawPixmap(box.topLeft(), shown_);
}

void ImageBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void ImageBox::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    emit mouseMoved();
}

}  // namespace vistrel
