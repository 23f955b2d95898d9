#pragma once
// What Windows 95, 98 and ME keep in MSDOS.SYS besides the Windows folder:
// the switch that turns the start-up screen off ([Options] Logo=0) and the
// version that wrote the file ([Options] WinVer=). Text in, text out; the
// file is read and written by the caller.

#include <string>
#include <string_view>

namespace vistrel {

// Whether a drive's MSDOS.SYS is the text of settings Windows 95, 98 and ME
// write ([Paths] WinDir= naming the Windows folder), and not DOS's own kernel
// of that name.
bool isWindowsMsDosSys(std::string_view msdosSys);

// Whether [Options] holds Logo=0: Windows then shows no logo.sys, whatever
// is installed. Absent, Logo=1 or any other value leaves it on.
bool startupScreenOff(std::string_view msdosSys);

// msdosSys with the start-up screen on or off and nothing else changed:
// every Logo= line of [Options] gets the value 1 or 0 (its spelling, spacing
// and line end kept); where there is none, turning it off adds "Logo=0"
// after the last setting of [Options], making the section at the end when
// the file has none. Turning on a file without a Logo= line changes nothing.
// The file only grows, or keeps its size where Logo= held one digit, as
// Windows writes it: Windows wants it over 1024 bytes, which its padding
// comment lines (";xxxx...") see to, and they are kept as they are.
std::string withStartupScreen(std::string_view msdosSys, bool on);

// [Options] WinVer= as written, "" when there is none.
std::string winVerOf(std::string_view msdosSys);

}  // namespace vistrel
