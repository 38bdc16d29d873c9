// What the front end takes of the menu kit: the blend table its curtains and
// cross-fades read (filled by InitSys), and the music switch of the open
// page window.
#pragma once
#include "engine/menu/menu.h"  // blend_table, menu_apply_music
#include "game/config.h"       // g_apply_menu_music
