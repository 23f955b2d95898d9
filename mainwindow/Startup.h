#pragma once
// logo's start-up, shared by its main() and the start-up benchmark so that
// what is measured is what runs.

#include <memory>

#include "library/ProgramValues.h"
#include "mainwindow/frmVistrel.h"
#include "finder/FindPlaces.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/QtDialogService.h"

namespace vistrel {

// What the main window works with, alive for as long as it is.
struct LogoProgram {
    fs::Environment settings = fs::Environment::fromProcess();  // where drives.ini lies
    finder::FindPlaces findPlaces = finder::FindPlaces::fromProcess();
    fs::FileSystem fs = fs::FileSystem::fromEnvironment(settings);
    ProgramValues values;
    QtDialogService qtDialogs{fs};
    DialogService* dialogs = &qtDialogs;  // tests put a scripted one here
    std::unique_ptr<frmVistrel> window;
};

// Names the application, gives it its style and, when a mapped drive holds the
// current folder, loads and shows the main window over it. False when none
// does; the user has been told. Call with the QApplication made.
// When the user has never chosen a drive (there is no drives.ini), the
// Windows Drive window comes first, before anything is saved, so that the
// Originals are taken from the drive chosen there; Cancel keeps the stand-in.
// A mapped drive that cannot be used is told, and the Windows Drive window
// opens, its drive C: highlighted, until a usable one is chosen; Cancel
// there ends the start (false).
bool startLogo(LogoProgram& logo);

}  // namespace vistrel
