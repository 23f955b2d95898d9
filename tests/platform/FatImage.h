#pragma once
// Disk images made the way a virtual machine's disk is made, by the tools
// themselves (truncate, sfdisk, mkfs.fat --offset), with files and
// attributes put on them and read back with mtools, never with the code
// under test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
    return std::system("{ command -v mkfs.fat && command -v sfdisk && command -v mcopy && command -v fsck.fat; } "
                       ">/dev/null 2>&1") == 0;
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

    // A disk of megabytes MiB (16 unless given): one FAT16 partition from
    // 1 MiB (Partitioned), or the whole file one FAT volume (Bare).
    FatImage(std::filesystem::path file, Layout layout, int megabytes = 16) : file_(std::move(file)) {
        const std::string f = shellQuoted(file_.string());
        run("truncate -s " + std::to_string(megabytes) + "M " + f);
        if (layout == Layout::Partitioned) {
            offset_ = 1024 * 1024;
            run("printf 'label: dos\\nstart=2048, type=6\\n' | sfdisk -q " + f);
            run("mkfs.fat -F 16 --offset 2048 " + f + " " + std::to_string((megabytes - 2) * 1024) + " >/dev/null");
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

    void label(const std::string& text) { run(tool("mlabel") + " " + shellQuoted("::" + text)); }

    // What fsck.fat -n says of the volume: "" when it is sound. fsck.fat reads
    // a volume from the start of a file, so the partition is copied out first.
    std::string fsck() const {
        const std::string copy = shellQuoted(file_.string() + ".volume"), log = shellQuoted(file_.string() + ".fsck");
        run("dd if=" + shellQuoted(file_.string()) + " of=" + copy + " bs=1M iflag=skip_bytes skip=" +
            std::to_string(offset_) + " status=none");
        const int status = std::system(("fsck.fat -n " + copy + " >" + log + " 2>&1").c_str());
        std::ifstream in(file_.string() + ".fsck");
        std::stringstream said;
        said << in.rdbuf();
        std::filesystem::remove(file_.string() + ".volume");
        std::filesystem::remove(file_.string() + ".fsck");
        return status == 0 ? std::string() : said.str();
    }

    // The clusters of a file, in chain order, as mtools follows them.
    std::vector<unsigned> clusters(const std::string& path) const {
        std::vector<unsigned> out;
        const std::string shown = output(tool("mshowfat") + " " + onImage(path));
        for (std::size_t at = shown.find('<'); at != std::string::npos; at = shown.find('<', at + 1)) {
            unsigned first = 0, last = 0;
            if (std::sscanf(shown.c_str() + at, "<%u-%u>", &first, &last) != 2 &&
                std::sscanf(shown.c_str() + at, "<%u>", &first) == 1)
                last = first;
            for (unsigned c = first; c <= last && first > 0; ++c) out.push_back(c);
        }
        return out;
    }

    // Sets the FAT16 entry of cluster in both FATs, as a write cut short leaves them.
    void setFatEntry(unsigned cluster, std::uint16_t value) {
        std::fstream f(file_, std::ios::binary | std::ios::in | std::ios::out);
        unsigned char bpb[32];
        f.seekg(offset_);
        f.read(reinterpret_cast<char*>(bpb), sizeof bpb);
        const unsigned bytesPerSector = bpb[11] | bpb[12] << 8, reserved = bpb[14] | bpb[15] << 8, fats = bpb[16];
        const unsigned fatSectors = bpb[22] | bpb[23] << 8;
        for (unsigned n = 0; n < fats; ++n) {
            f.seekp(offset_ + long(reserved + n * fatSectors) * bytesPerSector + 2L * cluster);
            const char entry[2] = {char(value & 0xFF), char(value >> 8)};
            f.write(entry, 2);
        }
    }

    // Gives the file at path (made with a name of 26 'q's) the name given
    // instead, written into its long-name entries as a tool other than
    // mtools could leave it: any character at all, a line break included.
    void rename(const std::string& path, const std::u16string& name) {
        std::fstream f(file_, std::ios::binary | std::ios::in | std::ios::out);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const std::size_t offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        int patched = 0;
        for (std::size_t e = std::size_t(offset_); e + 32 <= bytes.size(); e += 32) {
            if (bytes[e + 11] != 0x0F) continue;
            bool all = true;
            for (std::size_t o : offsets) all = all && bytes[e + o] == 'q' && bytes[e + o + 1] == 0;
            if (!all) continue;
            const unsigned seq = static_cast<unsigned char>(bytes[e]) & 0x1F;
            for (std::size_t i = 0; i < 13; ++i) {
                const std::size_t at = (seq - 1) * 13 + i;
                const char16_t c = at < name.size() ? name[at] : at == name.size() ? u'\0' : u'\xFFFF';
                bytes[e + offsets[i]] = char(c & 0xFF);
                bytes[e + offsets[i] + 1] = char(c >> 8);
            }
            ++patched;
        }
        ASSERT_EQ(patched, 2) << "no long name of 26 'q's for " << path;
        f.seekp(0);
        f.write(bytes.data(), std::streamsize(bytes.size()));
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
    // The image is handed over open, so that no character of its path means anything to mtools.
    std::string tool(const std::string& program) const {
        return "HOME=/dev/null MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 " + program + " -i /dev/fd/3@@" +
               std::to_string(offset_) + " 3<>" + shellQuoted(file_.string());
    }

    std::filesystem::path file_;
    long offset_ = 0;
};

}  // namespace vistrel::fs::fstest
