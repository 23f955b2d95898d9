/*
 * Shows one screen picture in a fixed-size dialog, at its own pixel size or stretched to 4:3, and
 * can turn its palette or play a whole set in its place. A stage_ of 0 or more means the set is
 * playing, and painting, the menu and the keys all branch on it. One timer raises step_ and
 * repaints; the other moves stage_ on. Callers put the picture on the clipboard before building
 * the viewer, because its loading constructor takes it from there.
 */
#include "dialogs/frmViewLogo.h"

#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/ReportedPicture.h"
#include "dialogs/ShowFailure.h"
#include "imaging/PaletteAnimation.h"
#include "imaging/PictureFile.h"

namespace vistrel {

namespace {

// The client area holds a whole screen at its own size, its last column too.
constexpr QSize kActualSize(kScreenWidth, kScreenHeight);

}  // namespace

// The delegated constructor has already set picture_ from the screen, and Form_Load then replaces
// it with what the clipboard holds.
frmViewLogo::frmViewLogo(ViewedScreen screen, DialogService& dialogs, QWidget* parent)
    : frmViewLogo(std::move(screen), dialogs, OwnPicture{}, parent) {
    Form_Load();
}

// picture_ is declared before screen_, so it is built from screen.picture before the move empties
// that parameter. Keep the two members in this order.
frmViewLogo::frmViewLogo(ViewedScreen screen, DialogService& dialogs, OwnPicture, QWidget* parent)
    : QDialog(parent), picture_(QPixmap::fromImage(screen.picture)), screen_(std::move(screen)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmViewLogo"));
    setWindowTitle(QStringLiteral("Vistrel 3.0"));
    setWindowIcon(programWindowIcon());
    // A fixed dialog border: a close button, no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kActualSize);
    useDesignColours(*this);
    animation_.setInterval(kAnimationStepMs);
    // step_ counts from the start of the animation. frame() turns a fresh copy of the stored
    // palette by the whole count, so one turn never builds on another.
    connect(&animation_, &QTimer::timeout, this, [this] {
        ++step_;
        update();
    });
    nextStage_.setSingleShot(true);
    connect(&nextStage_, &QTimer::timeout, this, [this] {
        ++stage_;
        showStage();
    });
}

// The clipboard is emptied only after its pixmap is held in picture_. If it held no image,
// picture_ is null, and the window then paints nothing and offers no menu.
void frmViewLogo::Form_Load() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    picture_ = clipboard->pixmap();
    clipboard->clear();
}

void frmViewLogo::Form_DblClick() { accept(); }

// Turning the palette needs an indexed image, since other formats draw their pixels without a
// colour table.
bool frmViewLogo::animated() const {
    return screen_.check && screen_.check->animated() && screen_.picture.format() == QImage::Format_Indexed8;
}

QImage frmViewLogo::frame() const {
    if (playingSet()) {
        const PlayedScreen& shown = played_[std::size_t(stage_)];
        if (step_ == 0 || !animation_.isActive()) return shown.picture;
        // The copy shares its pixels until setColorTable detaches it, so the picture in played_
        // keeps its own palette for the next step.
        QImage frame = shown.picture;
        frame.setColorTable(imaging::cycledPalette(frame.colorTable(), shown.firstCycling, step_));
        return frame;
    }
    // The unturned picture comes from picture_, but a turned one must start from screen_.picture,
    // because a pixmap does not offer the file's palette.
    if (step_ == 0 || !animated()) return picture_.toImage();
    QImage frame = screen_.picture;
    frame.setColorTable(imaging::cycledPalette(frame.colorTable(), screen_.check->firstCycling, step_));
    return frame;
}

void frmViewLogo::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter painter(this);
    if (playingSet()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), kWindowsDisplay), frame());
        return;
    }
    // At the picture's own pixel size from the top left corner, the window
    // clipping the rest; or stretched over the whole 4:3 display, as Windows
    // shows its 320 x 400 screens.
    const QRect target(QPoint(0, 0), windowsView_ ? kWindowsDisplay : picture_.size());
    // Smoothing matters only when the picture is scaled; at actual size the pixels are drawn one
    // to one.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, windowsView_);
    if (step_ != 0 && animated())
        painter.drawImage(target, frame());
    else
        painter.drawPixmap(target, picture_);
}

void frmViewLogo::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    Form_DblClick();
}

std::unique_ptr<QMenu> frmViewLogo::makeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const auto addPlaySet = [&] {
        QAction* play =
            menu->addAction(QStringLiteral("Play Start-up and Shut-down"), this, &frmViewLogo::mnuPlaySet_Click);
        play->setCheckable(true);
        play->setChecked(playingSet());
    };
    // While the set plays, the one thing to do is to stop it.
    if (playingSet()) {
        addPlaySet();
        return menu;
    }
    if (animated() || setToPlay_) {
        if (animated()) {
            QAction* play =
                menu->addAction(QStringLiteral("Play Animation"), this, &frmViewLogo::mnuPlayAnimation_Click);
            play->setCheckable(true);
            play->setChecked(playing());
        }
        if (setToPlay_) addPlaySet();
        menu->addSeparator();
    }
    // The group is exclusive, as QActionGroup is by default, so just one of the two views is
    // checked. The menu owns it and deletes it along with itself.
    auto* views = new QActionGroup(menu.get());
    QAction* windows =
        menu->addAction(QStringLiteral("Show as Windows Shows It"), this, &frmViewLogo::mnuWindowsView_Click);
    QAction* actual = menu->addAction(QStringLiteral("Actual Size"), this, &frmViewLogo::mnuActualSize_Click);
    for (QAction* view : {windows, actual}) {
        view->setCheckable(true);
        views->addAction(view);
    }
    (windowsView_ ? windows : actual)->setChecked(true);
    menu->addSeparator();
    menu->addAction(QStringLiteral("About This Screen"), this, &frmViewLogo::mnuAboutScreen_Click);
    return menu;
}

void frmViewLogo::contextMenuEvent(QContextMenuEvent* event) {
    if (picture_.isNull()) return;
    // The temporary unique_ptr lives until the end of this statement, so the menu exists for as
    // long as exec runs.
    makeContextMenu()->exec(event->globalPos());
}

void frmViewLogo::mnuPlayAnimation_Click() {
    if (!animated() || playingSet()) return;
    if (playing()) {
        stopAnimation();
    } else {
        animation_.start();
    }
}

// Setting step_ back to 0 makes the next paint show the picture with its own palette again, and a
// later start begins from there.
void frmViewLogo::stopAnimation() {
    animation_.stop();
    step_ = 0;
    update();
}

// geometry() is the client area, while pos() and move() work on the frame around it. Only the
// difference between the two client corners is therefore added to pos(), or the window would jump
// by the size of its title bar and border. Going from 320 x 400 to 640 x 480 moves the corner 160
// pixels left and 40 up.
void frmViewLogo::resizeAroundCentre(QSize size) {
    const QPoint centre = geometry().center();
    setFixedSize(size);
    QRect placed = geometry();
    placed.moveCenter(centre);
    move(pos() + placed.topLeft() - geometry().topLeft());
    update();
}

void frmViewLogo::mnuPlaySet_Click() {
    if (playingSet()) {
        stopPlay();
        return;
    }
    if (!setToPlay_) return;
    // The set is read anew for each play. An empty one returns while stage_ is still -1, so the
    // window stays as it was.
    played_ = setToPlay_();
    if (played_.empty()) return;
    stopAnimation();
    // From here playingSet() is true and frame() indexes played_, which must already be filled.
    stage_ = 0;
    resizeAroundCentre(kWindowsDisplay);
    showStage();
}

void frmViewLogo::showStage() {
    const PlayedScreen& shown = played_[std::size_t(stage_)];
    step_ = 0;
    // Windows turns the palette of its start-up screen alone.
    const bool turns = shown.slot == 0 && shown.firstCycling > 0 && shown.picture.format() == QImage::Format_Indexed8;
    if (turns)
        animation_.start();
    else
        animation_.stop();
    // The last screen starts no timer, so stage_ cannot run past the end of played_. With all
    // three slots and the default times, the start-up screen stays 6000 ms, the waiting screen
    // 3000 ms, and the shut-off screen until the play is stopped.
    if (std::size_t(stage_) + 1 < played_.size())
        nextStage_.start(shown.slot == 0 ? playTimes.startupMs : playTimes.waitingMs);
    update();
}

void frmViewLogo::stopPlay() {
    // A stage timer left running would raise stage_ from -1 to 0 and make showStage index the
    // emptied played_.
    nextStage_.stop();
    animation_.stop();
    played_.clear();
    stage_ = -1;
    step_ = 0;
    // The play never changes windowsView_, so it still tells which size the window had before.
    resizeAroundCentre(windowsView_ ? kWindowsDisplay : kActualSize);
    if (closeWhenPlayStops_) accept();
}

void frmViewLogo::keyPressEvent(QKeyEvent* event) {
    // QDialog closes on Escape, so the key is taken here first while a set plays; otherwise it
    // goes on to QDialog.
    if (event->key() == Qt::Key_Escape && playingSet()) {
        stopPlay();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmViewLogo::mnuWindowsView_Click() {
    if (windowsView_ || playingSet()) return;
    windowsView_ = true;
    resizeAroundCentre(kWindowsDisplay);
}

void frmViewLogo::mnuActualSize_Click() {
    if (!windowsView_ || playingSet()) return;
    windowsView_ = false;
    resizeAroundCentre(kActualSize);
}

void frmViewLogo::mnuAboutScreen_Click() {
    const std::string said = screen_.check ? describeScreen(*screen_.check) + "."
                                           : "The file could not be checked: " + screen_.checkFailure;
    dialogs_.message({shownText(screen_.path) + QStringLiteral("\n\n") + shownText(said), QStringLiteral("About This Screen"),
                      MessageButtons::OK, MessageIcon::Information});
}

void frmViewLogo::hideEvent(QHideEvent* event) {
    // Closing the window ends the animation and the play.
    animation_.stop();
    nextStage_.stop();
    QDialog::hideEvent(event);
}

namespace {

// Hands picture over through the clipboard, as the viewer expects it there.
void handOver(const QPixmap& picture) { QGuiApplication::clipboard()->setPixmap(picture); }

// move() places the frame's corner, so the rectangle centred here includes the border, within the
// area that taskbars leave free. The viewer must already have its fixed size.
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

// A failed check does not stop the viewing: the picture is returned with check empty and the
// reason in checkFailure, which About This Screen then shows.
ViewedScreen loadScreenOrReport(const fs::FileSystem& fs, DialogService& dialogs, const std::string& path) {
    ViewedScreen screen{loadPictureOrReport(fs, dialogs, path), path, std::nullopt, {}};
    if (screen.picture.isNull()) return screen;
    const auto host = fs.hostPath(path);
    // A path with no host file becomes a failed check too, so the branch below handles both
    // failures alike.
    const auto checked = host ? checkScreenFile(*host) : fs::Result<ScreenCheck>(host.error());
    if (checked)
        screen.check = *checked;
    else
        screen.checkFailure = checked.error().reason;
    return screen;
}

// The reader's error text is dropped, and the caller learns only that this slot has no picture to
// play.
std::optional<PlayedScreen> playedScreen(int slot, const std::string& bytes) {
    std::string error;
    QImage picture = imaging::readPicture(bytes, error);
    if (picture.isNull()) return std::nullopt;
    return PlayedScreen{slot, std::move(picture), checkScreen(bytes, bytes.size()).firstCycling};
}

void showFullSize(const ViewedScreen& screen, DialogService& dialogs, Activatable& owner, QWidget* parent,
                  SetToPlay set) {
    if (screen.picture.isNull()) return;
    // This must come before the viewer is built, as its constructor reads the clipboard and
    // empties it.
    handOver(QPixmap::fromImage(screen.picture));
    frmViewLogo viewer(screen, dialogs, parent);
    if (set) viewer.offerSetToPlay(std::move(set));
    centreOnScreen(viewer, parent);
    showModal(viewer, owner);
}

void showFullSize(const ViewedScreen& screen, DialogService& dialogs, QWidget* parent) {
    if (screen.picture.isNull()) return;
    handOver(QPixmap::fromImage(screen.picture));
    frmViewLogo viewer(screen, dialogs, parent);
    centreOnScreen(viewer, parent);
    viewer.setModal(true);
    viewer.exec();
}

}  // namespace vistrel
