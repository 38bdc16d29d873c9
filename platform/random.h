// The game's one pseudo-random generator: 15-bit results (0..32767).
#pragma once
#include <cstdint>

namespace plat {

void seed_random(uint32_t seed);
int random15();  // 0..32767
// True when --seed fixed the seed; the game's own seeding then leaves it alone.
bool random_seed_fixed();

}  // namespace plat
