// The pool races on the race skeleton: their row (files, rows and rules),
// the set-up of the swimmers, the start's own steps, the breathing and the
// stroke sounds, and the entry points.
#include "events/races/swimming.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "events/common/net_events.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "engine/sound/sound.h"
#include "events/common/event_launch.h"
#include "events/common/event_state.h"
#include "events/common/hud.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "game/archives.h"
#include "events/races/race_replay.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/random.h"

// Puts the pool races, events 19 to 26, on the race skeleton through one row of tables, flags and
// hooks. The event number less 19 carries both choices: half of it picks the stroke, its parity
// the length. Initnatacion writes the stroke's frames into the row before race_module_init gets
// it. Through the hooks, init_extra builds the sounds and splashes, place_slot sets the swimmers
// out, start_step follows the start and runs the breathing and stroke sounds in state 8, and
// end_extra frees what was built. The hooks share natacion and the common race state, called R
// here.
swim_module natacion;

namespace {

race_state_t& R = race_state;

void set_angles(Bitmap3d* b, float x, float y, float z) {
    if (!b) return;
    b->angle_x = x;
    b->angle_y = y;
    b->angle_z = z;
}

// The eight-entry tables run in event order, two lengths to a stroke, so the same index fits the
// archives, paths, ini names and keys.
const char* const k_archives[8] = {"natacion.dat", "natacion.dat", "natacion.dat", "natacion.dat",
                                   "natacion.dat", "natacion.dat", "natacion.dat", "natacion.dat"};
const char* const k_path_patterns[8] = {"campis%d.o3d", "campis%d.o3d", "campis%d.o3d", "campis%d.o3d",
                                        "campis%d.o3d", "campis%d.o3d", "campis%d.o3d", "campis%d.o3d"};
const char* const k_inis[8] = {"50ml.ini", "100ml.ini", "50me.ini", "100me.ini",
                               "50mb.ini", "100mb.ini", "50mm.ini", "100mm.ini"};
const char* const k_keys[8] = {"50ML", "100ML", "50ME", "100ME", "50MB", "100MB", "50MM", "100MM"};
const char* const k_models[2] = {"models2\\nadador.dat", "models2\\nadadora.dat"};
// By stroke: the stroke, the turn, the arrival and the start.
const char* const k_stroke_clips[4][4] = {
    {"croll.o3d", "cambio.o3d", "llegada.o3d", "salida.o3d"},
    {"espalda.o3d", "ecambio.o3d", "ellegada.o3d", "esalida.o3d"},
    {"braza.o3d", "bzcambio.o3d", "bzlegada.o3d", "bzsalida.o3d"},
    {"mariposa.o3d", "mcambio.o3d", "mllegada.o3d", "msalida.o3d"},
};
// The gaps belong to rows whose clip changes with the stroke; clip_name answers those from
// k_stroke_clips before it looks here.
const char* const k_common_clips[12] = {"estatico.o3d", nullptr,      "prep1.o3d",  nullptr,
                                        nullptr,        nullptr,      "final1.o3d", "final2.o3d",
                                        "final3.o3d",   "finalv.o3d", "finald.o3d", "anda.o3d"};
// Picked by slot modulo 4, so neighbours on the deck do not move in step: slot 5 starts at frame
// 532, slot 6 at 150.
const float k_idle_frames[4] = {0, 532, 150, 272};
const char* const k_assistants[4] = {"ayudante.o3d", "ayudant2.o3d", "ayudant3.o3d", "ayudant4.o3d"};

// Integer division pairs the two lengths of a stroke: indices 4 and 5 both give 2, the braza row.
// An index out of range counts as 0.
int stroke_of(int index) { return (index >= 0 && index < 8 ? index : 0) / 2; }

const char* tuning_key(int index) { return k_keys[index >= 0 && index < 8 ? index : 0]; }
int start_camera(int index) { return stroke_of(index) == 1 ? 56 : 49; }
// These are the 50 m races of the three strokes after the first; index 0, also a 50 m race, is not
// hidden.
bool olympic_hidden(int index) { return index == 2 || index == 4 || index == 6; }

const char* clip_name(int index, int row) {
    if (row < 0 || row >= 12) return "estatico.o3d";
    const int s = stroke_of(index);
    switch (row) {
        case SR_STROKE: return k_stroke_clips[s][0];
        case SR_TURN: return k_stroke_clips[s][1];
        case SR_ARRIVAL: return k_stroke_clips[s][2];
        case SR_START: return k_stroke_clips[s][3];
        default: return k_common_clips[row];
    }
}

// Sets the clip first, then the frame and speed on body and shadow alike, so the two stay in step.
// The last motion frame is dropped because it belonged to the previous clip.
void pose_row(int slot, int row, float frame, float speed) {
    natacion_SetSwimAnim(slot, row, 0);
    for (complex2* m : {R.runner_body[slot], R.runner_shadow[slot]}) {
        if (!m) continue;
        m->set_frame(frame);
        m->set_speed(speed);
        m->last_motion_frame = -1;
    }
}

// The swimmer at its start point: on the deck behind the block, or in the
// water for a backstroke start outside a competition and at every restart.
void place_slot(int i, bool at_init) {
    if (i < 0 || i >= kRunners) return;
    path* lp = race_runner_path(i);
    complex2* body = R.runner_body[i];
    if (!lp || !body) return;
    float x, y, z;
    lp->get_point(0, &x, &y, &z);
    // Kept for start_step, which puts the swimmer back on this z during the walk to the block.
    natacion.lane_start_z[i] = z;
    // A competition backstroke race therefore begins on the deck at init, and a restart after a
    // false start puts the same swimmer straight in the water.
    const bool in_water = swim_backstroke() && (event_mode != 1 || !at_init);
    for (complex2* m : {body, R.runner_shadow[i]}) {
        if (!m) continue;
        m->set_scale(1, 1, 1);
        m->set_rotation(0, kReturnHeading, 0);
        m->set_position(in_water ? x - 55.0f : x + 85.0f, y + 90.0f, z);
    }
    // The assistant stands 415 units further from the water than a swimmer on the deck (500
    // against 85). Its shadow keeps the path's own height while the body is raised by 80.
    if (competition_extras && R.assistant_body[i]) {
        complex2* a = R.assistant_body[i];
        a->set_position(x + 500.0f, y + 80.0f, z);
        a->set_rotation(0, kFirstHeading, 0);
        if (complex2* as = R.assistant_shadow[i]) {
            as->set_position(x + 500.0f, y, z);
            as->set_rotation(0, kFirstHeading, 0);
        }
        for (complex2* m : {a, R.assistant_shadow[i]})
            if (m) m->set_visible(iFigurantes ? 1 : 0);
    }
    // In the water the start clip is held still at frame 0 until something sets it going; on the
    // deck the idle clip plays at once.
    if (in_water) pose_row(i, SR_START, 0, 0.0f);
    else pose_row(i, SR_DECK, k_idle_frames[i % 4], 1.0f);
}

// Leaving the presentation: the backstrokers drop from the deck into the
// water and start at once.
void on_race_start() {
    if (!swim_backstroke()) return;
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        R.runner_timer[i] = 0;
        // From the deck at x + 85 this lands on x - 55, the very offset place_slot uses for a
        // start in the water. Change one of the three numbers and the two ways in no longer meet.
        if (R.runner_body[i]) R.runner_body[i]->x -= 140.0f;
    }
}

void start_step(int i, int state) {
    complex2* b = R.runner_body[i];
    if (!b) return;
    const stroke_tuning& t = natacion.tuning;
    if (state == 3) {
        // By frame 35 any sideways drift of the walk is removed by snapping the body onto its
        // lane's z.
        if (b->frame >= 35.0f) b->z = natacion.lane_start_z[i];
    } else if (state == 7 || state == 14) {
        // The test is for equality, so the splash sounds on the single step that lands on the
        // tuned frame. State 14, the false start, dives through the same clip and so is heard too.
        if (b->current_anim == SR_START && b->frame == t.dive_sound_frame) race_play(natacion.dive_sample[i]);
    }
    if (state == 8) {
        natacion_Breathe(i);
        natacion_StrokeSound(i);
    }
}

// A false start: the field dives in, the offender dives too.
void false_start_rows(int offender) {
    const float set = natacion.tuning.set_frame;
    for (int i = 0; i < n_play; ++i) {
        // Humans who did not offend keep their state; the loop sends in just the computer
        // swimmers, and the offender is released after it.
        if (race_is_human(i) || i == offender) continue;
        natacion.race.runner_state[i] = 7;
        R.runner_timer[i] = R.runner_reaction[i];
        runner_speed[i] = 1.0f;
        for (complex2* m : {R.runner_body[i], R.runner_shadow[i]}) {
            if (!m) continue;
            // The start frame is moved on by 0 to 17 frames at random, so the field does not dive
            // as one.
            m->set_frame(set + static_cast<float>(plat::random15() % 18));
            m->set_speed(1.0f);
        }
    }
    race_set_speed(offender, 1.0f);
    // The camera changes only when the offender is this machine's first player and the camera is
    // not locked.
    if (offender == pla_one && !g_camera_locked) R.cam1_mode = 1;
}

void dial_place(int slot, float* x, float* y, float* z) {
    (void)z;
    // In a two-length race the swimmer comes back along x after the turn, so the sideways offset
    // changes sign and the dial keeps its place relative to the swimming direction. The slot is
    // checked before it indexes the lap.
    const bool back = natacion.swim_two_lengths && slot >= 0 && slot < kRunners && natacion.swimmer_lap[slot] == 1;
    *x += back ? -95.0f : 95.0f;
    *y += 280.0f;
}

Bitmap3d* splash(float size, const char* pattern, int first, int count, int anchor, float speed, pack* p) {
    // One static buffer serves every call, so the names of one splash are overwritten when the
    // next is built.
    static char names[64][16];
    bitmap3d_frame list[65];
    // Capped at 64 because the list has 65 entries and the last one used must be the null
    // terminator.
    const int n = count > 64 ? 64 : count;
    for (int k = 0; k < n; ++k) {
        // Numbers run on from the first: the dive splash, with first 25 and count 16, takes
        // #chp0025.bmp to #chp0040.bmp.
        std::snprintf(names[k], sizeof names[k], pattern, first + k);
        list[k] = {names[k], p, 0x100};
    }
    list[n] = {nullptr, nullptr, 0};
    Bitmap3d* b = new Bitmap3d(size, size, list, anchor);
    b->set_speed(speed);
    b->set_frame(0);
    // Starts hidden at frame 0. The caller owns the object; here end_extra deletes it.
    b->set_visible(0);
    return b;
}

void init_extra() {
    pack* p = natacion.race.archive;
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        // Without a sound system the id is -1, which end_extra takes as nothing to unload.
        natacion.dive_sample[i] = g_sound ? g_sound->load("chapuzon.wav", sounds_pack) : -1;
        natacion.stroke_sample[i] = g_sound ? g_sound->load("brazada.wav", sounds_pack) : -1;
        natacion.dive_splash[i] = splash(192, "#chp%04d.bmp", 25, 16, 0x40, 0.0f, p);
        // Wake and foam are built running at speed 1; the dive, turn and finish splashes are built
        // stopped at speed 0.
        natacion.wake[i] = splash(400, "#est%04d.bmp", 7, 16, 0x840, 1.0f, p);
        natacion.foam[i] = splash(80, "#esp%04d.bmp", 10, 20, 0x840, 1.0f, p);
        natacion.turn_splash[i] = splash(400, "#fin%04d.bmp", 0, 26, 0x840, 0.0f, p);
        natacion.finish_splash[i] = splash(400, "#end%04d.bmp", 0, 36, 0x840, 0.0f, p);
        for (Bitmap3d* b : {natacion.wake[i], natacion.foam[i]}) set_angles(b, -1.5708f, 0, 1.5708f);
        // The last angle is half a turn from that of the wake and foam (4.7124 - 1.5708 = 3.1416),
        // so these pictures lie the opposite way round.
        for (Bitmap3d* b : {natacion.turn_splash[i], natacion.finish_splash[i]}) set_angles(b, -1.5708f, 0, 4.7124f);
        natacion.dive_splash_done[i] = 0;
        natacion.swimmer_lap[i] = 0;
    }
    natacion.breath_timer_p1 = natacion.breath_timer_p2 = 0;
    natacion.breath_due_p1 = natacion.breath_due_p2 = 0;
    natacion.breath_sprite_p1 = natacion.breath_sprite_p2 = -1;
    natacion.breath_bitmap = sys ? sys->load_bmp("respirar.bmp", p, 0) : -1;
    if (sys && natacion.breath_bitmap >= 0) {
        // On a split screen player 1's sign moves to x 250 and player 2's takes 564, the place
        // player 1 has when alone.
        natacion.breath_sprite_p1 = sys->add_sprite(natacion.breath_bitmap, split_mode ? 250 : 564, 400, 0);
        show_picture(natacion.breath_sprite_p1, 0);
        if (split_mode) {
            natacion.breath_sprite_p2 = sys->add_sprite(natacion.breath_bitmap, 564, 400, 0);
            show_picture(natacion.breath_sprite_p2, 0);
        }
    }
}

// Takes the pointer by reference so that it is null afterwards. Deleting null does nothing, which
// lets end_extra walk all the slots, even those never filled.
template <typename T>
void free_object(T*& p) {
    delete p;
    p = nullptr;
}

void end_extra() {
    for (int i = 0; i < kRunners; ++i) {
        if (g_sound) {
            if (natacion.dive_sample[i] >= 0) g_sound->unload(natacion.dive_sample[i]);
            if (natacion.stroke_sample[i] >= 0) g_sound->unload(natacion.stroke_sample[i]);
        }
        natacion.dive_sample[i] = natacion.stroke_sample[i] = -1;
        free_object(natacion.dive_splash[i]);
        free_object(natacion.wake[i]);
        free_object(natacion.foam[i]);
        free_object(natacion.turn_splash[i]);
        free_object(natacion.finish_splash[i]);
    }
    natacion.breath_bitmap = natacion.breath_sprite_p1 = natacion.breath_sprite_p2 = -1;
}

// A restart keeps the sounds, sprites and splashes from init_extra and only hides and rewinds
// them, so nothing is loaded twice.
void reset_extra() {
    natacion.breath_timer_p1 = natacion.breath_timer_p2 = 0;
    natacion.breath_due_p1 = natacion.breath_due_p2 = 0;
    show_picture(natacion.breath_sprite_p1, 0);
    show_picture(natacion.breath_sprite_p2, 0);
    for (int i = 0; i < kRunners; ++i) {
        natacion.swimmer_lap[i] = 0;
        natacion.dive_splash_done[i] = 0;
        for (Bitmap3d* b : {natacion.foam[i], natacion.dive_splash[i], natacion.wake[i], natacion.turn_splash[i],
                            natacion.finish_splash[i]})
            if (b) b->set_visible(0);
        // The dive splash is also stopped and rewound here, ready to play from its first picture
        // at the next dive.
        if (Bitmap3d* d = natacion.dive_splash[i]) {
            d->set_speed(0);
            d->set_frame(0);
        }
    }
}

race_module make_row() {
    race_module m{};
    m.state = &natacion.race;
    m.log_name = "natacion";
    m.first_event = 19;
    m.event_count = 8;
    m.archives = k_archives;
    m.path_patterns = k_path_patterns;
    m.paths_by_lane = false;
    m.clips = k_common_clips;
    m.clip_count = 12;
    m.row_finish = SR_ARRIVAL;
    m.row_idle = SR_DECK;
    m.row_winner = SR_WINNER;
    m.row_others = SR_OTHERS;
    m.row_walk = SR_WALK;
    m.row_reaction = SR_REACTION;
    m.stride_offset = 0.6f;
    m.false_start_state = 14;
    m.false_start_end = 0.0f;
    m.clock_with_rest = false;
    m.camera_f10 = false;
    m.uses_tutorial = true;
    m.career_scaling = true;
    m.tutorial_box = "NATACION";
    m.presentation_always = false;
    m.assistants_in_competition_only = true;
    m.bar_x_p1 = 602;
    m.bar_x_p2 = 17;
    m.codec = &natacion_codec;
    m.save_replay = natacion_SaveReplay;
    m.tuning_key = tuning_key;
    m.title_key = tuning_key;
    m.start_camera = start_camera;
    m.place_slot = place_slot;
    m.init_extra = init_extra;
    m.end_extra = end_extra;
    m.after_update = natacion_UpdateSplashes;
    m.on_race_start = on_race_start;
    m.reset_extra = reset_extra;
    m.update_speeds = natacion_UpdateSpeeds;

    // The fields from here down are ones the sprints' row leaves at zero or null; they carry the
    // pool's differences in files, start, shadows and camera.
    m.ini_names = k_inis;
    m.clip_name = clip_name;
    m.shared_models = k_models;
    m.skin_archive = "models2\\SKINS.DAT";
    m.skin_material = "skin.bmp";
    m.no_bibs = true;
    m.no_blocks = true;
    m.shadows_hidden = true;
    m.no_slide = true;
    m.no_cpu_false_start = true;
    m.no_cards = true;
    m.hold_dive_on_foul = true;
    m.press_sets_camera = true;
    m.clock_with_minutes = true;
    m.tutorial_pause_keeps_board = true;
    m.row_start = SR_START;
    m.row_run = SR_STROKE;
    m.freeze_row = SR_START;
    m.marker_height = kSplashHeight + 15.0f;
    m.set_camera_p1 = 56;
    m.set_camera_p2 = 56;
    m.camera_keys_from_phase = 7;
    m.finished_timer = 2000.0f;
    m.reaction_look = 350.0f;
    m.reaction_cam = 345.0f;
    m.reaction_variant = 3;
    m.pose_row = pose_row;
    m.start_step = start_step;
    m.false_start_rows = false_start_rows;
    m.update_race = natacion_UpdateRace;
    m.dial_place = dial_place;
    m.olympic_record_hidden = olympic_hidden;
    m.photo_finish = natacion_PhotoFinish;
    return m;
}

// Not const, because Initnatacion rewrites the start frames and the freeze frame for each event.
race_module g_row = make_row();

}  // namespace

// The values are positional and must follow the field order of stroke_tuning. Strokes 2 and 3
// share one set, which differs from the first stroke's only in the fifth and sixth values, 10 and
// 281 against 4 and 375.
stroke_tuning swim_tuning_for(int event) {
    const int s = stroke_of(event - 19);
    switch (s) {
        case 1: return {84, 119, 142, 195, 4, 395, 426, 42};
        case 2:
        case 3: return {84, 204, 232, 314, 10, 281, 330, 27};
        default: return {84, 204, 232, 314, 4, 375, 330, 27};
    }
}

bool swim_backstroke() { return current_event == 21 || current_event == 22; }

void natacion_LoadIni() {
    race_tuning t;
    const int e = race_event_index();
    t.ini_name = k_inis[e];
    t.event_key = tuning_key(e);
    race_load_tuning(natacion.race.archive, t);
}

int Initnatacion() {
    natacion.tuning = swim_tuning_for(current_event);
    // Even offsets are the 50 m races and odd ones the 100 m: event 22 gives 3 % 2 = 1, two
    // lengths.
    natacion.swim_two_lengths = (current_event - 19) % 2;
    // Must come before race_module_init, which receives the row; otherwise the start would run on
    // the frames of the previous event's stroke.
    g_row.start_frames[0] = natacion.tuning.step_up_frame;
    g_row.start_frames[1] = natacion.tuning.set_frame;
    g_row.start_frames[2] = natacion.tuning.dive_end_frame;
    g_row.freeze_frame = natacion.tuning.dive_end_frame;
    for (int i = 0; i < kRunners; ++i) {
        natacion.swimmer_lap[i] = 0;
        natacion.dive_splash_done[i] = 0;
        // Cleared before the init, so that an end coming before init_extra finds no stale sound
        // ids to unload.
        natacion.dive_sample[i] = natacion.stroke_sample[i] = -1;
    }
    const int r = race_module_init(g_row);
    if (g_screen_end == race_module_end || g_screen_loop == race_module_loop) {
        if (network_game)
            g_screen_loop = g_network && g_network->host ? Loopnatacion_server : Loopnatacion_client;
        else
            g_screen_loop = Loopnatacion;
        g_screen_end = Endnatacion;
    }
    return r;
}

int Loopnatacion() { return race_module_loop(); }
// The network loops are the race loop itself, which follows the machine's role.
int Loopnatacion_server() { return Loopnatacion(); }
int Loopnatacion_client() { return Loopnatacion(); }
void Endnatacion() { race_module_end(); }
void natacion_ResetRace() { race_module_reset(); }

// The pool's receiver: the races' own (false starts, type 8, stay dropped).
void rec_info_natacion(const uint8_t* message, size_t size) { race_net_receive(message, size); }

// One init and one receiver serve the eight events; the current event number later tells them
// apart.
void register_swimming_module() {
    for (int e = 19; e <= 26; ++e) {
        event_inits[e] = Initnatacion;
        net_register_event_receiver(e, rec_info_natacion);
    }
}

void natacion_Breathe(int slot) {
    if (g_cpu_plays) return;
    const bool p1 = slot == pla_one;
    // Only swimmers played at this machine breathe by hand: player 1, and player 2 when the screen
    // is split.
    if (!p1 && !(split_mode && slot == pla_two)) return;
    uint32_t& timer = p1 ? natacion.breath_timer_p1 : natacion.breath_timer_p2;
    int32_t& due = p1 ? natacion.breath_due_p1 : natacion.breath_due_p2;
    const int32_t sprite = p1 ? natacion.breath_sprite_p1 : natacion.breath_sprite_p2;
    if (race_row(slot) == SR_STROKE) {
        // The clock runs only while the stroke clip plays, so a turn does not count. A negative
        // frame time adds 0, since it would wrap round in the unsigned timer.
        timer += static_cast<uint32_t>(g_frame_delta > 0 ? g_frame_delta : 0);
        if (timer >= 3500 && !due) {
            due = 1;
            show_picture(sprite, 1);
        }
    }
    bool input;
    // With the keyboard, player 1 may also use the joystick, past three quarters of a 16-bit range
    // (0xC000). Without it player 1 breathes by a control flag, and player 2 reads a key from the
    // first player's map.
    if (p1)
        input = use_teclado ? key_map_pressed(cfg_keys_one[4]) || (g_input && g_input->joystick_present && g_input->joy_y > 0xC000)
                            : (g_input && (g_input->controls & CTL_CTRL));
    else
        input = use_teclado ? key_map_pressed(cfg_keys_two[4]) : key_map_pressed(cfg_keys_one[3]);
    if (!input) return;
    // A breath taken when due clears the sign and restarts the clock at no cost. One taken early,
    // after 1000 but before 3500, halves the speed without resetting the clock, so input still
    // seen on the next step halves it again: 8, 4, 2. Up to 1000 it costs nothing, which leaves
    // time to let go.
    if (due) {
        due = 0;
        show_picture(sprite, 0);
        timer = 0;
    } else if (timer > 1000) {
        runner_speed[slot] *= 0.5f;
    }
}

void natacion_StrokeSound(int slot) {
    const complex2* b = R.runner_body[slot];
    if (!b) return;
    const float f = b->frame;
    bool play;
    // The fraction is cut off before the modulo, so any frame from 30 up to 31 counts as 30 and
    // plays. The other strokes compare exact frames: 0 and 23 for backstroke, one tuned frame for
    // the rest.
    if (current_event == 19 || current_event == 20) play = static_cast<int>(f) % 15 == 0;
    else if (swim_backstroke()) play = f == 23.0f || f == 0.0f;
    else play = f == natacion.tuning.stroke_sound_frame;
    if (play) race_play(natacion.stroke_sample[slot]);
}

void natacion_PhotoFinish() {
    if (sys) sys->set_split(0, 0);
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        const photo_pose& p = R.photo_snapshot[i];
        // The winner is shown at frame 14 of the arrival clip and the others at 12 or 13, so no
        // one else appears as far on as the winner.
        const float f = i == R.photo_winner ? 14.0f : (plat::random15() % 2 ? 13.0f : 12.0f);
        for (complex2* m : {R.runner_body[i], R.runner_shadow[i]}) {
            if (!m) continue;
            m->set_position(p.x, p.y, p.z);
            m->set_rotation(0, p.heading, 0);
            m->set_anim(SR_ARRIVAL, 0);
            m->set_frame(f);
        }
    }
    // on the finishing wall's line, beyond lane 1, and it stays there
    const float wall = natacion.swim_two_lengths ? kStartWall : kFarWall;
    R.cam1_mode = 3;
    R.cam1_target = R.photo_winner;
    if (g_camera1) {
        // Camera and target share the wall's x, so the view runs straight along the finishing
        // line. Two lengths end at the start wall, one at the far wall.
        g_camera1->set_pos(wall, 620.0f, -1700.0f);
        g_camera1->look_at(wall, 280.0f, -400.0f, 1.0f);
    }
    std::snprintf(R.banner_text, sizeof R.banner_text, "PHOTO-FINISH");
    if (sys) R.banner_text_item = sys->add_text(308, 30, R.banner_text, 1, 8);
    // Pausing holds the poses and the camera just set.
    event_paused = 1;
}
