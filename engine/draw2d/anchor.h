// Anchor flags: which point of a sprite, text or billboard lies at (x, y).
#pragma once
#include <cstdint>

enum : int32_t {
    ANCHOR_HCENTER = 0x08,         // centred horizontally
    ANCHOR_RIGHT = 0x10,           // right edge at x
    ANCHOR_VCENTER = 0x20,         // centred vertically
    ANCHOR_CENTER = 0x40,          // centred both ways
    ANCHOR_RIGHT_VCENTER = 0x80,   // right edge at x, centred vertically
    ANCHOR_BOTTOM = 0x100,         // bottom edge at y
    ANCHOR_HCENTER_BOTTOM = 0x200, // centred horizontally, bottom edge at y
    ANCHOR_RIGHT_BOTTOM = 0x400,   // right edge at x, bottom edge at y
};
