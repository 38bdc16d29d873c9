// Bounded little-endian reads over a memory buffer for the binary model
// formats. Every read checks the remaining size; after the first failed read
// the reader stays failed and returns zeros.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/le_bytes.h"

class bin_reader {
public:
    bin_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    // True when count records of record_size bytes are still in the buffer.
    bool has(uint64_t count, uint64_t record_size) const {
        if (!ok_) return false;
        if (record_size != 0 && count > (size_ - pos_) / record_size) return false;
        return true;
    }

    bool bytes(void* out, size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool skip(uint64_t n) {
        if (!ok_ || n > size_ - pos_) { ok_ = false; return false; }
        pos_ += static_cast<size_t>(n);
        return true;
    }
    int32_t i32() { uint8_t b[4]; bytes(b, 4); return static_cast<int32_t>(plat::read_le32(b)); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint16_t u16() { uint8_t b[2]; bytes(b, 2); return plat::read_le16(b); }
    float f32() { uint8_t b[4]; bytes(b, 4); return plat::read_le_float(b); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};
