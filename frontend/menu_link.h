// What the front end takes of the menu kit: the blend table its curtains and
// cross-fades read (filled by InitSys), and the music switch of the open
// page window.
#pragma once
#include "engine/menu/menu.h"  // blend_table, menu_apply_music

// Applies cfg_music on the open menu window (the track plays or stops); the
// kit's menu_apply_music, which does nothing while no session is open. Tests
// put a recorder here.
extern void (*g_apply_menu_music)();
