#pragma once
// The mtools programs (mattrib, mdir, mcopy, mdel, mrd, mmd, mmove, mtype),
// started as the process runner starts programs: no shell, no standard input,
// each found once at an absolute path outside the working directory, with a
// home under which no file can be and settings of ours rather than the
// user's, the image handed over as an open file (so no character of its path
// means anything to mtools), and a time limit that fits each step's work.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/Process.h"

namespace vistrel::fs {

using ToolRun = process::Run;

// How long a step may take: base for any step, and perMegabyte more for each
// megabyte it reads or writes (a slow USB disk moves a megabyte a second).
struct ToolLimits {
    std::chrono::milliseconds base{10'000};
    std::chrono::milliseconds perMegabyte{1'000};
    std::chrono::milliseconds forBytes(std::uint64_t bytes) const;
};

// One mtools run on the image: the program, its arguments after the image,
// what it does (named in a message when it fails), how many bytes it reads or
// writes, and a file of ours it reads as kMemoryFile.
struct ToolStep {
    std::string program;
    std::vector<std::string> args;
    std::string doing;  // "copying the new files onto the image"
    std::uint64_t bytes = 0;
    int memoryFile = -1;
    std::size_t outLimit = 0;  // more output than this ends the step (0: no limit)
};

class Mtools {
public:
    // The name under which a step reads its memory file.
    static constexpr const char* kMemoryFile = "/dev/fd/4";

    explicit Mtools(ToolLimits limits = {});

    // Runs every step at the same time on the FAT volume at offset of the
    // image open as imageFd, and waits for all of them.
    std::vector<ToolRun> run(int imageFd, std::uint64_t offset, const std::vector<ToolStep>& steps) const;
    ToolRun run(int imageFd, std::uint64_t offset, const ToolStep& step) const {
        return run(imageFd, offset, std::vector<ToolStep>{step}).front();
    }

    // Why a step failed, for a message: mtools' own first line of complaint,
    // or how it ended, naming the program and the step.
    static std::string failure(const ToolStep& step, const ToolRun& run);

    const ToolLimits& limits() const { return limits_; }

private:
    const std::filesystem::path* program(const std::string& name) const;

    ToolLimits limits_;
    std::vector<std::string> environment_;
    mutable std::mutex found_;
    mutable std::map<std::string, std::optional<std::filesystem::path>> programs_;
};

}  // namespace vistrel::fs
