/*
 * Checks screen files and makes them from pictures, working on the paths as given, with no library
 * opened. Both commands read their arguments first, and the readers report a usage error
 * themselves, so the caller has only to return. Each input is then judged by checkScreenFile:
 * check prints the verdict, while convert uses it to choose between copying the bytes and
 * converting the picture. convert holds the finished screen in memory before it writes, so a
 * picture that cannot be read or converted leaves the output file untouched.
 */
#include "cli/ScreenCommands.h"

#include <QColor>
#include <QString>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "imaging/PictureFile.h"
#include "imaging/ScreenConversion.h"
#include "library/ScreenCheck.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel::cli {

namespace {

// The arguments that are files: everything after a leading "--" is one, and
// before it an argument that starts with '-' is an option none of these
// commands knows.
bool takeFiles(const Invocation& call, std::string_view command, std::vector<std::string>& files, int& status) {
    bool optionsDone = false;
    for (const std::string& arg : call.args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            // The size test lets a lone "-" through as a file name, as convert does.
            status = usageError(call, command, "unknown option '" + arg + "'");
            return false;
        } else {
            files.push_back(arg);
        }
    }
    return true;
}

struct ConvertArguments {
    std::vector<std::string> files;
    imaging::ConversionOptions options;
};

// Reads convert's arguments; false after a usage error was reported.
bool parseConvert(const Invocation& call, ConvertArguments& parsed) {
    bool optionsDone = false, framed = false;
    const auto args = call.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsDone || arg == "-" || !arg.starts_with('-')) {
            parsed.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        // "--band 40" and "--band=40" alike.
        std::optional<std::string> value;
        // Split at the first '=': "--band=40" becomes "--band" and "40". "--band=" has an empty
        // value, which still counts as given and is refused as a number below. args[i] keeps the
        // whole spelling for the error message.
        if (const auto equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const bool takesValue = arg == "--fit" || arg == "--band";
        if (!takesValue && arg != "--fill") {
            usageError(call, "convert", "unknown option '" + args[i] + "'");
            return false;
        }
        if (takesValue && !value) {
            if (i + 1 == args.size()) {
                usageError(call, "convert", arg + " needs a value");
                return false;
            }
            // The next argument is the value whatever it looks like, and ++i keeps the loop from
            // reading it again. "--band --fit" therefore fails with "--fit" as a bad height.
            value = args[++i];
        }
        if (!takesValue && value) {
            usageError(call, "convert", "--fill takes no value");
            return false;
        }
        if (arg == "--band") {
            int height = 0;
            const char* end = value->data() + value->size();
            const auto [stop, error] = std::from_chars(value->data(), end, height);
            // from_chars stops at the first character that is no digit, so "40px" gives 40 with
            // stop short of end and is refused. A number too large for int comes back as an error.
            // As 0 is refused too, a bandHeight of 0 can stand for no band in convert.
            if (error != std::errc() || stop != end || height < 1 || height > kScreenHeight) {
                usageError(call, "convert", "the band's height must be a number of rows from 1 to 400, not '" +
                                                *value + "'");
                return false;
            }
            parsed.options.bandHeight = height;
            continue;
        }
        // One flag serves both options, so "--fit navy --fill" is refused, and so is --fit given
        // twice. --band has left the loop body before this and goes with either.
        if (framed) {
            usageError(call, "convert", "give one of --fit and --fill, once");
            return false;
        }
        framed = true;
        if (arg == "--fill") {
            parsed.options.framing = imaging::Framing::Fill;
            continue;
        }
        const QColor colour(QString::fromStdString(*value));
        if (!colour.isValid()) {
            usageError(call, "convert", "'" + *value + "' is no colour; give a name such as navy, or #rrggbb");
            return false;
        }
        parsed.options.framing = imaging::Framing::Fit;
        parsed.options.border = colour;
    }
    // Counted after the loop, so options may stand before, between or after the files. convert
    // relies on exactly two: the picture, then the screen file.
    if (parsed.files.size() != 2) {
        usageError(call, "convert", parsed.files.size() < 2 ? "give a picture and the screen file to write"
                                                            : "too many files: give one picture and one screen file");
        return false;
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()) || in.bad()) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // str() on a moved stream gives up its buffer instead of copying it.
    return std::move(bytes).str();
}

}  // namespace

int check(const Invocation& call) {
    std::vector<std::string> files;
    int status = kExitOk;
    if (!takeFiles(call, "check", files, status)) return status;
    if (files.empty()) return usageError(call, "check", "no file given");
    for (const std::string& file : files) {
        const fs::Result<ScreenCheck> checked = checkScreenFile(file);
        if (!checked) {
            call.err << "vistrel check: " << file << ": " << checked.error().reason << '\n';
            // A file that cannot be read does not stop the rest; the failure stays in status to
            // the end.
            status = kExitFailure;
            continue;
        }
        call.out << file << ": " << describeScreen(*checked) << '\n';
        // A screen that cannot be shown is described on standard output like any other, and only
        // the exit status marks it.
        if (!checked->showable()) status = kExitFailure;
    }
    return status;
}

int convert(const Invocation& call) {
    ConvertArguments parsed;
    if (!parseConvert(call, parsed)) return kExitUsage;
    const std::string& in = parsed.files[0];
    const std::string& out = parsed.files[1];
    std::error_code same;
    // Compares the files and not the spelling, so a link or another path to the same file is
    // caught. With the error code, an OUT that does not exist yet gives false instead of throwing,
    // and the command goes on.
    if (std::filesystem::equivalent(in, out, same))
        return usageError(call, "convert", "IN and OUT are the same file; the picture is never changed");

    auto failed = [&](const std::string& file, const std::string& reason) {
        call.err << "vistrel convert: " << file << ": " << reason << '\n';
        return int(kExitFailure);
    };
    const fs::Result<ScreenCheck> checked = checkScreenFile(in);
    // Only a file that cannot be read stops here. One that was read but is no showable screen goes
    // on to be converted as a picture.
    if (!checked) return failed(in, checked.error().reason);

    std::string error, bytes;
    // A screen that is showable already is copied byte for byte, even when --fit or --fill was
    // given; only a band makes it be drawn anew.
    const bool copy = checked->showable() && parsed.options.bandHeight == 0;
    if (copy) {
        auto whole = readWholeFile(in, error);
        if (!whole) return failed(in, error);
        bytes = std::move(*whole);
    } else {
        const QImage picture = imaging::readPictureFile(in, error);
        if (picture.isNull()) return failed(in, error);
        auto converted = imaging::screenFile(picture, parsed.options, error);
        if (!converted) return failed(in, error);
        bytes = std::move(*converted);
    }
    if (int err = fs::writeWholeFile(out, bytes)) return failed(out, std::strerror(err));
    // The description is made from the bytes in memory; the written file is not read again.
    call.out << out << (copy ? ": copied unchanged from " : ": converted from ") << in << "; "
             << describeScreen(checkScreen(bytes, bytes.size())) << '\n';
    return kExitOk;
}

}  // namespace vistrel::cli
