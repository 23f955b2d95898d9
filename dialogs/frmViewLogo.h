#pragma once
// The full-size viewer: one screen at its own pixel size in a small fixed
// window, closed by a double-click. The picture reaches it through the system
// clipboard, which the viewer empties as it loads. A right-click offers the
// screen as Windows shows it: stretched to the 4:3 display, with its palette
// animation, and what the screen check says of its file.

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "library/ScreenCheck.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/Activation.h"
#include "platform/toolkit/DialogService.h"

class QMenu;

namespace vistrel {

// The palette animation moves one step every this many milliseconds.
inline constexpr int kAnimationStepMs = 55;
// The 4:3 display a screen fills, in pixels.
inline constexpr QSize kWindowsDisplay(640, 480);

// The screen file behind the picture shown.
struct ViewedScreen {
    QImage picture{};                    // as the file holds it: a 256-colour screen keeps its palette
    std::string path{};                  // the Windows path it was read from
    std::optional<ScreenCheck> check{};  // nullopt when the file could not be checked
    std::string checkFailure{};          // why not, then
};

class frmViewLogo : public QDialog {
    Q_OBJECT
public:
    // Loads the window: takes the picture from the clipboard.
    frmViewLogo(ViewedScreen screen, DialogService& dialogs, QWidget* parent = nullptr);

    void Form_Load();
    void Form_DblClick();

    // The right-click menu, as it is offered now.
    std::unique_ptr<QMenu> makeContextMenu();
    void mnuPlayAnimation_Click();
    void mnuWindowsView_Click();
    void mnuActualSize_Click();
    void mnuAboutScreen_Click();

    const QPixmap& picture() const { return picture_; }
    bool playing() const { return animation_.isActive(); }
    bool windowsView() const { return windowsView_; }
    // The picture as the window draws it now, before any stretching.
    QImage frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool animated() const;
    void stopAnimation();
    // Sets the client area to size, keeping the window's centre where it is.
    void resizeAroundCentre(QSize size);

    QPixmap picture_;
    ViewedScreen screen_;
    DialogService& dialogs_;
    QTimer animation_;
    long long step_ = 0;
    bool windowsView_ = false;
};

// The picture in path with what the viewer needs to know of its file, or a
// null picture after a message such as "The picture C:\pics\a.bmp could not
// be loaded.\n\n...".
ViewedScreen loadScreenOrReport(const fs::FileSystem& fs, DialogService& dialogs, const std::string& path);

// Puts the screen's picture on the clipboard and shows a viewer modally,
// centred on the screen; owner is activated again when the viewer closes. A
// null picture opens nothing.
void showFullSize(const ViewedScreen& screen, DialogService& dialogs, Activatable& owner, QWidget* parent);
// The same for a window that simply goes on when the viewer closes.
void showFullSize(const ViewedScreen& screen, DialogService& dialogs, QWidget* parent);

}  // namespace vistrel
