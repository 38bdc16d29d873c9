/*
 * Maps the game's file names onto three host directories (user, game and media) and reads, writes,
 * lists, renames and removes files through that mapping. split_name first breaks a name into
 * components and refuses those that would leave their directory; find_under or resolve_write then
 * matches the components against cached folder listings, ignoring case. Writing, renaming and
 * removing work in the user directory, while plain reads look there first and then in the game
 * directory. The listings live in g_index under a mutex, and code here that changes a folder drops
 * them afterwards, so the next lookup reads the disk again.
 */
#include "platform/files.h"

#include "platform/display.h"
#include "platform/log.h"
#include "platform/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
// Guards g_index. It is not recursive, so code that holds it must not call invalidate_file_index
// or find_under.
std::mutex g_index_mutex;
// One listing per directory: lower-case name -> name on disk.
std::map<std::string, std::map<std::string, std::string>> g_index;

std::string lower(std::string_view s) { return lower_ascii(s); }

// Splits a game name into safe components. Returns false (and logs) when the
// name would leave its directory: "..", an absolute path, or a drive other
// than the CD-ROM's. `media` is set when the name starts at the CD-ROM root.
bool split_name(std::string_view name, std::vector<std::string>& parts, bool& media) {
    std::string n(name);
    // Example: "D:\Data\.\a.txt" becomes "D:/Data/./a.txt". The drive part sets media and is cut
    // off, and the empty and "." components are dropped, which leaves "Data" and "a.txt".
    std::replace(n.begin(), n.end(), '\\', '/');
    media = false;
    parts.clear();
    if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(n[0])) != cdrom_drive_letter()) {
            log("refused file name '%.200s': drive %c: is not the CD-ROM", n.c_str(), n[0]);
            return false;
        }
        media = true;
        // The slash left in front after the cut does no harm: the absolute path test belongs to
        // the other branch, and the loop drops the empty first component.
        n = n.substr(2);
    } else if (!n.empty() && n[0] == '/') {
        log("refused file name '%.200s': absolute path", n.c_str());
        return false;
    }
    size_t start = 0;
    // With <= the loop also runs for the empty piece after a trailing slash, which is then
    // dropped; start passes size() after the last piece and ends it.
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
    // A name with no real component, such as "" or ".", is refused as well, but without a log
    // line.
    return !parts.empty();
}

// The names in a folder; none when it cannot be read (never an exception).
template <class Fn>
void for_each_entry(const std::string& dir, Fn fn) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        fn(it->path().filename().string());
}

bool is_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The caller must hold g_index_mutex, and the returned reference is good until g_index is cleared.
// A folder that cannot be read is cached as empty. When two names differ only in case, emplace
// keeps the one met first.
const std::map<std::string, std::string>& listing(const std::string& dir) {
    auto it = g_index.find(dir);
    if (it != g_index.end()) return it->second;
    std::map<std::string, std::string> names;
    for_each_entry(dir, [&](const std::string& fn) { names.emplace(lower(fn), fn); });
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
    // Cached listings may belong to the old directories or be out of date, so they go too.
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
    // A name with the CD-ROM drive is looked up in the media directory alone, with no fallback to
    // the other two.
    if (media) return find_under(g_dirs.media, parts);
    // The user directory comes first, so a file saved there hides the game's file of the same
    // name.
    std::string p = find_under(g_dirs.user, parts);
    if (is_file(p)) return p;
    p = find_under(g_dirs.game, parts);
    if (is_file(p)) return p;
    return "";
}

std::string resolve_read_game(std::string_view name) {
    std::vector<std::string> parts;
    bool media = false;
    if (!split_name(name, parts, media) || media) return "";
    std::string p = find_under(g_dirs.game, parts);
    return is_file(p) ? p : "";
}

// Components that exist keep their spelling on disk, and the rest use the spelling given. Example:
// with a folder "Save" present, "save\slot1.dat" resolves to "Save/slot1.dat" under the user
// directory, so no second folder differing in case appears. The file itself need not exist.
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
            // A missing folder is created on the way; the last component is the file's own name
            // and is left to the caller.
            if (i + 1 < parts.size() && it == names.end()) {
                std::error_code ec;
                fs::create_directories(path, ec);
                // Cleared directly, because the mutex is already held. It must stay the last step
                // of the pass, since names and it point into the index.
                g_index.clear();
            }
        }
    }
    return path;
}

namespace {

bool read_host_file(const std::string& path, std::vector<uint8_t>& out) {
    // An empty path means the name was refused or not found, and returns without the log line
    // below.
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    bool ok = static_cast<bool>(in);
    if (ok) {
        in.seekg(0, std::ios::end);
        const std::streamoff n = in.tellg();
        ok = n >= 0;
        if (ok) {
            in.seekg(0);
            out.resize(static_cast<size_t>(n));
            // An empty file skips the read and succeeds with an empty buffer. A read that comes up
            // short sets the stream's fail state, so the next line reports failure.
            if (n > 0) in.read(reinterpret_cast<char*>(out.data()), n);
            ok = static_cast<bool>(in);
        }
    }
    if (!ok) log("cannot read %s", path.c_str());
    return ok;
}

}  // namespace

bool read_file(std::string_view name, std::vector<uint8_t>& out) { return read_host_file(resolve_read(name), out); }

bool read_game_file(std::string_view name, std::vector<uint8_t>& out) {
    return read_host_file(resolve_read_game(name), out);
}

bool write_file_atomic(std::string_view name, const void* data, size_t size) {
    std::string path = resolve_write(name);
    if (path.empty()) return false;
    // The new contents reach the disk under a temporary name first; only
    // then does the rename replace the old file, so a crash leaves one or
    // the other, never a truncated file.
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("cannot write %s", tmp.c_str());
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was accepted. A call
        // interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    // On failure the old file is untouched, and the temporary one is removed.
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        log("cannot save %s", path.c_str());
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is made durable through the folder.
    const std::string dir = fs::path(path).parent_path().string();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    invalidate_file_index();
    return true;
}

std::vector<std::string> list_directory(std::string_view game_dir) {
    std::vector<std::string> out;
    std::vector<std::string> parts;
    bool media = false;
    std::string dir;
    // These two names mean the user directory itself and need their own branch, because split_name
    // refuses a name without components.
    if (game_dir.empty() || game_dir == ".") {
        dir = g_dirs.user;
    } else {
        if (!split_name(game_dir, parts, media) || media) return out;
        dir = find_under(g_dirs.user, parts);
    }
    if (dir.empty()) return out;
    for_each_entry(dir, [&](const std::string& fn) { out.push_back(fn); });
    // A directory iterator has no defined order; sorting gives callers the same list for the same
    // folder contents.
    std::sort(out.begin(), out.end());
    return out;
}

bool remove_file(std::string_view name) {
    std::vector<std::string> parts;
    bool media = false;
    if (!split_name(name, parts, media) || media) return false;
    // Looks in the user directory alone, so a name found only in the game directory returns false.
    std::string p = find_under(g_dirs.user, parts);
    if (p.empty()) return false;
    std::error_code ec;
    bool ok = fs::remove(p, ec);
    invalidate_file_index();
    return ok;
}

namespace {

// The on-disk path of a game name in the user directory; "" when missing or refused.
std::string find_user(std::string_view name) {
    std::vector<std::string> parts;
    bool media = false;
    if (!split_name(name, parts, media) || media) return "";
    return find_under(g_dirs.user, parts);
}

}  // namespace

bool rename_file(std::string_view from, std::string_view to) {
    const std::string src = find_user(from);
    if (src.empty() || !is_file(src)) {
        log("cannot rename %.200s: no such file", std::string(from).c_str());
        return false;
    }
    // The lookup ignores case, so a new name that differs from the old one only in case counts as
    // existing and is refused.
    if (!find_user(to).empty()) {
        log("cannot rename %.200s: %.200s exists", std::string(from).c_str(), std::string(to).c_str());
        return false;
    }
    const std::string dst = resolve_write(to);
    if (dst.empty()) return false;
    // A hard link cannot replace an existing name: the target is never lost,
    // even when one appears between the check and the rename.
    bool ok = ::link(src.c_str(), dst.c_str()) == 0;
    if (ok) {
        // After the link the file has both names. If the old one cannot be removed, the new one is
        // taken back, so a failed rename does not leave the file under two names.
        if (::unlink(src.c_str()) != 0) {
            ::unlink(dst.c_str());
            ok = false;
        }
    } else if (errno != EEXIST) {
        std::error_code ec;
        // Reached when the link failed for a reason other than an existing target, for example on
        // a file system without hard links. A plain rename would replace the target, hence the
        // check before it.
        ok = !fs::exists(dst, ec) && ::rename(src.c_str(), dst.c_str()) == 0;
    }
    if (!ok) log("cannot rename %s to %s", src.c_str(), dst.c_str());
    invalidate_file_index();
    return ok;
}

bool directory_exists(std::string_view game_dir) {
    // An empty name or "." gives an empty path here, so the user directory itself is reported as
    // false.
    const std::string p = find_user(game_dir);
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

bool remove_directory(std::string_view game_dir) {
    const std::string p = find_user(game_dir);
    std::error_code ec;
    if (p.empty() || !fs::is_directory(p, ec)) return false;
    // rmdir refuses a folder that still has entries, so its contents must be removed first.
    const bool ok = ::rmdir(p.c_str()) == 0;
    if (!ok) log("cannot remove the folder %s", p.c_str());
    invalidate_file_index();
    return ok;
}

}  // namespace plat
