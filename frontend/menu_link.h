// What the front end needs of the menu kit before the kit itself is in: the
// blend table its curtains and cross-fades read, and the music switch of the
// open page window. The kit takes both over when it lands.
#pragma once
#include <cstdint>

// Entry [k][p]: the 16-bit pixel p weighted by level k (0..15); two pixels a
// and b blend at level k as [k][a] + [15-k][b]. Filled by InitSys.
extern uint16_t blend_table[16][65536];

// Applies cfg_music on the open menu window (the track plays or stops). Null
// while no menu session is open; the kit installs it with its window.
extern void (*g_apply_menu_music)();
