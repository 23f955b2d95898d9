#pragma once
// The commands about screen files: check (and convert).

#include <string_view>

#include "cli/Commands.h"

namespace vistrel::cli {

int check(const Invocation& call);
inline constexpr std::string_view kCheckDetails =
    "Prints one line for each file: whether Windows 95 can show it as its start-up\n"
    "or shut-down screen, and if not, why; and whether its palette is animated at\n"
    "start-up. Ends with status 1 when any file cannot be shown or read.\n";

}  // namespace vistrel::cli
