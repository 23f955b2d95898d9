/*
 * Reads and switches the start-up screen through the text of MSDOS.SYS. Both entry points go
 * through readMsDosSys, which gives either the file's bytes or the reason there is no switch in
 * them. Switching hands performInstall a plan that reads the file afresh, refuses when nothing
 * would change, and otherwise puts the whole text with the setting altered.
 */
#include "library/commands/StartupScreen.h"

#include "library/WindowsDrive.h"
#include "library/commands/ScreensNow.h"
#include "library/MsDosSys.h"

namespace vistrel {

namespace {

// MSDOS.SYS as it is now, or why it holds no switch to read or change.
struct MsDosSysNow {
    FileNow file;
    // While this is empty, file.bytes is set and has passed isWindowsMsDosSys; check it before
    // dereferencing the bytes.
    std::optional<Failure> none;
};

MsDosSysNow readMsDosSys(const fs::FileSystem& fs, const ProgramValues& values) {
    const std::string path = msdosSysPath(values);
    MsDosSysNow now{readFileNow(fs, path), std::nullopt};
    if (now.file.unreadable)
        now.none = Failure{path + " could not be read.", {now.file.unreadable->message()}};
    else if (!now.file.bytes || !isWindowsMsDosSys(*now.file.bytes))
        now.none = Failure{"Drive C: holds no MSDOS.SYS of Windows 95, 98 or ME, whose Logo= setting turns the start-up "
                           "screen on or off.",
                           {}};
    return now;
}

}  // namespace

StartupScreenSetting startupScreenSetting(const fs::FileSystem& fs, const ProgramValues& values) {
    MsDosSysNow now = readMsDosSys(fs, values);
    StartupScreenSetting setting;
    setting.none = std::move(now.none);
    if (!setting.none) setting.off = startupScreenOff(*now.file.bytes);
    return setting;
}

InstallDone setStartupScreen(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                             InstallAsk ask, bool on) {
    ask.action = InstallAction::Install;
    ask.set.clear();
    ask.nothingDone = "nothing was changed";
    ask.plan = [on](Planning& planning) -> Planned {
        MsDosSysNow now = readMsDosSys(planning.fs, planning.values);
        if (now.none) {
            now.none->heading.pop_back();  // the full stop
            now.none->heading += ", so nothing was changed.";
            return *now.none;
        }
        const std::string& text = *now.file.bytes;
        // Compares "is off" with "wanted on": for on = true and a screen not off, false != true,
        // so it is already on and refused; with the screen off, both are true and the plan goes
        // ahead.
        if (startupScreenOff(text) != on)
            return Failure{std::string("The start-up screen is already ") + (on ? "on" : "off") + ", so nothing was changed.",
                           {}};
        InstallPlan plan;
        SlotWrite write;
        write.kind = SlotWrite::Kind::Put;
        write.bytes = withStartupScreen(text, on);
        // The attributes just read go with the new bytes, so the write asks for no change to them.
        write.attributes = now.file.before.attributes;
        plan.extra = ExtraWrite{msdosSysPath(planning.values), std::move(write)};
        plan.note = on ? "Start-up screen turned on" : "Start-up screen turned off";
        return plan;
    };
    return performInstall(fs, values, stateHome, ask);
}

}  // namespace vistrel
