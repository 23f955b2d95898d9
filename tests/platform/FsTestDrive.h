#pragma once
// A throw-away Windows drive for the file-system tests: a temporary host
// folder mounted as C:\ (and / as Z:\), with helpers that put files, folders
// and DOS attributes on it directly, without the code under test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace vistrel::fs::fstest {

namespace stdfs = std::filesystem;

inline bool userXattrsWork(const stdfs::path& folder) {
    if (::setxattr(folder.c_str(), "user.vistrel-probe", "1", 1, 0) != 0) return false;
    ::removexattr(folder.c_str(), "user.vistrel-probe");
    return true;
}

// A fresh folder under the first temporary location whose file system keeps
// user extended attributes (hidden and system need them); removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::vector<std::string> bases;
        if (const char* t = std::getenv("TMPDIR"); t && *t) bases.push_back(t);
        bases.insert(bases.end(), {"/tmp", "/var/tmp"});
        for (const std::string& base : bases) {
            std::string templ = base + "/vistrel-fs-XXXXXX";
            if (!::mkdtemp(templ.data())) continue;
            if (path_.empty()) path_ = templ;
            if (userXattrsWork(templ)) {
                if (path_ != templ) stdfs::remove_all(path_);
                path_ = templ;
                xattrs_ = true;
                break;
            }
            if (path_ != templ) stdfs::remove_all(templ);
        }
        if (path_.empty()) ADD_FAILURE() << "no temporary folder could be made";
    }
    ~TempFolder() {
        std::error_code ec;
        stdfs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const stdfs::path& path() const { return path_; }
    bool xattrs() const { return xattrs_; }

private:
    stdfs::path path_;
    bool xattrs_ = false;
};

inline void writeHostFile(const stdfs::path& file, const std::string& content) {
    stdfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::string readHostFile(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The raw user.DOSATTRIB value of a host file, or "" without one.
inline std::string rawDosAttrib(const stdfs::path& file) {
    char buffer[256];
    ssize_t n = ::getxattr(file.c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, std::size_t(n));
}

// The names of the files in a host folder, for "no temporary file left".
inline std::vector<std::string> hostNames(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Restores the process's working directory when a test has moved it.
class CwdGuard {
public:
    CwdGuard() : saved_(stdfs::current_path()) {}
    ~CwdGuard() {
        std::error_code ec;
        stdfs::current_path(saved_, ec);
    }

private:
    stdfs::path saved_;
};

// C:\ is <temp>/c; Z:\ is /.
class TempDrive {
public:
    TempDrive() : c_(temp_.path() / "c"), fs_(table(c_)) { stdfs::create_directories(c_); }

    static MountTable table(const stdfs::path& c) { return MountTable{{{"C:\\", c}, {"Z:\\", "/"}}, "C:\\WINDOWS"}; }

    FileSystem& fs() { return fs_; }
    const stdfs::path& c() const { return c_; }
    const stdfs::path& temp() const { return temp_.path(); }
    bool xattrs() const { return temp_.xattrs(); }

    // rel is a host path below C:\, with '/' separators.
    stdfs::path host(const std::string& rel) const { return c_ / rel; }
    void file(const std::string& rel, const std::string& content = "x") { writeHostFile(host(rel), content); }
    void folder(const std::string& rel) { stdfs::create_directories(host(rel)); }
    void dosAttrib(const std::string& rel, const std::string& raw) {
        ASSERT_EQ(::setxattr(host(rel).c_str(), "user.DOSATTRIB", raw.data(), raw.size(), 0), 0)
            << rel << ": " << std::strerror(errno);
    }
    void readOnly(const std::string& rel) { ASSERT_EQ(::chmod(host(rel).c_str(), 0444), 0); }
    mode_t mode(const std::string& rel) const {
        struct stat st {};
        ::stat(host(rel).c_str(), &st);
        return st.st_mode & 07777;
    }

private:
    TempFolder temp_;
    stdfs::path c_;
    FileSystem fs_;
};

#define VISTREL_NEED_XATTRS(drive)                                                                           \
    do {                                                                                                    \
        if (!(drive).xattrs())                                                                              \
            GTEST_SKIP() << "no temporary folder here keeps user extended attributes (hidden, system); set " \
                            "TMPDIR to one that does";                                                      \
    } while (0)

}  // namespace vistrel::fs::fstest
