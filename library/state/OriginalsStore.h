#pragma once
// The Originals of each drive a library has had as C:, kept while another
// drive is C:, so that switching back brings that drive's own Originals
// back. Kept outside the library, in $XDG_STATE_HOME/vistrel/originals: one
// index file per library and drive (ID.txt, ID named after where the library
// lies and which drive and Windows folder it was), and the screens under
// their content's name in screens/, shared by all. An index is replaced whole
// and only once the screens it names are on disk, so a cut leaves the
// former Originals or the new ones.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "library/ScreenSlots.h"
#include "platform/fs/Entries.h"
#include "platform/fs/Result.h"

namespace vistrel {

// One drive's Originals: each slot's screen with the attributes it had on
// the drive (nothing for a screen the Originals lack).
struct KeptOriginals {
    std::array<std::optional<std::string>, kSlotCount> screens;
    std::array<fs::Attributes, kSlotCount> attributes{};
};

class OriginalsStore {
public:
    // place: the library and the drive, as text that is the same however
    // they are reached (shown to a person who opens the index too).
    OriginalsStore(std::filesystem::path stateHome, std::string place);

    // The Originals kept for the place; nothing when none are kept. A
    // damaged index or kept screen is an error, never taken for no Originals.
    fs::Result<std::optional<KeptOriginals>> read() const;
    // Keeps originals for the place, replacing what was kept, on disk (flushed)
    // before it returns.
    fs::Status write(const KeptOriginals& originals) const;

    std::filesystem::path indexFile() const;

private:
    std::filesystem::path folder_;
    std::string place_;
};

}  // namespace vistrel
