// Checked-in reference pictures, compared pixel for pixel.
//
// One file format for all of them, tests/golden/<group>/<name>.golden: the
// text line "VGOLDEN <width> <height> <565|555|888>\n", then the pixels, top
// row first, little-endian (two bytes each for 565 and 555; three, blue
// green red, for 888), packed with zlib. A picture that differs is left in
// build/test-output/ as a .golden and a .bmp for a look.
// VELMORA_UPDATE_GOLDEN=1 (that value only) rewrites the files after a
// deliberate change.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "tools/kit/bmp_writer.h"

namespace test {

// A picture to compare: 16-bit pixels in the display formats, or 0xRRGGBB.
struct GoldenPicture {
    // The stored pixel size and the header text both follow from this: two bytes for the 16-bit
    // formats, three for RGB888.
    enum Format { RGB565, RGB555, RGB888 };
    int width = 0, height = 0;
    Format format = RGB565;
    // One value per pixel, width * height of them, with column x of row y at y * width + x. The
    // comparison and to_image index it by that count.
    std::vector<uint32_t> px;  // top row first
};

// Copies the raw 16-bit values through s.row(y), taking width pixels from each row, so nothing is
// converted before the comparison.
inline GoldenPicture golden_picture(const plat::Surface& s) {
    GoldenPicture p;
    p.width = s.width();
    p.height = s.height();
    // Any surface format other than RGB565 is recorded as RGB555.
    p.format = s.format() == plat::PixelFormat::RGB565 ? GoldenPicture::RGB565 : GoldenPicture::RGB555;
    p.px.reserve(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) p.px.push_back(s.row(y)[x]);
    return p;
}

// The pixels of an uncompressed 24-bit BMP whose rows need no padding (the
// game's screenshots); an empty picture when the file is not one.
inline GoldenPicture bmp24_picture(const std::string& file) {
    GoldenPicture p;
    // Reads n bytes at an offset, lowest first. It checks no bounds, so the caller tests the file
    // size beforehand. The cast to uint8_t keeps a byte such as 0xFF from being sign-extended over
    // the higher bits.
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(file[at + static_cast<size_t>(i)])) << (8 * i);
        return v;
    };
    // 54 bytes are the BMP file header (14) plus the info header (40). The size test comes first
    // because the bit count at offset 28 is read in the same condition.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || le(28, 2) != 24) return p;
    // A BMP stored top row first has a negative height, which stays negative in the int and is
    // refused below.
    const int w = static_cast<int>(le(18, 4)), h = static_cast<int>(le(22, 4));
    const size_t off = le(10, 4);
    // Rows are padded to four bytes, so only widths divisible by 4 pass: 640 gives 1920 bytes and
    // is taken, 642 gives 1926 and is not. The last test keeps the pixel reads inside the file.
    if (w <= 0 || h <= 0 || (w * 3) % 4 != 0 || off + static_cast<size_t>(w) * static_cast<size_t>(h) * 3 > file.size()) return p;
    p.width = w;
    p.height = h;
    p.format = GoldenPicture::RGB888;
    p.px.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // The file holds the bottom row first, so row y comes from h - 1 - y: with h = 480, row 0 is
    // read from file row 479. Blue, green, red read low byte first make 0xRRGGBB.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px[static_cast<size_t>(y * w + x)] = le(off + static_cast<size_t>(((h - 1 - y) * w + x) * 3), 3);
    return p;
}

namespace golden_detail {

inline const char* format_name(GoldenPicture::Format f) {
    // decode compares against these same three strings, so a change here must be made there too,
    // and makes existing files unreadable.
    return f == GoldenPicture::RGB565 ? "565" : f == GoldenPicture::RGB555 ? "555" : "888";
}
inline int pixel_bytes(GoldenPicture::Format f) { return f == GoldenPicture::RGB888 ? 3 : 2; }

inline std::vector<uint8_t> encode(const GoldenPicture& p) {
    std::vector<uint8_t> raw;
    const int n = pixel_bytes(p.format);
    raw.reserve(p.px.size() * static_cast<size_t>(n));
    // Low byte first: 0x112233 in RGB888 is written as 33 22 11, which is blue, green, red.
    for (uint32_t v : p.px)
        for (int i = 0; i < n; ++i) raw.push_back(static_cast<uint8_t>(v >> (8 * i)));
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    // Goes in as the buffer's capacity, which compressBound makes large enough for the worst case,
    // and comes out as the packed length used to trim the buffer.
    uLongf size = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    char header[64];
    std::snprintf(header, sizeof header, "VGOLDEN %d %d %s\n", p.width, p.height, format_name(p.format));
    // strlen leaves out the terminating zero, so the zlib data begins right after the newline,
    // where decode looks for it.
    std::vector<uint8_t> file(header, header + std::strlen(header));
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

// False, with the reason, for a file that is not a golden picture.
inline bool decode(const std::vector<uint8_t>& file, GoldenPicture& p, std::string& why) {
    // Packed data may contain newline bytes too, but the first one in the file ends the header.
    // The limit of 60 stops a distant newline in some other file from passing as the header's end.
    const auto nl = std::find(file.begin(), file.end(), '\n');
    if (nl == file.end() || nl - file.begin() > 60) {
        why = "no VGOLDEN header line";
        return false;
    }
    const std::string header(file.begin(), nl);
    char fmt[8] = {};
    // %7s leaves room for the terminator in fmt. The 8192 limits are tested before anything is
    // allocated from the header, capping the unpacked pixels at 8192 * 8192 * 3 = 201326592 bytes.
    if (std::sscanf(header.c_str(), "VGOLDEN %d %d %7s", &p.width, &p.height, fmt) != 3 || p.width <= 0 ||
        p.height <= 0 || p.width > 8192 || p.height > 8192) {
        why = "bad header \"" + header + "\"";
        return false;
    }
    const std::string f = fmt;
    if (f == "565") {
        p.format = GoldenPicture::RGB565;
    } else if (f == "555") {
        p.format = GoldenPicture::RGB555;
    } else if (f == "888") {
        p.format = GoldenPicture::RGB888;
    } else {
        why = "unknown pixel format " + f;
        return false;
    }
    const int n = pixel_bytes(p.format);
    const size_t count = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    std::vector<uint8_t> raw(count * static_cast<size_t>(n));
    uLongf size = static_cast<uLongf>(raw.size());
    const size_t at = static_cast<size_t>(nl - file.begin()) + 1;
    // The data must fill the buffer exactly: uncompress fails when there is too much, and the size
    // test catches too little. A 2 x 2 picture in 565 has to give 8 bytes.
    if (uncompress(raw.data(), &size, file.data() + at, static_cast<uLong>(file.size() - at)) != Z_OK ||
        size != raw.size()) {
        why = "the pixels do not unpack to " + std::to_string(p.width) + " x " + std::to_string(p.height);
        return false;
    }
    // Zeroed first, because the bytes are OR-ed into place.
    p.px.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < n; ++b) p.px[i] |= static_cast<uint32_t>(raw[i * static_cast<size_t>(n) + static_cast<size_t>(b)]) << (8 * b);
    return true;
}

// Widens the pixels to 0xRRGGBB for the .bmp only; the comparison works on the stored values.
inline kit::Image24 to_image(const GoldenPicture& p) {
    kit::Image24 img(p.width, p.height);
    for (size_t i = 0; i < p.px.size(); ++i) {
        const uint32_t v = p.px[i];
        uint32_t r, g, b;
        if (p.format == GoldenPicture::RGB888) {
            img.px[i] = v & 0xFFFFFF;
            continue;
        }
        if (p.format == GoldenPicture::RGB565) {
            r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            // Green has six bits here and five in 555, so it is widened in each branch, while red
            // and blue share the last line.
            g = g << 2 | g >> 4;
        } else {
            r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            g = g << 3 | g >> 2;
        }
        // The top bits are repeated at the bottom so that the full range is reached: 31 becomes
        // 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
        img.px[i] = (r << 3 | r >> 2) << 16 | g << 8 | (b << 3 | b >> 2);
    }
    return img;
}

// Replaces an existing file. It creates no directories, so a path in a missing one gives false.
inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace golden_detail

// Compares the picture with tests/golden/<name>.golden (name as "raster/fog").
inline ::testing::AssertionResult matches_golden(const std::string& name, const GoldenPicture& have) {
    namespace gd = golden_detail;
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/golden/" + name + ".golden";
    const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
    // In this mode the test succeeds without comparing anything. Unset or any other value goes on
    // to the comparison.
    if (update && std::strcmp(update, "1") == 0) {
        if (!gd::write_file(path, gd::encode(have))) return ::testing::AssertionFailure() << "cannot write " << path;
        std::printf("golden picture rewritten: %s\n", path.c_str());
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden picture " << path << " (VELMORA_UPDATE_GOLDEN=1 writes it)";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GoldenPicture want;
    std::string why;
    if (!gd::decode(file, want, why)) return ::testing::AssertionFailure() << path << ": " << why;
    std::string diff;
    // Must come before the pixel loop, which indexes both pictures by one count. An empty picture
    // also ends here, since decode refuses a zero size, so the divisions by width below never meet
    // zero.
    if (want.width != have.width || want.height != have.height || want.format != have.format) {
        diff = "the picture is " + std::to_string(have.width) + " x " + std::to_string(have.height) + " " +
               gd::format_name(have.format) + ", the golden one " + std::to_string(want.width) + " x " +
               std::to_string(want.height) + " " + gd::format_name(want.format);
    } else {
        size_t n = 0, first = 0;
        for (size_t i = 0; i < have.px.size(); ++i)
            if (have.px[i] != want.px[i] && n++ == 0) first = i;
        if (n == 0) return ::testing::AssertionSuccess();
        diff = std::to_string(n) + " pixels differ, the first at x " + std::to_string(first % static_cast<size_t>(have.width)) +
               ", y " + std::to_string(first / static_cast<size_t>(have.width));
    }
    // This run's picture, next to the build for a look.
    const std::filesystem::path dir = std::filesystem::path(VELMORA_BINARY_DIR) / "test-output";
    std::error_code ec;
    // With the error_code this does not throw, and the writes below go unchecked, so the test
    // still fails with the picture's difference as its message.
    std::filesystem::create_directories(dir, ec);
    std::string flat = name;
    // "raster/fog" becomes "raster_fog", so no group directory is needed under test-output.
    for (char& c : flat)
        if (c == '/') c = '_';
    const std::string out = (dir / flat).string();
    gd::write_file(out + ".golden", gd::encode(have));
    gd::write_file(out + ".bmp", kit::write_bmp(gd::to_image(have)));
    return ::testing::AssertionFailure() << name << ": " << diff << "; this run's picture is " << out
                                         << ".golden (" << out << ".bmp)";
}

inline ::testing::AssertionResult matches_golden(const std::string& name, const plat::Surface& s) {
    return matches_golden(name, golden_picture(s));
}

}  // namespace test
