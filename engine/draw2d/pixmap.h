// A 16-bit picture the menu kit draws into: 5-6-5 (or 5-5-5 on 15-bit
// displays), rows top first, 0 transparent. The pixels belong to its owner.
#pragma once
#include <cstdint>

struct pixmap {
    int16_t width = 0;
    int16_t height = 0;
    uint16_t* pixels = nullptr;
};
