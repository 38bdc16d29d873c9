// The data set as tables: every row names an archive, a member and the
// function that makes the member's bytes. Each source file of tools/mkdata/
// holds its own table and registers it at start-up:
//
//   static const kit::Table my_table({
//       {"data.dat", "lod.ini", make_lod_ini},
//       {"language.dat", "falta.bmp", [] { return make_label("FALTA"); }, kit::Store::Stored},
//       {"", "setup.ini", make_setup_ini},   // "" = a loose file of the data set
//   });
//
// Archives and loose files are game names ('\' separated). Members of one
// archive are written in name order, so the output does not depend on the
// order in which the tables register.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/kit/bytes.h"

namespace kit {

enum class Store { Deflate, Stored };

struct Row {
    std::string archive;  // "" for a loose file of the data set
    std::string member;
    std::function<Bytes()> make;
    Store store = Store::Deflate;
    // A member several tables may make: dropped when another, non-fallback
    // row makes the same member of the same archive.
    bool fallback = false;
};

struct Table {
    Table(std::initializer_list<Row> rows);
};

void add_row(Row row);
const std::vector<Row>& rows();

struct BuildOptions {
    std::string out_dir;
    std::string seeds_dir;  // when set, small members also go here as plain files
    size_t seed_limit = 64 * 1024;
    bool verbose = false;
};

// Builds every archive and loose file into out_dir. Throws std::runtime_error
// on a bad table (a duplicate member, a name that does not fit).
void build(const BuildOptions& options);

}  // namespace kit
