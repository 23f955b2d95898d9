#pragma once
// Options in the form every Linux program takes them: "--name", "--name=value",
// "--name value", "-h"; "--" ends the options. The one reader of arguments for
// every program and for each command of vistrel: each lists its own options,
// and words a problem with them as it always has. No Qt here.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

struct OptionSpec {
    std::vector<std::string> names;  // with their dashes; the first is the one results use
    bool takesValue = false;
};

// The first thing wrong with the arguments, for the program to put in words.
struct UsageProblem {
    enum class Kind { None, UnknownOption, NeedsValue, TakesNoValue };
    Kind kind = Kind::None;
    std::string name;      // the option as named, without "=value": "--band"
    std::string argument;  // the whole argument as given: "--band=4"
    explicit operator bool() const { return kind != Kind::None; }
};

struct CommandLine {
    std::vector<std::pair<std::string, std::string>> options;  // first name, value ("" for a flag), in order
    std::vector<std::string> operands;
    UsageProblem problem;  // reading stopped there; options before it are kept
    std::string error;     // bad usage in the words of logo, Randomizer and vistrel-logon; "" when none

    bool has(std::string_view name) const;
    // The last value given for the option, as the last one given wins.
    std::optional<std::string> value(std::string_view name) const;
};

// Reads arguments (the program's own name left out). With stopAtOperand the
// options end at the first operand, which and all after it are operands as
// they are (the options of a program that runs commands, before the command).
CommandLine parseArguments(std::span<const std::string> arguments, const std::vector<OptionSpec>& options,
                           bool stopAtOperand = false);

// The same for main()'s arguments.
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
