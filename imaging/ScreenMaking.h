#pragma once
// Turning a picture into a screen: the one place where the command line's
// convert and new-set, the New Set window and imports make their screens. A
// file Windows can show is kept byte for byte; any other picture is converted
// (see ScreenConversion.h).

#include <filesystem>
#include <optional>
#include <string>

#include "imaging/ScreenConversion.h"
#include "library/import/ImportPacks.h"

namespace vistrel::imaging {

using import::MadeScreen;

// The screen made of a file's bytes, or nullopt with the reason in `error`
// (no picture, or one that cannot be read). An animated band always converts.
std::optional<MadeScreen> makeScreen(std::string bytes, const ConversionOptions& options, std::string& error);

// The same for a host file.
std::optional<MadeScreen> makeScreenFromFile(const std::filesystem::path& file, const ConversionOptions& options,
                                             std::string& error);

// makeScreen with the options new sets and imports use: whole, with black borders.
import::ScreenMaker screenMaker();

}  // namespace vistrel::imaging
