#include "platform/fs/LibraryFolder.h"

#include "platform/fs/host/HostRead.h"
#include "platform/fs/ProfileFormat.h"

namespace vistrel::fs {

std::filesystem::path defaultLibraryFolder(const Environment& env) {
    const std::filesystem::path ini = env.configHome / "vistrel" / "drives.ini";
    const std::string text = readSettingsFile(ini);
    const std::string folder = profileValue(text, "Library", "Folder").value_or("");
    if (folder.empty()) return env.dataHome / "vistrel" / "library";
    return (ini.parent_path() / folder).lexically_normal();
}

Result<std::filesystem::path> makeDefaultLibrary(const Environment& env) {
    const std::filesystem::path folder = defaultLibraryFolder(env);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) return Error{ErrorCode::IoError, "make library folder", folder.string(), ec.message()};
    return folder;
}

}  // namespace vistrel::fs
