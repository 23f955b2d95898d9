#include "platform/fs/image/Mtools.h"

#include <chrono>
#include <string_view>

extern char** environ;

namespace vistrel::fs {
namespace {

// The settings mtools reads from the environment, fixed so that a user's own
// ~/.mtoolsrc or locale cannot change names or checks: long names in UTF-8,
// names kept as given, no refusal of an image whose size the boot sector
// does not match (a fixed VHD's footer, a partition table's rounding).
const char* const kOverrides[] = {
    "MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1", "MTOOLS_LOWER_CASE=0", "MTOOLS_NO_VFAT=0",
    "MTOOLS_NAME_NUMERIC_TAIL=1", "LC_ALL=C.UTF-8",
};

// Long enough for any listing or copy of a few screens on a slow disk.
constexpr std::chrono::seconds kToolTimeLimit{60};

std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const char* o : kOverrides) overridden = overridden || std::string_view(o).starts_with(std::string(name) + "=");
        if (!overridden) env.emplace_back(entry);
    }
    env.insert(env.end(), std::begin(kOverrides), std::end(kOverrides));
    return env;
}

}  // namespace

std::vector<ToolRun> runTools(const std::vector<std::vector<std::string>>& commands) {
    const std::vector<std::string> env = childEnvironment();
    std::vector<process::Spec> specs;
    for (const auto& command : commands) {
        process::Spec spec;
        spec.argv = command;
        spec.environment = env;
        spec.timeLimit = kToolTimeLimit;
        specs.push_back(std::move(spec));
    }
    std::vector<ToolRun> runs = process::runAll(specs);
    for (ToolRun& run : runs)
        if (run.end == ToolRun::End::NotStarted) run.failure += " (is the mtools package installed?)";
    return runs;
}

ToolRun runTool(const std::vector<std::string>& command) { return runTools({command}).front(); }

}  // namespace vistrel::fs
