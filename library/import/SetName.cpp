#include "library/import/SetName.h"

#include <algorithm>

#include "library/SetFolders.h"
#include "platform/text/Ascii.h"

namespace vistrel::import {

namespace {

// Short enough that a set's screens stay well inside Windows' 260-character paths.
constexpr std::size_t kMaxNameBytes = 64;

void trimEnds(std::string& name) {
    const auto dropped = [](char c) { return c == ' ' || c == '.'; };
    while (!name.empty() && dropped(name.back())) name.pop_back();
    // A leading dot hides a folder on Linux, as Wine and Samba show it.
    std::size_t first = 0;
    while (first < name.size() && dropped(name[first])) ++first;
    name.erase(0, first);
}

// Any spelling: a lookup of Originals or Default would find it.
bool reserved(const std::string& name) { return text::sameName(name, "Originals") || text::sameName(name, "Default"); }

// A library that answers no lookup would make every name look taken.
constexpr int kMaxNumber = 10000;

}  // namespace

bool NameLess::operator()(const std::string& a, const std::string& b) const { return text::nameLess(a, b); }

std::string plainSetName(std::string_view raw) {
    std::string name;
    for (unsigned char c : raw)
        name += c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos
                    ? '_'
                    : char(c);
    trimEnds(name);
    if (name.size() > kMaxNameBytes) {
        std::size_t cut = kMaxNameBytes;
        // Never in the middle of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
        trimEnds(name);
    }
    return name.empty() ? "Imported set" : name;
}

std::string freeSetName(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& groupKey,
                        const std::string& name, const TakenNames& taken) {
    const auto isFree = [&](const std::string& candidate) {
        return !reserved(candidate) && !taken.contains(candidate) && !nameTaken(fs, libraryRoot + candidate) &&
               (groupKey.empty() || !nameTaken(fs, libraryRoot + groupKey + candidate));
    };
    std::string candidate = name;
    for (int n = 2; !isFree(candidate) && n <= kMaxNumber; ++n) candidate = name + " (" + std::to_string(n) + ")";
    return candidate;
}

}  // namespace vistrel::import
