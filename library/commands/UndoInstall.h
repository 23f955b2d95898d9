#pragma once
// Undo: the three installed screens put back exactly as they were before
// the last install (bytes and attributes; a screen that was not there is
// removed again), from the copies its record kept, and the other file the
// install wrote (MSDOS.SYS, for the start-up screen's switch) with them, byte
// for byte and with its attributes. Each undo goes one
// install further back, as far as the history keeps what they replaced; an
// install that changed nothing is passed over. An undo is recorded like an
// install, with the screens it replaced kept, and Redo puts those back.

#include <filesystem>
#include <string>

#include "library/ProgramValues.h"
#include "library/commands/InstallStep.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// ask gives who asks and how; its action and plan are filled here.
InstallDone undoInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                        InstallAsk ask);
// Puts back the screens the last undo replaced, when nothing has been
// installed since.
InstallDone redoInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                        InstallAsk ask);

// Whether the history holds a change an undo, or a redo, can work on.
bool canUndo(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome);
bool canRedo(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome);

// What an entry is called in a message: "vistrel install of Sun at 2026-12-16 21:03:05".
std::string changeName(const HistoryEntry& entry);

}  // namespace vistrel
