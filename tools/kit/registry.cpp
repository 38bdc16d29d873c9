/*
 * Collects the rows that tables register and turns them into files: rows sharing an archive name
 * become one pack, rows with no archive become loose files. Registration only stores rows in one
 * shared list; build then groups them, drops overridden fallbacks, calls the makers and writes the
 * results. Register every row before build starts, since build keeps pointers into that list while
 * the makers run. Grouping and duplicate checks compare names in upper case, so a difference in
 * case neither splits an archive nor hides a duplicate.
 */
#include "tools/kit/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "tools/kit/pack_writer.h"

namespace fs = std::filesystem;

namespace kit {
namespace {

// A function-local static, so the list exists on first use even when another source file's static
// Table registers before this file's own statics are set up.
std::vector<Row>& table() {
    static std::vector<Row> t;
    return t;
}

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string host_name(std::string game) {
    std::replace(game.begin(), game.end(), '\\', '/');
    return game;
}

// Writes to a temporary name beside the target, then renames; a write reported as failed throws
// before the target is touched.
void write_atomic(const fs::path& path, const Bytes& data) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!o) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

// A flat file name for a seed: archive and member joined, separators replaced.
std::string seed_name(const std::string& archive, const std::string& member) {
    // Archive data.dat with member a\b.ini gives data.dat__a_b.ini; a loose setup.ini gives
    // loose__setup.ini.
    std::string s = (archive.empty() ? "loose" : archive) + "__" + member;
    for (char& c : s)
        if (c == '\\' || c == '/') c = '_';
    return s;
}

}  // namespace

Table::Table(std::initializer_list<Row> rows) {
    for (const Row& r : rows) add_row(r);
}

void add_row(Row row) { table().push_back(std::move(row)); }

const std::vector<Row>& rows() { return table(); }

void build(const BuildOptions& opt) {
    // archive (upper-cased key) -> rows, so one archive is one file whatever
    // the case its tables used.
    std::map<std::string, std::vector<const Row*>> archives;
    std::map<std::string, const Row*> loose;
    // Gathered in a pass of its own because a fallback may register before the row that replaces
    // it. Two fallbacks for one member with no other row both stay and fail as duplicates below.
    std::map<std::pair<std::string, std::string>, bool> made;  // members of non-fallback rows
    for (const Row& r : table())
        if (!r.fallback) made[{upper(r.archive), upper(r.member)}] = true;
    for (const Row& r : table()) {
        if (r.fallback && made.count({upper(r.archive), upper(r.member)})) continue;
        if (r.archive.empty()) {
            if (!loose.emplace(upper(r.member), &r).second)
                throw std::runtime_error("loose file listed twice: " + r.member);
        } else {
            archives[upper(r.archive)].push_back(&r);
        }
    }
    fs::path out(opt.out_dir);
    for (auto& [key, list] : archives) {
        // Besides fixing the output order, sorting puts equal names side by side, so the duplicate
        // check need only look at the previous row.
        std::sort(list.begin(), list.end(),
                  [](const Row* a, const Row* b) { return upper(a->member) < upper(b->member); });
        std::vector<PackMember> members;
        for (size_t i = 0; i < list.size(); ++i) {
            const Row& r = *list[i];
            if (i > 0 && upper(list[i - 1]->member) == upper(r.member))
                throw std::runtime_error("member listed twice: " + r.archive + " " + r.member);
            if (r.member.size() > 16) throw std::runtime_error("member name over 16 characters: " + r.member);
            Bytes data = r.make();
            if (!opt.seeds_dir.empty() && data.size() <= opt.seed_limit)
                write_atomic(fs::path(opt.seeds_dir) / seed_name(r.archive, r.member), data);
            members.push_back({upper(r.member), std::move(data), r.store == Store::Deflate});
        }
        Bytes image = write_pack(members);
        write_atomic(out / host_name(list.front()->archive), image);
        // Kept for the printed line, because image may be replaced by the smaller seed pack.
        size_t image_size = image.size();
        if (!opt.seeds_dir.empty()) {
            // A large archive gives a small seed of its own: its first few
            // members that fit the limit.
            if (image.size() > opt.seed_limit) {
                std::vector<PackMember> few;
                for (const PackMember& m : members)
                    if (few.size() < 3 && m.data.size() <= opt.seed_limit) few.push_back(m);
                image = few.empty() ? Bytes() : write_pack(few);
            }
            if (!image.empty() && image.size() <= opt.seed_limit)
                write_atomic(fs::path(opt.seeds_dir) / seed_name(list.front()->archive, ""), image);
        }
        if (opt.verbose)
            std::printf("%-24s %3zu members %9zu bytes\n", list.front()->archive.c_str(), members.size(),
                        image_size);
    }
    for (const auto& [key, r] : loose) {
        Bytes data = r->make();
        write_atomic(out / host_name(r->member), data);
        if (!opt.seeds_dir.empty() && data.size() <= opt.seed_limit)
            write_atomic(fs::path(opt.seeds_dir) / seed_name("", r->member), data);
        if (opt.verbose) std::printf("%-24s %9zu bytes\n", r->member.c_str(), data.size());
    }
}

}  // namespace kit
