#pragma once
// Options in the form every Linux program takes them: "--name", "--name=value",
// "--name value", "-h"; "--" ends the options. Each program lists its own, and
// answers --help, --version and bad usage the same way. No Qt here.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

struct OptionSpec {
    std::vector<std::string> names;  // with their dashes; the first is the one results use
    bool takesValue = false;
};

struct CommandLine {
    std::vector<std::pair<std::string, std::string>> options;  // first name, value ("" for a flag)
    std::vector<std::string> operands;
    std::string error;  // bad usage, e.g. "unrecognized option '--x'"; "" when none

    bool has(std::string_view name) const;
    // The last value given for the option, as the last one given wins.
    std::optional<std::string> value(std::string_view name) const;
};

CommandLine parseCommandLine(int argc, char* const argv[], const std::vector<OptionSpec>& options);

// "logo (Vistrel) 3.0", the line --version prints.
std::string versionLine(std::string_view program);

// The options every program takes: "--help" (also "-h") and "--version".
std::vector<OptionSpec> standardOptions();

// Answers what needs no work: bad usage or an operand (the usage on err, 2),
// --help (the usage on out, 0), --version (0). The exit status, or nullopt
// when the program goes on.
std::optional<int> standardAnswer(const CommandLine& line, std::string_view program, std::string_view usage,
                                  std::ostream& out, std::ostream& err);

}  // namespace vistrel
