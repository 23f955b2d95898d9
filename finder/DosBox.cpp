/*
 * Finds the hard disk images that DOSBox configurations mount. dosBoxSettings lists the
 * configurations in the usual folders, and dosBoxDisks reads one of them line by line, keeping
 * track of whether it is inside [autoexec]. There each line is cut by words, and mountedImages
 * picks the files out of an imgmount line. Every disk found carries the configuration it came from
 * as its origin.
 */
#include "finder/DosBox.h"

#include <algorithm>
#include <string>

#include "finder/SettingsFiles.h"
#include "platform/fs/WinPath.h"

namespace vistrel::finder {
namespace {

// A command line cut into words as DOSBox cuts it: at spaces, a double-quoted
// part kept whole.
std::vector<std::string> words(std::string_view line) {
    // A pair of quotes sets any even with nothing between, so "" counts as a word, while a run of
    // spaces gives none. The quotes themselves are dropped: c "/my disks/a.img" gives c and /my
    // disks/a.img. A quote left open runs to the end of the line.
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(std::move(word));
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(std::move(word));
    return out;
}

// imgmount's options that take the next word as their value.
bool takesValue(std::string_view option) {
    static constexpr std::string_view valued[] = {"-t", "-fs", "-size", "-chs", "-ide", "-o", "-el-torito", "-reservecyl"};
    return std::any_of(std::begin(valued), std::end(valued), [&](std::string_view v) { return fs::sameName(v, option); });
}

// The hard disk images of one imgmount command line; none for a CD, a
// floppy or an unmount.
std::vector<std::string> mountedImages(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    // For imgmount c /d/win.img -t hdd -size 512,63,16,1023 only /d/win.img is left: the value
    // after -size is skipped, as it would otherwise pass for a file.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg.front() == '-') {
            if (fs::sameName(arg, "-u")) return {};
            if (!takesValue(arg) || i + 1 == args.size()) continue;
            const std::string& value = args[++i];
            if (fs::sameName(arg, "-t") && !fs::sameName(value, "hdd")) return {};
        } else if (i > 1) {  // the first word is the drive
            files.push_back(arg);
        }
    }
    return files;
}

}  // namespace

std::vector<std::filesystem::path> dosBoxSettings(const FindPlaces& places) {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : {places.configHome / "dosbox-x", places.configHome / "dosbox", places.home / ".dosbox"})
        for (auto& file : filesIn(folder, ".conf")) files.push_back(std::move(file));
    return files;
}

bool isDosBoxSettings(std::string_view fileName) {
    return fileName.size() > 6 && fs::sameName(fileName.substr(0, 6), "dosbox") && endsWithNoCase(fileName, ".conf");
}

std::vector<NamedDisk> dosBoxDisks(const std::filesystem::path& conf, const FindPlaces& places) {
    std::vector<NamedDisk> disks;
    const std::string text = readSettingsText(conf);
    const Origin origin{"DOSBox configuration", conf};
    bool autoexec = false;
    for (std::size_t start = 0; start < text.size();) {
        // Without a final line break end is the text's size, and start then passes it and ends the
        // loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A leading @, which in a batch file only silences the line's echo, is dropped so that
        // @imgmount is found too.
        const std::size_t first = line.find_first_not_of(" \t@");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line.front() == '[') {
            // A header without its closing bracket gives npos + 1, which is 0, hence an empty name
            // that is not [autoexec].
            autoexec = fs::sameName(line.substr(0, line.find(']') + 1), "[autoexec]");
            continue;
        }
        const std::vector<std::string> args = words(line);
        if (!autoexec || args.empty() || !fs::sameName(args[0], "imgmount")) continue;
        for (const std::string& file : mountedImages(args)) {
            // Without a -t option a CD image gets through mountedImages, so it is told by its
            // extension here.
            if (endsWithNoCase(file, ".iso") || endsWithNoCase(file, ".cue")) continue;
            if (auto path = settingsPath(file, conf.parent_path(), places.home); !path.empty()) disks.push_back({path, origin});
        }
    }
    return disks;
}

}  // namespace vistrel::finder
