// The configuration store: the player's settings in globals, stored in
// "setup.ini" (section "GLOBAL") and, for the display mode, the registry
// value "RES". Values the engine reads live in engine/core/settings.h, those
// the events read in game/game_state.h; the rest are here.
#pragma once
#include <cstdint>

extern int32_t cfg_detail;        // overall detail: 0 low, 1 medium, 2 high
extern int32_t cfg_sound;         // sound effects on (derived)
extern int32_t cfg_sound_volume;  // 0..100
extern int32_t cfg_connection;    // network protocol of the lobby (1 TCP/IP)
extern int32_t cfg_replay_view;   // read and written with the file
extern int32_t cfg_silence;       // all sound off
extern int32_t participants;      // competitors per event, 4..8; never stored

// Reads "setup.ini" (a missing key reads -1, -1.0 for the floats) and applies
// the sound settings. A key missing from the player's copy takes the value of
// the data set's copy (logged). Never writes the file.
void Read_Configuracion();
// Writes every key back to "setup.ini" in the user directory (other sections
// and keys kept) and "RES" when the registry key exists.
void Write_Configuracion();
// Derives level of detail, shadows, venue shadow layer, extras and furniture
// from cfg_detail.
void apply_detail_level();
// The derived sound switches of the configuration and options pages: music
// and effects follow the silence switch and the two volumes.
void apply_sound_switches();

// A volume as applied to the players: held to 0..100.
int applied_volume(int32_t volume);

// Applies cfg_music on the open menu window (the track plays or stops); the
// menu kit's menu_apply_music, which does nothing while no session is open.
// Tests put a recorder here.
extern void (*g_apply_menu_music)();
