// The launcher's own BMP reader: uncompressed 8-bit (with a palette) or
// 24-bit pictures, bottom-up or top-down. Every size and index is checked.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "launcher/launcher.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "platform/log.h"

namespace launcher {
// Reads the whole file into memory, checks the headers against its size and writes the pixels as
// 0xRRGGBB, top row first. Use the picture only after a true result: a bad colour index is found
// while out is already being filled.
bool load_title_picture(const std::string& name, plat::DialogPicture& out) {
    std::vector<uint8_t> b;
    if (!plat::read_file(name, b)) {
        plat::log("title picture %s not found", name.c_str());
        return false;
    }
    auto refuse = [&](const char* why) {
        plat::log("title picture %s refused: %s", name.c_str(), why);
        return false;
    };
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets read
    // below lie inside the buffer.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return refuse("not a BMP file");
    const uint32_t data_at = plat::read_le32(&b[10]), header = plat::read_le32(&b[14]);
    // Added in 64 bits, so a huge header size cannot wrap round and pass.
    if (header < 40 || 14 + static_cast<uint64_t>(header) > b.size()) return refuse("bad header");
    const int32_t width = static_cast<int32_t>(plat::read_le32(&b[18]));
    const int32_t raw_height = static_cast<int32_t>(plat::read_le32(&b[22]));
    const uint32_t bits = plat::read_le16(&b[28]), compression = plat::read_le32(&b[30]);
    uint32_t colours = plat::read_le32(&b[46]);
    const bool top_down = raw_height < 0;
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart.
    const int64_t height = top_down ? -static_cast<int64_t>(raw_height) : raw_height;
    if (width <= 0 || width > 4096 || height <= 0 || height > 4096) return refuse("bad size");
    if (compression != 0 || (bits != 8 && bits != 24)) return refuse("not an uncompressed 8- or 24-bit picture");
    std::vector<uint32_t> palette;
    if (bits == 8) {
        if (colours == 0) colours = 256;
        if (colours > 256) return refuse("palette over 256 colours");
        // The palette follows the header at its declared length. Entries take four bytes: blue,
        // green, red and one unused.
        const uint64_t at = 14 + static_cast<uint64_t>(header);
        if (at + colours * 4ull > b.size()) return refuse("palette cut short");
        for (uint32_t i = 0; i < colours; ++i)
            palette.push_back(static_cast<uint32_t>(b[at + i * 4 + 2]) << 16 | b[at + i * 4 + 1] << 8 | b[at + i * 4]);
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits use 15 bytes and occupy 16.
    const uint64_t row = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    // data_at is tested first, so the subtraction cannot go below zero.
    if (data_at > b.size() || row * static_cast<uint64_t>(height) > b.size() - data_at) return refuse("pixels cut short");
    out.width = width;
    out.height = static_cast<int>(height);
    out.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int64_t y = 0; y < height; ++y) {
        // In a bottom-up file, output row 0 comes from the last stored row.
        const uint8_t* src = b.data() + data_at + row * static_cast<uint64_t>(top_down ? y : height - 1 - y);
        uint32_t* dst = out.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 24) {
                dst[x] = static_cast<uint32_t>(src[x * 3 + 2]) << 16 | src[x * 3 + 1] << 8 | src[x * 3];
            } else {
                // A palette may hold fewer than 256 colours, so the index needs its own test.
                if (src[x] >= palette.size()) return refuse("colour index past the palette");
                dst[x] = palette[src[x]];
            }
        }
    }
    return true;
}

}  // namespace launcher
