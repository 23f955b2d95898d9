/*
 * Runs fsck.fat in its read-only mode and turns its exit status and text into a verdict. The
 * output is cut into findings, each a head line with the indented lines below it, and findings
 * known to leave the volume's structure whole are dropped. What remains becomes the damage text.
 * Exit status 0 or 1 leads to a verdict; any other end of the program becomes an error, so that a
 * check that broke off is not read as an answer.
 */
#include "platform/fs/image/VolumeCheck.h"

#include <vector>

#include "platform/fs/ShownText.h"
#include "platform/process/Process.h"

namespace vistrel::fs {
namespace {

// One finding of fsck.fat: a line, and the indented lines that tell of it.
struct Finding {
    std::string head;
    std::vector<std::string> details;
};

// Indentation alone ties a line to the one before it: "A", "  b", "C" gives A with the detail b,
// then C. An indented line with nothing before it becomes a head, so its text is kept.
std::vector<Finding> findings(std::string_view output) {
    std::vector<Finding> out;
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const bool indented = line.front() == ' ' || line.front() == '\t';
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (indented && !out.empty()) out.back().details.emplace_back(line);
        else out.push_back({std::string(line), {}});
    }
    return out;
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> starts) {
    for (std::string_view s : starts)
        if (text.starts_with(s)) return true;
    return false;
}

// What fsck.fat says of every volume, and what is no damage to its structure.
bool noDamage(const Finding& f) {
    const std::string_view head = f.head;
    if (startsWithAny(head, {"fsck.fat ", "Leaving filesystem unchanged.", "Performing changes.", "Dirty bit is set",
                             "Free cluster summary", "Reclaimed ", "There are differences between boot sector and its backup",
                             "This is mostly harmless", "Differences: (offset:original/backup)",
                             "Not automatically fixing this", "Orphaned long file name part", "Automatically removing dirty bit",
                             "Checking free cluster summary", "Backing up"}))
        return true;
    // Matches a line such as "/dev/fd/3: 12 files, 340/5000 clusters", whose numbers and path
    // vary, so only its fixed parts are compared.
    if (head.find(" files, ") != std::string_view::npos && head.ends_with(" clusters")) return true;  // the summary
    // A finding about one name only: fsck.fat would rename it, the volume stays whole.
    return !f.details.empty() &&
           startsWithAny(f.details.front(), {"Bad short file name", "Bad long file name", "Long filename fragment"});
}

}  // namespace

VolumeVerdict judgeFsck(int status, std::string_view output) {
    VolumeVerdict verdict;
    if (status == 0) return verdict;
    std::string damage;
    for (const Finding& f : findings(output)) {
        if (noDamage(f)) continue;
        damage += (damage.empty() ? "" : " ") + f.head;
        for (const std::string& detail : f.details) damage += " " + detail;
    }
    // Status 1 with nothing but harmless findings still gives the default verdict, which is sound.
    if (damage.empty()) return verdict;
    constexpr std::size_t kLongest = 400;
    // The cut comes before the escaping, so the limit counts the text as fsck.fat printed it: 500
    // bytes become the first 400 and "...".
    if (damage.size() > kLongest) damage = damage.substr(0, kLongest) + "...";
    verdict.sound = false;
    verdict.damage = escapedText(damage);
    return verdict;
}

Result<VolumeVerdict> checkVolume(const std::filesystem::path& file, int fd, std::chrono::milliseconds timeLimit,
                                  const std::string& shownAs) {
    const char* op = "check disk image";
    auto cannot = [&](const std::string& why) {
        return Error{ErrorCode::IoError, op, shownAs, "its file system could not be checked: " + why};
    };
    const auto fsck = process::findProgram("fsck.fat");
    if (!fsck) return cannot("fsck.fat is not installed (it comes with the dosfstools package)");
    process::Launch launch;
    launch.argv = {fsck->string(), "-n", fd >= 0 ? std::string("/dev/fd/3") : file.string()};
    // The child gets fd as its descriptor 3, the one that /dev/fd/3 in argv names; the two numbers
    // must change together.
    if (fd >= 0) launch.passFiles.push_back({fd, 3});
    // The fixed locale keeps the messages in the English wording that noDamage compares with.
    launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    launch.timeLimit = timeLimit;
    const process::Run run = process::run(launch);
    // Status 1 means that fsck.fat has findings to tell of, so it goes on to judgeFsck.
    if (run.end != process::Run::End::Exited || run.code > 1)
        return cannot("fsck.fat " + (run.err.empty() ? run.ending() : run.err.substr(0, run.err.find('\n'))));
    return judgeFsck(run.code, run.err + run.out);
}

}  // namespace vistrel::fs
