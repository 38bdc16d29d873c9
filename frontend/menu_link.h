// What the configuration store calls on the menu kit: the music switch of the
// open page window. A hook, so the configuration tests can record the call.
#pragma once
#include "engine/menu/menu.h"  // blend_table, menu_apply_music

// Applies cfg_music on the open menu window (the track plays or stops); the
// kit's menu_apply_music, which does nothing while no session is open.
extern void (*g_apply_menu_music)();
