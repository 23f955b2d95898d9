#pragma once
// The targets and tooltips of the About box's seven links.

#include <QString>
#include <array>
#include <filesystem>
#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// The build settings of AboutTargets.h, as values.
struct AboutTargets {
    std::string homePage;
    std::string productPage;
    std::string screensPage;
    std::string sourcesPage;
    std::string feedbackPage;
    std::string supportMail;  // bare address; "" for none
};

AboutTargets builtAboutTargets();

struct LinkTarget {
    std::string target;  // what OpenDocument is given: an address or a Windows path; "" opens nothing
    QString tooltip;
};

inline constexpr int kLinkCount = 7;
using AboutLinks = std::array<LinkTarget, kLinkCount>;

// The read-me that comes with the program, for a library that has none.
inline constexpr const char* kShippedReadme = "README.md";

// Link by link: the five web settings, the mail setting (or the feedback page
// when there is no mailbox) and the read-me document in the library root, or
// the shipped read-me when the library holds none. A document setting is
// looked for from programFolder as AboutTargets.h says.
AboutLinks aboutLinks(const AboutTargets& targets, const fs::FileSystem& fs, const std::string& libraryRoot,
                      const std::filesystem::path& programFolder);

}  // namespace vistrel
