#pragma once
// logo's start-up, shared by its main() and the start-up benchmark so that
// what is measured is what runs.

#include <memory>

#include "library/ProgramValues.h"
#include "mainwindow/frmVistrel.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/QtDialogService.h"

namespace vistrel {

// What the main window works with, alive for as long as it is.
struct LogoProgram {
    fs::FileSystem fs = fs::FileSystem::fromEnvironment();
    ProgramValues values;
    QtDialogService dialogs{fs};
    std::unique_ptr<frmVistrel> window;
};

// Names the application, gives it its style and, when a mapped drive holds the
// current folder, loads and shows the main window over it. False when none
// does; the user has been told. Call with the QApplication made.
bool startLogo(LogoProgram& logo);

}  // namespace vistrel
