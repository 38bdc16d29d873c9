// PACK archives: read-only files of named members, stored or zlib-packed.
// A member the archive lacks (or every member, when the archive is missing)
// is read as a loose file from the folder named after the archive:
// "data.dat" -> "data\", "manager\base.dat" -> "manager\base\".
//
// Layout (little-endian): "PACK", uint32 entry count, the directory of
// 28-byte entries, then the member data at the offsets the entries give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/image.h"

struct pack_entry {
    char name[16];         // upper case, NUL-padded; a 16-character name fills it
    uint32_t offset;       // of the member data from the start of the archive
    uint32_t packed_size;  // 0 = stored
    uint32_t size;         // unpacked size
};
static_assert(sizeof(pack_entry) == 28, "pack_entry is 28 bytes on disk");

class pack {
public:
    // Opens the archive (a game file name). A missing archive is no error:
    // every member is then read as a loose file. A file that is not an
    // archive, or whose directory does not fit it, ends the program with
    // exit code 1.
    explicit pack(const char* archive_path);
    ~pack();
    pack(const pack&) = delete;
    pack& operator=(const pack&) = delete;

    // Unpacked size of the member, or the size of its loose file; 0 when
    // neither exists.
    uint32_t member_size(const char* name);

    // A new buffer with the member, released with std::free. Names ending in
    // "BMP" come back as an image16. Ends the program with exit code 1 when
    // the member is found nowhere or cannot be read.
    uint8_t* load(const char* name);
    // load() that also gives the size of the returned buffer in bytes.
    uint8_t* load(const char* name, size_t* size_out);
    // load() of a "BMP" member as an image; any other name is a bad image
    // name and ends the program like a bad image.
    image16* load_image(const char* name);

    // Loads the image member and resamples it by the factors when it is wider
    // than 31 pixels; narrower images come back as they are.
    image16* gp(const char* name, float fx, float fy);

    // A 24-bit BMP file image in memory to a new image16, or null.
    static image16* bmp_to_image(const uint8_t* data, size_t size);

    bool is_open() const { return file_ != nullptr; }
    uint32_t entry_count() const { return count_; }
    const pack_entry& entry(uint32_t i) const { return directory_[i]; }
    const std::string& loose_dir() const { return loose_dir_; }
    const std::string& path() const { return path_; }

    // What ends the program: by default logs nothing more and calls
    // std::exit(1). Tests and fuzzers may install a handler that throws; a
    // handler that returns is followed by std::exit(1) all the same.
    using fatal_handler = void (*)(const char* message);
    static void set_fatal_handler(fatal_handler handler);

private:
    int find(const std::string& upper_name) const;
    // Game name of the loose file for a member, or "" when the name would
    // leave the archive's folder.
    std::string loose_name(const std::string& upper_name) const;
    bool read_at(uint32_t offset, void* dst, uint32_t n);
    [[noreturn]] void fail(const char* format, const std::string& name);

    struct file_closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::vector<pack_entry> directory_;  // empty when the archive is missing
    std::unique_ptr<std::FILE, file_closer> file_;
    uint32_t count_ = 0;
    uint64_t file_size_ = 0;
    std::string path_;
    std::string loose_dir_;  // archive path up to its first '.', plus "\"
};
