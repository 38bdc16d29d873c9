// Ini files held in memory: sections of keys with string values, read from a
// plain file ("setup.ini") or from an archive member, looked up by
// upper-cased names, and written back whole when modified.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class pack;

class inifile {
public:
    static constexpr int kMaxSections = 128;
    static constexpr int kMaxKeys = 256;     // per section
    static constexpr int kMaxLine = 255;     // characters kept of a line

    // From a plain file; a missing file gives an empty ini.
    explicit inifile(const char* path);
    // From an archive member; a member found nowhere ends the program.
    inifile(const char* member, pack* archive);
    // When modified, writes the whole file back to its path (CR LF lines).
    ~inifile();
    inifile(const inifile&) = delete;
    inifile& operator=(const inifile&) = delete;

    // The stored value (owned by the object, valid until the key is set
    // again or the object dies), or null when missing.
    const char* get_string(const char* section, const char* key);
    // Whether the key is there (nothing logged when it is not).
    bool has(const char* section, const char* key) const;
    // Decimal integer of the value (leading blanks and a sign allowed, 0 when
    // there are no digits), or -1 when missing.
    int get_int(const char* section, const char* key);
    // Decimal number of the value, or -1.0 when missing.
    float get_float(const char* section, const char* key);

    void set_string(const char* section, const char* key, const char* value);
    void set_int(const char* section, const char* key, int value);
    void set_float(const char* section, const char* key, float value);

    bool modified() const { return modified_ != 0; }
    const std::string& path() const { return path_; }
    int section_count() const { return static_cast<int>(sections_.size()); }
    const char* section_name(int i) const { return sections_[i]->name.c_str(); }
    int key_count(int i) const { return static_cast<int>(sections_[i]->keys.size()); }

    // The text as written back: "[NAME]\r\n" then "KEY=value\r\n" per key.
    std::string text() const;

    // Parses a whole file image into an ini with no path (for tools and
    // tests); `from_member` selects the member rules (every line, trimmed
    // values) over the disk rules.
    static std::unique_ptr<inifile> parse(const uint8_t* data, size_t size, bool from_member);

private:
    struct key_value {
        std::string key;
        std::unique_ptr<std::string> value;  // stable address for get_string
    };
    struct section {
        std::string name;
        std::vector<key_value> keys;
    };

    inifile() = default;
    void read(const uint8_t* data, size_t size, bool from_member);
    void add_line(const std::string& line, bool from_member);

    int modified_ = 0;
    std::string path_;
    std::vector<std::unique_ptr<section>> sections_;
    int last_section_ = -1;
    bool warned_full_ = false;
};
