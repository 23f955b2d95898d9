#pragma once
// Where an import writes its sets before each is renamed into place: a
// folder of its own, named after its process, inside one hidden folder of
// the library. An import cut short leaves its folder behind; the next import
// clears the folders of imports that have ended, and leaves those of imports
// still at work.

#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel::import {

class ImportStaging {
public:
    ImportStaging(fs::FileSystem& fs, const std::string& libraryRoot);

    // This import's folder ("…\.vistrel-import\<owner>"), made the first time
    // it is asked for, after the ended imports' folders are cleared.
    fs::Result<std::string> folder();
    // This import's folder removed, and the shared one when nothing else is in it.
    fs::Status close();

private:
    void clearEnded();

    fs::FileSystem& fs_;
    std::string shared_;  // the hidden folder every import works in
    std::string own_;     // this import's, once made
};

}  // namespace vistrel::import
