// The video choices of the setup dialog, remembered in the registry under
// HKEY_CURRENT_USER\Software\KORVANE, and the lists the display is made from.
#pragma once
#include <cstdint>

inline constexpr const char* kRegistryKey = "HKEY_CURRENT_USER\\Software\\KORVANE";

struct adapter_guid {
    uint8_t bytes[16];
};
struct display_mode_entry {
    int32_t width, height;
};

extern int32_t cfg_soft;        // "SOFT": nonzero runs the display at 320 x 200
extern int32_t cfg_adapter;     // "GUID": index into g_adapters (-1: the last)
extern int32_t cfg_resolution;  // "RES": index into g_modes (-1: 640 x 480)
extern int32_t cfg_joy;         // "JOY": kept, read by nothing else

// Values of "setup.ini" the engine itself reads (the front end's
// configuration store reads and writes them).
extern int32_t cfg_lod;           // level of detail of the models 0 (best)..2
extern int32_t cfg_curtains;      // menu pages change with the curtain and cross-fade
extern int32_t cfg_music;         // the menu window plays its music
extern int32_t cfg_music_volume;  // 0..100

extern adapter_guid g_adapters[32];
extern int32_t nadap;
extern int32_t g_force_rgb;  // 1: no adapter with 3D; use the software device
extern display_mode_entry g_modes[32];
extern char g_mode_names[32][32];
extern int32_t nmodes;

// Reads the stored choices and fills the adapter and mode lists, as the setup
// dialog does when it opens; returns the dialog's "do not show" flag (CHECK).
// The indexes are brought into range (-1 or past the list: see the dialog).
int load_setup_choices(int setup_switch);
// Writes the five values, as the dialog's OK does. 0 when the key cannot be written.
int store_setup_choices(int check);
// The width and height chosen (g_modes at cfg_resolution), 640 x 480 without a list.
void chosen_mode(int& width, int& height);
