#include "platform/toolkit/ImageBox.h"

#include <QPainter>

namespace vistrel {

ImageBox::ImageBox(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setMouseTracking(true);
}

void ImageBox::setPicture(const QImage& picture) {
    picture_ = picture;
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
        shown_ = QPixmap::fromImage(picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        shown_.setDevicePixelRatio(ratio);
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
