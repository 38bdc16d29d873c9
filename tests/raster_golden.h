// Checked-in reference images of the rasterizer, compared bit for bit.
// VELMORA_REGEN_GOLDEN=1 rewrites them after a deliberate change.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/surface.h"

// File format: the text line "VGOLDEN16 <width> <height> <565|555>\n", then
// width x height little-endian 16-bit pixels, top row first.
inline ::testing::AssertionResult matches_golden(const std::string& name, const plat::Surface& s) {
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/golden/raster/" + name + ".g16";
    char header[64];
    std::snprintf(header, sizeof header, "VGOLDEN16 %d %d %s\n", s.width(), s.height(),
                  s.format() == plat::PixelFormat::RGB565 ? "565" : "555");
    std::vector<unsigned char> want(header, header + std::string(header).size());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            want.push_back(static_cast<unsigned char>(s.row(y)[x] & 0xFF));
            want.push_back(static_cast<unsigned char>(s.row(y)[x] >> 8));
        }
    const char* regen = std::getenv("VELMORA_REGEN_GOLDEN");
    if (regen && std::string(regen) == "1") {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return ::testing::AssertionFailure() << "cannot write " << path;
        std::fwrite(want.data(), 1, want.size(), f);
        std::fclose(f);
        return ::testing::AssertionSuccess();
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ::testing::AssertionFailure() << "no golden image " << path << " (VELMORA_REGEN_GOLDEN=1 makes it)";
    std::vector<unsigned char> have;
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) have.insert(have.end(), buf, buf + n);
    std::fclose(f);
    if (have == want) return ::testing::AssertionSuccess();
    // Keep what came out next to the build for a look.
    const std::string out = std::string(VELMORA_BINARY_DIR) + "/" + name + ".actual.g16";
    if (FILE* o = std::fopen(out.c_str(), "wb")) {
        std::fwrite(want.data(), 1, want.size(), o);
        std::fclose(o);
    }
    if (have.size() != want.size()) return ::testing::AssertionFailure() << name << ": size or header differs";
    size_t diff = 0, first = 0;
    for (size_t i = 0; i < have.size(); ++i)
        if (have[i] != want[i] && diff++ == 0) first = i;
    return ::testing::AssertionFailure() << name << ": " << diff << " bytes differ, first at byte " << first
                                         << "; written to " << out;
}
