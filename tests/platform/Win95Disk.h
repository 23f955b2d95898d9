#pragma once
// Disks laid out as Windows 95 leaves them, made with the tools themselves
// (FatImage's sfdisk, mkfs.fat and mtools): MSDOS.SYS naming the Windows
// folder, WIN.COM in it, and the screens where Windows shows them from.

#include <string>

#include "tests/platform/FatImage.h"

namespace vistrel::fs::fstest {

// MSDOS.SYS as Windows 95 writes it: a text file, hidden, system and read-only.
inline std::string msdosSys(const std::string& winDir, const std::string& winBootDir = "") {
    return "[Paths]\r\nWinDir=" + winDir + "\r\nWinBootDir=" + (winBootDir.empty() ? winDir : winBootDir) +
           "\r\nHostWinBootDrv=C\r\n\r\n[Options]\r\nBootGUI=1\r\n" +
           ";The following lines are required for compatibility with other programs.\r\n;" + std::string(70, 'x') + "\r\n";
}

// MSDOS.SYS as Windows 98 leaves it: the settings of [Options] given (CR LF
// lines), then the comment lines that keep the file over 1024 bytes.
inline std::string paddedMsDosSys(const std::string& options, const std::string& winDir = "C:\\WINDOWS") {
    std::string text = "[Paths]\r\nWinDir=" + winDir + "\r\nWinBootDir=" + winDir + "\r\nHostWinBootDrv=C\r\n\r\n[Options]\r\n" +
                       options +
                       ";\r\n;The following lines are required for compatibility with other programs.\r\n"
                       ";Do not remove them (MSDOS.SYS needs to be >1024 bytes).\r\n";
    for (char c = 'a'; c <= 's'; ++c) text += ";" + std::string(70, 'x') + c + "\r\n";
    return text;
}

// Windows in folder ("WINDOWS") on image (anything with FatImage's put), and
// the screens whose contents are given ("" for none).
template <class Image>
void putWindows95(Image& image, const std::string& folder = "WINDOWS", const std::string& logo = "",
                  const std::string& logow = "", const std::string& logos = "") {
    image.put("/MSDOS.SYS", msdosSys("C:\\" + folder), "+h +s +r");
    image.put("/IO.SYS", "io", "+h +s +r");
    image.put("/COMMAND.COM", "command");
    image.put("/" + folder + "/WIN.COM", "win");
    image.put("/" + folder + "/SYSTEM/USER.EXE", "user");
    if (!logo.empty()) image.put("/LOGO.SYS", logo);
    if (!logow.empty()) image.put("/" + folder + "/LOGOW.SYS", logow);
    if (!logos.empty()) image.put("/" + folder + "/LOGOS.SYS", logos);
}

// A 24 MiB disk with two FAT16 partitions, 1 from 1 MiB and 2 from 12 MiB.
class TwoPartitionDisk {
public:
    explicit TwoPartitionDisk(std::filesystem::path file) : file_(std::move(file)) {
        const std::string f = shellQuoted(file_.string());
        FatImage::run("truncate -s 24M " + f);
        FatImage::run("printf 'label: dos\\nstart=2048, size=20480, type=6\\nstart=24576, type=6\\n' | sfdisk -q " + f);
        FatImage::run("mkfs.fat -F 16 --offset 2048 " + f + " 10240 >/dev/null");
        FatImage::run("mkfs.fat -F 16 --offset 24576 " + f + " 12288 >/dev/null");
    }
    const std::filesystem::path& file() const { return file_; }

    // What FatImage::put does, on one partition.
    class Partition {
    public:
        Partition(const std::filesystem::path& file, long offset) : file_(file), offset_(offset) {}
        void put(const std::string& path, const std::string& content, const std::string& attrib = "") {
            for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
                std::system((tool("mmd") + " " + onImage(path.substr(0, slash), true) + " 2>/dev/null").c_str());
            const std::filesystem::path source = file_.string() + ".put";
            std::ofstream(source, std::ios::binary) << content;
            FatImage::run(tool("mcopy -o") + " " + shellQuoted(source.string()) + " " + onImage(path, true));
            std::filesystem::remove(source);
            if (!attrib.empty()) FatImage::run(tool("mattrib") + " " + attrib + " " + onImage(path));
        }
        std::string read(const std::string& path) const { return output(tool("mtype") + " " + onImage(path)); }

    private:
        std::string tool(const std::string& program) const {
            return "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 LC_ALL=C.UTF-8 " + program + " -i " +
                   shellQuoted(file_.string() + "@@" + std::to_string(offset_));
        }
        std::filesystem::path file_;
        long offset_;
    };
    Partition partition(int number) const { return Partition(file_, number == 1 ? 2048L * 512 : 24576L * 512); }

private:
    std::filesystem::path file_;
};

}  // namespace vistrel::fs::fstest
