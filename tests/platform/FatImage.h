#pragma once
// Disk images made the way a virtual machine's disk is made, by the tools
// themselves (truncate, sfdisk, mkfs.fat --offset), with files and
// attributes put on them and read back with mtools, never with the code
// under test.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vistrel::fs::fstest {

inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the tests need to make an image; a test skips, saying so, without them.
// A path as mtools looks it up: '[', ']', '*', '?' are pattern characters;
// with made, the last name is one mtools makes and is taken as written.
inline std::string onImage(const std::string& path, bool made = false) {
    std::string out = "::";
    const std::size_t last = made ? path.find_last_of('/') : path.size();
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i < last && std::string_view("[]*?\\").find(path[i]) != std::string_view::npos) out += '\\';
        out += path[i];
    }
    return shellQuoted(out);
}

inline bool imageToolsPresent() {
    return std::system("{ command -v mkfs.fat && command -v sfdisk && command -v mcopy; } >/dev/null 2>&1") == 0;
}

inline std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        if (::pclose(pipe) != 0) return "<failed>";
    }
    return out;
}

class FatImage {
public:
    enum class Layout { Partitioned, Bare };

    // A 16 MiB disk: one FAT16 partition from 1 MiB (Partitioned), or the
    // whole file one FAT volume (Bare).
    FatImage(std::filesystem::path file, Layout layout) : file_(std::move(file)) {
        const std::string f = shellQuoted(file_.string());
        run("truncate -s 16M " + f);
        if (layout == Layout::Partitioned) {
            offset_ = 1024 * 1024;
            run("printf 'label: dos\\nstart=2048, type=6\\n' | sfdisk -q " + f);
            run("mkfs.fat -F 16 --offset 2048 " + f + " 14336 >/dev/null");
        } else {
            run("mkfs.fat -F 16 " + f + " >/dev/null");
        }
    }

    const std::filesystem::path& file() const { return file_; }
    std::string mount() const { return "image:" + file_.string(); }

    // path "/WINDOWS/logow.sys"; folders on the way are made; attrib like "+h +s".
    void put(const std::string& path, const std::string& content, const std::string& attrib = "") {
        folders(path.substr(0, path.find_last_of('/')));
        const std::filesystem::path source = file_.string() + ".put";
        std::ofstream(source, std::ios::binary) << content;
        run(tool("mcopy -o") + " " + shellQuoted(source.string()) + " " + onImage(path, true));
        std::filesystem::remove(source);
        if (!attrib.empty()) run(tool("mattrib") + " " + attrib + " " + onImage(path));
    }
    void folders(const std::string& path) {
        std::string sofar;
        std::size_t pos = 1;
        while (pos <= path.size() && path.size() > 1) {
            std::size_t stop = path.find('/', pos);
            if (stop == std::string::npos) stop = path.size();
            sofar += "/" + path.substr(pos, stop - pos);
            pos = stop + 1;
            std::system((tool("mmd") + " " + onImage(sofar, true) + " 2>/dev/null").c_str());
        }
    }
    // The bytes of a file, or "<failed>".
    std::string read(const std::string& path) const { return output(tool("mtype") + " " + onImage(path)); }
    // Every path on the volume, folders ending in '/'.
    std::string names() const { return output(tool("mdir -/ -a -b") + " ::/"); }
    std::string attributes(const std::string& path) const {
        return output(tool("mattrib") + " " + onImage(path));
    }

    // A 512-byte VHD footer after the data: type 2 is fixed, 3 dynamic.
    void appendVhdFooter(unsigned type) {
        std::string footer(512, '\0');
        footer.replace(0, 8, "conectix");
        footer[63] = char(type);
        std::ofstream(file_, std::ios::binary | std::ios::app) << footer;
    }

    static void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

private:
    std::string tool(const std::string& program) const {
        return "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 " + program + " -i " +
               shellQuoted(file_.string() + "@@" + std::to_string(offset_));
    }

    std::filesystem::path file_;
    long offset_ = 0;
};

}  // namespace vistrel::fs::fstest
