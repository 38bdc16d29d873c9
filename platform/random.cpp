/*
 * Keeps one process-wide 32-bit state that wraps modulo 2^32.
 */
#include "platform/random.h"

namespace plat {
namespace {
uint32_t g_state = 1;
bool g_fixed = false;
}  // namespace

void seed_random(uint32_t seed) {
    if (!g_fixed) g_state = seed;
}

int random15() {
    // From state 1 the next state is 2745024, and its bits 16 to 30 give 41.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void fix_random_seed(uint32_t seed) {
    g_state = seed;
    g_fixed = true;
}

void unfix_random_seed() { g_fixed = false; }

bool random_seed_fixed() { return g_fixed; }

}  // namespace plat
