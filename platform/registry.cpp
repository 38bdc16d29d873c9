// File format, one entry per line:
//   [HKEY_CURRENT_USER\Software\KORVANE]
//   SOFT=dword:00000000
//   Path="C:\somewhere"
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace plat {
namespace {

// Keeps the registry text in memory and mirrors it to disk. Public calls first run load(), which
// parses the file once into g_store; after that, lookups are answered from the maps alone. The
// setters check their names, change g_store and then have save() rewrite the whole file. Maps are
// keyed by the upper-case name, while the spelling to write back is stored beside it. reg_reload()
// empties g_store, so the next call parses the file again.
struct Value {
    bool is_dword = true;
    uint32_t dword = 0;
    std::string text;
};

struct Key {
    std::string name;  // as first written
    std::map<std::string, std::pair<std::string, Value>> values;  // upper name -> (name, value)
};

struct Store {
    bool loaded = false;
    std::map<std::string, Key> keys;  // upper key -> key
};
Store g_store;

// loaded is set before the file is read, so a missing file counts as an empty store and is not
// tried again until reg_reload().
void load() {
    if (g_store.loaded) return;
    g_store = Store{};
    g_store.loaded = true;
    std::vector<uint8_t> bytes;
    if (!read_file(kRegistryFile, bytes)) return;  // first start
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string line;
    // Points into the map, which stays valid as later headers add keys because std::map never
    // moves its nodes.
    Key* cur = nullptr;
    int n = 0, bad = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) {
                ++bad;
                // Without this, the values below a damaged header would land in the previous key;
                // with no current key they are counted as bad and dropped.
                cur = nullptr;
                continue;
            }
            std::string k = line.substr(1, line.size() - 2);
            // A header that appears twice, in whatever case, continues the same key and keeps the
            // first spelling.
            Key& key = g_store.keys[upper_ascii(k)];
            if (key.name.empty()) key.name = k;
            cur = &key;
            continue;
        }
        const size_t eq = line.find('=');
        if (!cur || eq == std::string::npos || eq == 0) {
            ++bad;
            continue;
        }
        // Splitting at the first '=' lets a quoted value contain more of them: a="b=c" gives the
        // name a and the text b=c.
        std::string name = line.substr(0, eq), v = line.substr(eq + 1);
        Value val;
        // The prefix has 6 characters and the number 8, hence 14: dword:0000000a reads as 10.
        if (v.rfind("dword:", 0) == 0 && v.size() == 14) {
            char* end = nullptr;
            unsigned long x = std::strtoul(v.c_str() + 6, &end, 16);
            // strtoul would also take leading blanks or a sign, so the first digit is checked
            // separately; *end catches trailing characters that are not hex.
            if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(v[6]))) {
                ++bad;
                continue;
            }
            val.dword = static_cast<uint32_t>(x);
        } else if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
            val.is_dword = false;
            val.text = v.substr(1, v.size() - 2);
        } else {
            ++bad;
            continue;
        }
        // When a name repeats within a key, the last line wins, both value and spelling.
        cur->values[upper_ascii(name)] = {name, val};
    }
    if (bad) log("registry store: %d damaged line(s) of %d dropped", bad, n);
}

// Writes from the maps alone, so keys and values come out sorted by upper-case name, and comments
// or dropped lines from the old file are not carried over. On false, the change that led here
// still stands in memory.
bool save() {
    std::string out;
    for (const auto& [k, key] : g_store.keys) {
        out += "[" + key.name + "]\n";
        for (const auto& [u, nv] : key.values) {
            out += nv.first + "=";
            if (nv.second.is_dword) {
                // The longest result is 6 + 8 characters plus the terminator, 15 in all.
                char hex[16];
                std::snprintf(hex, sizeof hex, "dword:%08x", nv.second.dword);
                out += hex;
            } else {
                out += "\"" + nv.second.text + "\"";
            }
            out += "\n";
        }
    }
    if (!write_file_atomic(kRegistryFile, out.data(), out.size())) {
        log("registry store: cannot write %s", kRegistryFile);
        return false;
    }
    return true;
}

// Names with line breaks or brackets would break the file.
bool safe(std::string_view s) {
    // An '=' in a name would move the split that load() makes, and an empty name would be read
    // back as a damaged line.
    return !s.empty() && s.find_first_of("\r\n[]=\"") == std::string_view::npos;
}

}  // namespace

bool reg_key_exists(std::string_view key) {
    load();
    return g_store.keys.count(upper_ascii(key)) != 0;
}

bool reg_create_key(std::string_view key) {
    load();
    // Must come before the map is indexed, since operator[] would already add the refused key.
    if (!safe(key)) return false;
    Key& k = g_store.keys[upper_ascii(key)];
    if (k.name.empty()) k.name = std::string(key);
    return save();
}

std::optional<uint32_t> reg_get_dword(std::string_view key, std::string_view name) {
    load();
    auto k = g_store.keys.find(upper_ascii(key));
    if (k == g_store.keys.end()) return std::nullopt;
    auto v = k->second.values.find(upper_ascii(name));
    // A value of the other type reads as absent, not converted; reg_get_string mirrors this.
    if (v == k->second.values.end() || !v->second.second.is_dword) return std::nullopt;
    return v->second.second.dword;
}

std::optional<std::string> reg_get_string(std::string_view key, std::string_view name) {
    load();
    auto k = g_store.keys.find(upper_ascii(key));
    if (k == g_store.keys.end()) return std::nullopt;
    auto v = k->second.values.find(upper_ascii(name));
    if (v == k->second.values.end() || v->second.second.is_dword) return std::nullopt;
    return v->second.second.text;
}

bool reg_set_dword(std::string_view key, std::string_view name, uint32_t value) {
    load();
    if (!safe(key) || !safe(name)) return false;
    Key& k = g_store.keys[upper_ascii(key)];
    if (k.name.empty()) k.name = std::string(key);
    Value v;
    v.dword = value;
    k.values[upper_ascii(name)] = {std::string(name), v};
    return save();
}

bool reg_set_string(std::string_view key, std::string_view name, std::string_view value) {
    load();
    // Only line breaks and quotes are barred from the value: brackets and '=' survive the quoting,
    // and an empty value is written as "" and read back as empty.
    if (!safe(key) || !safe(name) || value.find_first_of("\r\n\"") != std::string_view::npos) return false;
    Key& k = g_store.keys[upper_ascii(key)];
    if (k.name.empty()) k.name = std::string(key);
    Value v;
    v.is_dword = false;
    v.text = std::string(value);
    k.values[upper_ascii(name)] = {std::string(name), v};
    return save();
}

void reg_reload() { g_store = Store{}; }

}  // namespace plat
