// "players.dat", the athlete tables as a plain file: "DAT" and a NUL, the
// men's and the women's record counts (uint32), then the 188-byte athlete
// records, men first. The game ships none; the tests write their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/bytes.h"

namespace kit {

struct Athlete {
    uint8_t country = 1;   // country number, 1-based
    std::string name;      // at most 63 characters are kept
    std::string initials;  // 3
    std::string model;     // 31
    std::string skin;      // 34
    float stats[13] = {};  // "B_FUERZA" ... "E_FATIGA"
};

// One 188-byte record: every text NUL-padded to its field, cut to fit.
Bytes write_athlete(const Athlete& a);
Bytes write_players(const std::vector<Athlete>& men, const std::vector<Athlete>& women);

}  // namespace kit
