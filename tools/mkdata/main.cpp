// mkdata OUTDIR [--seeds DIR] [-v]: builds the game's data set from the
// tables of this folder. The output is the same, byte for byte, every run.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/kit/registry.h"

int main(int argc, char** argv) {
    kit::BuildOptions opt;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) opt.seeds_dir = argv[++i];
        else if (std::strcmp(argv[i], "-v") == 0) opt.verbose = true;
        else if (argv[i][0] != '-' && opt.out_dir.empty()) opt.out_dir = argv[i];
        else {
            std::fprintf(stderr, "usage: mkdata OUTDIR [--seeds DIR] [-v]\n");
            return 2;
        }
    }
    if (opt.out_dir.empty()) {
        std::fprintf(stderr, "usage: mkdata OUTDIR [--seeds DIR] [-v]\n");
        return 2;
    }
    try {
        kit::build(opt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
