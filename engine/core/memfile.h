// A whole file in one memory buffer, read or appended with file-like calls.
// Read mode loads the file at construction; write mode builds the file in
// memory and saves it when destroyed: to a temporary name that is then
// renamed over the file, so an interrupted save never loses the old one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class pack;

class memfile {
public:
    // mode 0: read the whole file (user directory first, then the game's);
    // mode 1: write; the file is replaced when the memfile is destroyed.
    memfile(const char* path, int mode);
    // A member of an archive (or its loose file), in read mode. A missing
    // member ends the program, as every archive read does.
    memfile(const char* member, pack* archive);
    ~memfile();
    memfile(const memfile&) = delete;
    memfile& operator=(const memfile&) = delete;

    int get_char();  // next byte as a signed char; 0 with the end flag at the end
    int read(void* destination, int size, int count);
    int write(const void* source, int size, int count);
    int seek(int offset, int origin);  // origin 0 start, 1 current, 2 end
    int save(const char* path);

    bool has_buffer() const { return buffer_ok; }

    std::vector<uint8_t> data;
    int32_t mode = 0;
    std::string path;
    int32_t position = 0;
    uint32_t size = 0;
    int32_t end = 0;

private:
    bool buffer_ok = true;
};
