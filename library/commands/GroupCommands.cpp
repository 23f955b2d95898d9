#include "library/commands/GroupCommands.h"

#include "library/SetFolders.h"
#include "library/commands/DeleteIntoTrash.h"
#include "library/commands/DrawSettings.h"

namespace vistrel {

namespace {

std::optional<Failure> told(const std::string& heading, Problems problems) {
    if (problems.empty()) return std::nullopt;
    return Failure{heading, std::move(problems)};
}

}  // namespace

std::optional<Failure> deleteGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                                   const Trash* trash) {
    Problems problems;
    // The group's files, its sets and their files can leave it; nothing deeper.
    deleteIntoTrash(fs, trash, libraryRoot + key, 1, [&] { deleteGroupFolder(fs, libraryRoot + key, problems); });
    carryMarks(fs, libraryRoot, key, std::nullopt, problems);
    return told("The group could not be deleted completely.", std::move(problems));
}

std::optional<Failure> removeGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key) {
    Problems problems;
    dissolveGroup(fs, libraryRoot, libraryRoot + key, problems);
    // Its sets are now at the top of the library.
    carryMarks(fs, libraryRoot, key, std::string(), problems);
    return told("The group could not be removed completely.", std::move(problems));
}

}  // namespace vistrel
