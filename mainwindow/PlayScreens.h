#pragma once
// logo --play: the screens of a set played as Windows shows them, in the
// full-size viewer's own window and nothing else. No library is opened and
// nothing is written; the program ends when the play is stopped (Escape) or
// the window is closed. vistrel play starts it.

#include <array>
#include <memory>
#include <ostream>
#include <string>

#include "dialogs/frmViewLogo.h"
#include "library/ScreenSlots.h"
#include "platform/toolkit/QtDialogService.h"

namespace vistrel {

// The window of a play and what it works with, for as long as it is shown.
struct ScreensPlay {
    fs::FileSystem fs{fs::MountTable{}};  // no drives: the files are the host's
    QtDialogService dialogs{fs};          // About This Screen asks through it
    std::unique_ptr<frmViewLogo> viewer;
};

// Shows the window and starts the play of the host files given for the
// three screens ("" for a slot with none); the application quits when the
// window closes. nullptr, with one line on err for each file that cannot be
// read, when there is nothing to play. Call with the QApplication made.
std::unique_ptr<ScreensPlay> playScreens(const std::array<std::string, kSlotCount>& files, std::ostream& err);

}  // namespace vistrel
