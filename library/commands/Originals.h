#pragma once
// The Originals set: the screens a drive had before Vistrel installed any,
// saved at the first start and whenever the library meets a drive it has
// not seen; remade from the screens the selected set shows ("New Logo
// Settings"). The library's Originals are always those of the drive that is
// C: now: the Originals of every other drive it has had as C: are kept
// outside the library (OriginalsStore) until that drive is C: again.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "library/commands/ScreensNow.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

inline constexpr const char* kSaveOriginalsNotice = "Your current screen settings will be saved as your original set.";
inline constexpr const char* kRemakeOriginalsQuestion =
    "Are you sure you want to copy your New Logo Settings into your Originals set?";

// Whether the library holds its Originals folder (or a plain file of that name).
bool hasOriginals(const fs::FileSystem& fs, const ProgramValues& values);

// The section of logo.ini, our own, that records whose Originals the
// library holds:
//
//   [Originals Drive]
//   Drive=image:/home/me/win95.img#1     drive C:: a folder, or an image and partition
//   Windows=image:/home/me/win95.img#1:\WINDOWS   the Windows folder on it
//   logow.sys=hs                          attributes the screen had on the drive
//   Incomplete=1                          while the Originals are being made that drive's
inline constexpr const char* kOriginalsDriveSection = "Originals Drive";

// Which disk drive C: is, alike across remounts: the real path of its host
// folder, or "image:" with the real path of its disk image and "#" with the
// partition. "" when C: is not mapped.
std::string driveIdentity(const fs::FileSystem& fs);

// Which drive the screens are installed on: drive C: and the Windows
// folder, each the same text however it is reached. Another Windows folder
// on the same disk is another drive.
struct ScreenDrive {
    std::string drive;
    std::string windows;
    bool operator==(const ScreenDrive&) const = default;
};
ScreenDrive screenDrive(const fs::FileSystem& fs, const ProgramValues& values);

// What readyOriginals did.
struct OriginalsReady {
    std::optional<Failure> refused;     // the Originals could not be made the current drive's
    std::vector<std::string> notices;   // what was done, for the user, once
    bool saved = false;                 // they were saved from the installed screens
};

// Makes the library's Originals those of the drive that is C: now, before
// anything is changed on it, from now (the screens installed, read before
// anything was changed):
// - A library with no Originals saves them from now, whatever each screen's
//   attributes (recorded, so that Restore originals gives them back), or
//   brings back the ones kept for the drive when it has been C: before;
//   announce() is called right before a save. All three or none: a screen
//   that cannot be saved leaves no Originals folder.
// - Originals of another drive are kept for that drive (OriginalsStore),
//   then the drive's own kept Originals are brought back, or saved from now
//   when it is new to the library.
// - Originals of the drive that lack a screen the drive holds with the
//   system attribute (left out by earlier versions) take it.
// Originals without a record are taken for C:'s. When something cannot be
// done, refused says why and the library's Originals are as they were.
OriginalsReady readyOriginals(fs::FileSystem& fs, const ProgramValues& values, const ScreensNow& now,
                              const std::filesystem::path& stateHome, const std::function<void()>& announce);

// The attributes a screen of the Originals had on its drive, as recorded
// when they were saved; plain for a screen with none recorded.
fs::Attributes recordedAttributes(const fs::FileSystem& fs, const ProgramValues& values, int slot);

// What a program found of the installed screens as it started on them.
struct InstalledScreens {
    std::array<bool, kSlotCount> found{};  // there as a plain or hidden file, and so made plain
    Failures failures;                     // what could not be saved as the Originals
    std::vector<std::string> notices;      // the Originals were brought back or kept: what was done
};

// logo's start on the installed screens: the Originals are made C:'s
// (readyOriginals, announce() before a first save), then each installed
// screen there as a plain or hidden file is made a plain, writable file (one
// marked system is not found and keeps its attributes; a drive that refuses
// keeps them as they are). The history of installs is held meanwhile, so
// that no other program saves or installs at the same time.
InstalledScreens prepareInstalledScreens(fs::FileSystem& fs, const ProgramValues& values,
                                         const std::filesystem::path& stateHome, const std::function<void()>& announce);

// Makes the Originals folder, empty.
std::optional<Failure> makeOriginalsFolder(fs::FileSystem& fs, const ProgramValues& values);

// Copies NewLogoPath, NewLogowPath and NewLogosPath over the Originals'
// screens, each only when it names an existing file that is not already the
// Originals' own; a screen copied so has no recorded attributes any more.
// Nothing is written through a link.
std::optional<Failure> remakeOriginals(fs::FileSystem& fs, ProgramValues& values);

}  // namespace vistrel
