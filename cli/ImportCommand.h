/*
 * Declares the entry point of the import command and the help text that tells its rules: what
 * becomes a set, how sets are named, what is skipped and what is refused.
 */
#pragma once
// The import command: screen packs (archives, folders, pictures) made into
// sets of the library.

#include <string_view>

#include "cli/Commands.h"

namespace vistrel::cli {

int importPacks(const Invocation& call);
// The limits named here (64 MB a file, 5000 entries, 1 GB expanded) are plain words in the text
// and not built from constants, so a change to a limit has to be made here as well.
inline constexpr std::string_view kImportDetails =
    "Makes sets of the library from each FILE: an archive (ZIP, 7-Zip, RAR, LHA,\n"
    "CAB, tar with any compression, ISO image), a folder, or a picture. Every\n"
    "folder inside that holds logo.sys, logow.sys or logos.sys (any letter case,\n"
    "or a picture of that name such as LOGO.BMP) becomes a set of those screens;\n"
    "screens at the top make a set named after the archive or folder, and a\n"
    "single picture makes a set whose start-up screen it is. A screen Windows can\n"
    "show is copied byte for byte; any other picture is converted as 'vistrel\n"
    "convert' does. A set is named after its folder, and never replaces one: a\n"
    "name the library holds gets \" (2)\", \" (3)\", ... Every other file is\n"
    "skipped and named, and so are links, encrypted files, names that would reach\n"
    "outside the archive, and files larger than 64 MB. An archive of more than\n"
    "5000 entries, or that would expand past 1 GB, is refused.\n\n"
    "  --group GROUP  put the sets in this group\n"
    "  --dry-run      tell what would be made, and change nothing\n"
    "  --json         print the report as one JSON object\n";

}  // namespace vistrel::cli
