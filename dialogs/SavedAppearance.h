#pragma once
// The colours and background picture the user chose for the main window, as
// the New Set and New Group dialogs read them from the settings file each time
// they open.

#include <QPixmap>
#include <optional>
#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

struct SavedAppearance {
    std::optional<unsigned> background;  // nullopt: the design colour stays
    QPixmap image;                       // null: no background picture
    std::optional<unsigned> headings;
    std::optional<unsigned> labels;
};

// Nothing is read unless iniPath is a plain file. A colour counts only when it
// reads as a number greater than 0; a picture only when its file exists and
// loads (a file that is no picture leaves the background plain, as in the
// main window).
SavedAppearance readSavedAppearance(const fs::FileSystem& fs, const std::string& iniPath);

}  // namespace vistrel
