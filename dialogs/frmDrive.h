#pragma once
// The "Windows Drive" window: the disks that could be drive C:, found by a
// look that runs on a worker thread, or a folder or disk image the user
// points at; the highlighted one's kind, size, partition, Windows folder and
// installed screens; OK makes it drive C: in drives.ini, as `vistrel drive`
// does. The drive C: that drives.ini names now is highlighted once the look
// is over (listed first when the look did not find it), so that Enter keeps
// it; without one, the first disk found is. For a disk of Windows 95, 98 or
// ME a check box tells whether Windows shows its start-up screen (the Logo=
// setting of MSDOS.SYS); changed, OK asks for it on the disk it makes drive
// C: (startupScreenWanted), which the caller turns on or off once that is
// the drive it works on. Cancel changes nothing.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "finder/DriveSetting.h"
#include "finder/FindDisks.h"
#include "platform/fs/Mounts.h"
#include "platform/toolkit/DialogService.h"
#include "platform/toolkit/ImageBox.h"

namespace vistrel {

class frmDrive : public QDialog {
    Q_OBJECT
public:
    // settings: where drives.ini is written; places: where the look looks.
    frmDrive(fs::Environment settings, finder::FindPlaces places, DialogService& dialogs, QWidget* parent = nullptr);
    ~frmDrive() override;

    void lstCandidates_Click();
    void cmdOtherFolder_Click();
    void cmdOtherImage_Click();
    void cmdStop_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

    // Whether the look still runs.
    bool looking() const { return worker_.joinable() && !lookDone_; }

    QLabel* lblFound = nullptr;
    QListWidget* lstCandidates = nullptr;
    QLabel* lblLook = nullptr;
    QProgressBar* prgLook = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdOtherFolder = nullptr;
    QPushButton* cmdOtherImage = nullptr;
    QLabel* lblPath = nullptr;
    QLabel* lblKind = nullptr;
    QLabel* lblPartition = nullptr;
    QLabel* lblWindows = nullptr;
    std::array<ImageBox*, 3> imgScreens{};
    std::array<QLabel*, 3> lblScreens{};
    QLabel* lblNote = nullptr;
    QCheckBox* chkStartupScreen = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The candidates in list order: those the user pointed at, then those found.
    std::vector<finder::Candidate> candidates;
    // What drive C: is now, once OK has written it.
    std::optional<finder::DriveChoice> chosen;
    // Once OK: the start-up screen to be turned on (true) or off on that
    // drive, where the check box was changed from what its MSDOS.SYS says.
    std::optional<bool> startupScreenWanted;

signals:
    // The look is over (done or stopped) and its candidates are listed.
    void lookFinished();

private:
    void startLook();
    void showProgress(const std::string& step, std::size_t done, std::size_t total);
    void showFound(const finder::FindResult& found, int currentRow);
    void listCandidates(int highlight);
    void addChosen(const std::filesystem::path& path);
    void showScreens(int row);

    fs::Environment settings_;
    finder::FindPlaces places_;
    DialogService& dialogs_;
    std::optional<fs::Mount> current_;  // drive C: as drives.ini gives it
    std::vector<finder::Candidate> pointedAt_;
    std::vector<finder::Candidate> found_;
    int currentRow_ = -1;  // of found_: the current drive C:
    std::map<std::string, std::array<QImage, 3>> screens_;  // read once per disk and partition
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool lookDone_ = false;
};

}  // namespace vistrel
