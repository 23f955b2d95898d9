#pragma once
// A temporary file beside a target on the host, renamed over it once
// complete: an interrupted write leaves the old file or the new one, never
// half a file. Its name says which process made it: one cut short and left
// behind is cleared by the next copy into the same folder once that process
// has ended, and never while it runs.

#include <filesystem>
#include <string_view>

namespace vistrel::fs {

// Whether name is one that HostTempFile gives its files.
bool hostTemporaryName(std::string_view name);

// The folder for temporary files: TMPDIR when it names a folder, else /tmp.
std::filesystem::path temporaryFolder();

class HostTempFile {
public:
    HostTempFile() = default;
    HostTempFile(const HostTempFile&) = delete;
    HostTempFile& operator=(const HostTempFile&) = delete;
    ~HostTempFile() { discard(); }

    // 0 or errno. Made with mode 0666 so the umask gives it normal
    // permissions; temporaries of the folder whose process has ended are
    // cleared first.
    int create(const std::filesystem::path& folder);

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes everything; 0 or errno.
    int write(const char* data, std::size_t size);
    // Flushes, closes and renames over target; 0 or errno. The folder is
    // synced too, so the new name survives a crash. A file that may be lost
    // to a crash (a cache read back with a check of its own) is renamed
    // without waiting for the disk.
    enum class Flush { ToDisk, Later };
    int commit(const std::filesystem::path& target, Flush flush = Flush::ToDisk);

private:
    void discard();

    int fd_ = -1;
    std::filesystem::path path_;
};

// Writes bytes to file through a HostTempFile beside it: file is replaced
// only once the whole new content is on disk. 0 or errno, and then file is
// as it was.
int writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                   HostTempFile::Flush flush = HostTempFile::Flush::ToDisk);

}  // namespace vistrel::fs
