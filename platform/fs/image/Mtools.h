#pragma once
// The mtools programs (mattrib, mcopy, mdel, mmd, mrd, mmove, mtype), each
// started as the process runner starts programs: no shell, no standard
// input, a time limit, and settings of ours rather than the user's.

#include <string>
#include <vector>

#include "platform/process/Process.h"

namespace vistrel::fs {

using ToolRun = process::Run;

// Runs each command (program name first) at the same time and waits for all.
std::vector<ToolRun> runTools(const std::vector<std::vector<std::string>>& commands);
ToolRun runTool(const std::vector<std::string>& command);

}  // namespace vistrel::fs
