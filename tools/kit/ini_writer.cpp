#include "tools/kit/ini_writer.h"

#include <cstdio>

namespace kit {

IniWriter& IniWriter::section(const std::string& name) {
    text_ += "[" + name + "]\r\n";
    return *this;
}

IniWriter& IniWriter::key(const std::string& k, const std::string& value) {
    text_ += k + "=" + value + "\r\n";
    return *this;
}

IniWriter& IniWriter::key(const std::string& k, int value) { return key(k, std::to_string(value)); }

IniWriter& IniWriter::key(const std::string& k, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", value);
    return key(k, std::string(buf));
}

IniWriter& IniWriter::comment(const std::string& text) {
    text_ += "# " + text + "\r\n";
    return *this;
}

std::string cp1252(const std::string& utf8) {
    // Code points 0x80..0x9F of Windows-1252.
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else { cp = c & 0x07; len = 4; }
        for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (high[k] && high[k] == cp) mapped = static_cast<char>(0x80 + k);
        out.push_back(mapped);
    }
    return out;
}

}  // namespace kit
