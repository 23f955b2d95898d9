/*
 * Each command here is a function that takes the Invocation, does its whole work and returns the
 * exit status, paired with a constant holding its help text. The functions share no state: those
 * that work on the library open it for themselves, mostly through start() in OpenLibrary. Each
 * text carries its own line breaks and ends with one. The texts state rules and limits that are
 * carried out elsewhere, so a change of behaviour has to be brought into them by hand.
 */
#pragma once
// The commands about the library: what it holds and what is installed, and
// the library commands of the windows, run through the same core. Each is
// in a file of its own (list in ListCommand.cpp, ...).

#include <string_view>

#include "cli/Commands.h"
#include "library/ProgramValues.h"
#include "library/commands/StartupScreen.h"

namespace vistrel::cli {

// Takes no operand. It can print the full listing and still return a failure, namely when the
// library holds more folders than could be listed.
int list(const Invocation& call);
// The <HH> form belongs to the plain listing. With --json the names go through jsonText, which
// escapes control characters the JSON way and turns a byte that is no UTF-8 into U+FFFD.
inline constexpr std::string_view kListDetails =
    "Lists the library in the order of the window's tree: the groups with their\n"
    "sets, the sets outside groups, then Originals and Default. Each set is\n"
    "named as the other commands take it (Group/Set) and shown with its screens\n"
    "and whether Windows can show each one. A name's control characters and\n"
    "bytes that are not UTF-8 are shown as <HH>, their value in hexadecimal.\n\n"
    "  --json  print the same as one JSON array\n";

int status(const Invocation& call);
inline constexpr std::string_view kStatusDetails =
    "Shows the three installed screens and, for each, the sets of the library\n"
    "that hold the same file byte for byte. Also tells whether a random set is\n"
    "installed at each log-on and, for Windows 95, 98 or ME on drive C:, which\n"
    "one it is and whether its MSDOS.SYS turns the start-up screen off (Logo=0;\n"
    "see 'vistrel startup-screen'). Fails, saying why, when a drive of the\n"
    "screens cannot be read (its disk image missing, cut short, ...).\n";

// A group is refused here, and so is a set without a screen; random is the command whose
// operand-free draw may land on a group.
int install(const Invocation& call);
// For example, SET holds only logo.sys, the Default set only logow.sys, and neither it nor the
// Originals hold logos.sys: logo.sys comes from SET, logow.sys from the Default set, and an
// installed logos.sys is removed.
inline constexpr std::string_view kInstallDetails =
    "Installs the screens of SET, as \"Set as Current\" does: each screen the set\n"
    "lacks comes from the Default set, else from the Originals, and where neither\n"
    "has one the installed screen is removed. SET is a set's name, or Group/Set\n"
    "for a set in a group, or Originals or Default.\n";

int restore(const Invocation& call);
inline constexpr std::string_view kRestoreDetails =
    "Installs the Originals, as \"Restore originals\" does: each installed screen\n"
    "that the Originals lack is removed.\n";

// The namespace keeps this apart from the C library's random(), so a call from outside
// vistrel::cli has to be qualified.
int random(const Invocation& call);
inline constexpr std::string_view kRandomDetails =
    "Installs the screens of a set or group picked at random, as the Randomizer\n"
    "does at log-on: each screen it lacks comes from the Default set, else from\n"
    "the Originals.\n";

// Defined twice: NewSetCommand.cpp does the work, while PicturesElsewhere.cpp replaces the process
// with vistrel-pictures, which runs the same command. A program may link only one of the two, or
// the definitions clash.
int newSet(const Invocation& call);
// The three picture options stand for the slots 0, 1 and 2 in this order, and newSet keeps its
// arrays by the same numbers.
inline constexpr std::string_view kNewSetDetails =
    "Makes the set NAME from one to three pictures, as the New Set window does:\n"
    "in the library, or in GROUP. The name Default makes or replaces the Default\n"
    "set, which needs all three pictures. A picture Windows cannot show as it is\n"
    "(a PNG, a JPEG, a bitmap of another size or depth) is converted as\n"
    "'vistrel convert' does, whole with black borders.\n\n"
    "  --group GROUP  put the set in this group\n"
    "  --logo FILE    the start-up screen (logo.sys)\n"
    "  --logow FILE   the waiting screen (logow.sys)\n"
    "  --logos FILE   the shut-off screen (logos.sys)\n";

// The name is taken as typed and not looked up, since the group is not there yet.
int newGroup(const Invocation& call);
inline constexpr std::string_view kNewGroupDetails = "Makes the empty group NAME in the library.\n";

// The first operand is the set and the second the group; both must be given.
int move(const Invocation& call);
inline constexpr std::string_view kMoveDetails =
    "Moves SET, with its screens, into GROUP, as Add To Group does. A set in a\n"
    "group moves by its own name.\n";

// The constant below says Delete, but the function cannot be called that, because delete is a C++
// keyword.
int remove(const Invocation& call);
inline constexpr std::string_view kDeleteDetails =
    "Deletes SET: its three screens, then its folder, as Delete Set does. The\n"
    "Originals cannot be deleted; the Default set only with --yes, the answer to\n"
    "the window's question. What is deleted goes into the desktop's trash, from\n"
    "which a file manager can put it back.\n\n"
    "  --yes  delete the Default set\n";

// Returns only when the viewer has ended, and fails when logo cannot be started or ends badly.
int play(const Invocation& call);
// A screen found nowhere is passed over; the command fails only when all three are missing.
inline constexpr std::string_view kPlayDetails =
    "Plays the screens of SET as Windows shows them, in a window of its own:\n"
    "the start-up screen with its animation for a few seconds, the waiting\n"
    "screen, then the shut-off screen, each stretched to 4:3; Escape or closing\n"
    "the window ends it. A screen the set lacks comes from where \"Set as\n"
    "Current\" would take it: the Default set, else the Originals. Needs a\n"
    "display; logo, installed beside vistrel, opens the window.\n";

int randomize(const Invocation& call);
inline constexpr std::string_view kRandomizeDetails =
    "Switches the installing of a random set at each log-on on or off, as the\n"
    "menu item \"Randomize Sets\" does, or tells whether it is on and how sets are\n"
    "drawn. The way of drawing is kept with the library (in its logo.ini), for\n"
    "the Randomizer, vistrel random and the window alike; switching off and on\n"
    "again keeps it.\n\n"
    "  --no-repeats  with on: each set comes once before any comes again, and a\n"
    "                new round never begins with the set shown last\n"
    "  --repeats     with on: any set may come each time (the first way)\n";

// Shares one helper with takeIn, differing in the mark it writes and the words it prints. Both
// refuse the Originals and the Default set, which are not part of the draw, and both take a group
// as well as a set.
int leaveOut(const Invocation& call);
inline constexpr std::string_view kLeaveOutDetails =
    "Leaves SET (a set or a group) out of the random draw of the Randomizer and\n"
    "vistrel random, as the window's \"Leave Out of Random\" does. The mark is kept\n"
    "with the library and follows the set when it is moved. When every set is\n"
    "left out, all are drawn from as if none were.\n";

int takeIn(const Invocation& call);
inline constexpr std::string_view kTakeInDetails = "Takes SET, left out of the random draw, back into it.\n";

int startupScreen(const Invocation& call);
// The former MSDOS.SYS comes back through the same undo as the screens, so this change takes its
// place in the order of installs.
inline constexpr std::string_view kStartupScreenDetails =
    "Tells whether Windows shows its start-up screen, or turns it on or off.\n"
    "Windows 95, 98 and ME show none while the Logo= setting of drive C:'s\n"
    "MSDOS.SYS is 0, whatever is installed. 'off' writes Logo=0 there, 'on'\n"
    "Logo=1; every other line of MSDOS.SYS and its hidden, system and read-only\n"
    "attributes stay as they were. The change is recorded with the installs:\n"
    "'vistrel undo' puts the former MSDOS.SYS back. Fails, saying why, when\n"
    "drive C: holds no MSDOS.SYS of Windows 95, 98 or ME.\n";

// "Start-up screen: on", or "off (Logo=0 in c:\MSDOS.SYS): ..." as status tells it.
std::string startupScreenLine(const StartupScreenSetting& setting, const ProgramValues& values);

int history(const Invocation& call);
// The history reaches further back than undo does: 300 installs are listed, but only the last 20
// can be undone. An install 25 steps back can therefore be shown here and yet be out of reach.
inline constexpr std::string_view kHistoryDetails =
    "Lists the installs of this library on this Windows drive, newest first:\n"
    "when, what installed it (Set as Current, Restore originals, the\n"
    "Randomizer, a vistrel command, an undo), the set, and whether it failed,\n"
    "was partial or has been undone. The last 300 are kept.\n\n"
    "  --json  print the same as one JSON array\n";

int undo(const Invocation& call);
inline constexpr std::string_view kUndoDetails =
    "Puts the three installed screens back exactly as they were before the last\n"
    "install (their bytes and attributes; a screen that was not there is removed\n"
    "again), as the window's \"Undo Install\" does. Each undo goes one install\n"
    "further back, up to the last 20 installs. The screens an undo replaces are\n"
    "kept too: 'vistrel redo' puts them back.\n";

int redo(const Invocation& call);
// An install made after an undo ends the chain, so redo works only directly after undos.
inline constexpr std::string_view kRedoDetails =
    "Puts back the screens the last undo replaced (their bytes and attributes),\n"
    "as the window's \"Redo Install\" does, when nothing has been installed\n"
    "since. Each redo goes one undo further; 'vistrel undo' undoes it again.\n";

}  // namespace vistrel::cli
