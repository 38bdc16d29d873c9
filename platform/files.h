// The game's file names: '\\' maps to '/', names resolve case-insensitively,
// reads look in the user directory first and then in the game directory, and
// writes go to the user directory. Drive-letter roots map to the media directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Directories {
    std::string game;   // read-only game data (the data set)
    std::string user;   // writable: settings, saves, replays, screenshots, registry store
    std::string media;  // stands for the root of the first CD-ROM drive
};

void set_directories(const Directories& dirs);
const Directories& directories();

// The host path of an existing file for a game name, or "" when it does not
// exist or the name is refused (it would leave its directory).
std::string resolve_read(std::string_view game_name);
// The same for the data set's own copy (the game directory only, never the
// player's copy in the user directory).
std::string resolve_read_game(std::string_view game_name);
// The host path where a game name is written (in the user directory; missing
// folders are created). "" when the name is refused.
std::string resolve_write(std::string_view game_name);

// Whole-file helpers over the resolved names.
bool read_file(std::string_view game_name, std::vector<uint8_t>& out);
// The data set's own copy (resolve_read_game).
bool read_game_file(std::string_view game_name, std::vector<uint8_t>& out);
// Writes to a temporary name beside the target and renames it over the target.
bool write_file_atomic(std::string_view game_name, const void* data, size_t size);

// Forget cached directory listings (after the game created or removed files).
void invalidate_file_index();

// Names of the entries of a game directory ("rep", "sav"), as stored on disk.
std::vector<std::string> list_directory(std::string_view game_dir);
bool remove_file(std::string_view game_name);
// Gives a file of the user directory a new name there; never replaces a
// file: false (logged) when the target exists or the rename fails.
bool rename_file(std::string_view from, std::string_view to);
// A folder of the user directory.
bool directory_exists(std::string_view game_dir);
// Removes an empty folder of the user directory; false when it is missing,
// not empty or cannot be removed.
bool remove_directory(std::string_view game_dir);

}  // namespace plat
