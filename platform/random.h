// The game's one pseudo-random generator: 15-bit results (0..32767),
// x = x * 214013 + 2531011, the result is bits 16..30 of x.
#pragma once
#include <cstdint>

namespace plat {

// The game's own seeding (from the tick count at start-up). It does nothing
// while a seed is fixed (--seed), so runs with a fixed seed repeat exactly.
void seed_random(uint32_t seed);
int random15();  // 0..32767
// --seed N: seeds now and keeps the game's seeding from changing it.
void fix_random_seed(uint32_t seed);
void unfix_random_seed();
// True when --seed fixed the seed; the game's own seeding then leaves it alone.
bool random_seed_fixed();

}  // namespace plat
