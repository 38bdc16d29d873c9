// Bounded little-endian reads over a memory buffer for the binary model
// formats. Every read checks the remaining size; after the first failed read
// the reader stays failed and returns zeros.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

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
    int32_t i32() { int32_t v; bytes(&v, 4); return v; }
    int16_t i16() { int16_t v; bytes(&v, 2); return v; }
    uint16_t u16() { uint16_t v; bytes(&v, 2); return v; }
    float f32() { float v; bytes(&v, 4); return v; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};
