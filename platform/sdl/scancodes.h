// The SDL backend's key table: SDL scancodes (USB usage numbers) to the
// game's set-1 key codes (platform/input_scancodes.h) and back.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// The game's code of an SDL scancode; 0 for keys a PC keyboard does not have.
uint8_t scancode_from_sdl(int sdl_scancode);
// The SDL scancode of a game code; 0 (unknown) for unused codes.
int sdl_from_scancode(uint8_t code);

// The whole table, for tests and for tools that list keys.
struct ScancodePair {
    int sdl;
    uint8_t code;
};
const ScancodePair* scancode_table(size_t* count);

}  // namespace plat
