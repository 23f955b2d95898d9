// Randomizer: installs the screens of a random set of the library that is the
// working directory. No arguments; prints nothing unless the run fails.

#include <exception>
#include <filesystem>
#include <iostream>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/Settings.h"
#include "platform/fs/FileSystem.h"
#include "randomizer/RandomInstall.h"

int main() {
    using namespace vistrel;
    try {
        fs::FileSystem fs = fs::FileSystem::fromEnvironment();
        const std::string current = fs.currentDirectory();
        if (current.empty()) {
            std::cerr << "Randomizer: the working directory " << std::filesystem::current_path().string()
                      << " is on no drive that drives.ini maps; nothing was installed\n";
            return 1;
        }

        ProgramValues values;
        values.LibraryRoot = current + "\\";
        values.BootRoot = "C:\\";
        values.WinDir = GetWindowsDir(fs);
        values.CurLogoPath = values.BootRoot + std::string(kScreenSlots[0].fileName);
        values.CurLogowPath = values.WinDir + std::string(kScreenSlots[1].fileName);
        values.CurLogosPath = values.WinDir + std::string(kScreenSlots[2].fileName);

        if (auto failure = randomizer::RandomInstall(fs, values, randomizer::clockSeededDraw())) {
            std::cerr << "Randomizer: " << *failure << '\n';
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "Randomizer: " << error.what() << '\n';
        return 1;
    }
}
