/*
 * Fills in the paths a program works from at start-up and maps slot numbers to the matching path
 * members. The install paths are built from the boot root and the Windows directory, so those two
 * are set first.
 */
#include "library/ProgramValues.h"

#include "library/ScreenSlots.h"
#include "library/Settings.h"

namespace vistrel {

const std::string& ProgramValues::installPath(int slot) const {
    // Slot 0 is start-up and 1 waiting; other numbers fall through to shut-off.
    return slot == 0 ? CurLogoPath : slot == 1 ? CurLogowPath : CurLogosPath;
}

std::string& ProgramValues::newPath(int slot) {
    return slot == 0 ? NewLogoPath : slot == 1 ? NewLogowPath : NewLogosPath;
}

bool fixProgramValues(ProgramValues& values, const fs::FileSystem& fs, Program program) {
    const std::string current = fs.currentDirectory();
    // Tested before the first assignment, so that a failure leaves values untouched.
    if (current.empty()) return false;
    // Both spellings of the boot drive are the programs' own; the file system
    // reads them alike.
    values.BootRoot = program == Program::Logo ? "c:\\" : "C:\\";
    values.WinDir = GetWindowsDir(fs);
    values.LibraryRoot = current + "\\";
    values.CurLogoPath = values.BootRoot + std::string(kScreenSlots[0].fileName);
    values.CurLogowPath = values.WinDir + std::string(kScreenSlots[1].fileName);
    values.CurLogosPath = values.WinDir + std::string(kScreenSlots[2].fileName);
    if (program == Program::Logo) {
        values.IniPath = values.LibraryRoot + "logo.ini";
        values.TargetGroup = "";
    }
    return true;
}

}  // namespace vistrel
