/*
 * Lets the user pick the disk or folder that becomes drive C: and writes that choice to the
 * settings. A worker thread looks for disks from the moment the window is made and hands progress
 * and results back as queued calls, so the controls are touched on the window's thread alone.
 * Disks the user points at are kept apart from those the look found and are listed before them.
 * Highlighting a row decides whether OK is enabled, and OK checks the disk again before it writes
 * anything.
 */
#include "dialogs/frmDrive.h"

#include <QApplication>
#include <memory>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "finder/CandidateText.h"
#include "finder/DiskProbe.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/ShownText.h"
#include "platform/toolkit/Pictures.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect at, bool wrap = false) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(at);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect at) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(at);
    return button;
}

// Unknown counts as an image here, so code that shows the kind or size has to test for it
// separately.
bool isImage(const finder::Candidate& c) { return c.kind != finder::DiskKind::Folder; }

// What checkDrive reads: the path, and "#N" for a partition of an image.
std::string driveText(const finder::Candidate& c) {
    // Partition 0 stands for a bare volume and gets no suffix: partition 2 of /d/win.img gives
    // "/d/win.img#2", a bare volume in the same file just "/d/win.img". showScreens also uses this
    // text as its cache key.
    const finder::FatVolumeLook* volume = c.driveVolume();
    const int partition = volume ? volume->partition : 0;
    return c.path.string() + (isImage(c) && partition > 0 ? "#" + std::to_string(partition) : std::string());
}

QString rowText(const finder::Candidate& c) {
    // A path that ends in a slash, such as "/mnt/c/", has an empty filename, so the whole path is
    // shown instead.
    QString name = text(fs::escapedText(c.path.filename().empty() ? c.path.string() : c.path.filename().string()));
    const finder::FatVolumeLook* volume = c.driveVolume();
    // This test must come first: the lines after it read through volume, which may be null.
    if (!c.problem.empty() || !volume) return name + QStringLiteral(" (cannot be used)");
    if (volume->system == WindowsSystem::Dos) return name + QStringLiteral(" (DOS)");
    if (volume->system == WindowsSystem::Windows3) return name + QStringLiteral(" (Windows 3.x)");
    if (volume->windowsFolder.empty()) return name + QStringLiteral(" (no Windows)");
    // Which Windows 95, 98 or ME, where the disk tells.
    const std::string& version = volume->version.name;
    // The version is added only when it is known: "win.img (C:\WINDOWS)" without one, and a comma
    // and the version's name after the folder with one.
    return name + QStringLiteral(" (") + text(fs::shownPath(volume->windowsFolder)) +
           (version.empty() ? QString() : QStringLiteral(", ") + text(version)) + QLatin1Char(')');
}

// The volume whose MSDOS.SYS holds Windows' start-up switch: of Windows 95, 98 or ME.
bool hasStartupSwitch(const finder::FatVolumeLook* volume) {
    return volume && volume->system == WindowsSystem::Windows9x;
}

// Why the candidate cannot be drive C:, or "" when it can.
std::string cannotBeDriveC(const finder::Candidate& c) {
    // The order matters: a problem found with the disk as a whole outranks what its volumes say,
    // and the null test guards the last line. Callers that get "" back may therefore use
    // driveVolume() without testing it.
    if (!c.problem.empty()) return c.problem;
    const finder::FatVolumeLook* volume = c.driveVolume();
    if (!volume) return "it holds no FAT file system that can be read";
    return volume->notForScreens();
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // Equal paths match even when nothing exists there. Otherwise the file system decides, so a
    // link and its target match; with the error code, a path that cannot be looked up counts as
    // different instead of throwing.
    return a == b || std::filesystem::equivalent(a, b, ec);
}

// The candidate as drive C: is now: the same disk, with only the partition
// drives.ini names when that is not the one the window would take.
std::optional<finder::Candidate> asMapped(const finder::Candidate& c, const fs::Mount& mount) {
    if (!sameFile(c.path, mount.host)) return std::nullopt;
    const finder::FatVolumeLook* volume = c.driveVolume();
    // The candidate comes back unchanged for a folder, for a mapping that names no partition, and
    // when the window would take the mapped partition anyway.
    if (!mount.image || mount.partition == 0 || (volume && volume->partition == mount.partition)) return c;
    finder::Candidate only = c;
    // With partitions 1 and 2 on the disk, 1 being the one the window would take and 2 the one
    // mapped, the copy keeps only 2. The caller sees from the smaller number of volumes that the
    // candidate was narrowed.
    std::erase_if(only.volumes, [&](const finder::FatVolumeLook& v) { return v.partition != mount.partition; });
    if (only.volumes.empty() && only.problem.empty()) only.problem = "its partition " + std::to_string(mount.partition) + " holds no FAT file system that can be read";
    for (finder::FatVolumeLook& v : only.volumes) v.bootable = true;  // as drives.ini has it
    return only;
}

}  // namespace

// current_ is read from the member settings_, not from the parameter settings, which has been
// moved from by then.
frmDrive::frmDrive(fs::Environment settings, finder::FindPlaces places, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), places_(std::move(places)), dialogs_(dialogs),
      current_(finder::chosenDrive(settings_, 'C')) {
    setObjectName(QStringLiteral("frmDrive"));
    setWindowTitle(QStringLiteral("Windows Drive"));
    setWindowIcon(programWindowIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(classicDialogFont());
    useDesignColours(*this);
    // The layout is in twips with a margin of 120: the left column runs from 120 to 4095, the
    // right one from 4320 to 7695, and 7695 + 120 gives the width of 7815.
    setFixedSize(twips(7815), twips(4695));

    lblFound = makeLabel(this, "lblFound", QStringLiteral("Windows 95 disks found:"), twipsRect(120, 120, 3975, 255));
    lstCandidates = new QListWidget(this);
    lstCandidates->setObjectName(QStringLiteral("lstCandidates"));
    lstCandidates->setGeometry(twipsRect(120, 420, 3975, 3015));
    lblLook = makeLabel(this, "lblLook", QString(), twipsRect(120, 3540, 3975, 255));
    prgLook = new QProgressBar(this);
    prgLook->setObjectName(QStringLiteral("prgLook"));
    prgLook->setGeometry(twipsRect(120, 3840, 2655, 255));
    prgLook->setTextVisible(false);
    cmdStop = makeButton(this, "cmdStop", QStringLiteral("Stop"), twipsRect(2880, 3780, 1215, 375));
    cmdOtherFolder = makeButton(this, "cmdOtherFolder", QStringLiteral("Other &Folder..."), twipsRect(120, 4200, 1935, 375));
    cmdOtherImage = makeButton(this, "cmdOtherImage", QStringLiteral("Other Disk &Image..."), twipsRect(2160, 4200, 1935, 375));

    lblPath = makeLabel(this, "lblPath", QString(), twipsRect(4320, 120, 3375, 495), true);
    lblKind = makeLabel(this, "lblKind", QString(), twipsRect(4320, 660, 3375, 255));
    lblPartition = makeLabel(this, "lblPartition", QString(), twipsRect(4320, 960, 3375, 255));
    lblWindows = makeLabel(this, "lblWindows", QString(), twipsRect(4320, 1260, 3375, 495), true);
    const char* const captions[] = {"Logo.sys", "Logow.sys", "Logos.sys"};
    for (int slot = 0; slot < 3; ++slot) {
        // A step of 1170 for boxes 1035 wide leaves gaps of 135, and the third box ends at 4320 +
        // 2340 + 1035 = 7695, the right edge of the column.
        imgScreens[slot] = new ImageBox(this);
        imgScreens[slot]->setGeometry(twipsRect(4320 + 1170 * slot, 1860, 1035, 780));
        lblScreens[slot] = makeLabel(this, "lblScreens", QLatin1String(captions[slot]),
                                     twipsRect(4320 + 1170 * slot, 2700, 1035, 255));
        lblScreens[slot]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    lblNote = makeLabel(this, "lblNote",
                        QStringLiteral("OK makes the highlighted disk drive C:, where Vistrel installs screens."),
                        twipsRect(4320, 3120, 3375, 735), true);
    // Below the note, above OK: nothing else moves for it.
    chkStartupScreen = new QCheckBox(QStringLiteral("Windows shows its &start-up screen"), this);
    chkStartupScreen->setObjectName(QStringLiteral("chkStartupScreen"));
    chkStartupScreen->setGeometry(twipsRect(4320, 3870, 3375, 285));
    chkStartupScreen->setToolTip(QStringLiteral(
        "Unchecked, MSDOS.SYS holds Logo=0, and Windows shows no start-up screen, whatever is installed. "
        "A change is made when OK makes the disk drive C:, and Undo Install takes it back."));
    chkStartupScreen->hide();
    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"), twipsRect(4320, 4200, 1215, 375));
    cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("Cancel"), twipsRect(6480, 4200, 1215, 375));
    cmdOK->setDefault(true);
    // OK stays off until lstCandidates_Click finds a usable disk highlighted.
    cmdOK->setEnabled(false);

    connect(lstCandidates, &QListWidget::currentRowChanged, this, &frmDrive::lstCandidates_Click);
    connect(lstCandidates, &QListWidget::itemActivated, this, &frmDrive::cmdOK_Click);
    connect(cmdOtherFolder, &QPushButton::clicked, this, &frmDrive::cmdOtherFolder_Click);
    connect(cmdOtherImage, &QPushButton::clicked, this, &frmDrive::cmdOtherImage_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmDrive::cmdStop_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDrive::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDrive::cmdCancel_Click);
    // This comes last because the worker's calls reach controls made above. Being queued, they run
    // only once the event loop does.
    startLook();
}

frmDrive::~frmDrive() {
    // The flag goes up before the join, so that the look ends at its next progress report rather
    // than running to its end. The join itself is needed because the worker uses this object, and
    // because destroying a thread that is still joinable ends the program.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void frmDrive::startLook() {
    lblLook->setText(QStringLiteral("Looking for Windows 95 disks..."));
    // A range of 0 to 0 makes the bar show activity without a measure, until a report brings a
    // total.
    prgLook->setRange(0, 0);
    lstCandidates->setFocus();
    // The look reads many files; the window stays answering meanwhile. What
    // it tells comes back to this thread as queued calls, which are dropped
    // if the window has gone.
    worker_ = std::thread([this, places = places_, current = current_] {
        // This runs on the worker thread. The step's text is copied into the queued call, which
        // may run after the report is gone; the value returned tells the look whether to go on.
        const finder::FindObserver observer = [this](const finder::FindProgress& at) {
            QMetaObject::invokeMethod(
                this, [this, step = std::string(at.step), done = at.done, total = at.total] { showProgress(step, done, total); },
                Qt::QueuedConnection);
            return !stop_;
        };
        // Only the worker changes the result, and only before it queues showFound. The shared
        // pointer then keeps it alive until that call has run.
        auto found = std::make_shared<finder::FindResult>(finder::findWindowsDisks(places, observer));
        // The drive C: of now, found or looked at here, is the one highlighted,
        // with why it cannot be used as drives.ini maps it.
        int row = -1;
        std::string unusable;
        if (current) {
            // The table holds the mapping of drive C: alone, so a failure here cannot come from
            // another drive.
            fs::MountTable alone;
            alone.mounts.push_back(*current);
            if (const fs::Status usable = fs::FileSystem(alone).checkDrives(); !usable) unusable = usable.error().reason;
        }
        // An unusable drive C: takes the place of any entry for the same file and goes to the
        // front with its reason. Its volumes are emptied so that the row describes no partition
        // beside that reason. After a stopped look nothing is added, and row stays -1.
        if (current && !found->stopped && !unusable.empty()) {
            finder::Candidate now = finder::probeDisk(current->host);
            now.volumes.clear();
            now.problem = unusable;
            now.foundBy.push_back({"drive C: now", {}});
            std::erase_if(found->candidates, [&](const finder::Candidate& c) { return sameFile(c.path, current->host); });
            found->candidates.insert(found->candidates.begin(), std::move(now));
            row = 0;
        }
        if (current && !found->stopped && row < 0) {
            for (std::size_t i = 0; i < found->candidates.size() && row < 0; ++i) {
                auto mapped = asMapped(found->candidates[i], *current);
                if (!mapped) continue;
                // An equal count means that the entry already stands for drive C: as mapped, and
                // it is highlighted where it is. A narrowed copy goes to the front as a row of its
                // own and leaves the full entry in the list, so the disk can still be chosen with
                // its usual partition. Setting row also ends the loop, which matters after the
                // insertion has moved the elements.
                if (mapped->volumes.size() == found->candidates[i].volumes.size()) {
                    row = int(i);
                } else {
                    mapped->foundBy.insert(mapped->foundBy.begin(), {"drive C: now", {}});
                    found->candidates.insert(found->candidates.begin(), std::move(*mapped));
                    row = 0;
                }
            }
            // The look did not come across the present drive C:, so it is probed here and listed
            // all the same.
            if (row < 0) {
                finder::Candidate now = finder::probeDisk(current->host);
                if (auto mapped = asMapped(now, *current)) now = std::move(*mapped);
                now.foundBy.push_back({"drive C: now", {}});
                found->candidates.insert(found->candidates.begin(), std::move(now));
                row = 0;
            }
        }
        QMetaObject::invokeMethod(this, [this, found, row] { showFound(*found, row); }, Qt::QueuedConnection);
    });
}

void frmDrive::showProgress(const std::string& step, std::size_t done, std::size_t total) {
    // Once the results are in, a late report must not overwrite the summary.
    if (lookDone_) return;
    lblLook->setText(text(step) + QStringLiteral("..."));
    prgLook->setRange(0, int(total));
    prgLook->setValue(int(done));
}

void frmDrive::showFound(const finder::FindResult& found, int currentRow) {
    // The worker queues this call as its last step, so the join hardly waits. It also leaves
    // nothing for the destructor to join.
    if (worker_.joinable()) worker_.join();
    lookDone_ = true;
    found_ = found.candidates;
    currentRow_ = currentRow;
    prgLook->hide();
    cmdStop->hide();
    const std::size_t usable = std::count_if(found_.begin(), found_.end(), [](const finder::Candidate& c) {
        return cannotBeDriveC(c).empty();
    });
    QString summary = found_.empty() ? QStringLiteral("No Windows 95 disk was found.")
                                     : QStringLiteral("%1 found, %2 usable.").arg(found_.size()).arg(usable);
    // The first letter is lowered to continue the sentence: "Stopped; no Windows 95 disk was
    // found." A summary that starts with a number reads "Stopped; 3 found, 1 usable."
    if (found.stopped) summary = QStringLiteral("Stopped; ") + summary.front().toLower() + summary.mid(1);
    lblLook->setText(summary);
    QStringList notes;
    for (const std::string& note : found.notes) notes << text(fs::escapedText(note));
    lblLook->setToolTip(notes.join(QLatin1Char('\n')));
    // What the user highlighted meanwhile stays; else the drive C: of now, else the first.
    int highlight = lstCandidates->currentRow();
    // currentRow_ counts within found_, and the user's own disks are listed before those: with one
    // such disk and currentRow_ 2, row 3 is highlighted. A row highlighted during the look is one
    // of the user's own and keeps its number.
    if (highlight < 0) highlight = currentRow_ >= 0 ? int(pointedAt_.size()) + currentRow_ : 0;
    listCandidates(highlight);
    emit lookFinished();
}

void frmDrive::listCandidates(int highlight) {
    // Row N of the list is candidates[N]; the other methods rely on this, so both are rebuilt
    // together.
    candidates = pointedAt_;
    candidates.insert(candidates.end(), found_.begin(), found_.end());
    // Clearing and filling the list would signal row changes while it is half built. The signals
    // are held back, and the details are brought up to date by the one call at the end, which also
    // clears them when the list is empty.
    const QSignalBlocker quiet(lstCandidates);
    lstCandidates->clear();
    for (const finder::Candidate& c : candidates) {
        auto* item = new QListWidgetItem(rowText(c), lstCandidates);
        item->setToolTip(text(fs::escapedText(c.path.string())));
    }
    if (!candidates.empty()) lstCandidates->setCurrentRow(std::min(highlight, int(candidates.size()) - 1));
    lstCandidates_Click();
}

void frmDrive::lstCandidates_Click() {
    const int row = lstCandidates->currentRow();
    if (row < 0 || row >= int(candidates.size())) {
        for (QLabel* label : {lblPath, lblKind, lblPartition, lblWindows}) label->clear();
        for (ImageBox* box : imgScreens) box->setPicture({});
        chkStartupScreen->hide();
        cmdOK->setEnabled(false);
        return;
    }
    const finder::Candidate& c = candidates[std::size_t(row)];
    const QString path = text(fs::escapedText(c.path.string()));
    lblPath->setText(path);
    lblPath->setToolTip(path);
    QString kind = c.kind == finder::DiskKind::Unknown ? QStringLiteral("Kind: unknown") : QStringLiteral("Kind: ") + text(std::string(finder::kindName(c.kind)));
    if (isImage(c) && c.kind != finder::DiskKind::Unknown) kind += QStringLiteral(", ") + text(finder::sizeText(c.size));
    lblKind->setText(kind);
    const finder::FatVolumeLook* volume = c.driveVolume();
    // Past the branch for a reason below, volume is known not to be null, since cannotBeDriveC
    // gives a reason for a missing one.
    const std::string why = cannotBeDriveC(c);
    // A reason takes the room of the previews, which have nothing to show.
    lblWindows->setGeometry(why.empty() ? twipsRect(4320, 1260, 3375, 495) : twipsRect(4320, 1260, 3375, 1695));
    for (int slot = 0; slot < 3; ++slot) {
        imgScreens[slot]->setVisible(why.empty());
        lblScreens[slot]->setVisible(why.empty());
    }
    if (!why.empty()) {
        lblPartition->setText(volume && volume->partition > 0 ? QStringLiteral("Partition: %1").arg(volume->partition)
                                                              : QString());
        lblWindows->setText(QStringLiteral("Cannot be used: ") + text(fs::escapedText(why)));
        for (ImageBox* box : imgScreens) box->setPicture({});
        chkStartupScreen->hide();
        cmdOK->setEnabled(false);
        return;
    }
    chkStartupScreen->setVisible(hasStartupSwitch(volume));
    // The box is set from the disk each time a row is shown, so a change made for one disk is not
    // carried over to another.
    chkStartupScreen->setChecked(!volume->startupScreenOff);
    lblPartition->setText(!isImage(c)          ? QStringLiteral("Partition: none (a folder)")
                          : volume->partition > 0 ? QStringLiteral("Partition: %1").arg(volume->partition)
                                                  : QStringLiteral("Partition: none (a bare volume)"));
    lblWindows->setText(volume->windowsFolder.empty()
                            ? QStringLiteral("Windows folder: none found (C:\\WINDOWS is used)")
                            : QStringLiteral("Windows folder: ") + text(finder::folderText(*volume)) + QStringLiteral(" (") +
                                  text(std::string(finder::clueText(volume->clue))) + QLatin1Char(')'));
    showScreens(row);
    cmdOK->setEnabled(true);
}

// The row must be valid and its candidate usable, because the volume is used without a test.
// Pictures are read once for each disk and partition and then kept while the window lives, so
// going back to a row does not read the disk again.
void frmDrive::showScreens(int row) {
    const finder::Candidate& c = candidates[std::size_t(row)];
    const finder::FatVolumeLook& volume = *c.driveVolume();
    const std::string key = driveText(c);
    auto cached = screens_.find(key);
    if (cached == screens_.end()) {
        std::array<QImage, 3> pictures;
        // The candidate is mounted in a table of its own, which lets C: paths be read from it
        // before it has been chosen and without touching the settings.
        const fs::FileSystem disk(finder::drivesOf(c.path, isImage(c), volume));
        const std::string windows = volume.windowsFolder.empty() ? "C:\\WINDOWS" : volume.windowsFolder;
        // The order has to match the captions made in the constructor and the slots of
        // volume.screens.
        const std::string paths[] = {"C:\\logo.sys", windows + "\\logow.sys", windows + "\\logos.sys"};
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (int slot = 0; slot < 3; ++slot)
            if (volume.screens[slot]) pictures[slot] = LoadPictureImage(disk, paths[slot]);
        QApplication::restoreOverrideCursor();
        cached = screens_.emplace(key, std::move(pictures)).first;
    }
    // A screen the disk lacks, or one that did not load, is a null image here and replaces the
    // picture of the row shown before.
    for (int slot = 0; slot < 3; ++slot) imgScreens[slot]->setPicture(cached->second[slot]);
}

void frmDrive::addChosen(const std::filesystem::path& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    finder::Candidate c = finder::probeDisk(path);
    QApplication::restoreOverrideCursor();
    // An unusable disk is refused with its reason, and the list and its highlight stay as they
    // were.
    if (const std::string why = cannotBeDriveC(c); !why.empty()) {
        dialogs_.message(failureMessage(text("Drive C: cannot be " + fs::escapedText(path.string()) + ": " +
                                             fs::escapedText(why) + ".")));
        return;
    }
    c.foundBy.push_back({"chosen by you", {}});
    // Choosing the same path again replaces the earlier entry with the new probe. The new one goes
    // to the front, which is why row 0 is highlighted next.
    std::erase_if(pointedAt_, [&](const finder::Candidate& kept) { return kept.path == c.path; });
    pointedAt_.insert(pointedAt_.begin(), std::move(c));
    listCandidates(0);
    lstCandidates->setFocus();
}

void frmDrive::cmdOtherFolder_Click() {
    FileOpenRequest request;
    request.title = QStringLiteral("Other Folder");
    if (auto folder = dialogs_.chooseHostPath(request, true)) addChosen(*folder);
}

void frmDrive::cmdOtherImage_Click() {
    FileOpenRequest request;
    request.title = QStringLiteral("Other Disk Image");
    request.filter = QStringLiteral(
        "Disk images|*.img;*.ima;*.raw;*.dsk;*.hdd;*.hdi;*.vhd;*.vhdx;*.qcow2;*.qcow;*.vdi;*.vmdk|All Files (*.*)|*");
    request.flags = FileMustExist | NoChangeDir | HideReadOnly;
    if (auto image = dialogs_.chooseHostPath(request, false)) addChosen(*image);
}

// This only raises the flag. The worker still queues showFound when the look returns, and that
// call fills the list and hides this button.
void frmDrive::cmdStop_Click() { stop_ = true; }

void frmDrive::cmdOK_Click() {
    const int row = lstCandidates->currentRow();
    // Activating a row in the list leads here too, without going through the button, so its
    // enabled state must be tested to turn away an unusable disk.
    if (row < 0 || row >= int(candidates.size()) || !cmdOK->isEnabled()) return;
    // The same check and the same writing as `vistrel drive C: PATH`.
    const auto choice = finder::checkDrive('C', driveText(candidates[std::size_t(row)]), places_);
    if (!choice) {
        dialogs_.message(failureMessage(text("Drive C: cannot be " + fs::escapedText(choice.error().path) + ": " +
                                             fs::escapedText(choice.error().reason) + "; nothing was changed.")));
        return;
    }
    // When the choice cannot be written, the window stays open with chosen not yet set, and the
    // user can try again or pick another disk.
    if (const fs::Status written = finder::writeDriveChoice(settings_, *choice); !written) {
        dialogs_.message(failureMessage(text(fs::escapedText(written.error().message()) + "; nothing was changed.")));
        return;
    }
    // The start-up screen box is only compared with the disk, and a difference is kept as a wish
    // in startupScreenWanted; MSDOS.SYS is not written here. A checked box on a disk whose screen
    // is off asks for true, an unchecked one on a disk whose screen is on asks for false, and a
    // box that agrees with the disk asks for nothing.
    chosen = *choice;
    // The disk as it was read just now: only a change of the box is asked for.
    if (!chkStartupScreen->isHidden() && hasStartupSwitch(&choice->volume) &&
        chkStartupScreen->isChecked() == choice->volume.startupScreenOff)
        startupScreenWanted = chkStartupScreen->isChecked();
    accept();
}

void frmDrive::cmdCancel_Click() { reject(); }

// Escape and the close button end in this method as Cancel does, so each of them tells the worker
// to stop; the destructor then waits for it.
void frmDrive::reject() {
    stop_ = true;
    QDialog::reject();
}

}  // namespace vistrel
