#pragma once
// The mtools programs (mattrib, mcopy, mdel, mmd, mrd, mmove, mtype),
// started without a shell: each argument is one element of the vector, so no
// name can turn into an option or a second command. Standard input is
// /dev/null, so a question mtools might ask is answered "no" at once.

#include <string>
#include <vector>

namespace vistrel::fs {

struct ToolRun {
    int status = -1;     // exit status; -1 when it could not be started or did not exit normally
    std::string out;     // what it wrote to standard output
    std::string err;     // what it wrote to standard error, or why it could not start
    bool ok() const { return status == 0; }
    // The first line of err, for a message.
    std::string reason() const;
};

// Runs each command (program name first) at the same time and waits for all.
std::vector<ToolRun> runTools(const std::vector<std::vector<std::string>>& commands);
ToolRun runTool(const std::vector<std::string>& command);

}  // namespace vistrel::fs
