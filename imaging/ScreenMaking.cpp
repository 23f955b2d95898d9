/*
 * Makes a screen out of picture bytes by one of two routes: bytes that already pass the screen
 * check are handed back untouched, while others are decoded and converted. The file route and the
 * import callback both end in makeScreen.
 */
#include "imaging/ScreenMaking.h"

#include "imaging/PictureFile.h"
#include "library/ScreenCheck.h"

namespace vistrel::imaging {

std::optional<MadeScreen> makeScreen(std::string bytes, const ConversionOptions& options, std::string& error) {
    // A band height other than 0 skips this shortcut, as the band has to be drawn in. False marks
    // bytes that were not converted.
    if (options.bandHeight == 0 && checkScreen(bytes, bytes.size()).showable()) return MadeScreen{std::move(bytes), false};
    const QImage picture = readPicture(bytes, error);
    if (picture.isNull()) return std::nullopt;
    auto converted = screenFile(picture, options, error);
    if (!converted) return std::nullopt;
    return MadeScreen{std::move(*converted), true};
}

std::optional<MadeScreen> makeScreenFromFile(const std::filesystem::path& file, const ConversionOptions& options,
                                             std::string& error) {
    auto bytes = readPictureBytes(file, error);
    if (!bytes) return std::nullopt;
    return makeScreen(std::move(*bytes), options, error);
}

import::ScreenMaker screenMaker() {
    return [](std::string bytes, std::string& error) { return makeScreen(std::move(bytes), ConversionOptions{}, error); };
}

}  // namespace vistrel::imaging
