/*
 * Blocks until the dialog closes, then activates the owner whatever the result.
 */
#include "platform/toolkit/Activation.h"

namespace vistrel {

int showModal(QDialog& dialog, Activatable& owner) {
    dialog.setModal(true);
    int result = dialog.exec();
    owner.Form_Activate();
    return result;
}

}  // namespace vistrel
