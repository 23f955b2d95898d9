#pragma once
// The three screens, always handled in this order: start-up, waiting, shut-off.

#include <array>
#include <string>
#include <string_view>

namespace vistrel {

struct ScreenSlot {
    std::string_view fileName;       // name inside a set and at the install location
    std::string_view caption;        // under both rows of previews
    std::string_view tooltipEnding;  // after the set's name on an upper preview
    std::string_view dialogTitle;    // of the New Set file dialog
};

inline constexpr int kSlotCount = 3;

inline constexpr std::array<ScreenSlot, kSlotCount> kScreenSlots{{
    {"logo.sys", "Logo.sys", " Startup", "Select a Startup Screen (Logo.sys)"},
    {"logow.sys", "Logow.sys", " Waiting", "Select a Waiting Screen (Logow.sys)"},
    {"logos.sys", "Logos.sys", " Shutdown", "Select a Shutoff Screen (Logos.sys)"},
}};

// The slot's file name as a string, to build paths with.
inline std::string slotFile(int slot) { return std::string(kScreenSlots[slot].fileName); }

}  // namespace vistrel
