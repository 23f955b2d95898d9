/*
 * Offers the drive command to the table of commands: the function that runs it and the long help
 * text that goes with it. The two belong together, since the text promises behaviour that the
 * function and the finder must keep.
 */
#pragma once
// The drive command: what the drive letters are, the disks that could be
// drive C:, and choosing one.

#include <string_view>

#include "cli/Commands.h"

namespace vistrel::cli {

// Returns one of the ExitStatus values: kExitUsage for bad arguments, kExitFailure when a mapping
// could not be checked or written, else kExitOk.
int drive(const Invocation& call);
// The pieces are joined into one string, so each line break must be written out and a blank line
// needs two. The options at the end have to match the flags that drive() hands to readArguments;
// nothing checks this, so a new flag has to be added in both places.
inline constexpr std::string_view kDriveDetails =
    "Without arguments, shows each mapped drive: what it is (a folder, or a\n"
    "partition of a disk image), the Windows folder, and whether Vistrel can\n"
    "write to it now.\n\n"
    "With --find, looks for disks that could be drive C: and prints one per line,\n"
    "the likely Windows 95 ones first: the disk images that the settings of 86Box,\n"
    "PCem, QEMU/libvirt (virt-manager, GNOME Boxes, also from Flathub), VirtualBox,\n"
    "VMware, DOSBox-X and DOSBox Staging name, disk images in your home folder (a\n"
    "few levels deep, hidden folders left out) and mounted FAT file systems. For\n"
    "each: its kind and size, each FAT partition, what starts from it (Windows 95,\n"
    "98 or ME, Windows 3.x or DOS), the Windows folder and the screens installed,\n"
    "or why it cannot be used. The look only reads.\n\n"
    "With a drive letter and a folder or disk image (IMAGE#N for its partition N),\n"
    "checks it and maps the letter to it in drives.ini. Without #N the partition\n"
    "Windows 95, 98 or ME starts from is taken, else the boot partition. For C:\n"
    "the Windows folder MSDOS.SYS names becomes the Windows folder, and the letter\n"
    "it lies on, when it is not C:, is mapped too, as DOS gives it (D:, E:, ... the\n"
    "logical drives, then the other primary partitions). A disk of DOS alone or\n"
    "Windows 3.x, a logical drive and an image another image builds on are no\n"
    "drive C:. Every other line of drives.ini is kept. --forget takes the letter's\n"
    "mapping out again.\n\n"
    "  --find    list the disks that could be drive C:\n"
    "  --json    with --find: print them as one JSON array\n"
    "  --forget  take the drive letter's mapping out of drives.ini\n";

}  // namespace vistrel::cli
