#pragma once
// The full-size viewer: one screen at its own pixel size in a small fixed
// window, closed by a double-click. The picture reaches it through the system
// clipboard, which the viewer empties as it loads.

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include "platform/toolkit/Activation.h"

namespace vistrel {

class frmViewLogo : public QDialog {
    Q_OBJECT
public:
    // Loads the window: takes the picture from the clipboard.
    explicit frmViewLogo(QWidget* parent = nullptr);

    void Form_Load();
    void Form_DblClick();

    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};

// Puts picture on the clipboard and shows a viewer modally, centred on the
// screen; owner is activated again when the viewer closes. A null picture
// opens nothing.
void showFullSize(const QImage& picture, Activatable& owner, QWidget* parent);
// The same for a window that simply goes on when the viewer closes.
void showFullSize(const QImage& picture, QWidget* parent);

}  // namespace vistrel
