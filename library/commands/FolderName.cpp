/*
 * Checks a typed folder name byte by byte and words the refusal; the two must name the same
 * characters.
 */
#include "library/commands/FolderName.h"

namespace vistrel {

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if (std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos) return false;
    }
    return true;
}

std::string unusableNameText(std::string_view kind) {
    return "A " + std::string(kind) +
           " name cannot be \".\" or \"..\", and cannot contain a control character "
           "or any of these characters: \\ / : * ? \" < > |";
}

}  // namespace vistrel
