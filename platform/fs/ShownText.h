#pragma once
// Text from outside (names on a disk, in an archive, in a settings file) as
// a person reads it on a terminal or in a window: a character a terminal
// acts on (the C0 and C1 controls and DEL) and a byte that is no part of
// valid UTF-8 are written as <HH>, the byte's value in two hexadecimal
// digits (ESC is <1B>). Windows allows neither '<' nor '>' in a name, so
// such a mark is never mistaken for part of a name on a Windows drive.
// Everything else, UTF-8 included, is shown as it is. Output meant for
// programs (JSON) keeps the text exact instead.

#include <string>
#include <string_view>

namespace vistrel::fs {

std::string escapedText(std::string_view text);

// A Windows path as a user reads it: each run of backslashes as one, then
// escaped as above.
std::string shownPath(std::string_view text);

}  // namespace vistrel::fs
