#include "platform/fs/image/view/QemuExport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/fs/HostErrors.h"
#include "platform/fs/image/view/BackingChain.h"
#include "platform/process/Owner.h"
#include "platform/process/Process.h"
#include "platform/process/UserProcesses.h"

namespace vistrel::fs::qemu {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* kOperation = "use disk image";
constexpr std::chrono::milliseconds kStartLimit{20'000};
constexpr int kStopWaitMs = 20'000;

std::string optionValue(const std::string& text) { return qemuOptionValue(text); }

// Whether something is mounted at path: a FUSE mount whose daemon is gone
// answers "not connected"; a live one lies on a device of its own.
bool mounted(const stdfs::path& path) {
    struct stat here {}, folder {};
    if (::lstat(path.c_str(), &here) != 0) return errno == ENOTCONN;
    if (::lstat(path.parent_path().c_str(), &folder) != 0) return false;
    return here.st_dev != folder.st_dev;
}

void unmount(const stdfs::path& path) {
    const auto fusermount = process::findProgram("fusermount3");
    if (!fusermount) return;
    process::Launch launch;
    launch.argv = {fusermount->string(), "-u", "-z", "--", path.string()};
    launch.timeLimit = std::chrono::seconds(10);
    (void)process::run(launch);  // a mount that stays is cleared by the next program that finds it
}

bool waitForEnd(int pidfd, int ms) {
    pollfd p{pidfd, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

// Waits up to ms for the daemon to end or the mount table to change
// (/proc/self/mountinfo, open as mounts, tells of each mount as it happens);
// whether the daemon has ended.
bool waitForEndOrMount(int pidfd, int mounts, int ms) {
    pollfd p[2] = {{pidfd, POLLIN, 0}, {mounts, POLLPRI, 0}};
    while (::poll(p, mounts >= 0 ? 2 : 1, ms) < 0 && errno == EINTR) {
    }
    return (p[0].revents & POLLIN) != 0;
}

void signal(int pidfd, int sig) { ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0U); }

// Ends a daemon of ours still serving mount for a program that has ended
// (one that was killed before it could end its daemon): left alone, it
// serves nobody, and once its mount is taken away it spins on the device.
void endDaemonOf(const stdfs::path& mount) {
    const std::string argument = "mountpoint=" + optionValue(mount.string());
    std::vector<pid_t> daemons;
    process::forEachUserProcess([&](pid_t pid) {
        const std::string cmdline = process::commandLine(pid);
        for (std::size_t at = cmdline.find(argument); at != std::string::npos; at = cmdline.find(argument, at + 1)) {
            const std::size_t end = at + argument.size();
            if (at > 0 && (cmdline[at - 1] == ',' || cmdline[at - 1] == '\0') && (end == cmdline.size() || cmdline[end] == '\0')) {
                daemons.push_back(pid);
                break;
            }
        }
        return true;
    });
    for (const pid_t pid : daemons) {
        const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0U));
        if (pidfd < 0) continue;
        signal(pidfd, SIGTERM);
        if (!waitForEnd(pidfd, 5'000)) signal(pidfd, SIGKILL);
        ::close(pidfd);
    }
}

// Mount points, logs and id files ("<owner>.<n>.disk", ".log", ".pid") of a
// program that has ended, and the daemon it left.
void clearLeftovers(const stdfs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0) continue;
        if (process::ownerGone(std::string_view(name).substr(0, dot)) == std::optional<bool>(true)) gone.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : gone) {
        const stdfs::path path = folder / name;
        if (name.ends_with(".disk")) endDaemonOf(path);
        if (mounted(path)) unmount(path);
        ::unlink(path.c_str());
    }
}

}  // namespace

// QEMU's option syntax separates its parts with commas; a comma in a value
// is written twice.
std::string qemuOptionValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == ',') out += ',';
    }
    return out;
}

Result<stdfs::path> exportFolder() {
    stdfs::path folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && stdfs::path(runtime).is_absolute()) {
        folder = stdfs::path(runtime) / "vistrel";
    } else {
        std::error_code ec;
        folder = stdfs::temp_directory_path(ec);
        if (ec) folder = "/tmp";
        folder /= "vistrel-" + std::to_string(::getuid());
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return hostError(errno, kOperation, folder.string());
    // Only a folder of our own that nobody else can enter holds our mounts.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return hostError(errno, kOperation, folder.string());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return ownError(ErrorCode::AccessDenied, kOperation, folder.string(),
                        "it is not a folder of yours, so disk images are not exported there");
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return hostError(errno, kOperation, folder.string());
    clearLeftovers(folder);
    return folder;
}

QemuExport::QemuExport(stdfs::path image, ImageFormat format, std::optional<Window> window)
    : image_(stdfs::absolute(std::move(image))), format_(std::move(format)), window_(window) {}

QemuExport::~QemuExport() { stop(); }

Error QemuExport::refused(const std::string& why) const {
    return Error{ErrorCode::AccessDenied, kOperation, image_.string(), "it is " + format_.kind + "; " + why};
}

Status QemuExport::start(bool writable, const struct stat& image) {
    if (format_.refusal) return refused(*format_.refusal);
    const auto chain = backingChain(image_, format_);
    if (!chain) return chain.error();
    const auto daemon = process::findProgram("qemu-storage-daemon");
    if (!daemon)
        return refused("install qemu-system-common to let Vistrel reach it, or convert it with "
                       "qemu-img convert -O raw");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return refused(std::string("Vistrel reaches it through FUSE, and /dev/fuse cannot be opened (") +
                       std::strerror(errno) + "); is the fuse module loaded?");
    if (!process::findProgram("fusermount3"))
        return refused("Vistrel reaches it through FUSE: install fuse3 (for fusermount3)");
    auto folder = exportFolder();
    if (!folder) return folder.error();

    static std::atomic<unsigned> count{0};
    const std::string name = process::ownerTag() + "." + std::to_string(count++);
    const stdfs::path mount = *folder / (name + ".disk");
    const stdfs::path log = *folder / (name + ".log");
    const stdfs::path id = *folder / (name + ".pid");
    const int made = ::open(mount.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) return hostError(errno, kOperation, mount.string());
    ::close(made);
    const int said = ::open(log.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (said < 0) return hostError(errno, kOperation, log.string());

    const std::string readOnly = writable ? "" : ",read-only=on";
    std::vector<std::string> args;
    // The backing files first, the deepest first, each named as a file and
    // given as the one below it: QEMU follows no name an image holds.
    for (std::size_t i = chain->size(); i-- > 0;) {
        const BackingLayer& layer = (*chain)[i];
        const std::string node = "base" + std::to_string(i);
        args.insert(args.end(), {"--blockdev", "driver=file,node-name=" + node + "-file,locking=off,read-only=on,filename=" +
                                                   optionValue(layer.file.string())});
        args.insert(args.end(), {"--blockdev", "driver=" + layer.format.driver + ",node-name=" + node + ",file=" + node +
                                                   "-file,read-only=on" +
                                                   (i + 1 < chain->size() ? ",backing=base" + std::to_string(i + 1) : "")});
    }
    args.insert(args.end(), {"--blockdev", "driver=file,node-name=file,locking=off,filename=" + optionValue(image_.string()) + readOnly});
    args.insert(args.end(), {"--blockdev", "driver=" + format_.driver + ",node-name=disk,file=file" + readOnly +
                                               (chain->empty() ? "" : ",backing=base0")});
    std::string exported = "disk";
    if (window_) {
        exported = "window";
        args.insert(args.end(), {"--blockdev", "driver=raw,node-name=window,file=disk,offset=" + std::to_string(window_->offset) +
                                                   ",size=" + std::to_string(window_->size) + readOnly});
    }
    args.insert(args.end(), {"--export", "type=fuse,id=raw,node-name=" + exported + ",allow-other=off,writable=" +
                                             std::string(writable ? "on" : "off") + ",mountpoint=" + optionValue(mount.string())});
    args.insert(args.end(), {"--pidfile", id.string()});
    // The watcher is there before the daemon: a kill of ours from then on ends
    // the daemon too (even one started as we were killed: it writes its id
    // once it has started), and a mount it leaves is taken away lazily (a
    // program of ours may still hold the disk open, an mtools step cut off).
    guard_ = process::EndsWithUs(
        {process::findProgram("fusermount3")->string(), "-u", "-z", "-q", "--", mount.string()}, id);
    process::Launch launch;
    launch.argv = {daemon->string()};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.out = process::Stream::Discard;
    launch.passFiles.push_back({said, STDERR_FILENO});
    process::Background started = process::startBackground(launch);
    if (started.pid > 0) guard_.watch(started.pid);

    // The daemon is ready once its export is mounted; it ends at once when it
    // cannot be. The mount table is watched from before the first look, so
    // that the mount is seen as it happens (a look every 50 ms in case).
    const int mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    bool ready = false, ended = started.pidfd < 0;
    for (auto deadline = std::chrono::steady_clock::now() + kStartLimit; !ended && !ready;) {
        ready = mounted(mount);
        if (!ready) ended = waitForEndOrMount(started.pidfd, mounts, 50) || std::chrono::steady_clock::now() > deadline;
    }
    if (mounts >= 0) ::close(mounts);
    std::string why = started.failure;
    if (!ready) {
        char text[4096];
        const ssize_t n = ::pread(said, text, sizeof text - 1, 0);
        if (why.empty() && n > 0) why.assign(text, std::size_t(n));
        why = why.substr(0, why.find('\n'));
    }
    ::close(said);
    ::unlink(log.c_str());
    pid_ = started.pid;
    pidfd_ = started.pidfd;
    mount_ = mount;
    if (!ready) {
        stop();
        if (why.empty()) why = "it did not start within " + std::to_string(kStartLimit.count() / 1000) + " s";
        // QEMU names the option it failed on before its reason; the option is ours.
        for (const std::string& name : {daemon->string(), daemon->filename().string()})
            if (why.starts_with(name + ": ")) why.erase(0, name.size() + 2);
        for (std::size_t i = 0; i + 1 < args.size(); i += 2)
            if (const std::string option = args[i] + " " + args[i + 1] + ": "; why.starts_with(option))
                why.erase(0, option.size());
        const bool fuse = why.find("fuse") != std::string::npos || why.find("FUSE") != std::string::npos ||
                          why.find("mount") != std::string::npos;
        return refused((fuse ? "the FUSE mount of its disk was refused: " : "QEMU cannot open it: ") + why);
    }
    writable_ = writable;
    started_ = FileStamp::of(image);
    return {};
}

void QemuExport::stop() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (pidfd_ >= 0) {
        // On SIGTERM the daemon writes out what it holds, closes the image and
        // takes its mount away; it is told before the watcher goes, so that it
        // ends even when we end here.
        signal(pidfd_, SIGTERM);
        guard_.release();
        if (!waitForEnd(pidfd_, kStopWaitMs)) signal(pidfd_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        ::close(std::exchange(pidfd_, -1));
        pid_ = -1;
    }
    guard_.release();
    if (mount_.empty()) return;
    if (mounted(mount_)) unmount(mount_);
    ::unlink(mount_.c_str());
    ::unlink(stdfs::path(mount_).replace_extension(".pid").c_str());
    mount_.clear();
}

Result<stdfs::path> QemuExport::file() {
    if (pidfd_ < 0) {
        struct stat st {};
        if (::stat(image_.c_str(), &st) != 0) return hostError(errno, kOperation, image_.string());
        if (Status started = start(false, st); !started) return started.error();
    }
    return mount_;
}

Result<int> QemuExport::begin(bool forChanges, const struct stat& image) {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    // QEMU keeps parts of the image in memory: after anyone else's change it
    // opens the image afresh.
    if (pidfd_ >= 0 && ((forChanges && !writable_) || !(FileStamp::of(image) == started_))) stop();
    if (pidfd_ < 0)
        if (Status started = start(forChanges, image); !started) return started.error();
    fd_ = ::open(mount_.c_str(), (forChanges ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0) return hostError(errno, kOperation, image_.string());
    return fd_;
}

Status QemuExport::end() {
    if (fd_ < 0) return {};
    if (!writable_) {
        ::close(std::exchange(fd_, -1));
        return {};
    }
    const int flushed = ::fsync(fd_) == 0 ? 0 : errno;
    stop();  // nothing of ours keeps the image open for writing between turns
    if (flushed != 0) return hostError(flushed, "flush disk image", image_.string());
    return {};
}

}  // namespace vistrel::fs::qemu
