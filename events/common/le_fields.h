// Little-endian fields of the replay frame records: written and read one at
// a time through a moving pointer, whatever the machine's byte order.
#pragma once
#include <cstdint>
#include <cstring>

namespace le_fields {

inline void put16(uint8_t*& p, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    *p++ = static_cast<uint8_t>(u);
    *p++ = static_cast<uint8_t>(u >> 8);
}

inline void putf(uint8_t*& p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(u >> (8 * i));
}

inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline int16_t get16(const uint8_t*& p) {
    const uint16_t u = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return static_cast<int16_t>(u);
}

// The float as stored, NaN and infinities included: the caller checks it.
inline float getf(const uint8_t*& p) {
    const uint32_t u = le32(p);
    p += 4;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace le_fields
