// An archive file as input: the directory is checked and every member is
// loaded (images converted and resampled). A rejected file must end through
// the fatal path, never by reading out of bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "engine/files/pack.h"
#include "platform/files.h"

namespace {

struct rejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string g_dir;

void setup_once() {
    if (!g_dir.empty()) return;
    std::random_device rd;
    g_dir = (std::filesystem::temp_directory_path() / ("velmora_fuzz_pack_" + std::to_string(rd()))).string();
    std::filesystem::create_directories(g_dir + "/fz");
    // A loose file beside the archive, for members the directory lacks.
    std::FILE* f = std::fopen((g_dir + "/fz/LOOSE.TXT").c_str(), "wb");
    if (f) {
        std::fputs("loose", f);
        std::fclose(f);
    }
    plat::set_directories({g_dir, g_dir, g_dir});
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    pack::set_fatal_handler([](const char* msg) { throw rejected(msg); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup_once();
    std::FILE* f = std::fopen((g_dir + "/fz.dat").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        pack p("fz.dat");
        for (uint32_t i = 0; i < p.entry_count(); ++i) {
            std::string name(p.entry(i).name, 16);
            name.resize(name.find('\0') == std::string::npos ? 16 : name.find('\0'));
            try {
                (void)p.member_size(name.c_str());
                size_t n = 0;
                std::free(p.load(name.c_str(), &n));
                if (name.size() >= 3 && name.compare(name.size() - 3, 3, "BMP") == 0)
                    std::free(p.gp(name.c_str(), 0.5f, 0.5f));
            } catch (const rejected&) {
            }
        }
        try {
            std::free(p.load("loose.txt"));
        } catch (const rejected&) {
        }
    } catch (const rejected&) {
    }
    return 0;
}
