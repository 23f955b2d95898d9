// Windows Drive: choosing which disk is drive C:, and working on it at once.

#include "dialogs/ShowFailure.h"
#include "dialogs/frmDrive.h"
#include "library/commands/Originals.h"
#include "library/commands/StartupScreen.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

void frmVistrel::mnuLogoDrive_Click() {
    frmDrive dialog(driveSettings, findPlaces, dialogs_, this);
    dialog.setModal(true);
    if (dialog.exec() == QDialog::Accepted) {
        const std::optional<bool> wanted = dialog.startupScreenWanted;
        if (useDrivesNow()) {
            if (wanted) applyStartupScreen(*wanted);
        } else if (wanted) {
            dialogs_.message(failureMessage(QStringLiteral("So Windows' start-up screen was not turned %1 either.")
                                                .arg(*wanted ? QStringLiteral("on") : QStringLiteral("off"))));
        }
    }
    Form_Activate();
}

void frmVistrel::applyStartupScreen(bool on) {
    showChange(setStartupScreen(fs_, values_, stateHome, InstallAsk("Windows Drive"), on));
}

bool frmVistrel::useDrivesNow() {
    // Made whole before anything is replaced, so that a library the new
    // mounts cannot reach leaves the window working on the drives it had.
    fs::FileSystem fresh = fs::FileSystem::fromEnvironment(driveSettings);
    ProgramValues fixed = values_;
    if (!fixProgramValues(fixed, fresh, Program::Logo)) {
        dialogs_.message(failureMessage(
            QStringLiteral("The library folder is on none of the drives now mapped, so Vistrel goes on with the "
                           "drives it had; the new drive C: is used from the next start.")));
        return false;
    }
    fs_ = std::move(fresh);
    values_ = std::move(fixed);
    // The selection and what the last scan saw were of the old drives.
    values_.NewLogoPath.clear();
    values_.NewLogowPath.clear();
    values_.NewLogosPath.clear();
    for (ImageBox* preview : imgNewLogos) preview->setPicture({});
    for (ImageBox* preview : imgCurLogos) preview->setPicture({});
    scanMemory = {};

    const InstalledScreens installed = prepareInstalled();
    showInstalledScreens(installed.found);
    noteInstalledShown();
    showFailures(dialogs_, installed.failures);
    showNotices(dialogs_, fs_);
    return true;
}

}  // namespace vistrel
