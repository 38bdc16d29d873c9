/*
 * Each call appends one finished line to a single growing string and returns the writer, so calls
 * chain, output order is call order, and a key belongs to the section last written.
 */
#include "tools/kit/ini_writer.h"

#include <cstdio>

#include "platform/events.h"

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
    // "%f" gives six decimals, so 0.5 is written as 0.500000.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", value);
    return key(k, std::string(buf));
}

IniWriter& IniWriter::comment(const std::string& text) {
    text_ += "# " + text + "\r\n";
    return *this;
}

std::string cp1252(const std::string& utf8) {
    std::vector<uint8_t> b = plat::cp1252_from_utf8(utf8);
    return std::string(b.begin(), b.end());
}

}  // namespace kit
