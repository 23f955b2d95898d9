#include "dialogs/frmViewLogo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

frmViewLogo::frmViewLogo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmViewLogo"));
    setWindowTitle(QStringLiteral("Vistrel 3.0"));
    setWindowIcon(programWindowIcon());
    // A fixed dialog border: a close button, no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(4785), twips(6000));
    useDesignColours(*this);
    Form_Load();
}

void frmViewLogo::Form_Load() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    picture_ = clipboard->pixmap();
    clipboard->clear();
}

void frmViewLogo::Form_DblClick() { accept(); }

void frmViewLogo::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (picture_.isNull()) return;
    // At the picture's own pixel size from the top left corner; the window clips the rest.
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, 0), picture_.size()), picture_);
}

void frmViewLogo::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    Form_DblClick();
}

namespace {

// Hands picture over through the clipboard, as the viewer expects it there.
void handOver(const QPixmap& picture) { QGuiApplication::clipboard()->setPixmap(picture); }

void centreOnScreen(QDialog& viewer, QWidget* parent) {
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The title bar and border are not known before the viewer is shown: take
    // those of the window it is opened from.
    QSize frameSize = viewer.size();
    if (parent && parent->window()->isVisible()) {
        const QWidget* owner = parent->window();
        frameSize += owner->frameGeometry().size() - owner->geometry().size();
    }
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(screen->availableGeometry().center());
    viewer.move(frame.topLeft());
}

}  // namespace

void showFullSize(const QImage& picture, Activatable& owner, QWidget* parent) {
    if (picture.isNull()) return;
    handOver(QPixmap::fromImage(picture));
    frmViewLogo viewer(parent);
    centreOnScreen(viewer, parent);
    showModal(viewer, owner);
}

void showFullSize(const QImage& picture, QWidget* parent) {
    if (picture.isNull()) return;
    handOver(QPixmap::fromImage(picture));
    frmViewLogo viewer(parent);
    centreOnScreen(viewer, parent);
    viewer.setModal(true);
    viewer.exec();
}

}  // namespace vistrel
