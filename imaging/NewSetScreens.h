#pragma once
// The chosen files of a new set (from the New Set window or the command
// line's new-set) made ready for makeNewSet: a file Windows can show is
// copied as it is; any other picture is converted first, into a temporary
// screen file in the library root that goes again when this object does.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "imaging/ScreenMaking.h"
#include "library/commands/NewSet.h"

namespace vistrel::imaging {

class NewSetScreens {
public:
    NewSetScreens(fs::FileSystem& fs, std::string libraryRoot) : fs_(fs), root_(std::move(libraryRoot)) {}
    ~NewSetScreens();
    NewSetScreens(const NewSetScreens&) = delete;
    NewSetScreens& operator=(const NewSetScreens&) = delete;

    // Prepares each chosen file (a Windows path, "" for none). A file that
    // cannot be read, or is no picture, is kept as it is when
    // keepUnconvertible (makeNewSet then tells what is wrong with it), else
    // refused. nullopt when one could not be prepared: failedSlot and error
    // say which and why.
    std::optional<ChosenScreens> prepare(const ChosenScreens& chosen, bool keepUnconvertible, int& failedSlot,
                                         std::string& error);

    // Which slots were converted by the last prepare.
    const std::array<bool, kSlotCount>& converted() const { return converted_; }

private:
    fs::FileSystem& fs_;
    std::string root_;
    std::array<bool, kSlotCount> converted_{};
    std::vector<std::string> temporaries_;
};

}  // namespace vistrel::imaging
