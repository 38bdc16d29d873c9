// Little-endian fields of the replay frame records: written and read one at
// a time through a moving pointer, whatever the machine's byte order.
#pragma once
#include <cstdint>

#include "platform/le_bytes.h"

namespace le_fields {

inline void put16(uint8_t*& p, int16_t v) {
    plat::write_le16(p, static_cast<uint16_t>(v));
    p += 2;
}

inline void put32(uint8_t*& p, int32_t v) {
    plat::write_le32(p, static_cast<uint32_t>(v));
    p += 4;
}

inline void putf(uint8_t*& p, float v) {
    plat::write_le_float(p, v);
    p += 4;
}

inline uint32_t le32(const uint8_t* p) { return plat::read_le32(p); }

inline int16_t get16(const uint8_t*& p) {
    const uint16_t u = plat::read_le16(p);
    p += 2;
    return static_cast<int16_t>(u);
}

inline int32_t get32(const uint8_t*& p) {
    const uint32_t u = plat::read_le32(p);
    p += 4;
    return static_cast<int32_t>(u);
}

// The float as stored, NaN and infinities included: the caller checks it.
inline float getf(const uint8_t*& p) {
    const float f = plat::read_le_float(p);
    p += 4;
    return f;
}

}  // namespace le_fields
