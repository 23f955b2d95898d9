#pragma once
// A library command's failure in words for the user: what could not be done,
// then one line per reason, each naming the Windows path and the host's
// words. The windows show it in a message box, the command line on stderr.

#include <string>
#include <vector>

namespace vistrel {

struct Failure {
    std::string heading;
    std::vector<std::string> reasons;

    // The heading, then a blank line and the reasons one per line.
    std::string text() const {
        std::string out = heading;
        if (!reasons.empty()) out += "\n";
        for (const std::string& reason : reasons) out += "\n" + reason;
        return out;
    }
};

using Failures = std::vector<Failure>;

}  // namespace vistrel
