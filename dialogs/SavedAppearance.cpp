/*
 * Reads the user's colours and picture from the Colors section of the settings file, each key on
 * its own, so an unusable one leaves the others standing.
 */
#include "dialogs/SavedAppearance.h"

#include "library/Settings.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

SavedAppearance readSavedAppearance(const fs::FileSystem& fs, const std::string& iniPath) {
    SavedAppearance saved;
    // A default-built result already means that nothing was chosen.
    if (!fs.exists(iniPath, fs::Filter::Normal)) return saved;
    auto read = [&](const char* key) { return ReadIniValue(fs, "Colors", key, iniPath); };
    saved.background = colourValue(read("Background"));
    if (std::string image = read("Image"); !image.empty() && fs.exists(image, fs::Filter::Normal))
        saved.image = LoadPicture(fs, image);
    saved.headings = colourValue(read("Headings"));
    saved.labels = colourValue(read("Labels"));
    return saved;
}

}  // namespace vistrel
