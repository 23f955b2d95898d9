#include "platform/toolkit/ImageBox.h"

namespace vistrel {

ImageBox::ImageBox(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setScaledContents(true);
    setMouseTracking(true);
}

void ImageBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
    if (picture_.isNull())
        clear();
    else
        setPixmap(picture_);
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
