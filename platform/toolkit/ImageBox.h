#pragma once
// An image control: shows its picture stretched to the box inside a single-line
// border, and tells of double-clicks and pointer moves.

#include <QLabel>
#include <QPixmap>

namespace vistrel {

class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    // A null picture empties the box.
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    bool showsPicture() const { return !picture_.isNull(); }

signals:
    void doubleClicked();
    void mouseMoved();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace vistrel
