// The setup dialog and the video choices it remembers in the registry under
// HKEY_CURRENT_USER\Software\KORVANE, with the adapter and mode lists the
// display is made from.
#pragma once
#include <cstdint>

namespace plat {
class Dialog;
enum class DialogMessage;
}  // namespace plat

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

// Dialog ids.
enum : int {
    IDD_SETUP = 200,
    IDC_ADAPTER_LIST = 2000,
    IDC_MODE_LIST = 2001,
    IDC_SOFT_CHECK = 2002,  // not in the dialog: "SOFT" is always stored as 0
    IDC_JOY_CHECK = 2004,   // the same for "JOY"
    IDC_DONT_SHOW = 1001,
};

// Shows the setup dialog (it closes at once when "CHECK" is set and
// setup_switch, the command line "/SETUP", is 0). OK stores the choices; Cancel keeps them
// for this run only. Returns 1 for OK, 2 for Cancel, 0 when it closed by itself.
int run_setup_dialog(int setup_switch);
void setup_dialog_proc(plat::Dialog& dialog, plat::DialogMessage message, int id);
// Refills the mode list (and the dialog's list when one is given) for cfg_adapter.
void fill_modes(plat::Dialog* dialog);

// The opening steps of the dialog without the dialog: reads the stored
// choices, lists the adapters and modes and brings the indexes into range.
// Returns the dialog's "do not show" flag (CHECK).
int load_setup_choices(int setup_switch);
// Writes the five values, as the dialog's OK does. 0 when the key cannot be written.
int store_setup_choices(int check);
// The width and height chosen (g_modes at cfg_resolution); 640 x 480 when
// the list has no such entry.
void chosen_mode(int& width, int& height);
