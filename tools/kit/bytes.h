// Little-endian byte building for the data kit's writers.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/le_bytes.h"

namespace kit {

using Bytes = std::vector<uint8_t>;

// Keeps only the low byte, so the wider writers can pass shifted values without masking them.
inline void put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void put16(Bytes& b, uint32_t v) {
    put8(b, v);
    put8(b, v >> 8);
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v);
    put16(b, v >> 16);
}
// Writes the float's bit pattern, not its rounded value; memcpy avoids an aliasing cast.
inline void put_f32(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, v);
}
inline void put_text(Bytes& b, std::string_view s) {
    for (char c : s) b.push_back(static_cast<uint8_t>(c));
}
// A fixed-size NUL-padded name field; longer names are cut.
inline void put_name(Bytes& b, std::string_view s, size_t field) {
    for (size_t i = 0; i < field; ++i) put8(b, i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}
// Overwrites four bytes already written, and does nothing when they don't fit. The size is tested
// first because size() - 4 would wrap round on a shorter buffer.
inline void patch32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < 4 || at > b.size() - 4) return;
    plat::write_le32(b.data() + at, v);
}
inline Bytes to_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace kit
