#include "platform/files.h"

#include "platform/display.h"
#include "platform/log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace plat {
namespace {

Directories g_dirs{".", ".", "."};
std::mutex g_index_mutex;
// One listing per directory: lower-case name -> name on disk.
std::map<std::string, std::map<std::string, std::string>> g_index;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits a game name into safe components. Returns false (and logs) when the
// name would leave its directory: "..", an absolute path, or a drive other
// than the CD-ROM's. `media` is set when the name starts at the CD-ROM root.
bool split_name(std::string_view name, std::vector<std::string>& parts, bool& media) {
    std::string n(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    media = false;
    parts.clear();
    if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(n[0])) != cdrom_drive_letter()) {
            log("refused file name '%.200s': drive %c: is not the CD-ROM", n.c_str(), n[0]);
            return false;
        }
        media = true;
        n = n.substr(2);
    } else if (!n.empty() && n[0] == '/') {
        log("refused file name '%.200s': absolute path", n.c_str());
        return false;
    }
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        std::string part = n.substr(start, end - start);
        if (part == "..") {
            log("refused file name '%.200s': it leaves its directory", n.c_str());
            parts.clear();
            return false;
        }
        if (part.find(':') != std::string::npos) {
            log("refused file name '%.200s': drive inside the path", n.c_str());
            parts.clear();
            return false;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

const std::map<std::string, std::string>& listing(const std::string& dir) {
    auto it = g_index.find(dir);
    if (it != g_index.end()) return it->second;
    std::map<std::string, std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string fn = e.path().filename().string();
        names.emplace(lower(fn), fn);
    }
    return g_index.emplace(dir, std::move(names)).first->second;
}

// Finds the on-disk path of parts under root, matching each component
// case-insensitively. "" when a component is missing.
std::string find_under(const std::string& root, const std::vector<std::string>& parts) {
    std::lock_guard<std::mutex> lock(g_index_mutex);
    std::string path = root.empty() ? "." : root;
    for (const auto& p : parts) {
        const auto& names = listing(path);
        auto it = names.find(lower(p));
        if (it == names.end()) return "";
        path += "/" + it->second;
    }
    return path;
}

}  // namespace

void set_directories(const Directories& dirs) {
    g_dirs = dirs;
    invalidate_file_index();
}

const Directories& directories() { return g_dirs; }

void invalidate_file_index() {
    std::lock_guard<std::mutex> lock(g_index_mutex);
    g_index.clear();
}

std::string resolve_read(std::string_view name) {
    std::vector<std::string> parts;
    bool media = false;
    if (!split_name(name, parts, media)) return "";
    if (media) return find_under(g_dirs.media, parts);
    std::string p = find_under(g_dirs.user, parts);
    if (!p.empty() && fs::is_regular_file(p)) return p;
    p = find_under(g_dirs.game, parts);
    if (!p.empty() && fs::is_regular_file(p)) return p;
    return "";
}

std::string resolve_write(std::string_view name) {
    std::vector<std::string> parts;
    bool media = false;
    if (!split_name(name, parts, media) || media) return "";
    std::string path = g_dirs.user.empty() ? "." : g_dirs.user;
    {
        std::lock_guard<std::mutex> lock(g_index_mutex);
        for (size_t i = 0; i < parts.size(); ++i) {
            const auto& names = listing(path);
            auto it = names.find(lower(parts[i]));
            std::string comp = it != names.end() ? it->second : parts[i];
            path += "/" + comp;
            if (i + 1 < parts.size() && it == names.end()) {
                std::error_code ec;
                fs::create_directories(path, ec);
                g_index.clear();
            }
        }
    }
    return path;
}

bool read_file(std::string_view name, std::vector<uint8_t>& out) {
    std::string path = resolve_read(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff n = in.tellg();
    if (n < 0) return false;
    in.seekg(0);
    out.resize(static_cast<size_t>(n));
    if (n > 0) in.read(reinterpret_cast<char*>(out.data()), n);
    return static_cast<bool>(in);
}

bool write_file_atomic(std::string_view name, const void* data, size_t size) {
    std::string path = resolve_write(name);
    if (path.empty()) return false;
    std::string tmp = path + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o) return false;
        if (size) o.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        o.flush();
        if (!o) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return false;
    }
    invalidate_file_index();
    return true;
}

std::vector<std::string> list_directory(std::string_view game_dir) {
    std::vector<std::string> out;
    std::vector<std::string> parts;
    bool media = false;
    std::string dir;
    if (game_dir.empty() || game_dir == ".") {
        dir = g_dirs.user;
    } else {
        if (!split_name(game_dir, parts, media) || media) return out;
        dir = find_under(g_dirs.user, parts);
    }
    if (dir.empty()) return out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool remove_file(std::string_view name) {
    std::vector<std::string> parts;
    bool media = false;
    if (!split_name(name, parts, media) || media) return false;
    std::string p = find_under(g_dirs.user, parts);
    if (p.empty()) return false;
    std::error_code ec;
    bool ok = fs::remove(p, ec);
    invalidate_file_index();
    return ok;
}

}  // namespace plat
