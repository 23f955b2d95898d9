#pragma once
// Form_Activate runs when a window of ours takes the focus back from one of
// the program's own modal windows, not when the user returns from another
// application, so it is driven from here rather than from Qt's activation.

#include <QDialog>

namespace vistrel {

class Activatable {
public:
    virtual ~Activatable() = default;
    virtual void Form_Activate() = 0;
};

// Shows dialog modally, waits until it closes, then activates owner again.
int showModal(QDialog& dialog, Activatable& owner);

}  // namespace vistrel
