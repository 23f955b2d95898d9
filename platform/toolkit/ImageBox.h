#pragma once
// An image control: shows its picture stretched to the box inside a single-line
// border, and tells of double-clicks and pointer moves.

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace vistrel {

// A picture with the copy of it that a box shows, made before the box first
// paints it. Made on any thread: it needs no widget.
struct PreparedPicture {
    QImage picture;
    QImage shown;  // picture smoothly scaled to the pixels it was made for
};
PreparedPicture preparePicture(QImage picture, QSize pixels);

class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    // The pixels a box of this size shows its picture in, at this pixel ratio:
    // what a picture is prepared for.
    static QSize picturePixels(QSize box, qreal ratio);

    // A null picture empties the box.
    void setPicture(const QImage& picture);
    // The same, with the copy shown made already; used if it fits the box
    // when the box paints.
    void setPreparedPicture(PreparedPicture prepared);
    const QImage& picture() const { return picture_; }
    bool showsPicture() const { return !picture_.isNull(); }

signals:
    void doubleClicked();
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The picture is kept as read and only its box-sized copy is made ready
    // for drawing: a full-size pixmap of a 256-colour screen takes four times
    // the memory, and making it is most of the cost of showing a screen.
    QImage picture_;
    QImage prepared_;  // a copy of picture_ made ahead for the box, until the paint takes it
    QPixmap shown_;    // picture_ smoothly scaled to the box, made at the first paint
};

}  // namespace vistrel
