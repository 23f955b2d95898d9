/*
 * Builds the plans for installing a set and for putting the Originals back, and hands them to
 * performInstall. Each function fills in its own copy of ask, overwriting any action, set or plan
 * the caller gave. Sources are looked up inside the plan callback, through planning.fs, not before
 * performInstall is called.
 */
#include "library/commands/Install.h"

#include "library/commands/Originals.h"
#include "library/commands/ScreenSources.h"

namespace vistrel {

namespace {

// Each slot copied from its source, or its installed screen removed where
// there is no source.
InstallPlan planFrom(const Planning& planning, const std::array<std::string, kSlotCount>& sources) {
    // A slot with neither a source nor an installed screen keeps the default SlotWrite. A set
    // holding only one screen therefore also removes the installed screens of the other slots,
    // unless installSource finds a source for them.
    InstallPlan plan;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SlotWrite& write = plan.writes[slot];
        if (!sources[slot].empty()) {
            write.kind = SlotWrite::Kind::Copy;
            write.source = sources[slot];
        } else if (planning.now.screens[slot].kind != ScreenBefore::Kind::Absent) {
            write.kind = SlotWrite::Kind::Remove;
        }
    }
    return plan;
}

}  // namespace

InstallDone installSet(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                       InstallAsk ask, const std::string& key) {
    ask.action = InstallAction::Install;
    ask.set = recordedName(key);
    // Captures values and key by reference, so the callback may run only while this call lasts.
    ask.plan = [&](Planning& planning) -> Planned {
        std::array<std::string, kSlotCount> sources;
        for (int slot = 0; slot < kSlotCount; ++slot) sources[slot] = installSource(planning.fs, values, key, slot);
        InstallPlan plan = planFrom(planning, sources);
        plan.set = recordedName(key);
        return plan;
    };
    return performInstall(fs, values, stateHome, ask);
}

InstallDone restoreOriginals(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                             InstallAsk ask) {
    ask.action = InstallAction::Install;
    ask.set = "Originals";
    ask.plan = [&](Planning& planning) -> Planned {
        std::array<std::string, kSlotCount> sources;
        for (int slot = 0; slot < kSlotCount; ++slot) sources[slot] = restoreSource(planning.fs, values, slot);
        InstallPlan plan = planFrom(planning, sources);
        plan.set = "Originals";
        for (int slot = 0; slot < kSlotCount; ++slot) {
            // Recorded attributes are passed on only for a slot being copied, and only when at
            // least one of the four flags is set. Otherwise the write's attributes stay at their
            // default.
            const fs::Attributes attributes = recordedAttributes(planning.fs, values, slot);
            if (plan.writes[slot].kind == SlotWrite::Kind::Copy &&
                (attributes.readOnly || attributes.hidden || attributes.system || attributes.archive))
                plan.writes[slot].attributes = attributes;
        }
        return plan;
    };
    return performInstall(fs, values, stateHome, ask);
}

// One screen in any slot is enough. The path is joined without separators, so key has to end in a
// backslash, as "Nature\Forest\" does.
bool holdsScreens(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (fs.exists(values.LibraryRoot + key + slotFile(slot), fs::Filter::Hidden))
            return true;
    }
    return false;
}

}  // namespace vistrel
