/*
 * Turns key presses into runner speed with constants that depend on country and event.
 * load_effort_tuning fills the shared gains and losses; the player functions then read the
 * controls and hand them to speed_tap or speed_press, which change runner_speed with max_velocidad
 * as the cap. The armed and guard variables carry state from one frame to the next, so each player
 * has a separate pair. The bars show speed as a share of the same cap.
 */
#include "events/common/effort.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/input/input.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "events/common/radar.h"
#include "events/common/event_state.h"
#include "game/archives.h"

// Values that play before any file was read, so a first event with an
// unknown country code still answers the keys.
float tap_gain = 0.06f;
float green_press_gain = 0.02f;
float red_press_loss = 0.015f;
float effort_decay = 0.002f;
// Loaded for the distance keys only, so a load for another event leaves the earlier value here.
float stamina = 1.0f;

namespace {

struct country_file {
    const char* code;
    const char* file;
};
const country_file k_files[] = {{"ESP", "esp.ini"}, {"ALE", "ale.ini"}, {"BRA", "bra.ini"}, {"CUB", "cub.ini"},
                                {"USA", "usa.ini"}, {"FRA", "fra.ini"}, {"GBR", "gbr.ini"}, {"KEN", "ken.ini"},
                                {"ITA", "ita.ini"}, {"JAP", "jap.ini"}};

// One press of key alternation for a runner.
void tap(int32_t& armed, int runner, bool first_key, bool second_key) {
    speed_tap(armed, runner, first_key, second_key, 1.0f);
}

void press(int runner, int32_t& guard, bool held, const radar* dial) {
    speed_press(runner, guard, held, dial, 1.0f);
}

bool shift_held() { return g_input && (g_input->controls & CTL_SHIFT) != 0; }

void draw_bar(int full_bar, int bar, float speed) {
    // Without a positive cap the bar shows empty.
    draw_fill_bar(bar, full_bar, max_velocidad > 0.0f ? speed / max_velocidad : 0.0f);
}

}  // namespace

void draw_fill_bar(int bar, int full_bar, float fill) {
    if (!sys || bar < 0) return;
    sys->blit_bmp(bar, full_bar);
    int row = 0, h = 0, bits = 0;
    uint16_t* px = sys->lock_bmp(bar, &row, &h, &bits);
    if (!px) return;
    // With h = 100 and fill = 0.25, 76 rows are cleared and the lowest 24 stay. Because of the
    // extra 1, even a full bar loses its top row.
    const float f = static_cast<float>(h) - static_cast<float>(h) * fill + 1.0f;
    // A fill that is not finite clears the whole bar.
    int p = std::isfinite(f) ? static_cast<int>(f) : h;
    if (p > h) p = h;
    if (p < 0) p = 0;
    // row counts 16-bit pixels, not bytes, hence the sizeof.
    std::memset(px, 0, static_cast<size_t>(p) * static_cast<size_t>(row) * sizeof(uint16_t));
    sys->unlock_bmp(bar);
}

const char* effort_tuning_file(const char* country) {
    if (!country) return nullptr;
    for (const country_file& f : k_files)
        if (std::strcmp(f.code, country) == 0) return f.file;
    return nullptr;
}

void load_effort_tuning(const char* country, const char* key) {
    debug_log("en lvp1 %s %s", country ? country : "", key ? key : "");
    const char* file = effort_tuning_file(country);
    // An unknown code returns before anything is written, so the constants of the last load stay
    // in force.
    if (!file) {
        debug_log("El pais no coincide con ninguno de los disponibles!");
        return;
    }
    if (std::strcmp(country, "USA") == 0) debug_log("caso USA!!!");
    debug_log("en lvp2");
    inifile ini(file, data_pack);
    tap_gain = ini.get_float(key, "INC_TECLA_OK");
    green_press_gain = ini.get_float(key, "INC_PULSA_VERDE");
    red_press_loss = ini.get_float(key, "DEC_PULSA_ROJO");
    effort_decay = ini.get_float(key, "DEC_TEMPORAL");
    static const char* const k_distance[] = {"800M", "1500M", "5000M", "3000MO", "3000M"};
    for (const char* d : k_distance)
        if (key && std::strcmp(key, d) == 0) stamina = ini.get_float(key, "RESISTENCIA");
    // The loss has just been read again, so the factor does not build up over several loads: 0.015
    // becomes 0.01875 at handicap 1 and 0.0225 at handicap 2.
    if (game_mode == 0) {
        if (handicap == 1) red_press_loss *= 1.25f;
        if (handicap == 2) red_press_loss *= 1.5f;
    }
    debug_log("en lvpfin");
}

void apply_speed_gain(float& speed, float gain) { apply_speed_gain_weighted(speed, gain, 1.0f); }

void apply_speed_gain_weighted(float& speed, float gain, float k) {
    // The negated test also stops on a NaN cap.
    if (!(max_velocidad > 0.0f) || speed >= max_velocidad) return;
    // At half the cap with a gain of 0.06, k = 1 adds 0.03 and k = 0.5 adds 0.045.
    speed = speed + (1.0f - k * speed / max_velocidad) * gain;
    if (speed > max_velocidad) speed = max_velocidad;
}

// armed tells which key counts next, 0 the first and 1 the second, so repeating one key gains
// nothing. Both keys in one frame gain twice from armed = 0 if the first gain stays below the cap,
// because the second test sees the value just set. At the cap armed does not flip.
void speed_tap(int32_t& armed, int runner, bool first_key, bool second_key, float k) {
    if (runner < 0 || runner >= 8) return;
    float& v = runner_speed[runner];
    if (first_key && armed == 0 && v < max_velocidad) {
        apply_speed_gain_weighted(v, tap_gain, k);
        armed = 1;
    }
    if (second_key && armed == 1 && v < max_velocidad) {
        apply_speed_gain_weighted(v, tap_gain, k);
        armed = 0;
    }
}

// While the guard is set a press earns nothing: holding pins the speed at 0.001, and the first
// frame without the button clears the guard. That small positive speed matters, since the guard is
// not cleared at 0.
void speed_press(int runner, int32_t& guard, bool held, const radar* dial, float k) {
    if (runner < 0 || runner >= 8) return;
    float& v = runner_speed[runner];
    if (held) {
        if (guard) {
            v = 0.001f;
        } else if (dial && dial->in_green_zone() && v < max_velocidad) {
            apply_speed_gain_weighted(v, green_press_gain, k);
        } else {
            // Reached outside the green zone, without a dial, and also inside the zone at the cap,
            // so holding on at top speed costs some of it.
            v -= red_press_loss;
            if (v < 0.0f) v = 0.0f;
        }
    } else if (guard && v > 0.0f) {
        guard = 0;
    }
}

void speed_tap_player1() {
    const bool joy = g_input && g_input->joystick_present && (g_input->device_mask & INPUT_JOYSTICK);
    const bool k1 = key_map_pressed(cfg_keys_one[2]) || (joy && g_input->joy_press0);
    const bool k2 = key_map_pressed(cfg_keys_one[3]) || (joy && g_input->joy_press1);
    tap(tap_armed_p1, pla_one, k1, k2);
}

void speed_tap_player2() { tap(tap_armed_p2, pla_two, key_map_pressed(cfg_keys_two[2]), key_map_pressed(cfg_keys_two[3])); }

void speed_press_player1(int a, int b, const radar* dial) {
    // One player has the key cfg_keys_one[2] and the other has shift. iControl swaps them, and
    // speed_press_player2 makes the opposite choice, so both must change together.
    const bool held = iControl == 1 ? key_map_held(cfg_keys_one[2]) : shift_held();
    // Set before the input is handled, so the code below still acts on this speed.
    if (g_cpu_plays && a == b && pla_one >= 0 && pla_one < 8) runner_speed[pla_one] = 1.0f;
    // Key alternation replaces the timed press here; the dial and the release guard are then not
    // used.
    if (use_teclado) {
        speed_tap_player1();
        return;
    }
    press(pla_one, release_guard_p1, held, dial);
}

void speed_press_player2(int a, int b, const radar* dial) {
    const bool held = iControl == 1 ? shift_held() : key_map_held(cfg_keys_one[2]);
    if (g_cpu_plays && a == b && pla_two >= 0 && pla_two < 8) runner_speed[pla_two] = 1.0f;
    if (use_teclado) {
        speed_tap_player2();
        return;
    }
    press(pla_two, release_guard_p2, held, dial);
}

void draw_speed_bars(int full_bar, int bar1, int bar2) {
    if (pla_one >= 0 && pla_one < 8) draw_bar(full_bar, bar1, runner_speed[pla_one]);
    if (split_mode && pla_two >= 0 && pla_two < 8) draw_bar(full_bar, bar2, runner_speed[pla_two]);
}
