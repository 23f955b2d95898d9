// vistrel convert: a picture made into a screen Windows 95 can show.

#include "cli/ScreenCommands.h"

#include <QColor>
#include <QString>
#include <charconv>
#include <cstring>
#include <system_error>

#include "imaging/ScreenMaking.h"
#include "library/ScreenCheck.h"
#include "platform/fs/ShownText.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel::cli {

namespace {

// Once parseConvert has returned true, files holds exactly two names: the picture to read, then
// the screen file to write.
struct ConvertArguments {
    std::vector<std::string> files;
    imaging::ConversionOptions options;
};

// Reads convert's arguments; false after a usage error was reported.
bool parseConvert(const Invocation& call, ConvertArguments& parsed) {
    // --fit and --band take a value and --fill takes none. An option that breaks this, or one not
    // listed, comes back as line.problem and ends the command with a usage error before any value
    // is looked at.
    const CommandLine line = parseArguments(call.args, {{{"--fit"}, true}, {{"--band"}, true}, {{"--fill"}}});
    switch (line.problem.kind) {
        case UsageProblem::Kind::None: break;
        case UsageProblem::Kind::UnknownOption:
            usageError(call, "convert", "unknown option '" + line.problem.argument + "'");
            return false;
        case UsageProblem::Kind::NeedsValue:
            usageError(call, "convert", line.problem.name + " needs a value");
            return false;
        case UsageProblem::Kind::TakesNoValue:
            usageError(call, "convert", line.problem.name + " takes no value");
            return false;
    }
    // Set by the first --fit or --fill, so a second one is refused whether it repeats the first or
    // contradicts it. --band does not touch it and may be repeated; the last height then holds.
    bool framed = false;
    for (const auto& [option, value] : line.options) {
        if (option == "--band") {
            int height = 0;
            const char* end = value.data() + value.size();
            const auto [stop, error] = std::from_chars(value.data(), end, height);
            // The number must use up the whole value: "40px" parses as 40 but stops at the p, so
            // it is refused, as are an empty value and one too large for an int.
            if (error != std::errc() || stop != end || height < 1 || height > kScreenHeight) {
                usageError(call, "convert", "the band's height must be a number of rows from 1 to 400, not '" +
                                                value + "'");
                return false;
            }
            parsed.options.bandHeight = height;
            continue;
        }
        if (framed) {
            usageError(call, "convert", "give one of --fit and --fill, once");
            return false;
        }
        framed = true;
        if (option == "--fill") {
            parsed.options.framing = imaging::Framing::Fill;
            continue;
        }
        // QColor takes colour names and # notations; text it does not know gives an invalid
        // colour, not an exception.
        const QColor colour(QString::fromStdString(value));
        if (!colour.isValid()) {
            usageError(call, "convert", "'" + value + "' is no colour; give a name such as navy, or #rrggbb");
            return false;
        }
        parsed.options.framing = imaging::Framing::Fit;
        parsed.options.border = colour;
    }
    parsed.files = line.operands;
    if (parsed.files.size() != 2) {
        usageError(call, "convert", parsed.files.size() < 2 ? "give a picture and the screen file to write"
                                                            : "too many files: give one picture and one screen file");
        return false;
    }
    return true;
}

}  // namespace

int convert(const Invocation& call) {
    ConvertArguments parsed;
    if (!parseConvert(call, parsed)) return kExitUsage;
    const std::string& in = parsed.files[0];
    const std::string& out = parsed.files[1];
    std::error_code same;
    // Compares the files themselves, so a link or another spelling of the same path is caught too.
    // When OUT does not exist yet the call yields false through this overload, and the command
    // goes on.
    if (std::filesystem::equivalent(in, out, same))
        return usageError(call, "convert", "IN and OUT are the same file; the picture is never changed");

    auto failed = [&](const std::string& file, const std::string& reason) {
        call.err << "vistrel convert: " << fs::escapedText(file) << ": " << fs::escapedText(reason) << '\n';
        return int(kExitFailure);
    };
    std::string error;
    // The screen is made completely in memory before OUT is written, so a picture that cannot be
    // read or converted leaves an existing OUT as it was.
    const auto screen = imaging::makeScreenFromFile(in, parsed.options, error);
    if (!screen) return failed(in, error);
    // Nonzero is an errno value, which strerror turns into the reason.
    if (int err = fs::writeWholeFile(out, screen->bytes)) return failed(out, std::strerror(err));
    // The description is of the bytes just written, taken from memory and not read back from OUT.
    call.out << fs::escapedText(out) << (screen->converted ? ": converted from " : ": copied unchanged from ")
             << fs::escapedText(in) << "; "
             << describeScreen(checkScreen(screen->bytes, screen->bytes.size())) << '\n';
    return kExitOk;
}

}  // namespace vistrel::cli
