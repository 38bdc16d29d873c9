/*
 * Carries what a running race needs around its simulation: tuning and ability draws, paired body
 * and shadow models, the booking of arrivals, the HUD panels and the race sounds. Nearly
 * everything meets in race_state, indexed by runner slot, except the arrival texts, which are
 * indexed by finishing order. The tuning has to be loaded before runners come in, because an
 * arrival prints the reaction time drawn there. Each accepted arrival then advances step_count,
 * which decides the place, texts, sound and finish animation of the next one.
 */
#include "events/races/race_core.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_state.h"
#include "game/competition.h"
#include "events/common/effort.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "game/career.h"
#include "platform/random.h"


namespace {
// rand() % s with s the statistic cut to an integer; nothing below 1.
float draw_part(float stat) {
    // For s = 7 the draw is 0 to 6, so the statistic itself is never reached. A zero s skips the
    // modulo, which would otherwise divide by zero.
    const int s = stat >= 1.0f ? int_of(stat) : 0;
    return s > 0 ? static_cast<float>(plat::random15() % s) : 0.0f;
}
}  // namespace

// Order matters: the file values come first, the career factor then scales them in place, and the
// per-runner draws use the scaled results. Each call draws new abilities, so two loads can give
// the same athlete different values.
void race_load_tuning(pack* archive, const race_tuning& t) {
    race_state_t& r = race_state;
    inifile ini(t.ini_name, archive);
    g_cpu_plays = ini.get_int("BASE", "USE_CPU");
    // A negative setting counts as off. The tutorial override comes after this, so it wins over
    // the file.
    if (g_cpu_plays < 0) g_cpu_plays = 0;
    if (tutorial_mode && t.tutorial_forces_cpu) g_cpu_plays = 1;
    (void)ini.get_int("BASE", "USE_TECLADO");
    use_teclado = iControl != 0 ? 1 : 0;
    const athlete_record* first = competitor_athletes[0];
    load_effort_tuning(first ? first->initials : "", t.event_key);
    max_velocidad = ini.get_float("BASE", team_sex == 0 ? "MAX_VELOCIDAD_TIOS" : "MAX_VELOCIDAD_TIAS");
    r.cpu_speed_scale = max_velocidad;
    r.ini_jugadores = ini.get_int("BASE", "JUGADORES");
    (void)ini.get_int("BASE", "REPLAY");
    g_auto_replay = 0;
    r.show_record_replay = 0;
    r.impulse_scale = ini.get_float("BASE", "IMPULSO");
    r.g_ini_vel_velocimetro = ini.get_float("BASE", "VEL_VELOCIMETRO");
    if (game_mode == 1 && t.career_scaling) {
        // The career value is a percentage: 80 gives f = 0.8. Losses and decay shrink along with
        // the gains, so a weaker athlete also loses effort more slowly.
        const float f = career.acceleration * 0.01f;
        max_velocidad *= f;
        r.cpu_speed_scale *= f;
        r.impulse_scale *= f;
        tap_gain *= f;
        green_press_gain *= f;
        red_press_loss *= f;
        effort_decay *= f;
    }
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        const athlete_record* a = competitor_athletes[i];
        if (!a) continue;
        // With e = 20, b = 80 and a scale of 10, the sum is 80 to 99 and the top speed 8.0 to 9.9.
        r.runner_max_speed[i] = (draw_part(a->e_velocidad) + a->b_velocidad) * r.cpu_speed_scale * 0.01f;
        r.runner_impulse[i] = (draw_part(a->e_correr) + a->b_correr) * r.impulse_scale * 0.01f;
        // Better statistics shorten the reaction, in milliseconds: a draw of 0 to 19 plus reflexes
        // of 70 gives 300 down to 110.
        r.runner_reaction[i] = (100.0f - (draw_part(a->e_concentracion) + a->b_reflejos)) * 10.0f;
        MiVPartida.e[i].start_reaction = r.runner_reaction[i];
    }
}

// The second player counts as human in split mode even when g_cpu_plays is set; that flag only
// takes over the first.
bool race_is_human(int slot) {
    return (slot == pla_one && !g_cpu_plays) || (slot == pla_two && split_mode);
}

// Body and shadow restart together, so they show the same pose. Either model may be absent.
void race_set_row(int slot, int row, float frame, float speed) {
    for (complex2* m : {race_state.runner_body[slot], race_state.runner_shadow[slot]}) {
        if (!m) continue;
        m->set_anim(row, 0);
        m->set_frame(frame);
        m->set_speed(speed);
        m->last_motion_frame = -1;
    }
}

// Returns -1 without a body, which keeps that case apart from row 0; race_frame returns 0 there,
// the same as a first frame.
int race_row(int slot) {
    const complex2* b = race_state.runner_body[slot];
    return b ? b->current_anim : -1;
}

float race_frame(int slot) {
    const complex2* b = race_state.runner_body[slot];
    return b ? b->frame : 0.0f;
}

void race_set_speed(int slot, float speed) {
    for (complex2* m : {race_state.runner_body[slot], race_state.runner_shadow[slot]})
        if (m) m->set_speed(speed);
}

// A hidden shadow is skipped and keeps its old pose until a call finds it visible.
void race_sync_shadow(int slot) {
    complex2* b = race_state.runner_body[slot];
    complex2* s = race_state.runner_shadow[slot];
    if (!b || !s || !s->visible) return;
    s->set_rotation(b->angle_x, b->angle_y, b->angle_z);
    s->set_position(b->x, b->y, b->z);
    s->set_anim(b->current_anim, 0);
    s->set_frame(b->frame);
    s->set_speed(b->speed);
}

// Counts in ten-thousandths of a second: 0 min 12 s, 34 hundredths and rest 56 give 123456. A
// float holds such integers exactly up to 16777216, nearly 28 minutes.
float race_result_value(int minutes, int seconds, int hundredths, int rest) {
    return static_cast<float>(((minutes * 60 + seconds) * 100 + hundredths) * 100 + rest);
}

// The zeroed buffers are one byte longer than the copies, which guarantees the terminators. The
// out buffer must hold kNameText bytes; a bad slot or absent athlete leaves just the three spaces.
void race_name_text(char* out, int slot) {
    const athlete_record* a = slot >= 0 && slot < kRunners ? competitor_athletes[slot] : nullptr;
    char initials[4] = {}, name[64] = {};
    if (a) {
        std::memcpy(initials, a->initials, 3);
        std::memcpy(name, a->name, 63);
    }
    std::snprintf(out, kNameText, "%s   %s", initials, name);
}

// Returns the place from 1, or 0 when the slot is invalid, has already arrived or no place is
// left. Setting runner_arrived at once makes repeated calls for a runner harmless.
int race_take_arrival(int slot, const arrival_rules& rules) {
    race_state_t& r = race_state;
    if (slot < 0 || slot >= kRunners || r.runner_arrived[slot]) return 0;
    const int n = r.step_count;
    if (n < 0 || n >= n_play || n >= kRunners) return 0;
    r.runner_arrived[slot] = 1;
    if (n == 0) {
        r.photo_winner = slot;
        // All runners are captured as the winner crosses, because the second arrival is judged by
        // where that runner stood at this moment.
        for (int i = 0; i < kRunners; ++i) {
            photo_pose& p = r.photo_snapshot[i];
            const complex2* b = r.runner_body[i];
            if (!b) {
                p = photo_pose{};
                continue;
            }
            p.x = b->x;
            p.y = b->y;
            p.z = b->z;
            p.row = b->current_anim;
            p.frame = b->frame;
            p.heading = b->angle_y;
        }
    }
    if (n == 1 && rules.photo_finish_possible) {
        // With the winner at x = 100, the second at 99.5 and a photo_gap of 1, the gap of 0.5
        // calls for a photo. Dropping the sign makes the running direction irrelevant.
        const float gap = r.photo_snapshot[r.photo_winner].x - r.photo_snapshot[slot].x;
        if ((gap < 0 ? -gap : gap) < rules.photo_gap) r.photo_finish = 1;
    }
    r.runner_time_min[slot] = static_cast<int16_t>(race_minutes);
    r.runner_time_sec[slot] = static_cast<int16_t>(race_seconds);
    r.runner_time_cs[slot] = static_cast<int16_t>(race_hundredths);
    r.runner_time_tt[slot] = static_cast<int16_t>(race_rest);
    team_record& t = MiVPartida.e[slot];
    t.place = n + 1;
    const int lane = rules.lane >= 1 && rules.lane <= kRunners ? rules.lane : lane_order[slot];
    t.lane = lane;
    t.results[0] = race_result_value(race_minutes, race_seconds, race_hundredths, race_rest);

    std::snprintf(r.arrival_place_text[n], sizeof r.arrival_place_text[n], "%d", n + 1);
    race_name_text(r.arrival_name_text[n], slot);
    // The same 12.3456 s reads 00.12.34 with minutes and 12.34.56 without.
    if (rules.time_with_minutes)
        std::snprintf(r.arrival_time_text[n], sizeof r.arrival_time_text[n], "%02d.%02d.%02d", race_minutes % 100,
                      race_seconds % 100, race_hundredths % 100);
    else
        std::snprintf(r.arrival_time_text[n], sizeof r.arrival_time_text[n], "%02d.%02d.%02d", race_seconds % 100,
                      race_hundredths % 100, race_rest % 100);
    std::snprintf(r.arrival_reaction_text[n], sizeof r.arrival_reaction_text[n], "%.3f",
                  static_cast<double>(r.runner_reaction[slot] * 0.001f));
    // Entry 0 is the winner's time, so later arrivals leave that time on the board.
    if (rules.scoreboard) update_small_scoreboard(g_event_title, r.arrival_time_text[0]);
    std::snprintf(r.arrival_lane_text[n], sizeof r.arrival_lane_text[n], "%d", lane);

    const bool own = (slot == pla_one && !g_cpu_plays) || (slot == pla_two && split_mode);
    if (event_mode == 1 && own) race_play(race_samples[n == 0 ? 21 : (n < 3 ? 22 : 23)]);

    if (n == 0 && rules.record_possible && slot == pla_one) {
        // Ten-thousandths divided by ten are milliseconds, the unit of the record tables.
        // Equalling a record also counts as setting it.
        const float ms = t.results[0] / 10.0f;
        float* wr = team_sex == 1 ? world_records_women : world_records_men;
        const int entry = rules.record_event >= 0 ? rules.record_event : rules.event_id;
        if (entry >= 0 && entry < kEventCount && ms <= wr[entry]) {
            wr[entry] = ms;
            r.record_set = 1;
            format_race_time(r.record_text_world, sizeof r.record_text_world, ms);
        }
    }
    // Raised only after everything above has used n; the last runner home starts the closing
    // timer.
    r.step_count = n + 1;
    if (r.step_count == n_play) {
        r.phase_timer = 5000.0f;
    }
    r.runner_finish_anim[slot] = r.step_count == 1 ? rules.winner_row : rules.others_row;
    return n + 1;
}

// ---- HUD panels ----

namespace {
struct panel {
    float x0, y0, x1, y1;
    bool tint_left;
    float r, g, b;
};
// The tint sits at the outer screen edge, x = 0 or x = 640, and fades to white towards the middle.
const panel k_panels[5] = {
    {0, 16, 432, 40, true, 0, 0.3f, 0},     {0, 413, 432, 437, true, 0.3f, 0.3f, 0.3f},
    {0, 445, 432, 469, true, 0, 0.3f, 0},   {511, 16, 640, 40, false, 0.3f, 0, 0},
    {511, 66, 640, 90, false, 0.3f, 0.3f, 0},
};

vertex corner(float x, float y, float r, float g, float b) {
    vertex v{};
    v.sx = x;
    v.sy = y;
    v.cr = r;
    v.cg = g;
    v.cb = b;
    // The colour is stored twice, as 0 to 1 and as 0 to 255, so 0.3 also becomes 76.5.
    v.r = r * 255.0f;
    v.g = g * 255.0f;
    v.b = b * 255.0f;
    v.fog = 255.0f;
    return v;
}
}  // namespace

void race_hud_panels_create() {
    race_hud_panels_free();
    // Ten triangles are two for each of the five panels; another panel needs a larger count.
    polylist* list = new polylist(10);
    for (const panel& p : k_panels) {
        const float lr = p.tint_left ? p.r : 1, lg = p.tint_left ? p.g : 1, lb = p.tint_left ? p.b : 1;
        const float rr = p.tint_left ? 1 : p.r, rg = p.tint_left ? 1 : p.g, rb = p.tint_left ? 1 : p.b;
        vertex a = corner(p.x0, p.y0, lr, lg, lb), b = corner(p.x1, p.y0, rr, rg, rb);
        vertex c = corner(p.x1, p.y1, rr, rg, rb), d = corner(p.x0, p.y1, lr, lg, lb);
        list->add_triangle(&a, &b, &c);
        list->add_triangle(&a, &c, &d);
    }
    race_state.g_hud_panels = list;
}

void race_hud_panels_draw() {
    if (race_state.g_hud_panels) race_state.g_hud_panels->draw();
}

void race_hud_panels_free() {
    delete race_state.g_hud_panels;
    // Clearing the pointer lets drawing skip the panels and makes a second free harmless.
    race_state.g_hud_panels = nullptr;
}

void (*race_sample_listener)(int32_t sample) = nullptr;

void race_play(int32_t sample, int loop) {
    // The listener hears every request, even with no sound engine or a negative sample; race_stop
    // does not report to it.
    if (race_sample_listener) race_sample_listener(sample);
    if (g_sound && sample >= 0) g_sound->play(sample, loop);
}

void race_stop(int32_t sample) {
    if (g_sound && sample >= 0) g_sound->stop(sample);
}
