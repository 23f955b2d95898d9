// The "Randomize Sets" switch: the Startup shortcut to Randomizer is its only state.

#include "dialogs/ShowFailure.h"
#include "library/commands/RandomizeSwitch.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

void frmVistrel::mnuLogoRandomize_Click() {
    if (!mnuLogoRandomize->isChecked()) {
        if (randomizeIsOn(fs_, values_)) return;
        // The mark shows the switch on only when the shortcut is really there.
        if (const auto failure = switchRandomizeOn(fs_, logonSetup, values_)) {
            showFailure(dialogs_, *failure);
            return;
        }
        mnuLogoRandomize->setChecked(true);
        return;
    }
    if (const auto failure = switchRandomizeOff(fs_, values_)) {
        showFailure(dialogs_, *failure);
        return;
    }
    mnuLogoRandomize->setChecked(false);
}

}  // namespace vistrel
