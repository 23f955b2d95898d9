#pragma once
// Sets and groups as the command line names them: "Sun", "Group\Set" or
// "Group/Set", the names of the window's tree, in any letter case.

#include <optional>
#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "cli/OpenLibrary.h"

namespace vistrel::cli {

// How a key is named on the command line, in everything vistrel prints:
// "Sun\" and "G\Moon\" read "Sun" and "G/Moon". A name recorded as
// "G\Moon" (the history's) reads "G/Moon" too.
std::string shownName(const std::string& key);

// A key as the path below the library root: "G\Moon\" is "G\Moon".
std::string keyPath(const std::string& key);

// The library's folder or file at relative ("G\Moon"), as vistrel names it
// to the user: by its Linux path, or on drive C: by its Windows path
// (fs::knownPath), to be escaped as it is shown.
std::string libraryPath(const Library& library, const std::string& relative);

// Finds the set or group (what) that a command names, setting key to its
// key as the folders are stored ("G\Moon\"). A name that a folder of the
// library has is that folder, whatever characters it holds ("Star*"). The
// exit status when it is not there: a name no folder could have is bad
// usage, any other tells that the library has no such set or group.
std::optional<int> lookUp(const Invocation& call, std::string_view command, const Library& library,
                          const std::string& name, std::string_view what, std::string& key);

}  // namespace vistrel::cli
