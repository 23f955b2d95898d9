/*
 * Sorts program arguments into options, operands and at most one error. parseCommandLine drops the
 * program name and calls parseArguments, which stops at the first mistake and records it in the
 * returned CommandLine instead of throwing. standardAnswer then turns that result into an exit
 * status for errors, help and version, or nullopt when the program should go on.
 */
#include "platform/shell/CommandLine.h"

#include <algorithm>

namespace vistrel {

namespace {

const OptionSpec* findOption(const std::vector<OptionSpec>& options, std::string_view name) {
    for (const OptionSpec& option : options)
        if (std::find(option.names.begin(), option.names.end(), name) != option.names.end()) return &option;
    return nullptr;
}

}  // namespace

bool CommandLine::has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> CommandLine::value(std::string_view name) const {
    // Searched from the back, so the last of several uses of an option wins.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

CommandLine parseArguments(std::span<const std::string> arguments, const std::vector<OptionSpec>& options,
                           bool stopAtOperand) {
    CommandLine line;
    const auto stop = [&](UsageProblem::Kind kind, std::string_view name, std::string_view argument) {
        line.problem = {kind, std::string(name), std::string(argument)};
        const std::string quoted = "'" + std::string(name) + "'";
        line.error = kind == UsageProblem::Kind::UnknownOption ? "unrecognized option " + quoted
                     : kind == UsageProblem::Kind::NeedsValue  ? "option " + quoted + " needs a value"
                                                               : "option " + quoted + " takes no value";
        return line;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // An empty argument and a lone "-" are operands.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.operands.emplace_back(argument);
            // With stopAtOperand the first operand makes everything after it an operand, "--"
            // included.
            optionsEnded = optionsEnded || stopAtOperand;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options split at '=': "--size=5" gives name "--size" and value "5", while
        // "-s=5" is looked up whole.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string_view name = argument.substr(0, equals);
        const OptionSpec* option = findOption(options, name);
        if (!option) return stop(UsageProblem::Kind::UnknownOption, name, argument);
        std::string value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue) return stop(UsageProblem::Kind::TakesNoValue, name, argument);
            value = argument.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 >= arguments.size()) return stop(UsageProblem::Kind::NeedsValue, name, argument);
            // The next argument is taken as it is, even when it begins with '-'.
            value = arguments[++i];
        }
        // Stored under the spec's first name, so has("--help") is true for "-h" too; lookups must
        // use that first name.
        line.options.emplace_back(option->names.front(), std::move(value));
    }
    return line;
}

CommandLine parseCommandLine(int argc, char* const argv[], const std::vector<OptionSpec>& options) {
    // With argc 0 there is no program name to skip, and starting at argv + 1 would put the start
    // past the end.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return parseArguments(arguments, options);
}

std::string versionLine(std::string_view program) { return std::string(program) + " (Vistrel) " VISTREL_VERSION; }

std::vector<OptionSpec> standardOptions() { return {{{"--help", "-h"}}, {{"--version"}}}; }

std::optional<int> standardAnswer(const CommandLine& line, std::string_view program, std::string_view usage,
                                  std::ostream& out, std::ostream& err) {
    std::string error = line.error;
    if (error.empty() && !line.operands.empty()) error = "unexpected argument '" + line.operands.front() + "'";
    // Errors come before --help and --version, so "--help" beside a stray operand prints the usage
    // to err and returns 2.
    if (!error.empty()) {
        err << program << ": " << error << "\n" << usage;
        return 2;
    }
    if (line.has("--help")) {
        out << usage;
        return 0;
    }
    if (line.has("--version")) {
        out << versionLine(program) << '\n';
        return 0;
    }
    return std::nullopt;
}

}  // namespace vistrel
