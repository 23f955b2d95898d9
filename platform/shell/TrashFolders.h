#pragma once
// The folders of the desktop's trash (see Trash.h): which trash a file
// system's entries go to, and an entry made in it. Every folder is opened by
// descriptor without following a link, so no link leads an entry elsewhere.

#include <filesystem>
#include <string>
#include <utility>

#include "platform/fs/Result.h"

namespace vistrel::trash {

// An open file descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A folder below `at` opened without following a link; an invalid one, with
// errno set, when it is a link, no folder or cannot be opened.
Descriptor openFolder(int at, const char* name);

// A new entry of the trash: info/NAME.trashinfo written and files/NAME made
// as an empty folder for what is deleted.
struct Entry {
    std::filesystem::path trash;  // the trash folder
    Descriptor files;             // its files/ folder
    Descriptor info;              // its info/ folder
    std::string name;             // NAME
};

// A new entry for the folder original (an absolute host path without links
// on its way) in the trash of original's file system, named after it (with
// ".2", ".3", ... when the trash holds that name already); the trash's
// folders are made where they are missing. An error when no trash can take it.
fs::Result<Entry> makeEntry(const std::filesystem::path& original, const std::filesystem::path& dataHome);

// Takes an entry out of the trash again: files/NAME, which must be empty
// by now, and its .trashinfo.
void dropEntry(const Entry& entry);

// The .trashinfo text for what was at original, deleted now.
std::string trashInfo(const std::filesystem::path& original);

}  // namespace vistrel::trash
