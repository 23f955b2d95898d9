/*
 * Moves a set into a group in three separate steps: a refusal by the kind of key, a check for a
 * name clash, and the move itself. moveSet repeats neither check, so callers run both first. All
 * three take keys relative to the library root and build full paths by putting the root in front.
 */
#include "library/commands/MoveSet.h"

#include "library/SetFolders.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/Keys.h"

namespace vistrel {

namespace {

// The set's folder name: a set inside a group moves by its own name.
std::string setName(const std::string& libraryRoot, const std::string& key) {
    // The closing backslash has to go first, or the text after the last one would be empty:
    // "G\Moon\" becomes "G\Moon" under the root, which gives "Moon".
    const std::string source = folderPath(libraryRoot + key);
    return source.substr(source.rfind('\\') + 1);
}

}  // namespace

std::string moveSetRefusal(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key) {
    if (key == "Originals\\") return "Your Originals set cannot be moved into a group.";
    // Asked before isFolderKey, since "Default" without its backslash would otherwise get the
    // message about choosing a set.
    if (key == "Default\\" || key == "Default") return "Your Default set cannot be moved into a group.";
    if (!isFolderKey(key)) return "Click the set you want to move in the tree first.";
    const std::string folder = libraryRoot + key;
    if (!isFolderAt(fs, folder)) return "The set " + folderPath(folder) + " is no longer in the library.";
    if (fs.exists(folder + "group.txt", fs::Filter::Normal)) return "A group cannot be put into another group.";
    return "";
}

std::optional<Failure> moveSetNameClash(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                                        const std::string& groupKey) {
    const std::string name = setName(libraryRoot, key);
    if (!nameTaken(fs, libraryRoot + groupKey + name)) return std::nullopt;
    return Failure{"The group " + folderPath(groupKey) + " already holds a set or file named " + name +
                       ". Nothing was moved.",
                   {}};
}

std::optional<Failure> moveSet(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                               const std::string& groupKey) {
    Problems problems;
    const std::string name = setName(libraryRoot, key);
    const bool moved = moveSetFolder(fs, folderPath(libraryRoot + key), libraryRoot + groupKey + name, problems);
    // Marks follow only a folder that did move; "Sun\" moved into "G\" has its marks carried to
    // "G\Sun\". Both calls add to the same problems, so a move can succeed and still return a
    // failure.
    if (moved) carryMarks(fs, libraryRoot, key, groupKey + name + "\\", problems);
    if (problems.empty()) return std::nullopt;
    return Failure{moved ? "The set was moved, but not completely." : "The set could not be moved.", problems};
}

}  // namespace vistrel
