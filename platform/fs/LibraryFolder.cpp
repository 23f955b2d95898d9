/*
 * Finds the place of the default library and creates it when missing, seeded with sample sets.
 * defaultLibraryFolder only computes the path from the settings text. makeDefaultLibrary acts on
 * that path and leaves an existing folder untouched.
 */
#include "platform/fs/LibraryFolder.h"

#include "platform/fs/host/HostRead.h"
#include "platform/fs/ProfileFormat.h"

namespace vistrel::fs {

std::filesystem::path defaultLibraryFolder(const Environment& env) {
    const std::filesystem::path ini = env.configHome / "vistrel" / "drives.ini";
    const std::string text = readSettingsFile(ini);
    const std::string folder = profileValue(text, "Library", "Folder").value_or("");
    if (folder.empty()) return env.dataHome / "vistrel" / "library";
    // An absolute folder replaces the left side of the join; under /home/me/.config/vistrel,
    // "../x" becomes /home/me/.config/x.
    return (ini.parent_path() / folder).lexically_normal();
}

std::filesystem::path shippedSampleSets() {
    std::error_code ec;
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return {};
    for (const std::filesystem::path& samples : {bin.parent_path() / "share" / "vistrel" / "samples", bin / "samples"})
        if (std::filesystem::is_directory(samples, ec)) return samples;
    return {};
}

Result<std::filesystem::path> makeDefaultLibrary(const Environment& env, const std::filesystem::path& samples) {
    const std::filesystem::path folder = defaultLibraryFolder(env);
    std::error_code ec;
    const auto failed = [&folder](const std::error_code& why) {
        return Error{ErrorCode::IoError, "make library folder", folder.string(), why.message()};
    };
    if (std::filesystem::is_directory(folder, ec)) return folder;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return failed(ec);
    // Filled beside its place, then given its name.
    const std::filesystem::path making = folder.parent_path() / (folder.filename().string() + ".new");
    std::filesystem::remove_all(making, ec);
    std::filesystem::create_directory(making, ec);
    // Each step runs only while ec is clear, so a partial copy never reaches the rename.
    if (!ec && !samples.empty())
        std::filesystem::copy(samples, making, std::filesystem::copy_options::recursive, ec);
    if (!ec) std::filesystem::rename(making, folder, ec);
    // Another start may have put the folder in place first, which makes the rename onto a filled
    // folder fail; that still counts as success. The cleanup uses its own error code so that ec
    // keeps the first reason.
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove_all(making, ignored);
        if (!std::filesystem::is_directory(folder, ignored)) return failed(ec);
    }
    return folder;
}

}  // namespace vistrel::fs
