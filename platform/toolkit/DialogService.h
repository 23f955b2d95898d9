#pragma once
// Every message box, file-open and colour dialog of the program goes through
// this interface: the Qt implementation shows the real dialogs, tests install
// a scripted one that answers and records each call.

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace vistrel {

enum class MessageButtons { OK, YesNo };
enum class MessageIcon { None, Question, Information, Exclamation };
enum class MessageAnswer { OK, Yes, No };

struct MessageRequest {
    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::OK;
    MessageIcon icon = MessageIcon::None;
};

// Flags of the file-open dialog, as the common dialog knows them.
enum FileOpenFlag : int {
    HideReadOnly = 4,
    NoChangeDir = 8,
    FileMustExist = 4096,
};

struct FileOpenRequest {
    QString title;
    QString initDir;   // a Windows path
    QString fileName;  // initial file name
    QString filter;    // "Description|*.a;*.b|Description|*.c"
    int flags = 0;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual MessageAnswer message(const MessageRequest& request) = 0;
    // The chosen file as a Windows path, or nullopt when cancelled.
    virtual std::optional<QString> openFile(const FileOpenRequest& request) = 0;
    // The chosen colour (red + 256 * green + 65536 * blue), or nullopt when cancelled.
    virtual std::optional<unsigned> chooseColour(unsigned initial) = 0;
    // Files and folders to import, chosen together (host paths: they come
    // from anywhere, not only from the mapped drives); empty when cancelled.
    virtual std::vector<std::filesystem::path> chooseImports(const FileOpenRequest& /*request*/) { return {}; }
};

// A failure the user should know of, with the title every such message carries.
inline MessageRequest failureMessage(const QString& text) {
    return {text, QStringLiteral("Vistrel"), MessageButtons::OK, MessageIcon::Exclamation};
}

}  // namespace vistrel
