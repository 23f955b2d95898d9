/*
 * Pairs each screen command's entry point with the long text of its help.
 */
#pragma once
// The commands about screen files: check and convert.

#include <string_view>

#include "cli/Commands.h"

namespace vistrel::cli {

// Returns the exit status, having gone through all the files even when one of them fails.
int check(const Invocation& call);
// The command help prints a command's details last and adds no line break, so the text ends with
// its own.
inline constexpr std::string_view kCheckDetails =
    "Prints one line for each file: whether Windows 95 can show it as its start-up\n"
    "or shut-down screen, and if not, why; and whether its palette is animated at\n"
    "start-up. Ends with status 1 when any file cannot be shown or read.\n";

// Returns kExitUsage when the arguments cannot be read, and kExitFailure when no screen can be
// made or OUT cannot be written.
int convert(const Invocation& call);
// The options and the range 1 to 400 repeat what parseConvert accepts; change them together.
inline constexpr std::string_view kConvertDetails =
    "Writes OUT as a screen Windows 95 can show, made from IN: any picture that\n"
    "vistrel can read (PNG, JPEG, GIF, BMP of any depth, ...). The picture is\n"
    "scaled for the 4:3 display Windows stretches its screens to, and reduced to\n"
    "256 colours with dithering. A file that already is such a screen is copied\n"
    "unchanged. OUT is replaced only once it is complete; IN is never changed.\n"
    "\n"
    "  --fit COLOUR     the whole picture, with borders of COLOUR (a name such as\n"
    "                   black or navy, or #rrggbb); the default, with black\n"
    "  --fill           the whole screen, the picture cropped to it\n"
    "  --band HEIGHT    an animated band HEIGHT rows high (1 to 400) at the bottom,\n"
    "                   like Windows' own start-up screen: the picture gets 236\n"
    "                   colours and the band's 20 colours cycle at start-up\n";

}  // namespace vistrel::cli
