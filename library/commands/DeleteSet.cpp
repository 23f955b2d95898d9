/*
 * Sorts a key into what Delete Set may do with it, and carries out the deletion. deleteSet does
 * not call deleteSetCase itself, so its caller has to rule out groups and the Originals and ask
 * about Default beforehand.
 */
#include "library/commands/DeleteSet.h"

#include "library/SetFolders.h"
#include "library/commands/DeleteIntoTrash.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/Keys.h"

namespace vistrel {

DeleteSetCase deleteSetCase(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key) {
    const std::string folder = libraryRoot + key;
    if (!isFolderKey(key) || !isFolderAt(fs, folder)) return DeleteSetCase::Missing;
    // Tested before the reserved names, so a folder "Default" holding group.txt is a group.
    if (fs.exists(folder + "group.txt", fs::Filter::Normal)) return DeleteSetCase::Group;
    if (key == "Default\\") return DeleteSetCase::Default;
    if (key == "Originals\\") return DeleteSetCase::Originals;
    return DeleteSetCase::Set;
}

std::optional<Failure> deleteSet(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                                 const Trash* trash) {
    Problems problems;
    // Only the set's own files can leave it, never a folder inside it.
    deleteIntoTrash(fs, trash, libraryRoot + key, 0, [&] { deleteSetFolder(fs, libraryRoot + key, problems); });
    // Has to follow the deletion: a mark is dropped only once its folder has gone, so a set that
    // stayed keeps its mark.
    carryMarks(fs, libraryRoot, key, std::nullopt, problems);
    if (problems.empty()) return std::nullopt;
    return Failure{key == "Default\\" ? "Your Default set could not be deleted completely."
                                      : "The set could not be deleted completely.",
                   problems};
}

}  // namespace vistrel
