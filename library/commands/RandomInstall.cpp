#include "library/commands/RandomInstall.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "library/ScreenSlots.h"
#include "library/commands/InstallRecord.h"
#include "library/commands/Originals.h"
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

std::optional<std::string> RandomInstall(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                         int limit, RandomRun* run, const DrawSettings* settings, DrawRound* round) {
    RandomRun local;
    RandomRun& done = run ? *run : local;
    const ScanResult scan = ScanSetList(fs, values, limit);
    if (scan.leftOut > 0)
        return "the library " + values.LibraryRoot + " holds " + std::to_string(values.SetCount + scan.leftOut) +
               " sets and groups, more than the " + std::to_string(limit) + " it can pick from; nothing was installed";

    const float r = draw();
    const DrawnEntry drawn = drawEntry(values.SetList, settings ? *settings : DrawSettings{}, round, r);
    // A top-level entry already ends in a backslash; the doubled one reads as one.
    const std::string entry = drawn.position > 0 ? values.SetList[drawn.position - 1] : "";
    const std::string chosen = entry.empty() ? "" : values.LibraryRoot + entry + "\\";
    done.entry = entry;
    done.allLeftOut = drawn.allLeftOut;

    // Slot by slot: a failed copy ends the run, and no later slot is touched;
    // nor is a system screen that would be lost, and the run ends there too.
    // A target certain to refuse its copy leaves every slot alone.
    std::vector<std::pair<std::string, std::string>> copies;
    std::optional<std::string> kept;
    for (int slot = 0; slot < kSlotCount && !kept; ++slot) {
        kept = keepUnsavedSystemScreen(fs, values, slot);
        if (!kept) copies.emplace_back(randomSource(fs, values, chosen, slot), values.installPath(slot));
    }
    const std::vector<fs::Status> copied = fs.copyAll(copies, true);
    for (std::size_t k = 0; k < copied.size(); ++k) {
        if (!copied[k] && copied[k].error().code == fs::ErrorCode::NotAttempted) continue;
        if (!copied[k])
            return "cannot copy " + copies[k].first + " to " + copies[k].second + ": " + copied[k].error().reason;
        ++done.installed;
    }
    if (kept) return *kept;
    return std::nullopt;
}

std::string randomNote(const RandomRun& run) {
    if (run.entry.empty()) return "The library holds no set: the fall-back screens were installed.";
    if (run.allLeftOut) return "Every set was left out of random, so all were drawn from.";
    return "";
}

RememberedRun randomInstallRemembered(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                      const std::filesystem::path& stateHome, const std::string& by, int limit) {
    InstallRecorder recorder(fs, values, stateHome);
    return randomInstallRemembered(fs, values, draw, recorder, by, limit);
}

RememberedRun randomInstallRemembered(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                      InstallRecorder& recorder, const std::string& by, int limit) {
    // The Randomizer has no IniPath of its own; the file is the same.
    const DrawSettings settings = readDrawSettings(fs, values.LibraryRoot + "logo.ini");
    // The state is taken before a disk image is held, as every install takes
    // them, so that none waits on the other; the image is held for the run.
    fs.readAhead(values.BootRoot, true);
    InstallState* state = recorder.state();
    DrawRound* round = settings.noRepeats && state ? &state->round : nullptr;
    const DrawRound roundBefore = round ? *round : DrawRound{};

    RememberedRun result;
    result.failure = RandomInstall(fs, values, draw, limit, &result.run, &settings, round);
    // A draw that installed nothing is drawn again next time.
    if (round && result.run.installed == 0) *round = roundBefore;

    InstallOutcome outcome = InstallOutcome::Installed;
    std::string note = randomNote(result.run);
    if (result.failure) {
        outcome = result.run.installed == 0 ? InstallOutcome::Failed : InstallOutcome::Partial;
        note = *result.failure + (note.empty() ? "" : " " + note);
    }
    result.unrecorded = recorder.record(by, recordedName(entryKey(result.run.entry)), outcome, note);
    return result;
}

}  // namespace vistrel
