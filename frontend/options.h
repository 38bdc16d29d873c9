// The two settings pages: the configuration page (main-menu mode 6: display
// mode, detail, sound, volumes, the graphic switches, network protocol and
// control) and the smaller options panel that most pages open from their
// options icon (sound, volumes, curtains, detail, participants, the key page
// and, where the calling page allows, loading and saving). Both read
// "setup.ini" when they open and write it when they close.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

int Init_Configuracion();
int Loop_Configuracion();
void End_Configuracion();
int Init_ConfiguracionHelp();
int Loop_ConfiguracionHelp();
void End_ConfiguracionHelp();

int Init_MConfiguracion();
int Loop_MConfiguracion();
void End_MConfiguracion();

// The texts, bars and pictures of the open page from the settings.
void refresh_configuration_page();
void refresh_options_page();

// 1: the save/load page loads, 0: it saves (set by the options page).
extern int32_t load_mode;

// For tests: the widgets of the open pages (null while closed) and the
// texts they show.
class button;
class bar;
class label;
enum : int { CONFIG_ROWS = 10, OPTIONS_ROWS = 6 };
struct configuration_view {
    button* help = nullptr;
    button* exit = nullptr;
    // Rows in page order: display mode, detail, sound, music volume, effect
    // volume, level of detail, athletes' shadows, shadow layer, figures,
    // furniture.
    button* left[CONFIG_ROWS] = {};
    button* right[CONFIG_ROWS] = {};
    label* text[CONFIG_ROWS] = {};  // null for the two volume rows
    bar* music_bar = nullptr;
    bar* effects_bar = nullptr;
    button* protocol_left = nullptr;
    button* protocol_right = nullptr;
    button* control_left = nullptr;
    button* control_right = nullptr;
    button* ipx = nullptr;
    button* tcp = nullptr;
    button* mouse = nullptr;
    button* keyboard = nullptr;
};
struct options_view {
    button* exit = nullptr;
    button* load = nullptr;  // null unless options_slot_buttons offers it
    button* save = nullptr;
    button* redefine = nullptr;
    // Rows: sound, music volume, effect volume, curtains, detail, participants.
    button* left[OPTIONS_ROWS] = {};
    button* right[OPTIONS_ROWS] = {};
    label* text[OPTIONS_ROWS] = {};  // null for the two volume rows
    bar* music_bar = nullptr;
    bar* effects_bar = nullptr;
};
const configuration_view& configuration_widgets();
const options_view& options_widgets();
const char* configuration_text(int row);  // "" for the volume rows
const char* options_text(int row);
