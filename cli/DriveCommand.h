/*
 * Declares the entry point of the drive command next to its help text. The help states rules the
 * command has to keep, such as taking the partition that holds Windows when no #N is given, so the
 * two need to change together.
 */
#pragma once
// The drive command: what the drive letters are, the disks that could be
// drive C:, and choosing one.

#include <string_view>

#include "cli/Commands.h"

namespace vistrel::cli {

int drive(const Invocation& call);
// Adjacent literals join into one string, so a line ends only where a piece carries \n, and \n\n
// leaves a blank line between paragraphs. As inline constexpr the text can sit in a header that
// several source files include.
inline constexpr std::string_view kDriveDetails =
    "Without arguments, shows each mapped drive: what it is (a folder, or a\n"
    "partition of a disk image), the Windows folder, and whether Vistrel can\n"
    "write to it now.\n\n"
    "With --find, looks for disks that could be drive C: and prints one per line,\n"
    "the likely Windows 95 ones first: the disk images that the settings of 86Box,\n"
    "PCem, QEMU/libvirt (virt-manager, GNOME Boxes), VirtualBox, VMware, DOSBox-X\n"
    "and DOSBox Staging name, disk images in your home folder (a few levels deep,\n"
    "hidden folders left out) and mounted FAT file systems. For each: its kind,\n"
    "each FAT partition, the Windows folder on it and the screens installed. The\n"
    "look only reads.\n\n"
    "With a drive letter and a folder or disk image (IMAGE#N for its partition N),\n"
    "checks it and maps the letter to it in drives.ini. Without #N the partition\n"
    "holding Windows is taken, else the first FAT partition. For C: the Windows\n"
    "folder found on it becomes the Windows folder. Every other line of drives.ini\n"
    "is kept. --forget takes the letter's mapping out again.\n\n"
    "  --find    list the disks that could be drive C:\n"
    "  --json    with --find: print them as one JSON array\n"
    "  --forget  take the drive letter's mapping out of drives.ini\n";

}  // namespace vistrel::cli
