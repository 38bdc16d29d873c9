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
#include "events/common/competition.h"
#include "events/common/game_state.h"
#include "frontend/athlete_db.h"
#include "frontend/config.h"
#include "frontend/menu_link.h"
#include "platform/random.h"

pack* data_pack = nullptr;
pack* sounds_pack = nullptr;
pack* language_pack = nullptr;
inifile* language_ini = nullptr;

namespace {

// ---- the first screen -------------------------------------------------------

constexpr int kEsc = 0x01, kF12 = 0x58;
constexpr uint32_t kBackground = 0x1C2C5C;

int g_font = -1;
int g_texts[1 + kMaxCountries];
char g_lines[kMaxCountries][32];
const char* const kTitle = "VELMORA 2000 OSTREVO";

int loop_animacion() {
    if (g_keys[kEsc] && !g_keys_prev[kEsc]) {
        debug_log("init_animacion: Esc, fin del programa");
        g_screen_init = nullptr;  // the program ends in order
        return 0;
    }
    if (g_keys[kF12] && !g_keys_prev[kF12]) sys->request_screenshot();
    // Clearing is off: the screen paints its whole frame.
    if (uint16_t* px = sys->lock()) {
        const uint16_t c = plat::rgb_to_pixel(kBackground, sys->pixel_format());
        const int stride = sys->pitch / 2;
        for (int y = 0; y < sys->height; ++y)
            for (int x = 0; x < sys->width; ++x) px[y * stride + x] = c;
        sys->unlock();
    }
    return 1;
}

void end_animacion() {
    for (int& t : g_texts) {
        if (t >= 0) sys->remove_text(t);
        t = -1;
    }
    sys->unload_font(g_font);
    g_font = -1;
    debug_log("init_animacion END");
}

}  // namespace

int init_animacion() {
    debug_log("init_animacion INIT");
    for (int& t : g_texts) t = -1;
    g_font = sys->load_font("swi16mw.bmp", data_pack, k_font_table_a, -2);
    g_texts[0] = sys->add_text(320, 80, kTitle, g_font, 0x08);
    const int n = country_count < kMaxCountries ? country_count : kMaxCountries;
    const int step = n > 0 && 300 / n < 28 ? 300 / n : 28;
    for (int c = 0; c < n; ++c) {
        std::snprintf(g_lines[c], sizeof g_lines[c], "%s  %s", country_initials[c] ? country_initials[c] : "",
                      country_names[c] ? country_names[c] : "");
        g_texts[1 + c] = sys->add_text(220, 140 + c * step, g_lines[c], g_font, 0);
    }
    g_screen_loop = loop_animacion;
    g_screen_end = end_animacion;
    return 1;
}

void go_return_screen() { g_screen_init = return_screen; }

void load_blend_table() {
    const char* member = sys && sys->bits_per_pixel == 15 ? "shad15.dat" : "shad16.dat";
    size_t size = 0;
    uint8_t* data = data_pack->load(member, &size);
    if (size != sizeof blend_table) {
        std::free(data);
        data_error("Fichero %s erroneo.", member);
    }
    std::memcpy(blend_table, data, sizeof blend_table);
    std::free(data);
    debug_log("Tabla de mezcla %s", member);
}

int InitSys() {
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
    delete language_ini;
    language_ini = nullptr;
    delete sounds_pack;
    sounds_pack = nullptr;
    delete data_pack;
    data_pack = nullptr;
    FreeDatFile();
}
