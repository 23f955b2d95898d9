/*
 * Writes a shortcut as profile-format text and reads it back, with shellLinkTo supplying the
 * default working directory for both.
 */
#include "platform/shell/ShellLink.h"

#include "platform/fs/ProfileFormat.h"

namespace vistrel {

ShellLink shellLinkTo(const std::string& target, const std::string& arguments) {
    const std::size_t slash = target.find_last_of('\\');
    return {target, arguments, slash == std::string::npos ? std::string() : target.substr(0, slash + 1)};
}

std::string shellLinkText(const ShellLink& link) {
    std::string text = "[Shortcut]\n";
    // Values go in unescaped: a line break in one would start a new line, which fCreateShellLink
    // rules out beforehand.
    text += "Target=" + link.target + "\n";
    text += "Arguments=" + link.arguments + "\n";
    text += "WorkingDirectory=" + link.workingDirectory + "\n";
    return text;
}

std::optional<ShellLink> parseShellLink(const std::string& text) {
    auto target = fs::profileValue(text, "Shortcut", "Target");
    if (!target || target->empty()) return std::nullopt;
    ShellLink link = shellLinkTo(*target, fs::profileValue(text, "Shortcut", "Arguments").value_or(""));
    if (auto folder = fs::profileValue(text, "Shortcut", "WorkingDirectory")) link.workingDirectory = *folder;
    return link;
}

}  // namespace vistrel
