#include "library/commands/RandomInstall.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "library/ScreenSlots.h"
#include "library/commands/Originals.h"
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
                                         int limit, std::string* picked) {
    const ScanResult scan = ScanSetList(fs, values, limit);
    if (scan.leftOut > 0)
        return "the library " + values.LibraryRoot + " holds " + std::to_string(values.SetCount + scan.leftOut) +
               " sets and groups, more than the " + std::to_string(limit) + " it can pick from; nothing was installed";

    const float r = draw();
    // A top-level entry already ends in a backslash; the doubled one reads as one.
    const std::string entry = values.SetCount > 0 ? values.SetList[pickPosition(values.SetCount, r) - 1] : "";
    const std::string chosen = entry.empty() ? "" : values.LibraryRoot + entry + "\\";
    if (picked) *picked = entry;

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
    for (std::size_t k = 0; k < copied.size(); ++k)
        if (!copied[k] && copied[k].error().code != fs::ErrorCode::NotAttempted)
            return "cannot copy " + copies[k].first + " to " + copies[k].second + ": " + copied[k].error().reason;
    if (kept) return *kept;
    return std::nullopt;
}

}  // namespace vistrel
