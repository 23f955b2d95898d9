/*
 * Takes a snapshot of files before a change: attributes first, then the bytes, then a hash of
 * those bytes. A missing file is recorded as Absent and is no error, while a folder or a failed
 * read is reported in unreadable. The installed screens are read as a group that gathers the
 * reasons of all slots; a single file stops at its first.
 */
#include "library/commands/ScreensNow.h"

#include "library/state/ContentHash.h"

namespace vistrel {

ScreensNow readScreensNow(const fs::FileSystem& fs, const ProgramValues& values) {
    ScreensNow now;
    Failure unreadable{"The screens installed now could not all be read, so Vistrel cannot keep a copy of them; "
                       "nothing was changed.",
                       {}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& path = values.installPath(slot);
        ScreenBefore& screen = now.screens[slot];
        auto attributes = fs.attributes(path);
        if (!attributes) {
            if (attributes.error().code == fs::ErrorCode::NotFound) {
                screen.kind = ScreenBefore::Kind::Absent;
            } else {
                // The slot's kind stays as it was constructed and the loop goes on, so one Failure
                // can name several slots.
                unreadable.reasons.push_back(attributes.error().message());
            }
            continue;
        }
        if (attributes->folder) {
            unreadable.reasons.push_back(path + " is a folder, where a screen belongs");
            continue;
        }
        auto bytes = fs.readFile(path);
        if (!bytes) {
            unreadable.reasons.push_back(bytes.error().message());
            continue;
        }
        // Set only once the bytes are in hand, so a Kept screen has both its hash and its bytes.
        screen.kind = ScreenBefore::Kind::Kept;
        screen.hash = contentHash(*bytes);
        screen.attributes = *attributes;
        // Moved last, since the hash above is computed from these same bytes.
        now.bytes[slot] = std::move(bytes.value());
    }
    if (!unreadable.reasons.empty()) now.unreadable = std::move(unreadable);
    return now;
}

FileNow readFileNow(const fs::FileSystem& fs, const std::string& path) {
    FileNow now;
    auto attributes = fs.attributes(path);
    if (!attributes) {
        if (attributes.error().code == fs::ErrorCode::NotFound) now.before.kind = ScreenBefore::Kind::Absent;
        else now.unreadable = attributes.error();
        return now;
    }
    if (attributes->folder) {
        now.unreadable = fs::Error{fs::ErrorCode::AccessDenied, "read", path, "it is a folder"};
        return now;
    }
    auto bytes = fs.readFile(path);
    if (!bytes) {
        now.unreadable = bytes.error();
        return now;
    }
    now.before.kind = ScreenBefore::Kind::Kept;
    now.before.hash = contentHash(*bytes);
    now.before.attributes = *attributes;
    now.before.attributes.folder = false;
    now.bytes = std::move(bytes.value());
    return now;
}

}  // namespace vistrel
