/*
 * Sets up the data shared by the whole run and releases it at exit. InitSys registers the event
 * screens, reads the configuration, sets the display defaults, then opens the archives and reads
 * from them. data_pack has to be open before the detail settings, the Spanish texts and the blend
 * table are read, since all three come out of it. The last step installs the intro as the first
 * screen, and EndSys deletes the objects and nulls their pointers.
 */
#include "frontend/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "game/athlete_db.h"
#include "game/config.h"
#include "events/common/event_launch.h"
#include "events/event_modules.h"
#include "frontend/main_menu.h"
#include "frontend/menu_link.h"
#include "frontend/results_screens.h"
#include "platform/random.h"

void register_with_events() {
    register_event_modules();
    register_results_screens(Init_ResSaltos, Init_ResCarreras);
}

void go_return_screen() { g_screen_init = return_screen; }

void load_blend_table() {
    // With sys null, or at any depth other than 15, the 16-bit member is taken.
    const char* member = sys && sys->bits_per_pixel == 15 ? "shad15.dat" : "shad16.dat";
    size_t size = 0;
    uint8_t* data = data_pack->load(member, &size);
    // The copy below relies on data_error not returning, because data is already freed here. size
    // starts at 0, so a load that leaves it untouched also ends up in this branch.
    if (size != sizeof blend_table) {
        std::free(data);
        data_error("Fichero %s erroneo.", "the file %s is damaged", member);
    }
    std::memcpy(blend_table, data, sizeof blend_table);
    std::free(data);
    debug_log("Tabla de mezcla %s", member);
}

int InitSys() {
    register_with_events();
    Read_Configuracion();
    plat::seed_random(get_time_ms());
    small_scoreboard_on = 1;

    sys->set_fps(60);
    sys->clearing_enabled = 0;
    sys->set_clear_color(0x9090B0);
    sys->set_ambient(0.5f, 0.5f, 0.5f, 1.0f);
    sys->set_light(0.75f, 1.0f, -0.5f, 1.0f, 1.0f, 1.0f);
    sys->set_fog(10000.0f, 80000.0f, 0xC0C0C0);
    if (g_input) g_input->set_devices(INPUT_MOUSE | INPUT_JOYSTICK);

    data_pack = new pack("data.dat");
    sounds_pack = new pack("sonidos\\varios.dat");

    init_athlete_database();

    {
        // The reader lives just for this block; the two values are copied into globals.
        inifile lod("lod.ini", data_pack);
        cfg_lod = lod.get_int("DETALLE", "NIVEL");
        cfg_shadows = lod.get_int("DETALLE", "SOMBRAS");
    }

    language_pack = new pack("language.dat");
    language_ini = new inifile("spanish.ini", data_pack);

    load_blend_table();

    g_screen_init = init_animacion;
    return 1;
}

void EndSys() {
    delete language_pack;
    language_pack = nullptr;
    // The text reader was opened on data_pack, so it goes before that archive does.
    delete language_ini;
    language_ini = nullptr;
    delete sounds_pack;
    sounds_pack = nullptr;
    delete data_pack;
    data_pack = nullptr;
    FreeDatFile();
}
