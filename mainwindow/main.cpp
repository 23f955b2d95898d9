// logo: the Vistrel main program. Manages the library in the current
// directory, or in the folder that --library or --default-library chooses,
// for as long as it runs.

#include <iostream>

#include "mainwindow/LibraryCheck.h"
#include "mainwindow/PlayScreens.h"
#include "mainwindow/Startup.h"
#include "platform/fs/LibraryFolder.h"
#include "platform/process/Process.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/UnexpectedFailure.h"
#include "platform/toolkit/ReportingApplication.h"

namespace {

// Reads the command line, then either plays the given screens or opens a library in the main
// window. The options are parsed and checked as a whole first, so a wrong combination ends the
// program before a QApplication exists. After that the two ways part: a play needs no library,
// while the normal start settles the library folder before the window is started. Both end in the
// Qt event loop, whose exit code becomes the program's.
constexpr const char* kUsage =
    "Usage: logo [--library DIR | --default-library] [Qt options]\n"
    "       logo --play [--logo FILE] [--logow FILE] [--logos FILE] [Qt options]\n"
    "Vistrel: keeps a library of the screens Windows 95 shows while it starts,\n"
    "while it shuts down and when it is safe to switch off, and installs them.\n"
    "Without an option the current directory is the library.\n"
    "\n"
    "      --library DIR      open the library in the folder DIR\n"
    "      --default-library  open Vistrel's own library, ~/.local/share/vistrel/library\n"
    "                         (made on first use), or the folder that\n"
    "                         ~/.config/vistrel/drives.ini names under [Library] Folder\n"
    "      --play             play the screens given as Windows shows them, and open\n"
    "                         no library: the start-up screen (--logo) with its\n"
    "                         animation, the waiting screen (--logow), then the\n"
    "                         shut-off screen (--logos); Escape ends it\n"
    "                         ('vistrel play SET' plays a set of the library)\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Qt's own options, such as -platform NAME or -style NAME, are passed on to Qt.\n";

// Ours, and Qt's own, which QApplication takes out of the arguments itself
// (with one dash or two).
std::vector<vistrel::OptionSpec> logoOptions() {
    // The flag true marks an option that is followed by a value, as DIR follows --library; the
    // others stand alone.
    std::vector<vistrel::OptionSpec> options = vistrel::standardOptions();
    options.push_back({{"--library"}, true});
    options.push_back({{"--default-library"}});
    options.push_back({{"--play"}});
    for (const char* screen : {"--logo", "--logow", "--logos"}) options.push_back({{screen}, true});
    // Each name is entered with one dash and with two: "style" gives -style and --style, both with
    // a value.
    for (const std::string name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                   "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
                                   "name", "style", "stylesheet"})
        options.push_back({{"-" + name, "--" + name}, true});
    for (const std::string name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        options.push_back({{"-" + name, "--" + name}});
    return options;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace vistrel;
    vistrel::process::restoreChildSignals();  // how each program we start ends must be known
    // Answered before QApplication: no display is needed and nothing is touched.
    CommandLine line = parseCommandLine(argc, argv, logoOptions());
    // Each check runs only while no error is set, so the first one found is the one kept, the
    // parser's own before these. With --play, --library and --default-library together, this
    // message stands and the next check is passed over.
    if (line.error.empty() && line.has("--library") && line.has("--default-library"))
        line.error = "--library and --default-library exclude each other";
    const bool play = line.has("--play");
    if (line.error.empty() && play && (line.has("--library") || line.has("--default-library")))
        line.error = "--play opens no library";
    if (line.error.empty() && !play && (line.has("--logo") || line.has("--logow") || line.has("--logos")))
        line.error = "--logo, --logow and --logos go with --play";
    if (line.error.empty() && play && !line.has("--logo") && !line.has("--logow") && !line.has("--logos"))
        line.error = "--play needs a screen: --logo, --logow or --logos";
    // Comes after all the checks because the error travels in the line. A status returned here
    // ends the program with it; none means go on.
    if (auto status = standardAnswer(line, "logo", kUsage, std::cout, std::cerr)) return *status;

    ReportingApplication app(argc, argv);
    if (play) {
        // A screen not given goes in as an empty string, so the three keep their places: --logos
        // FILE alone gives "", "", FILE.
        const auto played = playScreens({line.value("--logo").value_or(""), line.value("--logow").value_or(""),
                                         line.value("--logos").value_or("")},
                                        std::cerr);
        // The result stays in scope until the event loop returns, so what it holds lasts for the
        // whole play.
        if (!played) return 1;
        return QApplication::exec();
    }
    // Declared after the application, so it is destroyed before it; Qt widgets must not outlive
    // their QApplication.
    LogoProgram logo;
    // Set before the start-up steps, so that a failure during them can already be shown in a
    // dialog.
    app.onFailure([&logo](const std::string& reason) {
        logo.dialogs->message(failureMessage(
            QStringLiteral("Vistrel could not finish what it was doing: %1.").arg(QString::fromStdString(reason))));
    });
    // False comes from a library that could not be entered or from the start itself, and ends the
    // program with status 1 without entering the event loop.
    const bool started = runReportingFailures(
        [&] {
            // With neither option the current directory stays as it is and serves as the library.
            if (auto folder = line.value("--library")) {
                if (!enterLibrary(std::filesystem::path(*folder), *logo.dialogs)) return false;
            } else if (line.has("--default-library")) {
                if (!enterLibrary(fs::makeDefaultLibrary(logo.settings), *logo.dialogs)) return false;
            }
            // Last, because the start works on the library entered above.
            return startLogo(logo);
        },
        [&app](const std::string& reason) { app.report(reason); }, false);
    if (!started) return 1;
    return QApplication::exec();
}
