#include "cli/SetNames.h"

#include <algorithm>
#include <vector>

#include "cli/Reporting.h"
#include "library/SetFolders.h"
#include "library/commands/FolderName.h"
#include "library/commands/Keys.h"
#include "platform/fs/ShownFile.h"
#include "platform/fs/WinPath.h"

namespace vistrel::cli {

namespace {

enum class Lookup { Found, BadName, Missing };

// The folder directly in folder that a typed name names, as it is stored:
// the same spelling first, then any other case, each as Windows reads a
// name (without trailing spaces and dots). Names are compared as text, so
// that a name with '*' or '?' finds only the folder of that name. "" when
// there is none.
std::string storedFolderName(const fs::FileSystem& fs, const std::string& folder, const std::string& typed) {
    const auto entries = fs.listFolder(folderPath(folder), fs::Filter::Folders);
    if (!entries) return "";
    const std::string_view wanted = fs::windowsName(typed);
    std::string anyCase;
    for (const fs::FolderEntry& entry : *entries) {
        if (!entry.folder) continue;
        const std::string_view stored = fs::windowsName(entry.name);
        if (stored == wanted) return entry.name;
        if (anyCase.empty() && fs::sameName(stored, wanted)) anyCase = entry.name;
    }
    return anyCase;
}

Lookup findKey(const Library& library, std::string name, std::string& key) {
    std::replace(name.begin(), name.end(), '/', '\\');
    while (!name.empty() && name.back() == '\\') name.pop_back();
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('\\', start), name.size());
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() > 2) return Lookup::BadName;

    const std::string& root = library.values.LibraryRoot;
    key.clear();
    for (const std::string& part : parts) {
        const std::string stored = storedFolderName(library.fs, root + key, part);
        // Originals and Default inside a group are no sets of the library.
        const bool listed = !stored.empty() && (key.empty() || (stored != "Originals" && stored != "Default"));
        if (!listed) return std::all_of(parts.begin(), parts.end(), isPlainFolderName) ? Lookup::Missing : Lookup::BadName;
        key += stored + "\\";
        if (!isFolderAt(library.fs, root + key)) return Lookup::Missing;
    }
    return Lookup::Found;
}

}  // namespace

std::string keyPath(const std::string& key) {
    return key.empty() || key.back() != '\\' ? key : key.substr(0, key.size() - 1);
}

std::string libraryPath(const Library& library, const std::string& relative) {
    return fs::knownPath(library.fs, library.values.LibraryRoot + relative);
}

std::string shownName(const std::string& key) {
    // No folder name holds a backslash: each one is the step into a group.
    std::string name = keyPath(key);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::optional<int> lookUp(const Invocation& call, std::string_view command, const Library& library,
                          const std::string& name, std::string_view what, std::string& key) {
    switch (findKey(library, name, key)) {
        case Lookup::Found: return std::nullopt;
        case Lookup::BadName:
            return usageError(call, command,
                              "'" + name + "' is no " + std::string(what) + " name: a name, or Group/Set for a set in a group");
        case Lookup::Missing: break;
    }
    std::string path = name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return fail(call, command, libraryPath(library, path) + ": there is no such " + std::string(what) + " in the library");
}

}  // namespace vistrel::cli
