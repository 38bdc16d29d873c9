/*
 * Holds a whole file in `data` and moves one `position` through it; `size`, not the vector's
 * length, marks where the content ends. The constructors load the buffer or leave it empty for
 * writing, and the destructor saves what was written. A failed allocation clears `buffer_ok`,
 * after which every call fails at once and nothing is saved.
 */
#include "engine/core/memfile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>

#include "engine/core/debug_log.h"
#include "engine/files/pack.h"
#include "platform/files.h"

memfile::memfile(const char* p, int m) : mode(m == 1 ? 1 : 0), path(p ? p : "") {
    if (mode == 1) {
        data.assign(1, 0);
        return;
    }
    const std::string host = plat::resolve_read(path);
    std::ifstream in;
    if (!host.empty()) in.open(host, std::ios::binary);
    if (!in) {
        // A missing file reads as an empty one, at its end.
        data.assign(1, 0);
        end = 1;
        return;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff n = in.tellg();
    in.seekg(0);
    // tellg gives -1 on failure, and `position` is 32-bit, so a longer file could not be walked to
    // its end.
    if (n < 0 || n > std::numeric_limits<int32_t>::max()) {
        debug_log("memfile: %s is too large", path.c_str());
        data.assign(1, 0);
        end = 1;
        return;
    }
    try {
        data.assign(static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        data.clear();
        buffer_ok = false;
        end = 1;
        return;
    }
    if (n > 0) in.read(reinterpret_cast<char*>(data.data()), n);
    size = static_cast<uint32_t>(in.gcount() == n ? n : in.gcount());
    if (size == 0) data.assign(1, 0);
}

memfile::memfile(const char* member, pack* archive) : mode(0), path(member ? member : "") {
    size_t n = 0;
    uint8_t* bytes = archive && member ? archive->load(member, &n) : nullptr;
    if (!bytes) {
        data.assign(1, 0);
        end = 1;
        return;
    }
    try {
        data.assign(bytes, bytes + n);
    } catch (const std::bad_alloc&) {
        data.clear();
        buffer_ok = false;
        end = 1;
    }
    // Reached after a failed copy too, so the block from load is freed on both paths.
    std::free(bytes);
    if (!buffer_ok) return;
    size = static_cast<uint32_t>(n);
    if (n == 0) data.assign(1, 0);
}

memfile::~memfile() {
    if (mode == 1 && buffer_ok) save(path.c_str());
}

// A zero byte also gives 0, so `end` tells the two apart; byte 0xFF comes back as -1.
int memfile::get_char() {
    if (!buffer_ok) return 0;
    if (position < 0 || static_cast<uint32_t>(position) >= size) {
        end = 1;
        return 0;
    }
    return static_cast<signed char>(data[static_cast<size_t>(position++)]);
}

// Returns bytes, not items, and 0 for a short read although the bytes left are copied: with size
// 10 and position 8, read(dst, 4, 1) copies 2, moves to 10 and sets `end`. Stopping exactly at the
// size does not set it.
int memfile::read(void* dst, int sz, int count) {
    if (!buffer_ok) return 0;
    const int64_t n = static_cast<int64_t>(sz) * count;
    if (sz < 0 || count < 0 || n > std::numeric_limits<int32_t>::max()) return 0;
    const int64_t left = static_cast<int64_t>(size) - position;
    if (position + n <= static_cast<int64_t>(size)) {
        if (n > 0) std::memcpy(dst, data.data() + position, static_cast<size_t>(n));
        position += static_cast<int32_t>(n);
        return static_cast<int>(n);
    }
    if (left > 0) std::memcpy(dst, data.data() + position, static_cast<size_t>(left));
    position = static_cast<int32_t>(size);
    end = 1;
    return 0;
}

int memfile::write(const void* src, int sz, int count) {
    if (!buffer_ok) return 0;
    const int64_t n = static_cast<int64_t>(sz) * count;
    if (sz < 0 || count < 0 || position + n > std::numeric_limits<int32_t>::max()) return 0;
    // Inside the content a write only overwrites: at position 4 of 10, 3 bytes keep size 10, while
    // 8 make it 12.
    if (position + n >= static_cast<int64_t>(size)) {
        try {
            data.resize(static_cast<size_t>(position + n), 0);
        } catch (const std::bad_alloc&) {
            data.clear();
            data.shrink_to_fit();
            // Also stops the destructor's save, so the file on disk is not replaced by a partial
            // one.
            buffer_ok = false;
            size = 0;
            return 0;
        }
        size = static_cast<uint32_t>(position + n);
    }
    if (n > 0) std::memcpy(data.data() + position, src, static_cast<size_t>(n));
    position += static_cast<int32_t>(n);
    return static_cast<int>(n);
}

int memfile::seek(int offset, int origin) {
    if (!buffer_ok) return -1;
    int64_t p = origin == 0 ? offset : origin == 1 ? int64_t(position) + offset : int64_t(size) + offset;
    if (origin < 0 || origin > 2) return -1;
    if (p < 0) return -1;  // before the start: the position stays
    // Clamped, so a later write leaves no gap: with size 10, seek(5, 2) stops at 10.
    if (p > static_cast<int64_t>(size)) {
        p = size;
        end = 1;
    }
    position = static_cast<int32_t>(p);
    return 0;
}

int memfile::save(const char* p) {
    if (!buffer_ok || !p) return 0;
    return plat::write_file_atomic(p, data.data(), size) ? 1 : 0;
}
