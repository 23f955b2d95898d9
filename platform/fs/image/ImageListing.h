#pragma once
// A listing of a whole FAT volume from two mtools runs made at the same time:
// `mattrib -X -/ ::/` gives each entry's attributes, `mdir -/ -a -f ::/` each
// file's size. mtools writes a name as it is, line breaks included, so one
// name could pass for more entries in either listing. Each is read strictly,
// line by line, and both must name the same entries: the two forms share no
// line, so no name can make both agree on an entry that is not there.

#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/image/ImageTree.h"

namespace vistrel::fs {

struct ParsedListing {
    std::optional<ImageTree> tree;
    std::string problem;  // why the listings cannot be read, when tree is empty
};

ParsedListing parseListing(std::string_view attributes, std::string_view directory);

}  // namespace vistrel::fs
