// Ini texts as the game reads them: "[SECTION]" and "KEY=value" lines, each
// ended by CR LF, the last one included (the game's disk reader drops a last
// line without CR).
#pragma once
#include <string>

#include "tools/kit/bytes.h"

namespace kit {

class IniWriter {
public:
    IniWriter& section(const std::string& name);
    IniWriter& key(const std::string& key, const std::string& value);
    IniWriter& key(const std::string& key, const char* value) { return this->key(key, std::string(value)); }
    IniWriter& key(const std::string& key, int value);
    // "%f", as the game writes floats.
    IniWriter& key(const std::string& key, double value);
    IniWriter& comment(const std::string& text);

    const std::string& text() const { return text_; }
    Bytes bytes() const { return to_bytes(text_); }

private:
    std::string text_;
};

// Windows-1252 text from UTF-8 (the kit's sources are UTF-8; the game's texts
// are Windows-1252). Characters outside Windows-1252 are dropped.
std::string cp1252(const std::string& utf8);

}  // namespace kit
