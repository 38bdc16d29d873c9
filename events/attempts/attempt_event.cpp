/*
 * Skeleton shared by events of three attempts: attempt_init builds the scene from an attempt_event
 * table and its family, attempt_loop runs one frame, and attempt_end tears it all down. While
 * g_live is set, the loop calls the event's step hook, which moves g_attempt_state along until
 * attempt_action_end closes the action; the loop then waits for input, counts the attempt and
 * starts the next. Captured records in g_frame_buffer feed the replay file and the viewer, which
 * runs with g_live at 0. The state is global, so one event runs at a time, and g_event must be set
 * before the helpers are called.
 */
#include "events/attempts/attempt_event.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/render/renderer.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/pipeline.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/common/background_runners.h"
#include "game/competition.h"
#include "events/common/effort.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/radar.h"
#include "events/common/reaction.h"
#include "events/common/replay_file.h"
#include "events/common/replay_viewer.h"
#include "events/common/sound_banks.h"
#include "events/common/tutorial.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/career.h"
#include "game/archives.h"
#include "platform/random.h"

int32_t g_attempt_state = 0;
// Set when a new record has been saved. It makes the loop open the viewer before the next attempt,
// and attempt_setup clears it again.
int32_t g_record_view = 0;
int32_t g_camera_mode = 13;
float g_cpu_angulo = 0, g_cpu_ajuste = 0;
float g_ini_len_jump = 1000.0f, g_ini_ang_init = 0.3491f, g_ini_vel_velocimetro = 0.35f;
float g_ini_max_fuerza_cpu = 30.0f, g_ini_cpu_angulo = 0, g_ini_cpu_maxdis = 0;
int32_t g_clap_timer = 0, g_clap_interval = 1000;
float g_needle_angle = 0;
char g_attempt_label[48] = {};
char g_foul_text[32] = {};
char g_standing_names[8][32] = {};
char g_standing_marks[8][3][10] = {};
// Starts as the world record for the event and rises with a better mark made here, so a second
// record in the same event has to beat the first.
float g_event_record = 0;

attempt_scene g_scene;
const attempt_event* g_event = nullptr;

namespace {
// the base, then animations 0 idle, 1 standing, 2 the walk, 3 measuring
const char* const k_throw_judge_clips[] = {"jqmide.o3d", "jqmide.o3d", "jqmide1.o3d", "jqmide2.o3d", "jqmide3.o3d"};
}  // namespace

// Supplies the values for event rows that hold k_family_value, and serves as the family of an
// event that names none. The values go by position and must follow the order of attempt_family's
// fields.
const attempt_family k_jump_family = {
    load_jump_sounds, free_jump_sounds, jump_common_samples, 4, 1, 1, 9, 11, 0, 28.6478f, 3, 1000, 3, 5, 6,
    nullptr, "fajuez.o3d", nullptr, 0, 1, 1, 0,
};
const attempt_family k_throw_family = {
    load_throw_sounds, free_throw_sounds, throw_common_samples, 5, 0, 0, 6, 7, 1, 57.2956f, 3, 3, 3, 3, -1,
    "figurant.dat", "jqmide.o3d", k_throw_judge_clips, 5, 0, 0, 1,
};

namespace {
int32_t g_control_before_turn = -1;  // the control setting player two's turn put aside
// The range events load no common samples; -1 in all eight slots makes attempt_init skip its
// frequency changes.
int32_t k_no_samples[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
void no_sounds() {}
}  // namespace
const attempt_family k_range_family = {
    no_sounds, no_sounds, k_no_samples, 0, 0, 0, 7, 9, 0, 57.2956f, 4, 4, 4, 4, -1,
    nullptr, "", nullptr, 0, 0, 0, 0,
};

const attempt_family& attempt_family_of(const attempt_event& ev) { return ev.family ? *ev.family : k_jump_family; }

// The event's own target comes first; the athlete is used when there is no hook or the hook gives
// null. The result is null while no athlete exists.
complex2* attempt_camera_target() {
    complex2* t = g_event && g_event->camera_target ? g_event->camera_target() : nullptr;
    return t ? t : g_scene.athlete;
}
// Holds cap records of record_size bytes, one after another. Frame k starts at k * record_size, so
// with 96-byte records frame 10 starts at byte 960.
std::vector<uint8_t> g_frame_buffer;

namespace {

constexpr int kEsc = 0x01, kSpace = 0x39, kF1 = 0x3B, kF11 = 0x57, kF12 = 0x58, kM = 50;
int32_t g_title_texts[16];
int g_title_text_count = 0;
std::unique_ptr<pack> g_model_pack;
int32_t g_bitmaps[24];
int g_bitmap_count = 0;
char g_record_text[16] = {}, g_olympic_text[16] = {}, g_name_line[80] = {};

void trace(const char* where, int step) {
    if (step < 0)
        debug_log("%s%s %s", where, g_event->word, "INIT");
    else
        debug_log("%s%s P%d", where, g_event->word, step);
}

// Notes a loaded bitmap for attempt_end to unload and returns it unchanged, so a load call can be
// wrapped in place. Negative handles pass through without being noted.
int keep_bitmap(int b) {
    if (b >= 0 && g_bitmap_count < 24) g_bitmaps[g_bitmap_count++] = b;
    return b;
}

// A picture of a pack as a sprite (hidden unless shown); -1 when the member is missing.
int sprite_of(const char* file, pack* p, int x, int y, int anchor, int* bitmap = nullptr) {
    if (!p || p->member_size(file) == 0) {
        debug_log("falta %s", file);
        return -1;
    }
    const int b = keep_bitmap(sys->load_bmp(file, p, 0));
    if (bitmap) *bitmap = b;
    const int s = sys->add_sprite(b, x, y, anchor);
    sys->show_sprite(s, 0);
    return s;
}

void add_title_text(int x, int y, const char* text, int font, int flags) {
    const int t = sys->add_text(x, y, text, font, flags);
    if (t >= 0 && g_title_text_count < 16) g_title_texts[g_title_text_count++] = t;
}

// Attempts count from 1. A team or attempt out of range reads as 0, the same as having no mark, so
// callers need no checks of their own.
float mark_of(int team, int attempt) {
    if (team < 0 || team >= kTeamCount || attempt < 1 || attempt > 3) return 0;
    return MiVPartida.e[team].results[attempt];
}

// True just for one person playing on this machine. The standings, the reaction, the record test
// and the saving of replays in this skeleton depend on it.
bool human_local_attempt() { return !split_mode && !network_game && !g_cpu_plays; }

const float* world_records() { return team_sex ? world_records_women : world_records_men; }
const float* olympic_records() { return team_sex ? olympic_records_women : olympic_records_men; }

const attempt_family& fam() { return attempt_family_of(*g_event); }
int row_or_family(int row, int family) { return row == k_family_value ? family : row; }
int over_state_of() { return row_or_family(g_event->over_state, fam().over_state); }
int reaction_state_of() { return row_or_family(g_event->reaction_state, fam().reaction_state); }

// The tutorial's demonstration: an event with a tutorial section, started from the tutorial.
bool demonstration() { return tutorial_mode && g_event && g_event->tutorial_section; }

// The computer's power and angle from the played athlete's statistics; a
// random term is rand() % n of the statistic truncated, the statistic itself when n is 0.
float random_term(float stat) {
    // A statistic of 35.8 gives n = 35 and a random whole number from 0 to 34; a statistic of 0.4
    // gives n = 0 and comes back as 0.4. The check for a finite value comes before the conversion,
    // which is undefined for NaN or infinity.
    const int n = std::isfinite(stat) ? static_cast<int>(stat) : 0;
    return n > 0 ? static_cast<float>(plat::random15() % n) : (std::isfinite(stat) ? stat : 0);
}
void computer_values() {
    const athlete_record* a = competitor_athletes[0];
    if (!a) return;
    g_cpu_fuerza = (a->b_fuerza + a->b_lanzamiento + random_term(a->e_fuerza)) * g_ini_max_fuerza_cpu * 0.01f;
    // A higher statistic gives a smaller angle: with a random part of 20 and b_lanzamiento 30,
    // half of g_ini_cpu_angulo remains, since 100 - 50 = 50 percent.
    g_cpu_angulo = (100 - (random_term(a->e_concentracion) + a->b_lanzamiento)) * g_ini_cpu_angulo * 0.01f;
    if (!std::isfinite(g_cpu_fuerza)) g_cpu_fuerza = 0;
    if (!std::isfinite(g_cpu_angulo)) g_cpu_angulo = 0;
    debug_log("Corredor %.48s", a->name);
    debug_log("CPU_FUERZA %f", static_cast<double>(g_cpu_fuerza));
    debug_log("CPU_ANGULO %f", static_cast<double>(g_cpu_angulo * 28.6478f));
}

// With on at 0 everything here is hidden. Otherwise the flag and attempt marks show outside the
// demonstration, and the power and angle pictures show for a human player. The foul picture can be
// hidden here but not shown, since a foul decides that. The dial also needs keyboard mode to be
// off.
void set_live_pictures(int on) {
    const bool human = on && !g_cpu_plays;
    const int marks = on && !demonstration() ? 1 : 0;
    show_picture(g_scene.spr_flag, marks);
    for (int k = 0; k < 3; ++k) show_picture(g_scene.spr_marker[k], marks);
    show_picture(g_scene.spr_power, human);
    show_picture(g_scene.spr_angle1, human);
    show_picture(g_scene.spr_angle2, human);
    if (!on) show_picture(g_scene.spr_foul, 0);
    const bool dial = human || (on && demonstration() && g_event->demo_dial);
    if (g_radar) g_radar->show(dial && use_teclado == 0 ? 1 : 0);
}

void viewer_extras(int on) {
    if (g_event->viewer_extras) g_event->viewer_extras(on);
}

void leave_event() { RetornaPrueba(); }

}  // namespace

// ------------------------------------------------------------------ helpers

char* attempt_text(int attempt) {
    // Numbers below 1 give the first text and those above 3 the third, so the caller gets a usable
    // buffer in every case.
    return attempt <= 1 ? g_attempt_text1 : attempt == 2 ? g_attempt_text2 : g_attempt_text3;
}

void format_mark(char* out, size_t size, const char* format, float mark) {
    if (!out || size == 0) return;
    // A mark that is NaN or infinite prints as 0, and a text too long for the caller's buffer is
    // cut and still ends with a zero byte.
    if (!std::isfinite(mark)) mark = 0;
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, format, static_cast<double>(mark));
    std::snprintf(out, size, "%s", tmp);
}

// Converting a float outside the range of int is undefined, so large values stop at two thousand
// million: 3.0e9 returns 2000000000. Fractions are dropped, so 9.9 gives 9, and a value that is
// not finite counts as 0.
int points_of(float points) {
    if (!std::isfinite(points)) return 0;
    if (points > 2.0e9f) return 2000000000;
    if (points < -2.0e9f) return -2000000000;
    return static_cast<int>(points);
}

void format_points(char* out, size_t size, const char* format, float points) {
    if (!out || size == 0) return;
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, format, points_of(points));
    std::snprintf(out, size, "%s", tmp);
}

// Starting from 0 means an athlete without marks has a best of 0. fmax returns the other operand
// when one is NaN, so a bad mark does not spoil the best.
float best_upto(int i, int last) {
    float b = 0;
    for (int k = 1; k <= last && k <= 3; ++k) b = std::fmax(b, mark_of(i, k));
    return b;
}

bool attempt_over_input() {
    const bool mouse = g_input && g_input->mouse_buttons != 0;
    const bool joy = g_input && g_input->joystick_present && g_input->joy_down;
    return mouse || key_map_pressed(cfg_keys_one[2]) || key_map_pressed(cfg_keys_one[4]) ||
           key_map_pressed(cfg_keys_two[4]) || joy;
}

// ------------------------------------------------------------------ tuning

void attempt_load_ini() {
    // The settings come out of the event's own pack, so attempt_init has to create event_pack
    // before calling this.
    inifile ini("basicos.ini", g_scene.event_pack);
    (void)ini.get_int("BASE", "USE_TECLADO");
    (void)ini.get_int("BASE", "REPLAY");
    g_ini_len_jump = ini.get_float("BASE", "LEN_JUMP");
    g_ini_ang_init = ini.get_float("BASE", "ANG_INIT");
    g_ini_ang_velocidad = ini.get_float("BASE", "ANG_VELOCIDAD");
    g_ini_vel_velocimetro = ini.get_float("BASE", "VEL_VELOCIMETRO");
    g_ini_max_fuerza = ini.get_float("BASE", team_sex ? "MAX_FUERZA_TIAS" : "MAX_FUERZA_TIOS");
    g_ini_max_fuerza_cpu = g_ini_max_fuerza;
    g_ini_cpu_angulo = ini.get_float("BASE", "CPU_ANGULO");
    g_ini_cpu_maxdis = ini.get_float("BASE", "CPU_MAXDIS");
    g_auto_replay = 0;
    g_record_view = 0;
    if (demonstration()) g_cpu_plays = 1;  // the computer performs the attempt
    const athlete_record* a = competitor_athletes[0];
    load_effort_tuning(a ? a->initials : "ESP", g_event->country_key);
    // The keyboard mode follows the control setting before player two's
    // turn forces the keyboard.
    use_teclado = iControl != 0 ? 1 : 0;
    g_control_before_turn = -1;
    if (!split_mode) {
        bTurno = 0;
    } else if (bTurno) {
        // Only for this turn: the End gives the player's setting back, so
        // later events (and the saved settings) keep the mouse.
        g_control_before_turn = iControl;
        iControl = 1;
    }
    // Scaling comes last, because reading the settings afterwards would undo it. The factor runs
    // from one half up: a career value of 0 gives 0.5, 60 gives 0.8 and 100 gives 1.0. The human
    // and computer maximums get the same factor.
    if (game_mode == 1 && g_event->career_scaling) {
        const float v = g_event->career_scaling == 1 ? career.jump : career.strength;
        const float k = (v * 0.5f + 50.0f) * 0.01f;
        g_ini_max_fuerza *= k;
        g_ini_max_fuerza_cpu *= k;
        tap_gain *= k;
        green_press_gain *= k;
        red_press_loss *= k;
        effort_decay *= k;
    }
}

// ------------------------------------------------------------------ panels

void attempt_hud_panels() {
    // A rectangle in layout units with a colour fade from side to side. dark_left says which side
    // carries r, g, b; the other side is white.
    struct band {
        float x0, y0, x1, y1;
        bool dark_left;
        float r, g, b;
    };
    const band bands[6] = {{0, 16, 432, 40, true, 0, 0.3f, 0},       {0, 413, 432, 437, true, 0.3f, 0.3f, 0.3f},
                           {0, 445, 432, 469, true, 0, 0.3f, 0},      {511, 16, 640, 40, false, 0.3f, 0, 0},
                           {511, 66, 640, 90, false, 0.3f, 0.3f, 0}, {0, 50, 200, 118, true, 0.3f, 0, 0}};
    polylist* l = g_scene.hud_panels;
    if (!l) return;
    // The list is kept and drawn again every live frame, so without clearing it a second call
    // would stack the same bands on top of the first.
    l->clear();
    for (const band& b : bands) {
        vertex v[4] = {};
        const float xs[4] = {b.x0, b.x1, b.x1, b.x0}, ys[4] = {b.y0, b.y0, b.y1, b.y1};
        for (int i = 0; i < 4; ++i) {
            v[i].sx = xs[i] * g_scale_x;
            v[i].sy = ys[i] * g_scale_y;
            // True at the left corners when dark_left is set and at the right corners when it is
            // not. The band from 511 to 640 has it false, so its corners at 640 get the colour and
            // those at 511 are white.
            const bool dark = (xs[i] == b.x0) == b.dark_left;
            v[i].r = dark ? b.r : 1;
            v[i].g = dark ? b.g : 1;
            v[i].b = dark ? b.b : 1;
        }
        // Both triangles share the diagonal from corner 0 to corner 2 and together fill the
        // rectangle.
        l->add_triangle(&v[0], &v[1], &v[2]);
        l->add_triangle(&v[0], &v[2], &v[3]);
    }
}

void attempt_title_panel() {
    // The texts of the attempt before are taken away first; otherwise each new attempt would lay
    // another set over the old one.
    for (int i = 0; i < g_title_text_count; ++i) sys->remove_text(g_title_texts[i]);
    g_title_text_count = 0;
    const char* title = language_ini ? language_ini->get_string(g_event->section, "TITULO") : "";
    const char* foul = language_ini ? language_ini->get_string(g_event->section, "FALTA") : "";
    std::snprintf(g_event_title, sizeof g_event_title, "%s", title ? title : "");
    std::snprintf(g_foul_text, sizeof g_foul_text, "%s", foul ? foul : "");
    // The demonstration shows the tutorial's title and nothing else, so name, attempt and record
    // texts are skipped.
    if (demonstration()) {
        std::snprintf(g_event_title, sizeof g_event_title, "%s", tutorial_title);
        add_title_text(16, 15, g_event_title, 0, 0);
        return;
    }
    add_title_text(16, 15, g_event_title, 0, 0);
    const athlete_record* a = competitor_athletes[0];
    std::snprintf(g_name_line, sizeof g_name_line, "%s   %.48s", a ? a->initials : "", a ? a->name : "");
    add_title_text(80, 412, g_name_line, 2, 0);
    add_title_text(16, 444, g_attempt_label, 0, 0);
    if (!g_event->title_records) {
        add_title_text(25, 50, g_attempt_text1, 0, 0);
        add_title_text(25, 70, g_attempt_text2, 0, 0);
        add_title_text(25, 90, g_attempt_text3, 0, 0);
        return;
    }
    const int ev = g_event->event_id;
    // the event's own copy: a record set in this event shows at once
    format_mark(g_record_text, sizeof g_record_text, "%.2f", g_event_record);
    format_mark(g_olympic_text, sizeof g_olympic_text, "%.2f", olympic_records()[ev]);
    add_title_text(590, 15, "RM", 1, 0);
    add_title_text(510, 40, g_record_text, 1, 0);
    add_title_text(590, 65, "RO", 1, 0);
    add_title_text(510, 90, g_olympic_text, 1, 0);
    add_title_text(25, 50, g_attempt_text1, 0, 0);
    add_title_text(25, 70, g_attempt_text2, 0, 0);
    add_title_text(25, 90, g_attempt_text3, 0, 0);
}

// ------------------------------------------------------------------ standings

namespace {
// Room for eight rows, each with one name and up to three marks; attempt_results_table keeps its
// athlete and attempt counts within that.
int32_t g_standing_items[8 * 4];
int g_standing_item_count = 0;

// Text items are removed before their name and mark buffers are blanked to a single space. It may
// be called with no table on screen: the item count is then 0 and the panel is tested for null.
void clear_standings() {
    for (int i = 0; i < g_standing_item_count; ++i) sys->remove_text(g_standing_items[i]);
    g_standing_item_count = 0;
    for (auto& n : g_standing_names) std::snprintf(n, sizeof n, " ");
    for (auto& row : g_standing_marks)
        for (auto& m : row) std::snprintf(m, sizeof m, " ");
    if (g_scene.results_panel) g_scene.results_panel->clear();
    show_picture(g_scene.spr_standings, 0);
}
}  // namespace

void attempt_results_table() {
    if (g_foul) show_picture(g_scene.spr_foul, 0);
    clear_standings();
    if (g_scene.results_panel) {
        vertex v[4] = {};
        const float xs[4] = {106, 534, 534, 106}, ys[4] = {136, 136, 344, 344};
        for (int i = 0; i < 4; ++i) {
            v[i].sx = xs[i] * g_scale_x;
            v[i].sy = ys[i] * g_scale_y;
            v[i].r = v[i].g = v[i].b = 0.5f;
        }
        g_scene.results_panel->add_triangle(&v[0], &v[1], &v[2]);
        g_scene.results_panel->add_triangle(&v[0], &v[2], &v[3]);
    }
    show_picture(g_scene.spr_standings, 1);
    // Both limits follow from the arrays: best and the standing rows hold eight athletes, and a
    // row has three marks.
    const int n = n_play < 1 ? 1 : n_play > 8 ? 8 : n_play;
    const int last = g_attempt < 1 ? 1 : g_attempt > 3 ? 3 : g_attempt;
    float best[8];
    // The bests of all athletes are collected before the first place is asked for, since
    // best_place ranks one athlete against the whole array.
    for (int i = 0; i < n; ++i) best[i] = best_upto(i, last);
    for (int i = 0; i < n; ++i) {
        // The place is also the row, counted from 1, so athletes with equal bests still need
        // different places; with the same one they would write into the same buffers. Place 3 goes
        // to y = 148 + 44 = 192, with its marks at x = 290, 375 and 460.
        const int p = best_place(best, n, i);
        MiVPartida.e[i].place = p;
        // Without a competitor record the first member of the team stands in for the name.
        const athlete_record& a = competitor_athletes[i] ? *competitor_athletes[i] : MiVPartida.e[i].p[0];
        // The name is copied at full field width with a zero added, so a name that fills its field
        // still ends properly.
        char name[sizeof a.name + 1];
        std::memcpy(name, a.name, sizeof a.name);
        name[sizeof a.name] = 0;
        char line[128];
        std::snprintf(line, sizeof line, "%s %.3s", name, a.initials);
        std::snprintf(g_standing_names[p - 1], sizeof g_standing_names[0], "%s", line);
        const int y = 148 + 22 * (p - 1);
        g_standing_items[g_standing_item_count++] = sys->add_text(130, y, g_standing_names[p - 1], 2, 0);
        for (int k = 1; k <= last; ++k) {
            char* m = g_standing_marks[p - 1][k - 1];
            const float v = mark_of(i, k);
            // Integer events print 0 as a number. In the others a mark below 0.001 means no valid
            // attempt and shows the foul text.
            if (g_event->integer_marks)
                format_points(m, sizeof g_standing_marks[0][0], "%d", v);
            else if (v < 0.001f)
                std::snprintf(m, sizeof g_standing_marks[0][0], "%s", g_foul_text);
            else
                format_mark(m, sizeof g_standing_marks[0][0], "%.2f", v);
            g_standing_items[g_standing_item_count++] = sys->add_text(290 + 85 * (k - 1), y, m, 2, 0);
        }
    }
}

// ------------------------------------------------------------------ replay file

int attempt_save_replay() {
    const int me = pla_one < 0 || pla_one >= kTeamCount ? 0 : pla_one;
    char name[sizeof MiVPartida.e[0].name + 1];
    std::memcpy(name, MiVPartida.e[me].name, sizeof MiVPartida.e[0].name);
    name[sizeof MiVPartida.e[0].name] = 0;
    char mark[24];
    if (g_event->integer_marks)
        format_points(mark, sizeof mark, g_event->mark_format, mark_of(me, g_attempt));
    else
        format_mark(mark, sizeof mark, g_event->mark_format, mark_of(me, g_attempt));
    char title[160];
    std::snprintf(title, sizeof title, "%s/%s/%s", g_event_title, name, mark);
    // Cuts from the end, so the mark is lost first and the event's title last. A title_cut of 51
    // leaves 51 characters.
    if (static_cast<int>(std::strlen(title)) > g_event->title_cut) title[g_event->title_cut] = 0;
    const int n = write_replay(title, current_event, g_estadio, g_frame_buffer.data(), g_num_frames,
                               g_event->record_size);
    debug_log("grabada repeticion %d", n);
    return n;
}

// ------------------------------------------------------------------ attempt set-up

void attempt_setup() {
    g_clap_interval = 1000;
    g_clap_timer = 0;
    g_record_view = 0;
    // the runners behind the pit head for one key of their lanes
    if (iFigurantes) scatter_background_runners();
    // The table is built when an attempt ends, so the first attempt has none to clear.
    if (g_attempt > 1 && !network_game && !split_mode) clear_standings();
    attempt_title_panel();
    complex2* models[4] = {g_scene.athlete, g_scene.twin, g_scene.judge, g_scene.judge_shadow};
    for (complex2* m : models)
        if (m) {
            m->set_anim(1, 0);
            m->set_frame(0);
            m->set_speed(1.0f);
        }
    if (g_scene.judge) g_scene.judge->set_visible(iFigurantes ? 1 : 0);
    if (g_scene.judge_shadow) g_scene.judge_shadow->set_visible(iFigurantes && cfg_shadows ? 1 : 0);
    if (g_scene.twin) g_scene.twin->set_visible(cfg_shadows ? 1 : 0);
    show_picture(g_scene.spr_foul, 0);
    if (demonstration()) computer_values();
    if (!g_camera_locked) g_camera_mode = 13;
    g_angulo = g_ini_ang_init;
    std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(g_angulo * fam().angle_degrees));
    const char* label = g_event->label_section ? g_event->label_section : g_event->section;
    const char* intento = language_ini ? language_ini->get_string(label, "INTENTO") : "";
    std::snprintf(g_attempt_label, sizeof g_attempt_label, "%.32s  %d", intento ? intento : "", g_attempt);
    g_fuerza = 0;
    if (sys && g_power_bar >= 0) {
        int pitch = 0, h = 0, bits = 0;
        if (uint16_t* px = sys->lock_bmp(g_power_bar, &pitch, &h, &bits)) {
            // Empties the power bar for the new attempt. The size treats pitch as pixels of 16
            // bits, not bytes: a pitch of 32 and a height of 100 clear 6400 bytes. If the bitmap
            // cannot be locked, the bar is left as it is.
            std::memset(px, 0, static_cast<size_t>(pitch) * static_cast<size_t>(h) * sizeof(uint16_t));
            sys->unlock_bmp(g_power_bar);
        }
    }
    // Skipped in the viewer, where attempt_enter_viewer has control of these pictures.
    if (g_live) set_live_pictures(1);
    tap_armed_p1 = 0;
    g_recording = 1;
    // the event's own placement comes last: it may change any default above
    // (the camera, the angle) or the one the demonstration set
    if (g_event->place) g_event->place();
    // Formed a second time because the place hook may have changed g_angulo. An angle of 0.3491
    // with an angle_degrees of 57.2956 makes 20.002, which prints as 20.
    std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(g_angulo * fam().angle_degrees));
}

// ------------------------------------------------------------------ end of the action

void attempt_action_end() {
    if (g_scene.athlete) g_scene.athlete->set_speed(0);
    if (g_scene.twin) g_scene.twin->set_speed(0);
    // Kept between 1 and cap, so a replay has at least one frame and does not reach past the
    // buffer.
    g_num_frames = static_cast<int16_t>(cnt_frame + g_event->end_frame_offset);
    if (g_num_frames < 1) g_num_frames = 1;
    if (g_num_frames > g_event->cap) g_num_frames = static_cast<int16_t>(g_event->cap);
    g_attempt_state = over_state_of();
    g_recording = 0;
    if (!human_local_attempt()) return;
    // The reaction belongs to the third attempt alone, and just where row or family names a state
    // for it. A standing of -1 means there is none, and the standings table is shown as after the
    // other attempts.
    if (event_mode == 1 && g_attempt == 3 && reaction_state_of() >= 0) {
        const int r = g_event->standing ? g_event->standing() : player_standing();
        if (r != -1) {
            load_reaction(g_scene.athlete_anims, g_scene.athlete, g_scene.twin, g_event->reaction_slot, r,
                          g_event->reaction_look, g_event->reaction_cam, g_event->reaction_placement,
                          g_event->reaction_variant);
            // Replaces the over state set above, so the loop waits for the reaction to finish
            // instead of for a key alone.
            g_attempt_state = reaction_state_of();
            if (g_radar) g_radar->show(0);
            return;
        }
    }
    if (!tutorial_mode) attempt_results_table();
}

// ------------------------------------------------------------------ viewer

namespace {
int leave_viewer();
}  // namespace

// Entered from attempt_init for a replay file and from attempt_loop after a record. With g_live at
// 0 the loop neither steps the event nor records, and the athlete's pose comes from stored records
// through the apply hook.
void attempt_enter_viewer() {
    g_live = 0;
    for (int i = 0; i < g_title_text_count; ++i) sys->remove_text(g_title_texts[i]);
    g_title_text_count = 0;
    clear_standings();
    if (g_scene.txt_angle >= 0) sys->remove_text(g_scene.txt_angle);
    // The -1 tells leave_viewer_to_live that the angle text is gone and has to be made again.
    g_scene.txt_angle = -1;
    set_live_pictures(0);
    if (g_record_view) {
        // The record's replay starts on a black screen, over the whole display.
        const int32_t clearing = sys->clearing_enabled;
        const int32_t colour = sys->clear_color;
        sys->clearing_enabled = 1;
        sys->set_clear_color(0);
        sys->clear();
        sys->present();
        // The black picture is shown once; both clearing settings then go back, so the frames
        // after it are drawn as before.
        sys->clearing_enabled = clearing;
        sys->clear_color = colour;
        if (g_pipeline1)
            g_pipeline1->set_clip(0.0f, 0.0f, 1.0f, static_cast<float>(sys->width), static_cast<float>(sys->height),
                                  1.0f);
    }
    // The viewer's pictures are made now: a reaction before a record has
    // removed every sprite.
    replay_viewer_hooks hooks;
    // Turns the viewer's frame number into the address of a record: frame 3 of 96-byte records
    // starts at byte 288. It captures nothing and reads g_event and the buffer at the time of the
    // call, so both must outlive the viewer.
    hooks.apply = [](int frame) {
        if (g_event->apply && !g_frame_buffer.empty())
            g_event->apply(g_frame_buffer.data() + static_cast<size_t>(frame) * g_event->record_size);
    };
    hooks.leave = leave_viewer;
    // The viewer gets the address and not the value, so a change it makes reaches the place_camera
    // call in the loop.
    hooks.camera_mode = row_or_family(g_event->viewer_camera_cycle, fam().viewer_camera_cycle) ? &g_camera_mode : nullptr;
    hooks.capacity = g_event->cap;
    replay_viewer_open(g_scene.event_pack, hooks, replay_mode != 0, 64);
    // The view of a fresh record may skip its lead-in, provided the recording is longer than that;
    // a replay file is shown from its start.
    if (g_record_view && !replay_mode && g_event->record_first_frame < g_num_frames)
        cnt_frame = static_cast<int16_t>(g_event->record_first_frame);
    viewer_extras(1);
}

namespace {
// Undoes attempt_enter_viewer and starts the next attempt from state 0 with an empty recording.
// The event's hook comes last, so a camera it chooses replaces 13.
void leave_viewer_to_live() {
    g_live = 1;
    replay_viewer_close();
    viewer_extras(0);
    set_live_pictures(1);
    if (g_scene.txt_angle < 0 && !g_cpu_plays && g_event->angle_text) g_scene.txt_angle = sys->add_text(564, 424, g_angle_text, 3, 0);
    g_attempt_state = 0;
    cnt_frame = 0;
    if (!g_camera_locked) g_camera_mode = 13;
    if (g_event->attempt_over) g_event->attempt_over();
}

// Button 6: a replay file ends the event; the record view goes on to the
// next attempt, or ends the event after the third.
int leave_viewer() {
    if (g_event->viewer_leave_spline) {
        // camera_state outlives the viewer, so without this a later spline would go on from the
        // point reached here.
        camera_state.spline_t = 0;
        camera_state.spline_segment = 0;
    }
    if (replay_mode) {
        leave_event();
        return 0;
    }
    // Counts the attempt whose record was just shown: after the third the number becomes 4 and the
    // event ends. The return value tells the viewer's caller whether the event goes on.
    ++g_attempt;
    if (g_attempt >= 4) {
        leave_event();
        return 0;
    }
    leave_viewer_to_live();
    return 1;
}
}  // namespace

int attempt_viewer_frame() { return replay_viewer_frame(); }

// ------------------------------------------------------------------ Init

int attempt_init(const attempt_event& ev) {
    g_event = &ev;
    trace("Init", -1);
    // Made at full size once, so capture can write by offset without the buffer growing. Archery's
    // 4500 records of 96 bytes take 432000 bytes.
    g_frame_buffer.assign(static_cast<size_t>(ev.cap) * ev.record_size, 0);
    replay_header h{};
    if (replay_mode) {
        std::vector<uint8_t> frames;
        const bool ok = read_replay(replay_number, ev.record_size, ev.cap, &h, &frames);
        const int count = static_cast<int>(frames.size() / static_cast<size_t>(ev.record_size));
        char name[32];
        replay_name(replay_number, name, sizeof name);
        // The tests run from left to right, so header and frames are looked at after the read has
        // succeeded, and the records are checked when there is at least one.
        if (!ok || h.event != ev.event_id || !replay_venue_fits(ev.event_id, h.venue_in_file) || count < 1 ||
            !replay_records_accepted(frames.data(), count, static_cast<size_t>(ev.record_size), ev.valid, name)) {
            debug_log("repeticion %d no valida para %s", replay_number, ev.word);
            // nothing is loaded: the first frame returns without booking
            g_scene = attempt_scene{};
            g_num_frames = 0;
            // Both callbacks take the place of attempt_loop and attempt_end, which would work on a
            // scene that was not built.
            g_screen_loop = [] {
                event_aborted = 1;
                RetornaPrueba();
                return 0;
            };
            g_screen_end = [] { g_frame_buffer.clear(); };
            return 1;
        }
        // The buffer holds cap records and read_replay was given the same cap, so the frames fit.
        std::memcpy(g_frame_buffer.data(), frames.data(), frames.size());
        // Frame counts are 16 bits wide, so an event's cap has to stay within 32767.
        g_num_frames = static_cast<int16_t>(count);
        cnt_frame = 0;
        g_estadio = h.venue;
    }
    trace("Init", 2);
    g_scene = attempt_scene{};
    g_live = 1;
    g_viewer.playing = 0;
    g_viewer.cam_hold = 0;
    g_clap_interval = 1000;
    g_clap_timer = 0;
    g_event_record = world_records()[ev.event_id];
    open_loading_bar();
    if (replay_mode) {
        set_venue(h.venue);
        replay_check_athletes(1);
    } else {
        choose_venue();
    }
    if (tutorial_mode && ev.tutorial_section) prepara_cuadro_texto(ev.tutorial_section);
    if (iFigurantes && attempt_family_of(ev).jump_extras) create_background_runners(4);
    g_camera_locked = 0;
    g_scene.results_panel = new polylist(12);
    g_scene.hud_panels = new polylist(12);
    draw_loading_bar(0.4f);
    g_scene.sand_sound =
        g_sound && row_or_family(ev.sand_sample, attempt_family_of(ev).sand_sample) ? g_sound->load("carena.wav", sounds_pack) : -1;
    g_screen_loop = attempt_loop;
    g_screen_end = attempt_end;
    trace("Init", 7);
    g_scene.event_pack = new pack(ev.event_pack);
    const attempt_family& family = attempt_family_of(ev);
    // A family may keep its judge in an archive of its own; otherwise the event's pack is used.
    // The archive is needed until the judge's clips and both models are made, and is released
    // after that.
    std::unique_ptr<pack> judge_archive;
    if (family.judge_archive) judge_archive = std::make_unique<pack>(family.judge_archive);
    pack* jp = judge_archive ? judge_archive.get() : g_scene.event_pack;
    const char* const* judge_clips = family.judge_clips ? family.judge_clips : ev.judge_clips;
    // The count must come from the same source as the clip list, or the loop below would run past
    // the end of a shorter one.
    const int judge_clip_count = family.judge_clips ? family.judge_clip_count : ev.judge_clip_count;
    if (judge_clip_count > 0) {
        g_scene.judge_anims = new animlib();
        g_scene.judge_anims->load_base(judge_clips[0], jp);
        for (int i = 1; i < judge_clip_count; ++i) g_scene.judge_anims->add_anim(judge_clips[i], jp, 0);
    }
    g_scene.athlete_anims = new animlib();
    g_scene.athlete_anims->load_base(ev.athlete_clips[0], g_scene.event_pack);
    // The event's own keep_root counts just where the family allows it; elsewhere the value is 1.
    const int keep_root = family.row_keep_root ? ev.keep_root : 1;
    for (int i = 1; i < ev.athlete_clip_count; ++i)
        g_scene.athlete_anims->add_anim(ev.athlete_clips[i], g_scene.event_pack, keep_root);
    for (int r = 0; r < ev.step_rows; ++r) g_scene.athlete_anims->root_to_deltas(r);
    if (ev.prepare_anims) ev.prepare_anims();
    // Has to come before the pictures and texts further down, because it sets g_cpu_plays for the
    // demonstration and they depend on it.
    attempt_load_ini();
    attempt_hud_panels();
    draw_loading_bar(0.55f);
    if (network_game) attempt_net_start();
    trace("Init", 10);
    athlete_record* a = competitor_athletes[0];
    g_model_pack = std::make_unique<pack>(a ? a->model : "models\\hombre1.dat");
    pack skins("models\\skins.dat");
    if (ev.load_scenery) ev.load_scenery();
    if (!ev.no_judge) {
        g_scene.judge = new complex2(family.judge_model, jp, 10);
        // The shadow is a second model with the same clips. copy_pose brings it into line with the
        // judge each frame, as it does for the athlete and its twin.
        g_scene.judge_shadow = new complex2(family.judge_model, jp, 129);
        g_scene.judge_shadow->set_flag(64);
    }
    const char* body[3][2] = {{"alta.o3d", "baja.o3d"}, {"media.o3d", "rebaja.o3d"}, {"baja.o3d", "rebaja.o3d"}};
    // Held to 0..2 because it picks a row of body.
    const int lod = cfg_lod < 0 ? 0 : cfg_lod > 2 ? 2 : cfg_lod;
    if (ev.athlete_in_pack) {
        const char* model = team_sex ? "alta.o3d" : "alto.o3d";
        g_scene.athlete = new complex2(model, g_scene.event_pack, 14);
        g_scene.twin = new complex2(model, g_scene.event_pack, 129);
    } else {
        g_scene.athlete = new complex2(body[lod][0], g_model_pack.get(), 10);
        g_scene.twin = new complex2(body[lod][1], g_model_pack.get(), 129);
    }
    g_scene.twin->set_flag(64);
    if (!ev.athlete_in_pack) {
        char dorsal[16];
        // Picks one of 32 back numbers, d0.bmp to d31.bmp.
        std::snprintf(dorsal, sizeof dorsal, "d%d.bmp", plat::random15() % 32);
        if (a) g_scene.athlete->set_texture(a->skin, &skins, 0, "skin1.bmp");
        if (data_pack) g_scene.athlete->set_texture(dorsal, data_pack, 0, "dorsal.bmp");
    }
    draw_loading_bar(0.65f);
    if (g_scene.judge) g_scene.judge->set_animlib(g_scene.judge_anims);
    if (g_scene.judge_shadow) g_scene.judge_shadow->set_animlib(g_scene.judge_anims);
    g_scene.athlete->set_animlib(g_scene.athlete_anims);
    g_scene.twin->set_animlib(g_scene.athlete_anims);
    complex2* objs[4] = {g_scene.athlete, g_scene.twin, g_scene.judge, g_scene.judge_shadow};
    for (complex2* o : objs)
        if (o) sys->add_object(o);
    g_model_pack.reset();
    judge_archive.reset();
    trace("Init", 12);
    family.load_sounds();
    // The sample slots are filled by load_sounds, so the frequencies can be changed after it and
    // not before. A negative handle means no sample and is passed over.
    if (team_sex == 1 && g_sound && family.common_samples[family.cry_slot] >= 0)
        g_sound->set_frequency(family.common_samples[family.cry_slot], 35000);
    if (team_sex == 1 && g_sound && ev.women_fast_sample >= 0 && ev.women_fast_sample < 8 &&
        family.common_samples[ev.women_fast_sample] >= 0)
        g_sound->set_frequency(family.common_samples[ev.women_fast_sample], 35000);
    trace("Init", 13);
    g_attempt_state = 0;
    cnt_frame = replay_mode ? cnt_frame : 0;
    // Counting it as the third makes the loop reach 4 after one attempt and leave the event.
    g_attempt = demonstration() ? 3 : 1;  // the demonstration's one attempt is the third
    for (int k = 1; k <= 3; ++k) std::snprintf(attempt_text(k), 16, "%s", ev.first_text);
    g_scene.spr_standings = sprite_of("rinter.bmp", scoreboard_pack, 320, 240, 64);
    g_radar = new radar();
    {
        char flag[16];
        std::snprintf(flag, sizeof flag, "f%d.bmp", a ? a->nPais : 1);
        g_scene.spr_flag = sprite_of(flag, scoreboard_pack, 16, 406, 0);
        g_scene.spr_power = sprite_of("barrita2.bmp", g_scene.event_pack, 602, ev.power_bar_y, 0, &g_power_bar);
        g_power_bar_full = g_scene.spr_power >= 0 ? keep_bitmap(sys->load_bmp("barrita.bmp", g_scene.event_pack, 0)) : -1;
        g_scene.spr_foul = sprite_of("falta.bmp", language_pack, 320, 100, 64);
        const char* tries[3] = {"1intento.bmp", "2intento.bmp", "3intento.bmp"};
        for (int k = 0; k < 3; ++k) g_scene.spr_attempt[k] = sprite_of(tries[k], language_pack, 320, 100, 64);
        g_scene.spr_angle1 = sprite_of("angulo1.bmp", g_scene.event_pack, 590, ev.angle_panel_y, 0);
        if (ev.angle_text) g_scene.spr_angle2 = sprite_of("angulo2.bmp", g_scene.event_pack, 557, 408, 0);
        const int ys[3] = {52, 74, 96};
        g_scene.bmp_valid = scoreboard_pack ? keep_bitmap(sys->load_bmp("valido.bmp", scoreboard_pack, 0)) : -1;
        g_scene.bmp_invalid = scoreboard_pack ? keep_bitmap(sys->load_bmp("invalido.bmp", scoreboard_pack, 0)) : -1;
        for (int k = 0; k < 3; ++k) {
            // Three marker sprites are made from the same picture; the bitmap of the first is also
            // kept as bmp_empty.
            g_scene.spr_marker[k] = sprite_of("vacio.bmp", scoreboard_pack, 2, ys[k], 4, k == 0 ? &g_scene.bmp_empty : nullptr);
            show_picture(g_scene.spr_marker[k], 1);
        }
    }
    draw_loading_bar(0.8f);
    if (!g_cpu_plays && ev.angle_text) g_scene.txt_angle = sys->add_text(564, 424, g_angle_text, 3, 0);
    trace("Init", 14);
    g_fuerza = 0;
    g_camera_mode = 13;
    // Called when sprites, dial, power bar and models exist, since it resets them all and then
    // hands over to the event's place hook.
    attempt_setup();
    reset_camera_follow();
    place_camera(g_camera1, g_camera_mode, attempt_camera_target());
    // Without this the time spent loading would count as part of the first frame.
    reset_frame_timer();
    draw_loading_bar(1.0f);
    close_loading_bar();
    if (replay_mode) {
        g_camera_mode = 1;
        // Left until the end because it removes the texts and hides the live pictures that the
        // set-up above has just made.
        attempt_enter_viewer();
    }
    trace("Init", 15);
    return 1;
}

// ------------------------------------------------------------------ Loop

int attempt_loop() {
    if (g_event->frame_start) g_event->frame_start();
    // 1. abort; a machine that left ends a network game here too
    if (network_game && !juego_abortado && net_game_lost()) {
        debug_log("red: la partida se abandona, falta una maquina");
        juego_abortado = 1;
    }
    if (key_map_pressed(kEsc) || juego_abortado) {
        if (!juego_abortado && !g_live && g_record_view && !replay_mode) {
            // The record is made: Esc in its viewer leaves with every attempt
            // so far booked, as the exit button after the third would.
            debug_log("%s: salida del visor del record", g_event->word);
            leave_event();
            return 0;
        }
        event_aborted = 1;
        if (split_mode) juego_abortado = 1;
        if (network_game) attempt_net_abort();
        leave_event();
        return 0;
    }
    const attempt_family& family = fam();
    // Taken before the step, so HUD and pause go by the state the frame began with.
    const bool in_reaction = g_attempt_state == reaction_state_of();
    // 2. cameras and the screenshot key
    if (family.jump_extras && g_event->camera_keys)
        for (int k = 0; k < 4; ++k)
            if (key_map_pressed(kF1 + k)) {
                // From here on the camera changes guarded by this flag are skipped, so the chosen
                // view stays through the following attempts; attempt_init releases it.
                g_camera_locked = 1;
                g_camera_mode = k_viewer_cameras[k];
            }
    if (g_event->scoreboard_key && key_map_pressed(kM)) small_scoreboard_on = !small_scoreboard_on;
    if (g_event->free_camera_key && key_map_pressed(kF11) && g_camera1) {
        g_camera_mode = 64;
        debug_log("posiciones camara:% f %f %f ", static_cast<double>(g_camera1->x), static_cast<double>(g_camera1->y),
                  static_cast<double>(g_camera1->z));
    }
    if (key_map_pressed(kF12)) sys->request_screenshot();
    update_small_scoreboard(nullptr, nullptr);
    // 3. HUD bands
    if (g_live && !in_reaction && !demonstration()) {
        // Drawn before the pause is tested, so the bands stay on screen while the event is paused.
        if (g_scene.hud_panels) g_scene.hud_panels->draw();
        if (g_scene.results_panel) g_scene.results_panel->draw();
    }
    // 4. pause
    if (key_map_pressed(kSpace) && !in_reaction && !demonstration()) event_paused = !event_paused;
    // A paused frame returns before the step, the recorder and the loss of power, so no time
    // passes for the attempt and no record is added. Space does nothing in the demonstration, so a
    // pause there is the tutorial's and is worked on by advance_tutorial_pause.
    if (event_paused) {
        if (demonstration()) {
            if (g_attempt_state == 0) place_camera(g_camera1, g_camera_mode, attempt_camera_target());
            advance_tutorial_pause();
            return 1;
        }
        if (!g_event->pause_returns && g_event->camera_keys && (g_camera_mode == 64 || g_camera_mode == 4))
            place_camera(g_camera1, g_camera_mode, g_scene.athlete);
        return 1;
    }
    // 5. camera
    place_camera(g_camera1, g_camera_mode, attempt_camera_target());
    if (iFigurantes && family.jump_extras) update_background_runners();
    // 6. the attempt
    if (g_live) {
        g_clap_timer += static_cast<int32_t>(g_frame_delta);
        if (family.jump_extras && g_clap_timer >= g_clap_interval && g_sound && jump_common_samples[2] >= 0 &&
            !(g_event->clap_hold && *g_event->clap_hold)) {
            g_sound->stop(jump_common_samples[2]);
            if (g_attempt_state < g_event->clap_below) g_sound->play(jump_common_samples[2], 0);
            g_clap_timer = 0;
            // Each clap brings the next one 40 closer: 1000, then 960, until after 20 claps the
            // interval stays at 200. The interval shrinks even when the state is too late for the
            // sound to be played.
            g_clap_interval -= 40;
            if (g_clap_interval < 200) g_clap_interval = 200;
        }
        g_event->step();
        if (demonstration()) update_tutorial_box();
        if (g_attempt_state >= family.needle_from && g_attempt_state <= family.needle_to && g_radar) {
            // Turns by a fixed amount per frame, whatever the frame time. With a positive speed
            // fmod keeps the angle between -6.2832 and 0.
            g_needle_angle = std::fmod(g_needle_angle - g_ini_vel_velocimetro, 6.2832f);
            g_radar->set_angle(g_needle_angle);
        }
        // Moved after the step, so speed and frame changes made by the step count in the same
        // frame.
        if (g_scene.athlete) g_scene.athlete->move(0);
    }
    // 7. the attempt is over
    bool over = false;
    // An event may hold back the end through over_ready; until it agrees, input is ignored here.
    if (g_live && g_attempt_state == over_state_of() && (!g_event->over_ready || g_event->over_ready()) &&
        attempt_over_input())
        over = true;
    if (g_live && g_attempt_state == reaction_state_of()) {
        const int running = update_reaction(g_scene.athlete, g_scene.twin);
        // The reaction ends by itself when update_reaction returns 0, or early on input.
        if (!running || attempt_over_input()) over = true;
    }
    if (over && family.frames_at_over) {
        // the count first: the replay written below carries this attempt's frames
        const int n = cnt_frame - 1;
        // Replaces the earlier count for families that fix it at this moment: a cnt_frame of 301
        // gives 300 frames, kept between 1 and cap.
        g_num_frames = static_cast<int16_t>(n < 1 ? 1 : n > g_event->cap ? g_event->cap : n);
        g_recording = 0;
    }
    if (over) {
        const int me = pla_one < 0 || pla_one >= kTeamCount ? 0 : pla_one;
        const float mark = mark_of(me, g_attempt);
        if (event_mode == 1 && human_local_attempt()) {
            // A mark has to be above the record, not equal to it. The event's copy is raised
            // before the viewer opens, so the following attempts are measured against the new
            // value.
            if (g_event->record_test && mark > g_event_record) {
                g_event_record = mark;
                format_mark(g_record_text, sizeof g_record_text, "%.2f", mark);
                attempt_save_replay();
                g_record_view = 1;
            } else {
                // Without a record, a replay is still saved when no attempt of another athlete is
                // higher. The test is strict, so a tie counts as leading: 7.80 against 7.80 is
                // saved.
                bool leading = true;
                const int n = n_play < 1 ? 1 : n_play > kTeamCount ? kTeamCount : n_play;
                for (int i = 0; i < n && leading; ++i)
                    if (i != me)
                        for (int k = 1; k <= 3; ++k)
                            if (mark < mark_of(i, k)) leading = false;
                if (leading) attempt_save_replay();
            }
        }
        // Freed before the viewer opens, because the viewer makes its own pictures and shows the
        // athlete again.
        if (g_attempt_state == reaction_state_of()) free_reaction();
        // After a record the attempt is not counted yet; leave_viewer does that when the viewer
        // closes. Counting here would end the event after the third attempt before its replay was
        // seen.
        if (g_record_view)
            attempt_enter_viewer();
        else
            ++g_attempt;
        if (!g_camera_locked) g_camera_mode = g_cpu_plays ? g_event->after_camera_cpu : g_event->after_camera;
        if (g_attempt >= 4) {
            leave_event();
            return 0;
        }
        // While the record is shown the state stays as it is. The tests above need g_live, so the
        // attempt cannot end twice, and leave_viewer_to_live resets both values later.
        if (!g_record_view) {
            g_attempt_state = 0;
            cnt_frame = 0;
        }
        if (g_event->attempt_over) g_event->attempt_over();
    }
    // 8. recorder
    if (g_live && g_recording && g_event->capture) {
        // Captured after the step and the move, so the record holds the pose of this frame. At the
        // last slot cnt_frame stops and the record there is overwritten: with a cap of 4500 the
        // index stays at 4499.
        g_event->capture(g_frame_buffer.data() + static_cast<size_t>(cnt_frame) * g_event->record_size);
        if (cnt_frame < g_event->cap - 1) ++cnt_frame;
    }
    // 9. viewer
    if (!g_live) {
        // A 0 means the viewer has already left the event. The camera is placed again because the
        // viewer may have changed the pose or the camera mode in this frame.
        if (!attempt_viewer_frame()) return 0;
        place_camera(g_camera1, g_camera_mode, attempt_camera_target());
    }
    // 10. shadows, dial, judge
    if (g_scene.athlete && g_scene.twin) copy_pose(*g_scene.athlete, *g_scene.twin);
    if (g_radar && g_scene.athlete) {
        if (g_event->dial_on_ground) {
            // On the ground the dial stays at height 8 and turns with the athlete; otherwise it
            // rises with the athlete, 8 above.
            g_radar->set_position(g_scene.athlete->x, 8, g_scene.athlete->z);
            g_radar->set_offset(g_scene.athlete->angle_y);
        } else {
            g_radar->set_position(g_scene.athlete->x, g_scene.athlete->y + 8, g_scene.athlete->z);
        }
    }
    if (g_event->frame_end) g_event->frame_end();
    if (g_scene.judge && g_scene.athlete && family.judge_faces_athlete) {
        g_scene.judge->look_at(g_scene.athlete->x, g_scene.athlete->y, g_scene.athlete->z, 1.0f);
        if (g_scene.judge_shadow) copy_pose(*g_scene.judge, *g_scene.judge_shadow);
    }
    const int decay_first = row_or_family(g_event->decay_first, family.decay_from);
    const int decay_last = row_or_family(g_event->decay_last, family.decay_to);
    const int decay_metering = row_or_family(g_event->decay_while_running, family.decay_metering);
    if (g_live && ((g_attempt_state >= decay_first && g_attempt_state <= decay_last) ||
                   (g_attempt_state == decay_metering && g_scene.meter_running))) {
        // Power is lowered while it is larger than the decay, so it does not fall below 0: with a
        // decay of 0.5, a rest of 0.4 stays as it is.
        if (g_fuerza > effort_decay) g_fuerza -= effort_decay;
    }
    return 1;
}

// ------------------------------------------------------------------ End

void attempt_end() {
    trace("End", -1);
    // Gives back the control setting put aside for player two's turn; -1 means nothing was put
    // aside.
    if (g_control_before_turn >= 0) iControl = g_control_before_turn;
    g_control_before_turn = -1;
    if (network_game) {
        debug_log("el jugador :%d envia sus resultados", pla_one);
        net_send_my_results();
    }
    if (g_sound && g_scene.sand_sound >= 0) g_sound->unload(g_scene.sand_sound);
    if (iFigurantes && fam().jump_extras) free_background_runners();
    replay_viewer_close();
    sys->remove_all_texts();
    sys->remove_all_sprites();
    // Bitmaps go after the sprites that show them. The counters below are set to 0 because the
    // texts were already removed all at once.
    for (int i = 0; i < g_bitmap_count; ++i) sys->unload_bmp(g_bitmaps[i]);
    g_bitmap_count = 0;
    g_title_text_count = 0;
    g_standing_item_count = 0;
    if (g_event->free_scenery) g_event->free_scenery();
    // The reaction was given the athlete, the twin and their clips, so it is released before any
    // of them is deleted.
    free_reaction();
    complex2** objs[5] = {&g_scene.athlete, &g_scene.twin, &g_scene.judge, &g_scene.judge_shadow, &g_scene.furniture};
    // Going through the addresses of the scene's pointers lets each be set to null once its model
    // has left sys and is deleted.
    for (complex2** o : objs)
        if (*o) {
            sys->remove_object(*o);
            delete *o;
            *o = nullptr;
        }
    delete g_radar;
    g_radar = nullptr;
    g_power_bar = g_power_bar_full = -1;
    free_venue();
    delete g_scene.results_panel;
    delete g_scene.hud_panels;
    // The clip libraries follow the models that were set to use them.
    delete g_scene.athlete_anims;
    delete g_scene.judge_anims;
    delete g_scene.event_pack;
    g_scene = attempt_scene{};
    tutorial_mode = 0;
    // fam() reads g_event, which therefore stays set through the whole teardown.
    fam().free_sounds();
    g_frame_buffer.clear();
    debug_log("End%s END", g_event->word);
}
