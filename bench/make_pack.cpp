// bench_pack FOLDER [SETS]: lays out a screen pack as packs come: one folder
// per set (SET001 ...), each with LOGO.SYS, LOGOW.SYS and LOGOS.SYS, screens
// Windows can show, drawn by our own code. 100 sets unless told.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/art/SampleScreen.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pack FOLDER [SETS]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const int sets = argc > 2 ? std::stoi(argv[2]) : 100;
    const char* const names[] = {"LOGO.SYS", "LOGOW.SYS", "LOGOS.SYS"};
    for (int set = 1; set <= sets; ++set) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "SET%03d", set);
        std::filesystem::create_directories(root / folder);
        for (int slot = 0; slot < 3; ++slot) {
            std::ofstream out(root / folder / names[slot], std::ios::binary);
            out << vistrel::art::sampleScreenBmp(unsigned(set * 3 + slot));
        }
    }
    return 0;
}
