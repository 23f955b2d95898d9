#pragma once
// Which Windows 95, 98 or ME a boot drive holds, told from what the disk
// holds: MSDOS.SYS's WinVer=, which every one since Windows 95 OSR2 writes,
// else the folders only the later ones have. Nothing is run, and no program
// file is opened.

#include <string>
#include <string_view>

namespace vistrel {

struct WindowsVersion {
    // "Windows 95", "Windows 95 OSR2", "Windows 98", "Windows 98 SE",
    // "Windows ME", "Windows 98 or 98 SE" (told by its folders alone);
    // "" when WinVer= holds a value of none of them, or when there is
    // neither WinVer= nor a Windows folder to look into.
    std::string name;
    std::string winVer;  // WinVer= as MSDOS.SYS writes it; "" when it has none

    bool operator==(const WindowsVersion&) const = default;
};

// The name of a WinVer= value, by its version and build: 4.00 before build
// 1111 "Windows 95", 4.00 from 1111 and 4.03 "Windows 95 OSR2", 4.10 before
// build 2222 "Windows 98", 4.10 from 2222 "Windows 98 SE", 4.90 "Windows
// ME"; "" for any other value.
std::string versionName(std::string_view winVer);

// The version in words for a person: "Windows 98 SE (WinVer=4.10.2222)",
// "Windows 95 (by its files)", "unknown (WinVer=5.00.2195)", "unknown";
// shown escaped.
std::string versionText(const WindowsVersion& version);

}  // namespace vistrel
