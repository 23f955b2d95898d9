/*
 * Builds the main window, connects its widgets and menu items to their handlers, and puts off
 * building the tree until the window has painted or the first input comes. The constructor makes
 * the controls and menus before it connects them. showAndActivate() then sets a StartupGuard on
 * the whole application, and the guard calls finishStartup(), which drops the guard and runs
 * Form_Activate(). After that, eventFilter() sees the events of the client surface and of the
 * tree's viewport first, for painting, the right button and drops.
 */
#include "mainwindow/frmVistrel.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QKeySequence>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/ShowFailure.h"
#include "library/ScreenSlots.h"
#include "platform/toolkit/TileBackground.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

namespace {

// left and top are in twips. The label is in no layout, so adjustSize() gives it the size of its
// caption in the font it has now; whoever changes the font later must call it again.
QLabel* makeLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(twipsPoint(left, top));
    label->adjustSize();
    return label;
}

// A caption of just "-" makes a separator. The name becomes the action's object name, by which it
// can be looked up; the menu owns the action.
QAction* addItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

}  // namespace

// Watches the whole application until the tree is first built: asks for the
// build once the window has painted, and builds at once on the first input.
class frmVistrel::StartupGuard : public QObject {
public:
    // build may be called more than once, by several paints queued before the first call runs or
    // by input that overtakes them, so it must do nothing after its first run.
    StartupGuard(QWidget* painted, std::function<void()> build) : painted_(painted), build_(std::move(build)) {}

protected:
    // Installed on the application, this sees the events of its widgets before they do. It returns
    // false in each case, so input that forced the build still reaches its receiver, which then
    // finds the tree built.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Paint:
            // A filter runs before the event is delivered, so a direct call would build the tree
            // ahead of the paint. The queued call waits for the event loop, and is dropped if the
            // guard is deleted first.
            if (watched == painted_) QMetaObject::invokeMethod(this, build_, Qt::QueuedConnection);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin: build_(); break;
        default: break;
        }
        return false;
    }

private:
    QWidget* painted_;
    std::function<void()> build_;
};

frmVistrel::frmVistrel(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QMainWindow(parent),
      values_(values),
      fs_(fs),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmVistrel"));
    setWindowTitle(QStringLiteral("Vistrel"));
    setWindowIcon(programWindowIcon());
    // Set before the controls are made: they inherit this font, and makeLabel() measures the
    // captions in it.
    setFont(classicDialogFont());
    useDesignColours(*this);
    // A fixed single border: no resizing, no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    buildMenus();
    // Comes last, as it uses the widgets and actions the two calls above make.
    connectHandlers();
    const fs::Environment environment = fs::Environment::fromProcess();
    // The log-on program is expected in the folder of this program's own executable, whatever the
    // working directory is.
    logonSetup = {environment.configHome / "autostart",
                  std::filesystem::path(QApplication::applicationDirPath().toStdString()) / "vistrel-logon"};
    stateHome = environment.stateHome;
    // The layout holds the window at its size hint, which follows from the surface's fixed size
    // and the menu bar, so it cannot be resized even where the window manager ignores the flags
    // above.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here because StartupGuard is a complete type only in this file. A window destroyed
// before its tree was built takes the guard with it, and a destroyed QObject stops being an event
// filter.
frmVistrel::~frmVistrel() = default;

void frmVistrel::buildControls() {
    surface = new QWidget(this);
    surface->setObjectName(QStringLiteral("client"));
    surface->setFixedSize(twips(8895), twips(5205));
    surface->setAutoFillBackground(true);
    // From here on eventFilter() is called for surface, though the tree does not exist yet.
    surface->installEventFilter(this);
    setCentralWidget(surface);

    // The pictures in the order of NodePicture's numbers.
    // Its pictures come with Form_Load, drawn while the window was built.
    TreeView1 = new NodeTree({}, surface);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(twipsRect(120, 120, 3735, 4815));
    // The image list's pictures are 32 x 32 pixels, and the tree shows them so.
    TreeView1->setIconSize(QSize(32, 32));

    // Hidden, this label holds the pixmap that Form_Paint() tiles. Its place lies inside the
    // tree's rectangle and it is made after the tree, so without hide() it would show on top of
    // it.
    picBackground = new QLabel(surface);
    picBackground->setObjectName(QStringLiteral("picBackground"));
    picBackground->setGeometry(twipsRect(2280, 3480, 135, 135));
    picBackground->hide();

    lblNewSet = makeLabel(surface, QStringLiteral("New Logo Settings"), 3960, 120);
    lblCurSet = makeLabel(surface, QStringLiteral("Current Logo Settings"), 3960, 2640);
    // makeLabel() sized these for the ordinary font, so they are measured again in the heading
    // font.
    for (QLabel* heading : {lblNewSet, lblCurSet}) {
        heading->setFont(headingFont());
        heading->adjustSize();
    }

    cmdSetCur = new QPushButton(QStringLiteral("Set as Current"), surface);
    cmdSetCur->setGeometry(twipsRect(7320, 120, 1455, 375));
    cmdRestore = new QPushButton(QStringLiteral("Restore originals"), surface);
    cmdRestore->setGeometry(twipsRect(7320, 2640, 1455, 375));

    constexpr std::array<int, 3> boxLeft{3960, 5640, 7320};
    constexpr std::array<int, 3> captionLeft{4320, 6000, 7680};
    // The lower half repeats the upper one 2520 twips further down: headings and buttons go from
    // 120 to 2640, boxes from 600 to 3120, captions from 2160 to 4680. Each caption starts 360
    // twips right of its box, as 4320 - 3960. The two arrays hold three positions, so kSlotCount
    // must not exceed 3.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // The length is passed along, so the caption's characters need no terminating zero.
        const QString caption = QString::fromUtf8(kScreenSlots[slot].caption.data(),
                                                  qsizetype(kScreenSlots[slot].caption.size()));
        imgNewLogos[slot] = new ImageBox(surface);
        imgNewLogos[slot]->setGeometry(QRect(twipsPoint(boxLeft[slot], 600), kPreviewSize));
        lblNewLogos[slot] = makeLabel(surface, caption, captionLeft[slot], 2160);
        imgCurLogos[slot] = new ImageBox(surface);
        imgCurLogos[slot]->setGeometry(QRect(twipsPoint(boxLeft[slot], 3120), kPreviewSize));
        lblCurLogos[slot] = makeLabel(surface, caption, captionLeft[slot], 4680);
        lblNewLogos[slot]->setAlignment(Qt::AlignHCenter);
        lblCurLogos[slot]->setAlignment(Qt::AlignHCenter);
    }
    setBackgroundColour(*surface, kDesignBackground);
}

void frmVistrel::buildMenus() {
    QMenuBar* bar = menuBar();
    // Its captions are drawn in the button text colour: black on our grey, whatever the theme.
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::ButtonText, colourFromNumber(kDesignText));
    bar->setPalette(barPalette);
    mnuLogo = bar->addMenu(QStringLiteral("&Vistrel"));
    mnuLogoNewSet = addItem(mnuLogo, "mnuLogoNewSet", QStringLiteral("&New Set..."));
    mnuLogoNewGroup = addItem(mnuLogo, "mnuLogoNewGroup", QStringLiteral("New &Group..."));
    mnuLogoAddToGroup = addItem(mnuLogo, "mnuLogoAddToGroup", QStringLiteral("&Add To Group..."));
    mnuLogoSeparate = addItem(mnuLogo, "mnuLogoSeparate", QStringLiteral("-"));
    mnuLogoDelSet = addItem(mnuLogo, "mnuLogoDelSet", QStringLiteral("&Delete Set"));
    mnuLogoLeaveOut = addItem(mnuLogo, "mnuLogoLeaveOut", QStringLiteral("&Leave Out of Random"));
    mnuLogoDelGroup = addItem(mnuLogo, "mnuLogoDelGroup", QStringLiteral("Delete Group"));
    mnuLogoRemGroup = addItem(mnuLogo, "mnuLogoRemGroup", QStringLiteral("Remove Group"));
    mnuLogoSeparate2 = addItem(mnuLogo, "mnuLogoSeparate2", QStringLiteral("-"));
    mnuLogoOriginal = addItem(mnuLogo, "mnuLogoOriginal", QStringLiteral("Remake &Original Set"));
    mnuLogoDefault = addItem(mnuLogo, "mnuLogoDefault", QStringLiteral("Create &Default Set..."));
    mnuLogoSeparate3 = addItem(mnuLogo, "mnuLogoSeparate3", QStringLiteral("-"));
    mnuLogoRandomize = addItem(mnuLogo, "mnuLogoRandomize", QStringLiteral("&Randomize Sets"));
    mnuLogoImport = addItem(mnuLogo, "mnuLogoImport", QStringLiteral("&Import Screens..."));
    mnuLogoUndo = addItem(mnuLogo, "mnuLogoUndo", QStringLiteral("&Undo Install"));
    mnuLogoUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Undo and Redo start disabled, and a disabled action ignores its shortcut too, so Ctrl+Z and
    // Ctrl+Shift+Z do nothing until the items are enabled.
    mnuLogoUndo->setEnabled(false);
    mnuLogoRedo = addItem(mnuLogo, "mnuLogoRedo", QStringLiteral("R&edo Install"));
    mnuLogoRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    mnuLogoRedo->setEnabled(false);
    mnuLogoDrive = addItem(mnuLogo, "mnuLogoDrive", QStringLiteral("&Windows Drive..."));
    mnuLogoSeparate4 = addItem(mnuLogo, "mnuLogoSeparate4", QStringLiteral("-"));
    mnuLogoExit = addItem(mnuLogo, "mnuLogoExit", QStringLiteral("E&xit"));
    // These start out of sight, while New Set and New Group stay. Their twins in the pop-up below
    // are not hidden here.
    for (QAction* hidden :
         {mnuLogoAddToGroup, mnuLogoSeparate, mnuLogoDelSet, mnuLogoLeaveOut, mnuLogoDelGroup, mnuLogoRemGroup})
        hidden->setVisible(false);
    mnuLogoRandomize->setCheckable(true);
    // Sets the starting mark without running the handler: setChecked() does not emit triggered,
    // the signal connectHandlers() listens to.
    mnuLogoRandomize->setChecked(true);

    mnuCustomize = bar->addMenu(QStringLiteral("&Customize"));
    mnuCustomizeColors = mnuCustomize->addMenu(QStringLiteral("&Colors"));
    mnuCustomizeColorsBackground = addItem(mnuCustomizeColors, "mnuCustomizeColorsBackground", QStringLiteral("&Background"));
    mnuCustomizeColorsHeadings = addItem(mnuCustomizeColors, "mnuCustomizeColorsHeadings", QStringLiteral("&Headings"));
    mnuCustomizeColorsImageLabels =
        addItem(mnuCustomizeColors, "mnuCustomizeColorsImageLabels", QStringLiteral("&Image Labels"));
    mnuCustomizeBackgroundImage = addItem(mnuCustomize, "mnuCustomizeBackgroundImage", QStringLiteral("&Background Image"));

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", QStringLiteral("&About"));

    // Not added to the menu bar; the window is its parent and deletes it.
    mnuTree = new QMenu(QStringLiteral("Tree Popup"), this);
    mnuTreeNewSet = addItem(mnuTree, "mnuTreeNewSet", QStringLiteral("&New Set..."));
    mnuTreeNewGroup = addItem(mnuTree, "mnuTreeNewGroup", QStringLiteral("New &Group..."));
    mnuTreeAddToGroup = addItem(mnuTree, "mnuTreeAddToGroup", QStringLiteral("&Add To Group..."));
    mnuTreeSeparate = addItem(mnuTree, "mnuTreeSeparate", QStringLiteral("-"));
    mnuTreeDelSet = addItem(mnuTree, "mnuTreeDelSet", QStringLiteral("&Delete Set"));
    mnuTreeLeaveOut = addItem(mnuTree, "mnuTreeLeaveOut", QStringLiteral("&Leave Out of Random"));
    mnuTreeDelGroup = addItem(mnuTree, "mnuTreeDelGroup", QStringLiteral("Delete Group"));
    mnuTreeRemGroup = addItem(mnuTree, "mnuTreeRemGroup", QStringLiteral("Remove Group"));
    for (QAction* mark : {mnuLogoLeaveOut, mnuTreeLeaveOut}) mark->setCheckable(true);

}

void frmVistrel::connectHandlers() {
    connect(mnuLogoExit, &QAction::triggered, this, &frmVistrel::mnuLogoExit_Click);
    connect(TreeView1, &NodeTree::nodeChosen, this, &frmVistrel::TreeView1_NodeClick);
    // In a scroll area the mouse events go to the viewport, so a filter on TreeView1 itself would
    // miss them.
    TreeView1->viewport()->installEventFilter(this);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // slot is captured by value, so each box keeps its own number after the loop.
        connect(imgNewLogos[slot], &ImageBox::mouseMoved, this, [this, slot] { imgNewLogos_MouseMove(slot); });
        connect(imgCurLogos[slot], &ImageBox::mouseMoved, this, [this, slot] { imgCurLogos_MouseMove(slot); });
        connect(imgNewLogos[slot], &ImageBox::doubleClicked, this, [this, slot] { imgNewLogos_DblClick(slot); });
        connect(imgCurLogos[slot], &ImageBox::doubleClicked, this, [this, slot] { imgCurLogos_DblClick(slot); });
    }
    // The handler decides the mark itself, from the state it had before the click.
    connect(mnuLogoRandomize, &QAction::triggered, this, [this](bool nowChecked) {
        // Qt flips the mark before it emits triggered. With the mark set, a click gives nowChecked
        // false, and this line sets it again so that the handler sees the state before the click.
        // setChecked() emits no triggered, so the lambda does not call itself.
        mnuLogoRandomize->setChecked(!nowChecked);
        mnuLogoRandomize_Click();
    });
    connect(mnuCustomizeColorsBackground, &QAction::triggered, this, &frmVistrel::mnuCustomizeColorsBackground_Click);
    connect(mnuCustomizeColorsHeadings, &QAction::triggered, this, &frmVistrel::mnuCustomizeColorsHeadings_Click);
    connect(mnuCustomizeColorsImageLabels, &QAction::triggered, this, &frmVistrel::mnuCustomizeColorsImageLabels_Click);
    connect(mnuCustomizeBackgroundImage, &QAction::triggered, this, &frmVistrel::mnuCustomizeBackgroundImage_Click);
    connect(cmdSetCur, &QPushButton::clicked, this, &frmVistrel::cmdSetCur_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmVistrel::cmdRestore_Click);
    connect(mnuLogoNewSet, &QAction::triggered, this, &frmVistrel::mnuLogoNewSet_Click);
    connect(mnuLogoNewGroup, &QAction::triggered, this, &frmVistrel::mnuLogoNewGroup_Click);
    connect(mnuLogoAddToGroup, &QAction::triggered, this, &frmVistrel::mnuLogoAddToGroup_Click);
    connect(mnuLogoDelSet, &QAction::triggered, this, &frmVistrel::mnuLogoDelSet_Click);
    connect(mnuLogoDelGroup, &QAction::triggered, this, &frmVistrel::mnuLogoDelGroup_Click);
    connect(mnuLogoRemGroup, &QAction::triggered, this, &frmVistrel::mnuLogoRemGroup_Click);
    connect(mnuLogoOriginal, &QAction::triggered, this, &frmVistrel::mnuLogoOriginal_Click);
    connect(mnuLogoDefault, &QAction::triggered, this, &frmVistrel::mnuLogoDefault_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmVistrel::mnuHelpAbout_Click);
    connect(mnuLogoImport, &QAction::triggered, this, &frmVistrel::mnuLogoImport_Click);
    connect(mnuLogoDrive, &QAction::triggered, this, &frmVistrel::mnuLogoDrive_Click);
    // Lets drags come to the tree; eventFilter() hands the viewport's events to TreeView1_Drop().
    TreeView1->setAcceptDrops(true);
    connect(mnuLogoUndo, &QAction::triggered, this, &frmVistrel::mnuLogoUndo_Click);
    connect(mnuLogoRedo, &QAction::triggered, this, &frmVistrel::mnuLogoRedo_Click);
    // Another program may have installed since: the item tells what is there to undo now.
    connect(mnuLogo, &QMenu::aboutToShow, this, &frmVistrel::refreshUndo);
    // The handler sets the marks of both items from what it stored.
    for (QAction* mark : {mnuLogoLeaveOut, mnuTreeLeaveOut}) {
        connect(mark, &QAction::triggered, this, [this, mark](bool nowChecked) {
            // Only the clicked item was flipped by Qt. With its mark put back, a handler that
            // stores nothing leaves the mark as it was.
            mark->setChecked(!nowChecked);
            mnuLogoLeaveOut_Click();
        });
    }
    // Each pop-up item runs the handler of the first-menu item it stands for.
    const std::pair<QAction*, QAction*> standsFor[] = {
        {mnuTreeNewSet, mnuLogoNewSet}, {mnuTreeNewGroup, mnuLogoNewGroup}, {mnuTreeAddToGroup, mnuLogoAddToGroup},
        {mnuTreeDelSet, mnuLogoDelSet}, {mnuTreeDelGroup, mnuLogoDelGroup}, {mnuTreeRemGroup, mnuLogoRemGroup}};
    // trigger() emits the menu item's own signal, so the handler connected above runs. Leave Out
    // of Random is not in the table: it is checkable, and trigger() would flip the other item's
    // mark as well.
    for (auto [popupItem, menuItem] : standsFor) connect(popupItem, &QAction::triggered, menuItem, &QAction::trigger);
}

// Sizes the window before placing it, since the centring needs its final size, and shows it last.
// Without a primary screen the position is left to the window system.
void frmVistrel::showAndActivate() {
    adjustSize();
    if (QScreen* screen = QApplication::primaryScreen()) {
        // On an available area of 1920 x 1040 at 0,0 a frame of 600 x 400 gets its top left corner
        // at 660,320.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The window appears at once and its tree is built right after the first
    // paint; input that comes sooner builds it first, so that nothing acts on
    // a tree that is not there yet.
    startupGuard_ = std::make_unique<StartupGuard>(surface, [this] { finishStartup(); });
    // Must come before show(), or the first paint could pass unseen. The application is watched
    // rather than the window, so that input to the menus and the other widgets counts too.
    qApp->installEventFilter(startupGuard_.get());
    show();
}

// True from showAndActivate() until finishStartup() lets the guard go; false before that as well.
bool frmVistrel::startupPending() const { return startupGuard_ != nullptr; }

// Called by the guard for a paint or for input, whichever comes first. Later calls find
// startupGuard_ empty and return, so Form_Activate() runs once for each guard.
void frmVistrel::finishStartup() {
    if (!startupGuard_) return;
    qApp->removeEventFilter(startupGuard_.get());
    // It may be what called: it goes once its event is handled.
    startupGuard_.release()->deleteLater();
    // Runs after the guard is off, so that events handled while the tree is built cannot start a
    // second build.
    Form_Activate();
}

// Leaves the event loop directly; the window is sent no close event.
void frmVistrel::mnuLogoExit_Click() { QApplication::exit(0); }

bool frmVistrel::event(QEvent* event) {
    // Activation also comes when a dialog of this program closes, not just on return from another
    // program, so this call is made often.
    if (event->type() == QEvent::WindowActivate) followInstalledScreens();
    return QMainWindow::event(event);
}

// Returning true keeps an event from the watched widget; whatever is not taken here goes on to it
// by way of the base class.
bool frmVistrel::eventFilter(QObject* watched, QEvent* event) {
    // Runs before surface handles its own paint event, which still follows.
    if (watched == surface && event->type() == QEvent::Paint) Form_Paint();

    // surface is watched before the tree is made, hence the test of TreeView1.
    if (TreeView1 && watched == TreeView1->viewport()) {
        // The right button never moves the selection: the pop-up offers the
        // commands of the selected node, wherever the pointer is.
        const QEvent::Type type = event->type();
        const bool mouseButton = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                                 type == QEvent::MouseButtonRelease;
        // Only a mouse-button event is a QMouseEvent.
        const bool right = mouseButton && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        // The press and the double click are swallowed so that the tree never sees them; the
        // pop-up waits for the release.
        if (right && type != QEvent::MouseButtonRelease) return true;
        if (right) {
            TreeView1_MouseUp(2);
            return true;
        }
        if (TreeView1_Drop(event)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Until a background is chosen the label has no picture and a null pixmap is handed on, so
// TileBackground() has to accept one.
void frmVistrel::Form_Paint() { TileBackground(*this, *surface, picBackground->pixmap()); }

// The message is what, an empty line, then the error's text. Only the error goes through
// shownText(), so what must already be fit to show.
void frmVistrel::reportFailure(const QString& what, const fs::Error& error) {
    dialogs_.message(failureMessage(what + QStringLiteral("\n\n") + shownText(error.message())));
}

}  // namespace vistrel
