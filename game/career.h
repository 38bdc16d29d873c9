// The career state block. Only the attributes the events read are here so
// far; the career mode adds the rest. All zero until a career is started.
#pragma once
#include <cstdint>

struct career_block {
    float jump;          // SALTO, 10..100
    float strength;      // FUERZA, 10..100
    float acceleration;  // ACELERACION, 10..100
    int32_t skin_number; // 1 or 2: the player's own skin file
};

extern career_block career;
