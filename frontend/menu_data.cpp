/*
 * Fills the shared country bonuses and event names from the menu archive, then opens the menu
 * session. The load runs at most once per run, guarded by menu_data_loaded, while end_menus can be
 * called separately to close the session.
 */
#include "frontend/menu_data.h"

#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "events/common/catalogue.h"

int32_t country_bonus[10][4] = {};
int32_t menu_data_loaded = 0;

void read_menu_base_data(pack& base) {
    {
        inifile ini("manager.ini", &base);
        static const char* const keys[4] = {"FUERZA", "VELOCIDAD", "SALTO", "RESISTENCIA"};
        for (int c = 0; c < 10; ++c) {
            char section[16];
            std::snprintf(section, sizeof section, "PAIS%d", c);
            for (int k = 0; k < 4; ++k) country_bonus[c][k] = ini.get_int(section, keys[k]);
        }
    }
    inifile ini("pruebas.ini", &base);
    for (int i = 0; i < 33; ++i) {
        // The keys count from 1 and the events from 0, so PRUEBA1 names event 0 and PRUEBA33 names
        // event 32.
        char key[16];
        std::snprintf(key, sizeof key, "PRUEBA%d", i + 1);
        // A missing name leaves the event's name as it was.
        if (const char* text = ini.get_string("GLOBAL", key)) set_event_name(text, i);
    }
}

void load_menu_base_data() {
    if (menu_data_loaded) return;
    menu_data_loaded = 1;
    {
        pack base("manager\\base.dat");
        read_menu_base_data(base);
    }
    debug_log("load_menu_base_data: datos leidos");
    GOpenMenu();
}

void end_menus() { GEndMenu(); }
