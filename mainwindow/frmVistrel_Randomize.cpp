// The "Randomize Sets" switch: the Startup shortcut to Randomizer is its only state.

#include "mainwindow/frmVistrel.h"

namespace vistrel {

std::string frmVistrel::randomizeShortcut() const {
    return values_.WinDir + "start menu\\programs\\startup\\Shufflewick.lnk";
}

void frmVistrel::mnuLogoRandomize_Click() {
    const std::string shortcut = randomizeShortcut();
    if (!mnuLogoRandomize->isChecked()) {
        if (fs_.exists(shortcut, fs::Filter::Normal)) return;
        auto made = fCreateShellLink(fs_, logonSetup, "\\Startup", "Shufflewick", values_.LibraryRoot + "Randomizer.exe", "");
        if (!made) {
            // The mark shows the switch on only when the shortcut is really there.
            reportFailure(QStringLiteral("Random sets at log-on could not be switched on."), made.error());
            return;
        }
        mnuLogoRandomize->setChecked(true);
        return;
    }
    if (fs_.exists(shortcut, fs::Filter::Normal)) {
        if (auto removed = fs_.remove(shortcut); !removed) {
            reportFailure(QStringLiteral("Random sets at log-on could not be switched off."), removed.error());
            return;
        }
    }
    mnuLogoRandomize->setChecked(false);
}

}  // namespace vistrel
