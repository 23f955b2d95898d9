#include "imaging/NewSetScreens.h"

#include <unistd.h>

namespace vistrel::imaging {

NewSetScreens::~NewSetScreens() {
    // Converted pictures in the temporary folder: one that stays is the system's to clear.
    for (const std::string& file : temporaries_) (void)fs_.remove(file);
}

std::optional<ChosenScreens> NewSetScreens::prepare(const ChosenScreens& chosen, bool keepUnconvertible, int& failedSlot,
                                                    std::string& error) {
    // Starting from a copy means that a slot skipped below keeps its own path, whether it is
    // empty, unconvertible or usable as it stands.
    ChosenScreens ready = chosen;
    converted_ = {};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (chosen[slot].empty()) continue;
        // Set before the slot is tried, so that both kinds of early return already name it; a full
        // pass puts it back to -1.
        failedSlot = slot;
        auto bytes = fs_.readFile(chosen[slot]);
        std::string why = bytes ? std::string() : bytes.error().reason;
        const auto screen = bytes ? makeScreen(std::move(bytes.value()), ConversionOptions{}, why) : std::nullopt;
        if (!screen) {
            if (keepUnconvertible) continue;
            error = why;
            return std::nullopt;
        }
        if (!screen->converted) continue;
        // A leading dot keeps it out of the library's tree while it is there.
        const std::string temporary =
            root_ + ".vistrel-new-set-" + std::to_string(::getpid()) + "-" + std::to_string(slot) + ".sys";
        if (auto written = fs_.writeFile(temporary, screen->bytes); !written) {
            error = written.error().message();
            return std::nullopt;
        }
        temporaries_.push_back(temporary);
        ready[slot] = temporary;
        converted_[slot] = true;
    }
    failedSlot = -1;
    return ready;
}

}  // namespace vistrel::imaging
