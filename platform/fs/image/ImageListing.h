#pragma once
// A listing of some folders of a FAT volume from two mtools runs made at the
// same time: `mattrib -X ::/A/*` gives each entry's attributes, `mdir -a -f
// ::/A/` each file's size (several folders may be named in one run). mtools writes a name as it is, line breaks included, so one
// name could pass for more entries in either listing. Each is read strictly,
// line by line, and both must name the same entries: the two forms share no
// line, so no name can make both agree on an entry that is not there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Entries.h"

namespace vistrel::fs {

struct ListedEntry {
    std::string path;  // as stored, from the root: "/WINDOWS/LogoW.sys"
    Attributes attributes;
    std::uint64_t size = 0;
};

struct ListedFolder {
    std::string path;                  // as the folder listing names it: "/" or "/WINDOWS"
    std::vector<ListedEntry> entries;  // in the attribute listing's order
};

struct ParsedListing {
    std::optional<std::vector<ListedFolder>> folders;  // in the folder listing's order
    std::string problem;  // why the listings cannot be read, when folders is empty
};

ParsedListing parseListing(std::string_view attributes, std::string_view directory);

}  // namespace vistrel::fs
