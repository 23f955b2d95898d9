// The look for Windows 95 disks (vistrel drive --find) on a home folder as a
// user of emulators keeps one: a few dozen disk images (Windows 95 disks of
// a few thousand files, disks of other systems, images of kinds not looked
// into, files that are no disk), the settings of the machines that use
// them, and a deep tree of other work. Prints the fastest and the median
// of a few runs of the whole look and of its parts; the goal is well under
// a second.
//
//   bench_find_disks [runs, default 7]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "finder/DiskProbe.h"
#include "finder/FindDisks.h"
#include "finder/HomeScan.h"

namespace {

namespace stdfs = std::filesystem;
using namespace vistrel::finder;

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_find_disks: failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string quoted(const stdfs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void write(const stdfs::path& file, const std::string& text) {
    stdfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A 64 MiB disk, one FAT16 partition from 1 MiB; with windows, Windows 95's
// layout with files files in WINDOWS and WINDOWS\SYSTEM, copied in one run.
void fatDisk(const stdfs::path& image, const stdfs::path& windowsTree, bool windows) {
    stdfs::create_directories(image.parent_path());
    const std::string f = quoted(image), drive = quoted(stdfs::path(image.string() + "@@1048576"));
    run("truncate -s 64M " + f + " && printf 'label: dos\\nstart=2048, type=6\\n' | sfdisk -q " + f +
        " && mkfs.fat -F 16 --offset 2048 " + f + " 64512 >/dev/null 2>&1");
    const std::string mtools = "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 ";
    if (windows) run(mtools + "mcopy -s -i " + drive + " " + quoted(windowsTree) + "/* ::/");
    else run(mtools + "mmd -i " + drive + " ::/DATA");
}

// A Windows folder of files files, and MSDOS.SYS naming it.
stdfs::path windowsTree(const stdfs::path& root, int files) {
    const stdfs::path tree = root / "win95-tree";
    write(tree / "MSDOS.SYS", "[Paths]\r\nWinDir=C:\\WINDOWS\r\nWinBootDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\n");
    write(tree / "LOGO.SYS", std::string(129078, 'l'));
    write(tree / "WINDOWS/WIN.COM", "win");
    write(tree / "WINDOWS/LOGOW.SYS", std::string(129078, 'w'));
    for (int i = 0; i < files; ++i)
        write(tree / (i % 2 ? "WINDOWS/SYSTEM" : "WINDOWS") / ("FILE" + std::to_string(i) + ".DLL"), "x");
    return tree;
}

struct Home {
    int images = 0, folders = 0;
};

Home makeHome(const stdfs::path& home, const stdfs::path& tree) {
    Home made;
    const std::string h = home.string();
    // Twelve Windows 95 disks: 86Box and PCem machines, libvirt machines, DOSBox-X, the home folder.
    for (int i = 0; i < 4; ++i) {
        const stdfs::path machine = home / ".local/share/86Box/Virtual Machines" / ("Win95-" + std::to_string(i));
        fatDisk(machine / "hdd.img", tree, true);
        write(machine / "86box.cfg", "[Hard disks]\nhdd_01_parameters = 63, 16, 130, 0, ide\nhdd_01_fn = hdd.img\n");
        const stdfs::path image = home / ".local/share/libvirt/images" / ("win95-" + std::to_string(i) + ".img");
        fatDisk(image, tree, true);
        write(home / ".config/libvirt/qemu" / ("win95-" + std::to_string(i) + ".xml"),
              "<domain><name>w</name><devices><disk type='file' device='disk'><source file='" + image.string() +
                  "'/></disk></devices></domain>");
        fatDisk(home / "vms" / ("retro-" + std::to_string(i)) / "c.img", tree, true);
        made.images += 3;
    }
    // Twelve disks of other systems, twelve of kinds not looked into, six that are no disk.
    for (int i = 0; i < 12; ++i) fatDisk(home / "Downloads" / ("sd-card-" + std::to_string(i) + ".img"), tree, false);
    for (int i = 0; i < 6; ++i) {
        write(home / "VMs" / ("linux-" + std::to_string(i) + ".qcow2"), std::string("QFI\xfb\0\0\0\3", 8) + std::string(4096, '\0'));
        std::string vdi(512, '\0');
        vdi.replace(64, 4, "\x7f\x10\xda\xbe");
        write(home / "VirtualBox VMs" / ("xp-" + std::to_string(i)) / "xp.vdi", vdi);
        write(home / "backups" / ("blob-" + std::to_string(i) + ".img"), "");
        run("truncate -s 8M " + quoted(home / "backups" / ("blob-" + std::to_string(i) + ".img")));
    }
    made.images += 12 + 12 + 6;
    // A deep tree of other work: 40 projects of 5 levels, 10 files in each folder.
    for (int p = 0; p < 40; ++p) {
        stdfs::path folder = home / "src" / ("project-" + std::to_string(p));
        for (int depth = 0; depth < 5; ++depth) {
            for (int sibling = 0; sibling < 4; ++sibling) {
                const stdfs::path dir = folder / ("dir-" + std::to_string(sibling));
                for (int f = 0; f < 10; ++f) write(dir / ("file" + std::to_string(f) + ".c"), "int x;\n");
                ++made.folders;
            }
            folder /= "dir-0";
        }
    }
    // Hidden folders the look leaves alone.
    for (int i = 0; i < 200; ++i) write(home / ".cache/thumbnails" / std::to_string(i) / "x.png", "png");
    return made;
}

double millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-44s %8.1f %8.1f\n", what, times.front(), times[times.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char pattern[] = "/tmp/vistrel-bench-find-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const stdfs::path root = pattern;
    FindPlaces places;
    places.home = root / "home";
    places.configHome = places.home / ".config";
    places.dataHome = places.home / ".local/share";

    std::printf("Making a home folder in %s ...\n", root.c_str());
    const stdfs::path tree = windowsTree(root, 2000);
    const Home home = makeHome(places.home, tree);

    std::vector<double> whole, scan, probe;
    std::size_t found = 0, windows = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        const FindResult result = findWindowsDisks(places);
        whole.push_back(millisSince(start));
        found = result.candidates.size();
        windows = std::count_if(result.candidates.begin(), result.candidates.end(),
                                [](const Candidate& c) { return c.likelyWindows95(); });

        start = std::chrono::steady_clock::now();
        scanHome(places, {}, {});
        scan.push_back(millisSince(start));
        start = std::chrono::steady_clock::now();
        probeDisk(places.home / "vms/retro-0/c.img");
        probe.push_back(millisSince(start));
    }
    std::printf("\n%d disk images, %d folders of other work (2,000 files in each Windows folder);\n"
                "found %zu candidates, %zu of them Windows 95. Milliseconds over %d runs:\n\n",
                home.images, home.folders, found, windows, runs);
    std::printf("%-44s %8s %8s\n", "", "fastest", "median");
    report("the whole look (vistrel drive --find)", whole);
    report("the look through the home folder alone", scan);
    report("looking inside one Windows 95 disk", probe);
    std::printf("\nGoal: the whole look well under a second.\n");
    std::error_code ec;
    stdfs::remove_all(root, ec);
    return 0;
}
