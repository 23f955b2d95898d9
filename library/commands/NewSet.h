#pragma once
// New Set and Create Default Set: a set folder in the library root or in a
// group, made from up to three chosen screen files, or the Default set made
// or replaced from all three.

#include <array>
#include <string>

#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// The chosen screen files (Windows paths), one per slot; "" for none.
using ChosenScreens = std::array<std::string, kSlotCount>;

// What the checks of a new set found, in the order they are made.
enum class NewSetCheck {
    Ready,
    Nothing,       // no name and no screen: nothing to do, nothing said
    NoName,        // "You must specify a filename."
    NoScreen,      // "You must choose at least one screen to make a set."
    NameTaken,     // "That set name already exists."
    UnusableName,  // the name is no plain folder name
    NotAllThree,   // "You must have all three screens to create a Default set."
};

// The message of a refusal (title "Saving Screen Sets"); "" for Ready and Nothing.
std::string newSetRefusal(NewSetCheck check);

// Where a new set goes for a target as the selection left it: "Default"
// stays, a group's key ("Name\", its folder holds group.txt) stays, anything
// else (nothing, the root, a set's key) becomes "First", the library root.
std::string newSetTarget(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& target);

struct NewSetPlan {
    NewSetCheck check = NewSetCheck::Ready;
    std::string folder;     // relative to the library root, when Ready
    bool replaces = false;  // the Default set: an existing one is written over
};

// Checks name (exactly as typed) and the chosen screens for target (as
// newSetTarget gives it) and says which folder the set becomes. A name is
// refused when an entry of that name is in the library root, whatever the
// target, or in the target group. "Default" makes or replaces the Default
// set, and needs all three screens.
NewSetPlan planNewSet(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& name,
                      const std::string& target, const ChosenScreens& chosen);

struct NewSetResult {
    bool made = false;
    Failures failures;  // also when made: the working folder could not be set back
};

// Makes the planned set: its folder, unless it replaces one that is there,
// then a copy of each chosen file under its slot's name, made from inside the
// folder. A chosen file that has gone, or a link on the way, stops it before
// anything is touched; a failed copy takes back what this attempt made. The
// library root is the working folder again afterwards.
NewSetResult makeNewSet(fs::FileSystem& fs, const std::string& libraryRoot, const NewSetPlan& plan,
                        const ChosenScreens& chosen);

}  // namespace vistrel
