#pragma once
// The program-wide values both programs work from. They are fixed at start-up
// (library root, install locations, settings file) or written by the main
// window's selection; nothing else keeps state between commands.

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace vistrel {

struct ProgramValues {
    std::string LibraryRoot;  // the working directory at start, plus "\"
    std::string BootRoot;     // "c:\" (the Randomizer's "C:\")
    std::string WinDir;       // the Windows directory, plus "\"
    std::string CurLogoPath;  // installed screens of slots 0, 1, 2
    std::string CurLogowPath;
    std::string CurLogosPath;
    std::string IniPath;  // LibraryRoot + "logo.ini"

    std::string TargetGroup;  // where a new set goes, or the set to move
    std::string NewLogoPath;  // screens of the selected set, slots 0, 1, 2
    std::string NewLogowPath;
    std::string NewLogosPath;

    // Library folders relative to LibraryRoot: "Group\" or "Group\Set".
    std::vector<std::string> SetList;
    int SetCount = 0;
    // The top-level entries of SetList ("Name\") whose folder holds the group
    // marker, as the scan found them.
    std::unordered_set<std::string> SetGroups;

    // Picture files chosen in the New Set dialog, slots 0, 1, 2.
    std::string ChosenLogoFile;
    std::string ChosenLogowFile;
    std::string ChosenLogosFile;

    const std::string& installPath(int slot) const;
    std::string& newPath(int slot);
};

// The program whose start-up fixes the values: logo (and the command line,
// which works as logo does) or the Randomizer, each as its start-up is written.
enum class Program { Logo, Randomizer };

// Fixes the values every program starts from, once: the library root (the
// working directory plus "\"), the boot root ("c:\" for logo, "C:\" for the
// Randomizer), the Windows directory, the three install paths and, for logo,
// the settings file and an empty TargetGroup. False, with nothing changed,
// when the working directory is on no mapped drive.
bool fixProgramValues(ProgramValues& values, const fs::FileSystem& fs, Program program);

}  // namespace vistrel
