#include "library/commands/RandomInstall.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <random>
#include <system_error>

#include "library/HostFolders.h"
#include "library/ScreenSlots.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/RandomDraw.h"
#include "library/commands/ScreenSources.h"

namespace vistrel {

int pickPosition(int count, float r) {
    // Worked in single precision, count * r + 1 can round up to count + 1 for
    // r just below 1 (count = 1, r = 1 - 2^-24 gives 2), so clamp into 1..count.
    const float sum = static_cast<float>(count) * r + 1.0f;
    return std::clamp(static_cast<int>(std::floor(sum)), 1, count);
}

std::function<float()> clockSeededDraw() {
    const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    // 24 random bits scaled by 2^-24 are exact in a float and stay below 1,
    // which uniform_real_distribution<float> does not promise.
    return [generator = std::mt19937(seed)]() mutable { return static_cast<float>(generator() >> 8) * 0x1p-24f; };
}

namespace {

struct Scanned {
    ProgramValues values;
    ScanResult result;
};

Scanned scanLibrary(const fs::FileSystem& fs, const ProgramValues& values, int limit) {
    Scanned scanned{values, {}};
    scanned.result = ScanSetList(fs, scanned.values, limit);
    return scanned;
}

}  // namespace

std::string randomNote(const RandomRun& run) {
    if (run.entry.empty()) return "The library holds no set: the fall-back screens were installed.";
    if (run.allLeftOut) return "Every set was left out of random, so all were drawn from.";
    return "";
}

InstallDone randomInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                          InstallAsk ask, const std::function<float()>& draw, RandomRun& run, int limit) {
    ask.action = InstallAction::Install;
    // The library is scanned while the install step opens the history and
    // reads the drives, when it lies on host folders alone: a disk image's
    // drive serves one thread at a time.
    std::future<Scanned> ahead;
    if (onHostFoldersAlone(fs, values.LibraryRoot)) {
        try {
            ahead = std::async(std::launch::async, [&fs, &values, limit] { return scanLibrary(fs, values, limit); });
        } catch (const std::system_error&) {
            // No thread to be had: the plan scans for itself.
        }
    }
    ask.plan = [&](Planning& planning) -> Planned {
        // The Randomizer has no IniPath of its own; the file is the same.
        const DrawSettings settings = readDrawSettings(planning.fs, values.LibraryRoot + "logo.ini");
        auto [scanned, scan] = ahead.valid() ? ahead.get() : scanLibrary(planning.fs, values, limit);
        if (scan.leftOut > 0)
            return Failure{"The library " + values.LibraryRoot + " holds " +
                               std::to_string(scanned.SetCount + scan.leftOut) + " sets and groups, more than the " +
                               std::to_string(limit) + " it can pick from; nothing was installed.",
                           {}};
        DrawRound* round = settings.noRepeats ? &planning.state.round : nullptr;
        const DrawRound roundBefore = planning.state.round;
        const float r = draw();
        const DrawnEntry drawn = drawEntry(scanned.SetList, settings, round, r);
        // A top-level entry already ends in a backslash; the doubled one reads as one.
        run.entry = drawn.position > 0 ? scanned.SetList[drawn.position - 1] : "";
        run.allLeftOut = drawn.allLeftOut;
        const std::string chosen = run.entry.empty() ? "" : values.LibraryRoot + run.entry + "\\";

        InstallPlan plan;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            plan.writes[slot].kind = SlotWrite::Kind::Copy;
            plan.writes[slot].source = randomSource(planning.fs, values, chosen, slot);
        }
        plan.stopAtFailure = true;
        plan.set = recordedName(entryKey(run.entry));
        plan.note = randomNote(run);
        if (round) plan.ifNothingWritten = [roundBefore](InstallState& state) { state.round = roundBefore; };
        return plan;
    };
    return performInstall(fs, values, stateHome, ask);
}

}  // namespace vistrel
