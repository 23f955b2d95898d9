#pragma once
// The full-size viewer: one screen at its own pixel size in a small fixed
// window, closed by a double-click. The picture reaches it through the system
// clipboard, which the viewer empties as it loads. A right-click offers the
// screen as Windows shows it: stretched to the 4:3 display, with its palette
// animation, and what the screen check says of its file; and, for a viewer
// opened on a set's screens, the set played as Windows shows it from start-up
// to switch-off.

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// One screen of a set played as Windows shows it.
struct PlayedScreen {
    int slot = 0;          // 0 start-up, 1 waiting, 2 shut-off
    QImage picture{};      // as its file holds it
    int firstCycling = 0;  // the first palette entry of its animation; 0 for none
};
// The screens of a set to play, in slot order, read when the play begins:
// a slot with no screen is left out.
using SetToPlay = std::function<std::vector<PlayedScreen>()>;

// How long each screen of a play stays before the next: the start-up screen
// with its animation, then the waiting screen; the shut-off screen stays
// until the play is stopped, as Windows leaves it.
struct PlayTimes {
    int startupMs = 6000;
    int waitingMs = 3000;
};

class frmViewLogo : public QDialog {
    Q_OBJECT
public:
    // Loads the window: takes the picture from the clipboard.
    frmViewLogo(ViewedScreen screen, DialogService& dialogs, QWidget* parent = nullptr);
    // A viewer that is a program's only window (logo --play): it shows the
    // screen's own picture and leaves the user's clipboard alone.
    struct OwnPicture {};
    frmViewLogo(ViewedScreen screen, DialogService& dialogs, OwnPicture, QWidget* parent = nullptr);

    void Form_Load();
    void Form_DblClick();

    // The right-click menu, as it is offered now.
    std::unique_ptr<QMenu> makeContextMenu();
    void mnuPlayAnimation_Click();
    void mnuWindowsView_Click();
    void mnuActualSize_Click();
    void mnuAboutScreen_Click();

    // "Play Start-up and Shut-down", offered with the set's screens: the
    // window takes Windows' 4:3 size and shows each screen in turn, the
    // start-up screen with its animation. Chosen again, or Escape, stops the
    // play and the window shows its own screen as before.
    void offerSetToPlay(SetToPlay set) { setToPlay_ = std::move(set); }
    void mnuPlaySet_Click();
    PlayTimes playTimes;  // tests shorten them
    // The window closes when its play stops (the window of vistrel play).
    void closeWhenPlayStops() { closeWhenPlayStops_ = true; }
    bool playingSet() const { return stage_ >= 0; }
    // The slot of the screen the play shows now; -1 when there is no play.
    int playedSlot() const { return playingSet() ? played_[std::size_t(stage_)].slot : -1; }

    const QPixmap& picture() const { return picture_; }
    bool playing() const { return animation_.isActive() && !playingSet(); }
    bool windowsView() const { return windowsView_; }
    // The picture as the window draws it now, before any stretching.
    QImage frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool animated() const;
    void stopAnimation();
    void showStage();
    void stopPlay();
    // Sets the client area to size, keeping the window's centre where it is.
    void resizeAroundCentre(QSize size);

    QPixmap picture_;
    ViewedScreen screen_;
    DialogService& dialogs_;
    QTimer animation_;
    long long step_ = 0;
    bool windowsView_ = false;
    SetToPlay setToPlay_;
    std::vector<PlayedScreen> played_;
    int stage_ = -1;  // the screen of played_ shown now; -1 when not playing
    QTimer nextStage_;
    bool closeWhenPlayStops_ = false;
};

// The screen in a file for a play: nothing when it cannot be read as a picture.
std::optional<PlayedScreen> playedScreen(int slot, const std::string& bytes);

// The picture in path with what the viewer needs to know of its file, or a
// null picture after a message such as "The picture C:\pics\a.bmp could not
// be loaded.\n\n...".
ViewedScreen loadScreenOrReport(const fs::FileSystem& fs, DialogService& dialogs, const std::string& path);

// Puts the screen's picture on the clipboard and shows a viewer modally,
// centred on the screen; owner is activated again when the viewer closes. A
// null picture opens nothing. With a set, the viewer offers to play it.
void showFullSize(const ViewedScreen& screen, DialogService& dialogs, Activatable& owner, QWidget* parent,
                  SetToPlay set = {});
// The same for a window that simply goes on when the viewer closes.
void showFullSize(const ViewedScreen& screen, DialogService& dialogs, QWidget* parent);

}  // namespace vistrel
