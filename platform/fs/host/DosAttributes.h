#pragma once
// The DOS attribute bits that the host has no place for (hidden, system,
// archive), kept as Wine and Samba keep them: the extended attribute
// "user.DOSATTRIB" whose value begins with hex text such as "0x2".

#include <string_view>

namespace vistrel::fs {

inline constexpr unsigned kDosReadOnly = 0x1;
inline constexpr unsigned kDosHidden = 0x2;
inline constexpr unsigned kDosSystem = 0x4;
inline constexpr unsigned kDosArchive = 0x20;

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

// On Linux a name that begins with a dot is hidden, and Wine and Samba show
// such files as hidden too: the hidden bit for name ("." and ".." are not
// hidden). Read only: nothing is renamed, so setting attributes to normal
// leaves it hidden.
inline unsigned dotHidden(std::string_view name) {
    return name.size() > 1 && name.front() == '.' && name != ".." ? kDosHidden : 0u;
}

// The bits of a DOSATTRIB value: Wine's "0x22" (no NUL) or Samba's binary
// form, which starts with the same text followed by a NUL. 0 if unreadable.
unsigned parseDosAttrib(std::string_view value);

// The bits stored on path (following symbolic links); 0 when there is no
// attribute or the file system keeps none.
unsigned readDosAttrib(const char* path);

// Stores bits in Wine's form, or removes the attribute when bits is 0.
// Returns 0 or an errno value (ENOTSUP where the file system has no user
// extended attributes; removing an absent one is no error).
int writeDosAttrib(const char* path, unsigned bits);

}  // namespace vistrel::fs
