// Little-endian numbers in byte buffers: the files and messages of the game
// store them so, whatever the byte order of the machine. The caller checks
// that the bytes are there.
#pragma once
#include <cstdint>
#include <cstring>

namespace plat {

inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t read_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The float as stored, NaN and infinities included.
inline float read_le_float(const uint8_t* p) {
    const uint32_t u = read_le32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline void write_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void write_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void write_le_float(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    write_le32(p, u);
}

}  // namespace plat
