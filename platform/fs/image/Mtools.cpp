#include "platform/fs/image/Mtools.h"

#include <cstdlib>

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr int kImageFile = 3;
constexpr int kMemoryFileNumber = 4;

// The whole environment of an mtools run. mtools reads /etc/mtools.conf
// whatever it is told, so every setting of its own that one could change is
// given here, after it: long names in UTF-8, names kept as given, listings in
// one fixed form, no refusal of an image whose size the boot sector does not
// match (a fixed VHD's footer, a partition table's rounding). HOME names no
// folder, so no ~/.mtoolsrc is read; MTOOLSRC adds nothing.
std::vector<std::string> toolEnvironment() {
    std::vector<std::string> env{
        "PATH=/usr/bin:/bin",
        "HOME=/dev/null",
        "MTOOLSRC=/dev/null",
        "LC_ALL=C.UTF-8",
        "MTOOLS_SKIP_CHECK=1",
        "MTOOLS_FAT_COMPATIBILITY=1",
        "MTOOLS_LOWER_CASE=0",
        "MTOOLS_NO_VFAT=0",
        "MTOOLS_NAME_NUMERIC_TAIL=1",
        "MTOOLS_DOTTED_DIR=0",
        "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1",
        "MTOOLS_DATE_STRING=yyyy-mm-dd",
        "MTOOLS_RATE_0=0",
        "MTOOLS_RATE_ANY=0",
        "MTOOLS_USE_XDF=0",
        "DEFAULT_CODEPAGE=850",
    };
    // The time zone gives new files their times as the user's clock reads.
    if (const char* tz = std::getenv("TZ")) env.push_back(std::string("TZ=") + tz);
    return env;
}

std::string seconds(std::chrono::milliseconds limit) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return whole >= 1 ? std::to_string(whole) + " s" : std::to_string(limit.count()) + " ms";
}

}  // namespace

std::chrono::milliseconds ToolLimits::forBytes(std::uint64_t bytes) const {
    const std::uint64_t megabytes = (bytes + (1u << 20) - 1) >> 20;
    return base + perMegabyte * static_cast<std::int64_t>(megabytes);
}

Mtools::Mtools(ToolLimits limits) : limits_(limits), environment_(toolEnvironment()) {}

const stdfs::path* Mtools::program(const std::string& name) const {
    std::lock_guard<std::mutex> hold(found_);
    auto it = programs_.find(name);
    if (it == programs_.end()) it = programs_.emplace(name, process::findProgram(name)).first;
    return it->second ? &*it->second : nullptr;
}

std::vector<ToolRun> Mtools::run(int imageFd, std::uint64_t offset, const std::vector<ToolStep>& steps) const {
    std::vector<ToolRun> runs(steps.size());
    std::vector<process::Launch> launches;
    std::vector<std::size_t> started;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ToolStep& step = steps[i];
        const stdfs::path* path = program(step.program);
        if (!path) {
            runs[i].failure = step.program + " is not installed (is the mtools package installed?)";
            continue;
        }
        process::Launch launch;
        launch.argv = {path->string(), "-i", "/dev/fd/" + std::to_string(kImageFile) + "@@" + std::to_string(offset)};
        launch.argv.insert(launch.argv.end(), step.args.begin(), step.args.end());
        launch.environment = environment_;
        launch.timeLimit = limits_.forBytes(step.bytes);
        launch.outLimit = step.outLimit;
        launch.passFiles.push_back({imageFd, kImageFile});
        if (step.memoryFile >= 0) launch.passFiles.push_back({step.memoryFile, kMemoryFileNumber});
        launches.push_back(std::move(launch));
        started.push_back(i);
    }
    std::vector<ToolRun> done = process::runAll(launches);
    for (std::size_t k = 0; k < started.size(); ++k) runs[started[k]] = std::move(done[k]);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (runs[i].end == ToolRun::End::TimedOut)
            runs[i].failure = steps[i].program + " did not finish " + steps[i].doing + " within " +
                              seconds(limits_.forBytes(steps[i].bytes)) + " and was stopped";
    }
    return runs;
}

std::string Mtools::failure(const ToolStep& step, const ToolRun& run) {
    using End = ToolRun::End;
    switch (run.end) {
        case End::Exited: {
            const std::string line = run.err.substr(0, run.err.find('\n'));
            if (!line.empty()) return line;
            return step.program + " failed " + step.doing + " (status " + std::to_string(run.code) + ")";
        }
        case End::Killed: return step.program + " " + run.ending().substr(3) + " while " + step.doing;
        case End::NotStarted:
            return run.failure.find(" is not installed") != std::string::npos
                       ? run.failure
                       : step.program + " could not be started: " + run.failure;
        case End::TimedOut: return run.failure;
        case End::TooMuchOutput: return step.program + ", " + step.doing + ": " + run.failure;
        case End::Unknown: return step.program + ", " + step.doing + ": " + run.failure;
    }
    return run.failure;
}

}  // namespace vistrel::fs
