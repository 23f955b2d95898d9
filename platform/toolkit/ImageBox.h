#pragma once
// An image control: shows its picture stretched to the box inside a single-line
// border, and tells of double-clicks and pointer moves.

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace vistrel {

class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    // A null picture empties the box.
    void setPicture(const QImage& picture);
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
    QPixmap shown_;  // picture_ smoothly scaled to the box, made at the first paint
};

}  // namespace vistrel
