/*
 * Turns a frame's input into throwing or jumping power and a release angle, redraws the power bar,
 * and works out from the stored results which reaction a competitor earns. The routines share
 * globals instead of passing values: the meters change g_fuerza and then repaint the bar from it,
 * while the mark text is read back from the results, so a mark has to be booked before it is
 * shown. The two network routines hold the machines together at the start and at an abort by
 * announcing an arrival and then waiting.
 */
#include "events/attempts/attempt_routines.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/net/network.h"
#include "events/common/net_events.h"
#include "events/common/venue.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "events/attempts/attempt_state.h"
#include "game/competition.h"
#include "events/common/effort.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "events/common/radar.h"
#include "events/races/race_state.h"
#include "platform/random.h"

namespace {

// Reads result slots 1 to 3. The search starts from 0, so a competitor without a positive mark has
// a best of 0.
float best_mark(const team_record& t) {
    float b = 0;
    for (int k = 1; k <= 3; ++k)
        if (t.results[k] > b) b = t.results[k];
    return b;
}

// Takes a long so that the limits are applied before the value is narrowed to int.
int clamp_rows(long rows, int h) {
    if (rows < 0) return 0;
    return rows > h ? h : static_cast<int>(rows);
}

// A lambda without captures can become a plain function pointer, so the row formula travels in r
// through the context argument. r lives on this stack frame, which is enough because the callback
// runs before redraw_power_bitmap returns.
void redraw_bar(int (*rows_of)(int, float, float)) {
    struct rule {
        int (*rows_of)(int, float, float);
    } r{rows_of};
    redraw_power_bitmap(
        g_power_bar, g_power_bar_full,
        [](int h, void* c) { return static_cast<rule*>(c)->rows_of(h, g_fuerza, g_ini_max_fuerza); }, &r);
}

// The computer's power is copied as it is, with no limit and no bar redraw. In the timed mode a
// frame without the button changes nothing, and a held button gains in the green zone and loses
// outside it or when there is no radar.
void power_meter(int (*rows_of)(int, float, float)) {
    if (g_cpu_plays) {
        g_fuerza = g_cpu_fuerza;
        return;
    }
    g_run_button = iControl == 0 ? (g_input && (g_input->controls & CTL_SHIFT)) : key_map_held(cfg_keys_one[2]);
    if (use_teclado == 0) {
        if (!g_run_button) return;
        if (g_radar && g_radar->in_green_zone())
            g_fuerza += green_press_gain;
        else
            g_fuerza -= red_press_loss;
    } else {
        tap_power_keys();
    }
    // A ceiling that is not positive (a missing key reads -1) keeps the power
    // at 0 and the bar empty.
    const float cap = g_ini_max_fuerza > 0 ? g_ini_max_fuerza : 0;
    if (g_fuerza > cap) g_fuerza = cap;
    if (g_fuerza < 0) g_fuerza = 0;
    redraw_bar(rows_of);
}

}  // namespace

// The full picture is copied first and then blanked from the top, so a failed lock leaves a full
// bar on screen. The row count is limited before the memset to keep it inside the bitmap, and
// pitch is counted in 16-bit pixels.
void redraw_power_bitmap(int visible, int full, int (*rows_of)(int h, void* context), void* context) {
    if (!sys || visible < 0 || full < 0) return;
    sys->blit_bmp(visible, full);
    int pitch = 0, h = 0, bits = 0;
    uint16_t* px = sys->lock_bmp(visible, &pitch, &h, &bits);
    if (!px) return;
    int rows = rows_of(h, context);
    rows = rows < 0 ? 0 : rows > h ? h : rows;
    std::memset(px, 0, static_cast<size_t>(rows) * static_cast<size_t>(pitch) * sizeof(uint16_t));
    sys->unlock_bmp(visible);
}

void copy_pose(const complex2& from, complex2& to) {
    to.x = from.x, to.y = from.y, to.z = from.z;
    to.angle_x = from.angle_x, to.angle_y = from.angle_y, to.angle_z = from.angle_z;
    // The animation is switched only when it differs, and before set_frame, so that the frame
    // applies to the right animation.
    if (to.current_anim != from.current_anim) to.set_anim(from.current_anim, 0);
    to.set_frame(from.frame);
}

int reaction_by_place() {
    const int n = n_play < 1 ? 1 : n_play > kTeamCount ? kTeamCount : n_play;
    const int me = pla_one < 0 || pla_one >= n ? 0 : pla_one;
    // First place is tested before last, so a lone competitor in place 1 wins. A place of 0, as
    // attempt_net_start leaves it, matches neither test and gives -1.
    const int place = MiVPartida.e[me].place;
    if (place == 1) return 0;
    if (place == n) return plat::random15() % 2 + 1;
    return -1;
}

bool attempt_leads(float mark) {
    // With n_play at 1 or less the loop has nobody to compare and the mark leads.
    const int n = n_play < 1 ? 1 : n_play > kTeamCount ? kTeamCount : n_play;
    for (int i = 1; i < n; ++i) {
        if (i == pla_one) continue;
        for (int k = 1; k <= 3; ++k)
            if (MiVPartida.e[i].results[k] > mark) return false;
    }
    return true;
}

// With h 100, power 50 and ceiling 200, 100 - 25 + 1 clears 76 rows. Zero power gives 101, limited
// to 100, and full power still clears one row.
int power_bar_rows(int h, float power, float ceiling) {
    if (ceiling <= 0) return h;
    return clamp_rows(static_cast<long>(h - h * power / ceiling + 1), h);
}

// Here the 1 is added after the truncation. The two formulas part when power slightly exceeds the
// ceiling: h 100, power 100.5 and ceiling 100 give 1 row here and 0 in power_bar_rows.
int jump_power_bar_rows(int h, float power, float ceiling) {
    if (ceiling <= 0) return h;
    return clamp_rows(static_cast<long>(h - h * power / ceiling) + 1, h);
}

int player_standing() {
    const int n = n_play < 1 ? 1 : n_play > kTeamCount ? kTeamCount : n_play;
    float best[kTeamCount];
    for (int i = 0; i < n; ++i) {
        best[i] = best_mark(MiVPartida.e[i]);
        debug_log("el mejor del %d es %f", i, static_cast<double>(best[i]));
    }
    // Competitor 0 is compared with the others, and equal bests clear neither flag. A tie for
    // first therefore counts as a win, and so does a field where all have the same best.
    bool top = true, bottom = true;
    for (int i = 1; i < n; ++i) {
        if (best[i] > best[0]) top = false;
        if (best[i] < best[0]) bottom = false;
    }
    if (top) return 0;
    if (bottom) return plat::random15() % 10 < 5 ? 1 : 2;
    debug_log("nada de nada");
    return -1;
}

void show_attempt_mark() {
    if (g_foul) return;
    if (pla_one < 0 || pla_one >= kTeamCount) return;
    const team_record& t = MiVPartida.e[pla_one];
    char* text = g_attempt == 1 ? g_attempt_text1 : g_attempt == 2 ? g_attempt_text2 : g_attempt_text3;
    const int k = g_attempt == 1 ? 1 : g_attempt == 2 ? 2 : 3;
    // text is a pointer, so the size comes from the first array; the three arrays are equally
    // long.
    std::snprintf(text, sizeof g_attempt_text1, "%.2fm", static_cast<double>(t.results[k]));
    update_small_scoreboard(g_event_title, text);
}

void raise_release_angle() {
    if (bTurno) {
        if (!key_map_held(cfg_keys_two[4])) return;
    } else {
        const bool joy = g_input && g_input->joystick_present && g_input->joy_down;
        if (!key_map_held(cfg_keys_one[4]) && !joy) return;
        if (joy) g_joy_angle = 1;
    }
    g_angulo += g_ini_ang_velocidad;
    // The limit is 67.5 degrees in radians. The text truncates, so at the limit it reads 67.
    if (g_angulo > 1.1781125f) g_angulo = 1.1781125f;
    std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(g_angulo * 57.2956f));
}

void update_power_meter() { power_meter(power_bar_rows); }

void update_jump_power_meter() { power_meter(jump_power_bar_rows); }

void tap_power_keys() {
    const int32_t* keys = bTurno ? cfg_keys_two : cfg_keys_one;
    const bool joy = !bTurno && g_input;
    const bool first = key_map_pressed(keys[2]) || (joy && g_input->joy_press0);
    const bool second = key_map_pressed(keys[3]) || (joy && g_input->joy_press1);
    // The two keys must alternate: the first scores when unarmed and arms, the second scores when
    // armed and disarms. Repeating one key adds nothing. Both pressed in one frame score twice
    // from the unarmed state and once from the armed one. The ceiling is applied later by
    // power_meter.
    if (first && !tap_armed_p1) {
        g_fuerza += tap_gain;
        tap_armed_p1 = 1;
    }
    if (second && tap_armed_p1) {
        g_fuerza += tap_gain;
        tap_armed_p1 = 0;
    }
}

void attempt_net_start() {
    net_select_menu_receiver();
    // Only the humans' marks are awaited; the host's computer marks may be
    // stored at any time from now on.
    for (int j = 0; j < num_hum && j < 8; ++j) net_player_results[j][0] = -1;
    net_results_received = 0;
    debug_log("sincronizamos");
    for (int meeting = 0; meeting < 2 && !juego_abortado; ++meeting) {
        // The host sends before it signals its own second arrival, so the data leaves ahead of
        // that signal.
        if (meeting == 1 && g_network && g_network->host) net_send_competition();
        ++net_arrivals;
        net_send_signal(MSG_ARRIVED);
        net_wait_arrivals();
    }
    if (pla_one >= 0 && pla_one < kTeamCount) {
        MiVPartida.e[pla_one].place = 0;
        competitor_athletes[0] = &MiVPartida.e[pla_one].p[0];
    }
    debug_log("seguimos");
}

void attempt_net_abort() {
    if (!juego_abortado) {
        // Set before sending, so a second call goes straight to the barrier; it also ends the
        // meeting loop of attempt_net_start.
        juego_abortado = 1;
        net_send_signal(MSG_ABORT_MENU);
    }
    ++net_arrivals;
    net_send_signal(MSG_ARRIVED);
    net_wait_arrivals();
}
