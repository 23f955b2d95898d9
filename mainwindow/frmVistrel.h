#pragma once
// The main window: the library tree on the left, the selected set's screens
// above ("New Logo Settings") and the installed screens below ("Current Logo
// Settings"), with the menus of every library command.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <array>
#include <memory>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/SetList.h"
#include "library/Settings.h"
#include "library/commands/InstallStep.h"
#include "library/commands/Originals.h"
#include "mainwindow/PicturesAhead.h"
#include "mainwindow/ScanAhead.h"
#include "mainwindow/TreeNodes.h"
#include "finder/FindPlaces.h"
#include "platform/fs/FileSystem.h"
#include "platform/shell/AutostartEntry.h"
#include "platform/shell/Trash.h"
#include "platform/toolkit/Activation.h"
#include "platform/toolkit/DialogService.h"
#include "platform/toolkit/ImageBox.h"
#include "platform/toolkit/NodeTree.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

enum class NodeKind { Root, Group, Set };

class frmVistrel : public QMainWindow, public Activatable {
    Q_OBJECT
public:
    frmVistrel(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent = nullptr);
    ~frmVistrel() override;

    // The installed screens read ahead for the lower previews, from the
    // locations fixProgramValues gives, and the tree's pictures drawn ahead.
    // Form_Load takes them.
    static PicturesAhead makePicturesAhead(const ProgramValues& values, const fs::FileSystem& fs);
    void usePicturesAhead(PicturesAhead pictures) { picturesAhead_ = std::move(pictures); }
    // The library scanned ahead, for the first build of the tree.
    void useScanAhead(ScanAhead scan) { scanAhead_ = std::move(scan); }

    // Loads the window while it is hidden: program-wide values, saved
    // appearance, installed screens and the first-use capture of the Originals.
    void Form_Load();
    void Form_Activate() override;
    // Shows the window centred on the screen and activates it: the tree is
    // built once the window has painted, or at the first input if sooner.
    void showAndActivate();
    // Between showAndActivate() and the first build of the tree.
    bool startupPending() const;

    void mnuLogoExit_Click();

    // The tree and the selection.
    void TreeView1_NodeClick();
    void TreeView1_MouseUp(int button);
    void imgNewLogos_MouseMove(int index);
    void imgCurLogos_MouseMove(int index);
    void mnuLogoNewSet_Click();
    void mnuLogoNewGroup_Click();
    void mnuLogoAddToGroup_Click();

    // Installing screens.
    void cmdSetCur_Click();
    void cmdRestore_Click();

    // Deleting sets and groups, dissolving a group, the Originals and Default
    // sets, and the About box.
    void mnuLogoDelSet_Click();
    void mnuLogoDelGroup_Click();
    void mnuLogoRemGroup_Click();
    void mnuLogoOriginal_Click();
    void mnuLogoDefault_Click();
    void mnuHelpAbout_Click();
    // Where Delete Set and Delete Group put what they delete: the desktop's
    // trash (tests point it at a temporary folder).
    Trash trash{fs::Environment::fromProcess().dataHome};

    // The randomize-at-log-on switch, and where its autostart entry goes.
    void mnuLogoRandomize_Click();
    LogonSetup logonSetup;

    // Screen packs, folders and pictures made into sets: chosen in a file
    // dialog, or dropped onto the tree (onto a group: into it).
    void mnuLogoImport_Click();
    void importScreens(const std::vector<std::filesystem::path>& paths, const std::string& groupKey);
    // The selected set or group left out of the random draw, or taken back in.
    void mnuLogoLeaveOut_Click();
    // The screens from before the last install put back; where the history lies.
    void mnuLogoUndo_Click();
    void mnuLogoRedo_Click();
    std::filesystem::path stateHome;

    // Which disk is drive C:, chosen in the Windows Drive window; the file
    // system and the values that hang on the drive are made afresh for it.
    // driveSettings says where drives.ini lies, findPlaces where the look
    // for disks looks (tests point both at temporary folders).
    void mnuLogoDrive_Click();
    // Windows' start-up screen turned on or off on drive C:, as the Windows
    // Drive window's check box asked, through the one install step.
    void applyStartupScreen(bool on);
    fs::Environment driveSettings = fs::Environment::fromProcess();
    finder::FindPlaces findPlaces = finder::FindPlaces::fromProcess();

    // The full-size viewer.
    void imgCurLogos_DblClick(int index);
    void imgNewLogos_DblClick(int index);

    // Appearance.
    void mnuCustomizeColorsBackground_Click();
    void mnuCustomizeColorsHeadings_Click();
    void mnuCustomizeColorsImageLabels_Click();
    void mnuCustomizeBackgroundImage_Click();

    // Controls, by the names the rest of the program knows them by.
    QWidget* surface = nullptr;  // the client area
    NodeTree* TreeView1 = nullptr;
    QLabel* picBackground = nullptr;
    QLabel* lblNewSet = nullptr;
    QLabel* lblCurSet = nullptr;
    QPushButton* cmdSetCur = nullptr;
    QPushButton* cmdRestore = nullptr;
    std::array<ImageBox*, 3> imgNewLogos{};
    std::array<ImageBox*, 3> imgCurLogos{};
    std::array<QLabel*, 3> lblNewLogos{};
    std::array<QLabel*, 3> lblCurLogos{};

    QMenu* mnuLogo = nullptr;
    QAction* mnuLogoNewSet = nullptr;
    QAction* mnuLogoNewGroup = nullptr;
    QAction* mnuLogoAddToGroup = nullptr;
    QAction* mnuLogoSeparate = nullptr;
    QAction* mnuLogoDelSet = nullptr;
    QAction* mnuLogoLeaveOut = nullptr;
    QAction* mnuLogoDelGroup = nullptr;
    QAction* mnuLogoRemGroup = nullptr;
    QAction* mnuLogoSeparate2 = nullptr;
    QAction* mnuLogoOriginal = nullptr;
    QAction* mnuLogoDefault = nullptr;
    QAction* mnuLogoSeparate3 = nullptr;
    QAction* mnuLogoRandomize = nullptr;
    QAction* mnuLogoImport = nullptr;
    QAction* mnuLogoUndo = nullptr;
    QAction* mnuLogoRedo = nullptr;
    QAction* mnuLogoDrive = nullptr;
    QAction* mnuLogoSeparate4 = nullptr;
    QAction* mnuLogoExit = nullptr;
    QMenu* mnuCustomize = nullptr;
    QMenu* mnuCustomizeColors = nullptr;
    QAction* mnuCustomizeColorsBackground = nullptr;
    QAction* mnuCustomizeColorsHeadings = nullptr;
    QAction* mnuCustomizeColorsImageLabels = nullptr;
    QAction* mnuCustomizeBackgroundImage = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuTree = nullptr;  // never in the menu bar: the tree's pop-up menu
    QAction* mnuTreeNewSet = nullptr;
    QAction* mnuTreeNewGroup = nullptr;
    QAction* mnuTreeAddToGroup = nullptr;
    QAction* mnuTreeSeparate = nullptr;
    QAction* mnuTreeDelSet = nullptr;
    QAction* mnuTreeLeaveOut = nullptr;
    QAction* mnuTreeDelGroup = nullptr;
    QAction* mnuTreeRemGroup = nullptr;

    // Key of the selected node; "" after every rebuild of the tree.
    std::string SelectedKey;
    // How many folders the tree can list (lowered by tests).
    int setListLimit = kMaxSetCount;
    // What the last rebuild's scan saw, so that the next one lists again only
    // the folders changed since (tests lower its margin).
    SetListMemory scanMemory;

signals:
    // Form_Activate has built the tree afresh.
    void treeRebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Back from another application: the lower previews follow what another
    // program (the Randomizer, vistrel, a virtual machine) installed meanwhile.
    bool event(QEvent* event) override;

private:
    static constexpr QSize kPreviewSize{twips(1455), twips(1455)};  // each of the six previews

    void buildControls();
    void buildMenus();
    void showNodePictures();
    void applySavedAppearance();
    void showInstalledScreens(const std::array<bool, kSlotCount>& found);
    // The installed screens made plain, and the Originals saved when the
    // library has none, as every program that installs begins.
    InstalledScreens prepareInstalled();
    void Form_Paint();
    void reportFailure(const QString& what, const fs::Error& error);
    // Undo Install is offered while the history holds an install to undo,
    // Redo Install while it holds an undo to redo.
    void refreshUndo();
    // What a change of the installed screens did, told and shown: one
    // message for a refusal, one for the slots that failed, the notices,
    // and the lower previews as the drive holds them now.
    void showChange(const InstallDone& done, bool showOriginals = false);
    // The lower previews shown afresh when a file that holds an installed
    // screen has changed since they were last shown (a stat of each, nothing
    // read otherwise); the tree and the selection are left alone.
    void followInstalledScreens();
    // What the lower previews were last shown from, to tell a change by.
    void noteInstalledShown();
    std::array<std::optional<fs::FileStamp>, kSlotCount> installedShown_{};
    bool loaded_ = false;
    std::optional<unsigned> chooseCustomColour();
    // Stores the keys of section "Colors" as one write; a failure is told once.
    void saveSettings(const std::vector<IniChange>& changes);
    void connectHandlers();
    void finishStartup();
    // Works on the drives drives.ini maps now: the file system, the values
    // fixed from it, the installed screens shown; false when it cannot, as told.
    bool useDrivesNow();
    // Files and folders dragged over the tree or dropped onto it; true when taken.
    bool TreeView1_Drop(QEvent* event);

    ProgramValues& values_;
    fs::FileSystem& fs_;
    DialogService& dialogs_;
    // The set whose screens the upper previews show; "" when they show none.
    std::string previewedKey_;
    PicturesAhead picturesAhead_;  // until Form_Load shows them
    ScanAhead scanAhead_;          // until the first build of the tree
    int reportedLeftOut_ = 0;  // folders past the list's limit, last told to the user
    std::string reportedSettings_;  // why logo.ini cannot be read, last told to the user
    class StartupGuard;
    std::unique_ptr<StartupGuard> startupGuard_;  // until the tree is first built
};

}  // namespace vistrel
