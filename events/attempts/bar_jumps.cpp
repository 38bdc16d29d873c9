/*
 * Carries a bar height from its choice to its booking as a mark. reset_attempt sets a default
 * height and, for a live human attempt, opens the choice; choice_frame then runs once a frame
 * until the height is confirmed. During the jump athlete_contact measures the body parts against
 * the bar, and show_verdict and book_mark turn g_foul and g_height into what is displayed and
 * stored. The steps communicate through the namespace's globals, and find_parts has to run before
 * contact can be detected.
 */
#include "events/attempts/bar_jumps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/runway_jumps.h"
#include "events/common/event_launch.h"
#include "events/common/hud.h"
#include "events/common/radar.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace bars {

int32_t g_choice_open = 0;
char g_prompt[18] = "";
float g_last_height = 0;
float g_height = 0;
int32_t g_bar_knocked = 0;
int32_t g_foul_sound = 0;
float g_arch_step = 0;
int g_parts[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

void reset() {
    g_choice_open = 0;
    g_prompt[0] = 0;
    g_last_height = 0;
    g_height = 0;
    g_bar_knocked = 0;
    g_foul_sound = 0;
    g_arch_step = 0;
    // Part indices belong to one loaded model, so they are dropped here and find_parts must fill
    // them again.
    for (int& p : g_parts) p = -1;
}

void limits(const bar_spec& s, int sex, int attempt, float last, float* lo, float* hi) {
    *hi = sex == 1 ? s.max_women : s.max_men;
    *lo = sex == 1 ? s.min_women : s.min_men;
    // The last height can only raise the lower bound, and it is capped so that the bound does not
    // pass the upper one. With limits 180 to 240 and a last height of 205, attempt 2 gets 205 to
    // 240 and attempt 1 gets 180 to 240.
    if (attempt > 1 && last > *lo) *lo = std::fmin(last, *hi);
}

float choose(float height, int d, float lo, float hi) {
    if (d > 50 && height < hi) height += 1;
    if (d < -50 && height > lo) height -= 1;
    return height;
}

// The mouse serves the first player when iControl is 0; otherwise keys are read. A held key
// reports 70 or -70, which clears the threshold of 50 in choose. Slot 1 wins when both direction
// keys are held.
void choice_input(int* d, bool* confirm) {
    if (!bTurno && iControl == 0) {
        *confirm = g_input && (g_input->controls & CTL_CTRL);
        *d = g_input ? g_input->mouse_dx : 0;
        return;
    }
    const int32_t* keys = bTurno && iControl != 0 ? cfg_keys_two : cfg_keys_one;
    *confirm = key_map_held(keys[3]);
    *d = key_map_held(keys[1]) ? -70 : key_map_held(keys[0]) ? 70 : 0;
}

bool arch_input() {
    if (use_teclado == 0) {
        const bool held = iControl == 0 ? (g_input && (g_input->controls & CTL_CTRL)) : key_map_held(cfg_keys_one[3]);
        if (held && g_scene.meter_running == 0 && g_radar) g_radar->show(0);
        return held;
    }
    const int32_t* keys = bTurno ? cfg_keys_two : cfg_keys_one;
    return key_map_held(keys[4]) || (!bTurno && g_input && g_input->joystick_present && g_input->joy_down);
}

float default_height(const bar_spec& s, int sex, int attempt) {
    float lo = 0, hi = 0;
    limits(s, sex, attempt, g_last_height, &lo, &hi);
    const int k = attempt < 1 ? 0 : attempt > 3 ? 2 : attempt - 1;
    const float h = bar_heights[k];
    // A stored height that is not finite or lies below the range falls back to the lower bound.
    // Otherwise it is rounded to whole centimetres, matching the steps of the choice.
    if (!std::isfinite(h) || h < lo) return lo;
    return h > hi ? hi : std::round(h);
}

void show_height(float cm) {
    char t[24];
    format_mark(t, sizeof t, "%.2fm", cm * 0.01f);
    // The attempt text holds 16 bytes, so at most 15 characters are copied. A height of 215 reads
    // 2.15m.
    std::snprintf(attempt_text(g_attempt), 16, "%.15s", t);
}

void open_choice() {
    g_choice_open = 1;
    // The prompt has 17 characters and fills the 18-byte buffer exactly with its terminator.
    std::snprintf(g_prompt, sizeof g_prompt, "SELECCIONE ALTURA");
}

bool choice_frame(const bar_spec& s) {
    int d = 0;
    bool confirm = false;
    choice_input(&d, &confirm);
    float lo = 0, hi = 0;
    limits(s, team_sex, g_attempt, g_last_height, &lo, &hi);
    // The height moves and is shown before the confirmation is tested, so movement in the
    // confirming frame still counts.
    g_height = choose(g_height, d, lo, hi);
    show_height(g_height);
    if (!confirm) return false;
    g_choice_open = 0;
    // Recording starts at the confirmation, which keeps the time spent choosing out of the replay.
    g_recording = 1;
    std::snprintf(g_prompt, sizeof g_prompt, " ");
    g_last_height = g_height;
    // Index g_attempt is the next attempt's slot, because default_height reads slot attempt - 1:
    // attempt 1 writes slot 1 for attempt 2.
    if (g_attempt >= 1 && g_attempt < 3) bar_heights[g_attempt] = g_height;
    debug_log("altura elegida %f", static_cast<double>(g_height));
    return true;
}

// Depth is ignored, and a distance equal to the limit touches: offsets of 3 and 4 give 5, a
// contact at limit 5. The first hit ends the search.
int bar_contact(const float px[8], const float py[8], float bar_x, float bar_y, float limit_base, float limit_other) {
    for (int k = 0; k < 8; ++k) {
        const float dx = px[k] - bar_x, dy = py[k] - bar_y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        debug_log("px:%f py:%f   x:%f  y:%f  dist:%f ", static_cast<double>(px[k]), static_cast<double>(py[k]),
                  static_cast<double>(bar_x), static_cast<double>(bar_y), static_cast<double>(dist));
        if (dist <= (k == 0 ? limit_base : limit_other)) return 1;
    }
    return 0;
}

void find_parts(const complex2& a) {
    // BASE must stay first, since bar_contact gives index 0 its own limit.
    static const char* const names[8] = {"BASE",   "MANOI",        "MANOD",        "TALONI",
                                         "TALOND", "PANTORRILLAD", "PANTORRILLAI", "CABEZA"};
    for (int k = 0; k < 8; ++k) g_parts[k] = a.get_subobj_index(names[k]);
}

int athlete_contact(const bar_spec& s, const complex2& a, float bar_y) {
    float px[8], py[8];
    for (int k = 0; k < 8; ++k) {
        // A part the model lacks keeps this far-off position, so it cannot touch the bar at any
        // ordinary limit.
        float x = 1e9f, y = 1e9f, z = 0;
        if (g_parts[k] >= 0) a.get_subobj_pos(g_parts[k], &x, &y, &z);
        px[k] = x, py[k] = y;
    }
    return bar_contact(px, py, s.bar_x, bar_y, s.limit_base, s.limit_other);
}

float bar_fall(float y, float step, float rest) {
    // The last step is cut short at the rest height: y 12, step 5 and rest 10 give 10. A bar
    // already at or below rest is left alone.
    if (y > rest) y = std::fmax(rest, y - step);
    return y;
}

void foul_sound() {
    if (!g_foul || g_foul_sound) return;
    if (g_estadio > 0) {
        const int r = std::rand() % 5;
        // Values 0 and 4 both lead to sample 19, so it comes up about twice as often as each of
        // the others.
        runway::play(jump_samples[r == 1 ? 6 : r == 2 ? 7 : r == 3 ? 13 : 19]);
    }
    // Set even when g_estadio is 0 and nothing was played, so later frames return at once.
    g_foul_sound = 1;
}

void show_verdict() {
    if (g_foul) {
        // The foul text replaces the chosen height in this attempt's slot; a valid jump leaves the
        // height standing.
        std::snprintf(attempt_text(g_attempt), 16, "%.15s", g_foul_text);
        if (g_scene.spr_foul >= 0) sys->show_sprite(g_scene.spr_foul, 1);
        runway::set_marker(g_scene.bmp_invalid);
    } else {
        runway::set_marker(g_scene.bmp_valid);
    }
}

float book_mark() {
    const float m = g_foul ? 0.0f : g_height * 0.01f;
    // Computer and tutorial attempts are not stored here, but the caller still receives their
    // value.
    if (!g_cpu_plays && !tutorial_mode) runway::my_mark() = m;
    debug_log("nuevo valor puesto :%f", static_cast<double>(m));
    return m;
}

void fill_row(attempt_event& e) {
    e.over_state = 7;
    e.reaction_state = -1;
    e.women_fast_sample = 5;
    e.no_judge = 1;
    e.sand_sample = 0;
    e.first_text = "";
    e.label_section = "LONGJUMP";
    e.camera_keys = 0;
    // Passed as a pointer, so the reader sees the flag change as the choice opens and closes.
    e.clap_hold = &g_choice_open;
    e.decay_first = 3;
    e.decay_last = 4;
    e.decay_while_running = -1;
    e.viewer_camera_cycle = 0;
    e.viewer_leave_spline = 1;
}

void start_sound() {
    if (tutorial_mode) return;
    if (g_estadio == 0)
        runway::play(jump_common_samples[1], 1);
    else
        runway::play(jump_common_samples[0]);
}

bool reset_attempt(const bar_spec& s) {
    g_foul_sound = 0;
    g_bar_knocked = 0;
    g_foul = 0;
    g_choice_open = 0;
    std::snprintf(g_prompt, sizeof g_prompt, " ");
    // Computed for computer and replay attempts too. g_last_height is not cleared here, because it
    // is the lower bound for the later attempts.
    g_height = default_height(s, team_sex, g_attempt);
    if (!g_live || replay_mode || tutorial_mode || g_cpu_plays) return false;
    open_choice();
    return true;
}

bool any_record(const uint8_t*, int) { return true; }
void no_extras(int) {}

float sane(float v) { return std::isfinite(v) && std::fabs(v) < 1e6f ? v : 0.0f; }

float pitch() { return g_scene.athlete->angle_x; }
void set_pitch(float p) {
    complex2& a = *g_scene.athlete;
    a.set_rotation(std::isfinite(p) ? p : 0.0f, a.angle_y, a.angle_z);
}

namespace {
complex2* g_figures = nullptr;
}  // namespace

void load_figures(const char* member) {
    // Freeing first lets this be called again without leaking, and leaves no figures when they are
    // switched off or the member is absent.
    free_figures();
    if (!iFigurantes || !sys) return;
    pack figures("figurant.dat");
    if (figures.member_size(member) <= 0) {
        debug_log("sin figurantes %s", member);
        return;
    }
    g_figures = new complex2(member, &figures, 10);
    sys->add_object(g_figures);
}

void free_figures() {
    if (!g_figures) return;
    // Taken out of the scene before deletion so that the scene keeps no pointer to a dead object.
    if (sys) sys->remove_object(g_figures);
    delete g_figures;
    g_figures = nullptr;
}

const complex2* figures() { return g_figures; }

}  // namespace bars
