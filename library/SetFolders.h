#pragma once
// Deleting and moving the folders of sets and groups. Each operation goes as
// far as it safely can and says, in words for the user, what it could not do:
// nothing is deleted that the operation does not name, and a folder that
// still holds something is left in place and named with what it holds. A set
// or group folder that is a link is left alone and named (see Links.h).

#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// One line per thing an operation could not do, naming the Windows path.
using Problems = std::vector<std::string>;

// The folder path without its trailing backslashes ("C:\Lib\Set\" -> "C:\Lib\Set").
std::string folderPath(const std::string& path);

// Whether anything at all (file or folder, hidden or system too) has this name.
bool nameTaken(const fs::FileSystem& fs, const std::string& path);

// The names a folder holds, hidden and system entries included, sorted;
// "." and ".." left out. Empty when the folder cannot be read.
std::vector<std::string> folderContents(const fs::FileSystem& fs, const std::string& folder);

// The sub-folders of a group that are its sets, in listing order: the
// folders the library scan lists (no hidden ones, not "Originals" or "Default").
fs::Result<std::vector<std::string>> groupSets(const fs::FileSystem& fs, const std::string& group);

// Deletes those of the three screens that the set folder holds (hidden ones
// too), then removes the folder. Other files stay, and so does the folder then.
void deleteSetFolder(fs::FileSystem& fs, const std::string& folder, Problems& problems);

// Deletes every file of each set of the group and the set folders, then the
// group's marker file and folder once nothing else is left in it.
void deleteGroupFolder(fs::FileSystem& fs, const std::string& group, Problems& problems);

// Makes the folder `to` and moves the set's three screens into it, each by a
// copy and then a delete of the source; then removes the folder `from` if it
// is empty. Other files are not moved. When the folder cannot be made or a
// screen cannot be copied, the copies are undone and the set stays where it
// was; the result is then false.
bool moveSetFolder(fs::FileSystem& fs, const std::string& from, const std::string& to, Problems& problems);

// Moves every set of the group up into the library root, then removes the
// group's marker file and folder once nothing else is left in it. A set whose
// name the library root already holds stays in the group.
void dissolveGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& group, Problems& problems);

}  // namespace vistrel
