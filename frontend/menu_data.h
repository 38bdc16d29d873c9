// The menu data read once per run at the first visit of the main menu, and
// the closing of the menu session.
#pragma once
#include <cstdint>

// Per country 0..9: strength, speed, jump and endurance bonus ("manager.ini").
extern int32_t country_bonus[10][4];
extern int32_t menu_data_loaded;  // 0 until load_menu_base_data has run

class pack;

// The bonuses ("manager.ini") and the event names ("pruebas.ini") of the
// archive.
void read_menu_base_data(pack& base);
// On its first call of the run: the country bonuses and the event names of
// "manager\base.dat", then the menu session opens. Later calls do nothing.
void load_menu_base_data();
// Closes the menu session (music faded out, display mode restored).
void end_menus();
