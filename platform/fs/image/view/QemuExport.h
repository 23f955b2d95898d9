#pragma once
// A disk image in a format of a virtual machine's own (qcow2, VDI, VMDK,
// VHDX, dynamic VHD, ...) made readable as a plain disk: QEMU's
// qemu-storage-daemon opens it with QEMU's own block layer and exports it as
// a file over FUSE, which the user can mount without root. The daemon is
// started on the first look, read-only; for a turn of changes it is started
// again writable, and stopped when the turn ends, so that between our turns
// nothing of ours has the image open for writing. It is started again too
// when the image changed since our last turn, as QEMU keeps parts of an image
// in memory. It ends with this process, however this process ends.
//
// QEMU's own locking is off: the image drive's lock on the image file keeps
// our programs' turns apart and refuses changes while a virtual machine holds
// the image, as for a raw image.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/FileStamp.h"
#include "platform/fs/image/RawView.h"
#include "platform/fs/image/view/ImageFormat.h"
#include "platform/process/EndsWithUs.h"

namespace vistrel::fs::qemu {

// A value as QEMU's option syntax takes it: a comma written twice.
std::string qemuOptionValue(const std::string& text);

// The private folder (mode 0700) that holds our exports' mount points:
// $XDG_RUNTIME_DIR/vistrel, or vistrel-UID in the temporary folder when
// XDG_RUNTIME_DIR is not set. Mount points left by a program that ended
// without stopping its exports are cleared on the way.
Result<std::filesystem::path> exportFolder();

class QemuExport : public RawView {
public:
    // A part of the disk exported alone: the bytes at offset, size long.
    struct Window {
        std::uint64_t offset = 0, size = 0;
    };

    // The image's backing files, if it has any, are opened read-only, as the
    // plain files backingChain finds, and no other file.
    QemuExport(std::filesystem::path image, ImageFormat format, std::optional<Window> window = std::nullopt);
    ~QemuExport() override;
    QemuExport(const QemuExport&) = delete;
    QemuExport& operator=(const QemuExport&) = delete;

    Result<std::filesystem::path> file() override;
    Result<int> begin(bool forChanges, const struct stat& image) override;
    Status end() override;
    pid_t process() const override { return pid_; }

    // The mount point of the export running now; empty when none runs.
    const std::filesystem::path& mountPoint() const { return mount_; }

private:

    Status start(bool writable, const struct stat& image);
    void stop();
    Error refused(const std::string& why) const;

    std::filesystem::path image_;
    ImageFormat format_;
    std::optional<Window> window_;
    std::filesystem::path mount_;
    pid_t pid_ = -1;  // the daemon, a child of ours
    int pidfd_ = -1;
    bool writable_ = false;
    FileStamp started_;  // the image file as it was when the daemon opened it
    int fd_ = -1;    // the export, open for the turn at work
    process::EndsWithUs guard_;
};

}  // namespace vistrel::fs::qemu
