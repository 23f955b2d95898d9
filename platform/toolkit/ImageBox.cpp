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
    if (shown_.size() != box.size())
        shown_ = QPixmap::fromImage(picture_.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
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
