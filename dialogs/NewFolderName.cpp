/*
 * Decides whether a name can serve as one folder's name, and words the message for a name that
 * cannot.
 */
#include "dialogs/NewFolderName.h"

namespace vistrel {

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Unsigned bytes keep accented letters out of the control test: 0xE9 counts as 233, not -23.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if (std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos) return false;
    }
    return true;
}

QString unusableNameText(const QString& kind) {
    return QStringLiteral("A %1 name cannot be \".\" or \"..\", and cannot contain a control character "
                          "or any of these characters: \\ / : * ? \" < > |")
        .arg(kind);
}

}  // namespace vistrel
