/*
 * Reads INI text into an ordered list of sections and keys, answers lookups and writes changes
 * back. The constructors and parse feed read, which takes lines from line_reader and hands the
 * non-empty ones to add_line; last_section_ carries the current section from one line to the next.
 * Names are upper-cased when stored and when looked up, so case does not matter. The setters mark
 * the object as modified, and the destructor then rewrites the whole file from text(), without the
 * comments and dropped lines of the source.
 */
#include "engine/files/inifile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/files/pack.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

std::string upper(const char* s) { return plat::upper_ascii(s ? s : ""); }

// Only spaces need trimming, because line_reader has already dropped tabs and other control bytes.
std::string trim_blanks(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// A line reader over a file image: lines end at CR LF, CR or LF (a file
// written on Linux reads as one written by the game), bytes below 0x20 are
// dropped, at most kMaxLine characters are kept (the rest of an overlong line
// is skipped, not read as a line of its own). `end` is set once the reader
// hits the end of the data, as the file reader's end flag.
struct line_reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool end = false;

    std::string next() {
        std::string line;
        for (;;) {
            // The end flag is set only by a call that runs out of data. "A=1" with a line end
            // comes back with the flag clear, and the next call returns an empty line with it set;
            // without a line end, the text and the flag come together, which is the case read()
            // tells apart.
            if (pos >= size) {
                end = true;
                break;
            }
            uint8_t c = data[pos++];
            if (c == '\r') {
                if (pos < size && data[pos] == '\n') ++pos;
                break;
            }
            if (c == '\n') break;
            if (c < 0x20) continue;
            if (line.size() < static_cast<size_t>(inifile::kMaxLine)) line.push_back(static_cast<char>(c));
        }
        // A hash cuts the line wherever it stands, inside a value too. "A=1 # x" leaves "A=1 "
        // with its blank, which only archive members have trimmed later.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        return line;
    }
};

}  // namespace

inifile::inifile(const char* path) : path_(path ? path : "") {
    debug_log("f1");
    std::vector<uint8_t> bytes;
    // A file that cannot be read leaves the object empty but usable; values set later are written
    // to this path.
    if (plat::read_file(path_, bytes)) {
        debug_log("f2");
        read(bytes.data(), bytes.size(), false);
    }
    debug_log("f3");
}

inifile::inifile(const char* member, pack* archive) : path_(member ? member : "") {
    debug_log("f4");
    if (!archive) return;
    size_t size = 0;
    buffer_ptr data(archive->load(member, &size));
    debug_log("f5");
    read(data.get(), size, true);
    debug_log("f6");
}

inifile::~inifile() {
    // Without a set call the file is left untouched, and an object with an empty path is not
    // saved.
    if (!modified_ || path_.empty()) return;
    std::string t = text();
    if (!plat::write_file_atomic(path_, t.data(), t.size()))
        debug_log("No puedo abrir el fichero %s", path_.c_str());
}

std::unique_ptr<inifile> inifile::parse(const uint8_t* data, size_t size, bool from_member) {
    std::unique_ptr<inifile> ini(new inifile());
    ini->read(data, size, from_member);
    return ini;
}

void inifile::read(const uint8_t* data, size_t size, bool from_member) {
    line_reader r{data, size};
    while (!r.end) {
        std::string line = r.next();
        // From disk, a last line without its line end is not read.
        if (r.end && !from_member) break;
        if (!line.empty()) add_line(line, from_member);
    }
}

void inifile::add_line(const std::string& line, bool from_member) {
    // The line must not be empty, which read() ensures. The bracket has to be the first character;
    // after a leading blank the line is treated as a key or ignored.
    if (line[0] == '[') {
        if (static_cast<int>(sections_.size()) >= kMaxSections) {
            if (!warned_full_) debug_log("ERROR: demasiadas secciones en %s", path_.c_str());
            warned_full_ = true;
            last_section_ = -1;  // its keys are dropped with it
            return;
        }
        // For "[VIDEO]" the bracket is found at 6 and 5 characters are taken. Without a closing
        // bracket the rest of the line is the name.
        size_t close = line.find(']', 1);
        std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        auto s = std::make_unique<section>();
        s->name = upper(name.c_str());
        // A repeated name is not merged but becomes a second section. Lookups go through both in
        // file order, so the first match wins.
        sections_.push_back(std::move(s));
        last_section_ = static_cast<int>(sections_.size()) - 1;
        return;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) return;  // neither a section nor a key
    if (last_section_ < 0) {
        debug_log("ERROR: clave fuera de seccion en %s", path_.c_str());
        return;
    }
    std::string key;
    // Blanks inside the key go too: "Screen Width = 640" is stored as SCREENWIDTH. Lookups do not
    // strip blanks, so callers must ask for the joined form.
    for (size_t i = 0; i < eq; ++i)
        if (static_cast<unsigned char>(line[i]) > 0x20) key.push_back(line[i]);
    std::string value = line.substr(eq + 1);
    if (from_member) value = trim_blanks(value);
    section& s = *sections_[last_section_];
    if (static_cast<int>(s.keys.size()) >= kMaxKeys) {
        debug_log("ERROR: demasiadas claves en [%s] de %s", s.name.c_str(), path_.c_str());
        return;
    }
    // Each value has its own heap string, so pointers given out by get_string survive the growth
    // of the key list.
    s.keys.push_back({upper(key.c_str()), std::make_unique<std::string>(std::move(value))});
}

bool inifile::has(const char* section_name, const char* key) const {
    const std::string sn = upper(section_name), kn = upper(key);
    for (const auto& s : sections_) {
        if (s->name != sn) continue;
        for (const auto& kv : s->keys)
            if (kv.key == kn) return true;
    }
    return false;
}

// The returned pointer belongs to this object and holds until the same key is set again or the
// object is destroyed.
const char* inifile::get_string(const char* section_name, const char* key) {
    std::string sn = upper(section_name), kn = upper(key);
    for (const auto& s : sections_) {
        if (s->name != sn) continue;
        for (const auto& kv : s->keys)
            if (kv.key == kn) return kv.value->c_str();
    }
    debug_log("ERROR: Valor [%s] %s no encontrada", sn.c_str(), kn.c_str());
    return nullptr;
}

int inifile::get_int(const char* section_name, const char* key) {
    const char* v = get_string(section_name, key);
    // A missing key and a stored -1 look the same to the caller; has() tells them apart.
    if (!v) return -1;
    const char* p = v;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    long long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        n = n * 10 + (*p - '0');
        // The cap keeps a long run of digits from overflowing and sits one above INT_MAX so that
        // -2147483648 can still be read. Reading stops at the first other character: "640x480"
        // gives 640, and no digits give 0.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;  // saturate
    }
    if (neg) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

float inifile::get_float(const char* section_name, const char* key) {
    const char* v = get_string(section_name, key);
    if (!v) return -1.0f;
    return static_cast<float>(std::strtod(v, nullptr));
}

void inifile::set_string(const char* section_name, const char* key, const char* value) {
    modified_ = 1;
    std::string sn = upper(section_name), kn = upper(key);
    std::string val = value ? value : "";
    section* target = nullptr;
    for (const auto& s : sections_)
        if (s->name == sn) {
            target = s.get();
            break;
        }
    if (target) {
        // Only the first section of that name is searched. A key found just in a later one is
        // added here, and get_string then meets the new value first.
        for (auto& kv : target->keys)
            if (kv.key == kn) {
                *kv.value = val;
                return;
            }
    } else {
        if (static_cast<int>(sections_.size()) >= kMaxSections) {
            debug_log("ERROR: demasiadas secciones en %s", path_.c_str());
            return;
        }
        sections_.push_back(std::make_unique<section>());
        target = sections_.back().get();
        target->name = sn;
    }
    if (static_cast<int>(target->keys.size()) >= kMaxKeys) {
        debug_log("ERROR: demasiadas claves en [%s] de %s", sn.c_str(), path_.c_str());
        return;
    }
    target->keys.push_back({kn, std::make_unique<std::string>(val)});
}

void inifile::set_int(const char* section_name, const char* key, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", value);
    set_string(section_name, key, buf);
}

void inifile::set_float(const char* section_name, const char* key, float value) {
    char buf[64];
    // Six decimals are kept, so 0.5 is stored as 0.500000 and anything below half a millionth
    // becomes zero.
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value));
    set_string(section_name, key, buf);
}

std::string inifile::text() const {
    std::string out;
    for (const auto& s : sections_) {
        out += "[" + s->name + "]\r\n";
        // The last line gets its line end as well; without it, reading the file back from disk
        // would drop that key.
        for (const auto& kv : s->keys) out += kv.key + "=" + *kv.value + "\r\n";
    }
    return out;
}
