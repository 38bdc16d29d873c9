// The race skeleton: set-up, the start machine, the race, the close and the
// recorder, driven by the running module's row.
#include "events/races/race_core.h"
#include "events/races/sprint.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_state.h"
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
#include "events/common/sound_banks.h"
#include "events/common/tutorial.h"
#include "events/common/venue.h"
#include "events/races/race_core.h"
#include "events/races/race_net.h"
#include "events/races/race_replay.h"
#include "game/archives.h"
#include "platform/input_scancodes.h"
#include "platform/random.h"

// Set first thing in race_module_init and left in place by race_module_end. The macros M and V
// below dereference it without a test, so a function that may run before any Init, such as
// race_event_index or race_module_end, checks it for null itself.
const race_module* g_race_module = nullptr;

namespace {

// Default rows for a module whose own field is 0. Zero therefore means "use the default", and a
// module cannot choose row 0 for its start or run clip through these fields.
constexpr int kRowStart = 1, kRowRun = 2;
// Three marks inside the one start row: the walk ends in the crouch at 247, the rise to the set
// pose ends at 269, and the drive out of the blocks ends at 303, where the run row takes over.
constexpr float kMarksFrame = 247, kSetFrame = 269, kDriveEndFrame = 303;
// The look-ahead covers the walk from frame 0 to just short of the marks frame 247. The 150 slide
// frames are tied to the factor 0.006666667 (1/150) in compute_slide, so the two have to change
// together.
constexpr int kLookAheadFrames = 246, kSlideFrames = 150;
constexpr float kBlocksAhead = 88.0f;

// Indexed by slot % 4, so neighbouring runners do not idle in step; slots 0 and 4 share frame 0.
const float k_idle_frames[4] = {0, 532, 150, 272};
// Body and shadow model of one assistant. A single random index picks the pair, which keeps a
// shadow with its own figure.
const char* const k_assistants[4][2] = {{"ayudante.o3d", "sombra1.o3d"},
                                        {"ayudant2.o3d", "sombra2.o3d"},
                                        {"ayudant3.o3d", "sombra3.o3d"},
                                        {"ayudant4.o3d", "sombra4.o3d"}};

race_state_t& R = race_state;
// M and V are expanded at each use, so they follow g_race_module when another module starts. V is
// the module's own state and R the record shared by the race modules.
#define M (*g_race_module)
#define V (*g_race_module->state)

int event_index() { return race_event_index(); }
// The global tutorial flag counts only for a module that declares a tutorial; most pictures, the
// race clock and the pause key are held back through this test.
bool tut() { return M.uses_tutorial && tutorial_mode; }

int row_start() { return M.row_start ? M.row_start : kRowStart; }
int row_run() { return M.row_run ? M.row_run : kRowRun; }
// Each of the three start frames can be replaced on its own; a value of 0 or less keeps the
// default.
float marks_frame() { return M.start_frames[0] > 0 ? M.start_frames[0] : kMarksFrame; }
float set_frame() { return M.start_frames[1] > 0 ? M.start_frames[1] : kSetFrame; }
float drive_end_frame() { return M.start_frames[2] > 0 ? M.start_frames[2] : kDriveEndFrame; }
// Start and run poses go through here so a module can map them to its own rows. Other changes,
// such as the idle and finish rows, call race_set_row directly and bypass the hook.
void pose(int slot, int row, float frame, float speed) {
    if (M.pose_row) M.pose_row(slot, row, frame, speed);
    else race_set_row(slot, row, frame, speed);
}
const char* zero_clock() { return M.clock_with_rest || M.clock_with_minutes ? "00.00.00" : "00.00"; }

// The running clock: seconds and hundredths, and the rest when the module shows it.
void clock_text(char* out, size_t size) {
    // The minutes flag wins when a module sets both flags. Each part is cut to two digits by the
    // modulo, so the longest text has 8 characters and fits the 16-byte clock buffers: 1 minute, 5
    // seconds and 23 hundredths give "01.05.23".
    if (M.clock_with_minutes)
        std::snprintf(out, size, "%02d.%02d.%02d", race_minutes % 100, race_seconds % 100, race_hundredths % 100);
    else if (M.clock_with_rest)
        std::snprintf(out, size, "%02d.%02d.%02d", race_seconds % 100, race_hundredths % 100, race_rest % 100);
    else
        std::snprintf(out, size, "%02d.%02d", race_seconds % 100, race_hundredths % 100);
}
float dt() { return static_cast<float>(g_frame_delta); }
// One person on one machine with no second player. The winner's replay file, the record replay and
// the photo finish in the close depend on it.
bool single_human() { return !g_cpu_plays && !split_mode && !network_game; }


// Returns -1 when there is no sys, the same value the record uses for "no picture", so callers
// test for >= 0 before they make a sprite.
int load_picture(const char* name, pack* p) { return sys ? sys->load_bmp(name, p, 0) : -1; }

void set_visible2(complex2* a, complex2* b, int on) {
    if (a) a->set_visible(on);
    if (b) b->set_visible(on);
}

// Body at key 0 of its lane, blocks 88 ahead towards key 1, the assistant
// in its place, the idle row with the slot's staggered frame.
}  // namespace

// Needs the slot's path and body to exist and does nothing otherwise. The module hook place_slot
// replaces it, but a hook may also call it with idle frames of its own, which must hold four
// values.
void race_default_place_slot(int i, const float* idle_frames) {
    if (i < 0 || i >= kRunners) return;
    path* lp = race_runner_path(i);
    complex2* body = R.runner_body[i];
    if (!lp || !body) return;
    float x0, y0, z0, x1, y1, z1;
    lp->get_point(0, &x0, &y0, &z0);
    lp->get_point(1, &x1, &y1, &z1);
    body->set_position(x0, body->y, z0);
    // race_module_update_speeds stretches the model in x and z with the runner's speed, so after a
    // lost start the scale has to go back to 1 here. The body keeps its own height; only x and z
    // come from the path.
    body->set_scale(1, 1, 1);
    body->look_at(x1, y1, z1, 1.0f);
    if (complex2* s = R.runner_shadow[i]) {
        s->set_scale(1, 1, 1);
        s->set_position(x0, s->y, z0);
        s->set_rotation(0, body->angle_y, 0);
    }
    if (complex2* b = R.block_models[i]) {
        // The blocks are turned towards key 1 before the move, so the 88 units run along the lane;
        // moving first would push them along whatever heading they had.
        b->set_position(x0, 0, z0);
        b->look_at(x1, 0, z1, 1.0f);
        b->move(kBlocksAhead);
        b->set_visible(1);
    }
    if (competition_extras && R.assistant_body[i]) {
        complex2* a = R.assistant_body[i];
        complex2* as = R.assistant_shadow[i];
        // For the module's first event the assistant stands 500 units behind the start in x,
        // turned a quarter circle. For the others he stands at the path's last key but one, facing
        // the start: with 10 keys that is key 8. The path therefore needs at least two keys.
        if (event_index() == 0) {
            a->set_position(x0 - 500.0f, 0, z0);
            a->set_rotation(0, 1.5708f, 0);
        } else {
            float ax, ay, az;
            lp->get_point(lp->key_count() - 2, &ax, &ay, &az);
            a->set_position(ax, 0, az);
            a->look_at(x0, 0, z0, 1.0f);
        }
        // Copied after the assistant has been placed and turned, so both branches above share one
        // shadow step.
        if (as) {
            as->set_position(a->x, a->y, a->z);
            as->set_rotation(a->angle_x, a->angle_y, a->angle_z);
        }
        set_visible2(a, as, iFigurantes ? 1 : 0);
    }
    race_set_row(i, M.row_idle, idle_frames[i % 4], 1.0f);
}

namespace {

// at_init is true from race_module_init and false from race_module_reset, which lets a module's
// hook tell the first placing from the one after a lost start.
void place_slot(int i, bool at_init) {
    if (M.place_slot) M.place_slot(i, at_init);
    else race_default_place_slot(i, k_idle_frames);
}

void hide_dials() {
    if (R.dial_p1) R.dial_p1->show(0);
    if (R.dial_p2) R.dial_p2->show(0);
}

void cameras_follow_players() {
    R.cam1_target = pla_one;
    R.cam2_target = pla_two;
    reset_camera_follow();
}

void place_cameras() {
    // A target outside the runner slots falls back to slot 0, so the array is not read out of
    // bounds. Camera 2 is placed in split mode only.
    const int t1 = R.cam1_target >= 0 && R.cam1_target < kRunners ? R.cam1_target : 0;
    place_camera(g_camera1, R.cam1_mode, R.runner_body[t1]);
    if (split_mode) {
        const int t2 = R.cam2_target >= 0 && R.cam2_target < kRunners ? R.cam2_target : 0;
        place_camera(g_camera2, R.cam2_mode, R.runner_body[t2]);
    }
}

void start_orbit_at(int slot) {
    const complex2* b = R.runner_body[slot];
    if (b) start_orbit_camera(b->x, b->y, b->z, b->angle_y);
}

// An n_play outside 1 to 8 is treated as one runner. With 5 runners row 4 of the table is read and
// slot 4 comes first, which lane_order puts in lane 2, the lowest of the five lanes in use.
int first_presented() { return presentation_order[(n_play >= 1 && n_play <= 8 ? n_play : 1) - 1][0]; }

void all_to_waiting() {
    // Covers all eight slots, including those without a runner, so no state from the race before
    // survives. The random wait of 2000 to 2999 makes the runners leave for the blocks one after
    // another.
    for (int i = 0; i < kRunners; ++i) {
        V.runner_state[i] = RS_WAITING;
        R.runner_timer[i] = static_cast<float>(plat::random15() % 1000 + 2000);
    }
}

void remove_presentation() {
    if (sys && R.presentation_text_item >= 0) sys->remove_text(R.presentation_text_item);
    if (sys && R.presentation_line2_item >= 0) sys->remove_text(R.presentation_line2_item);
    // The handles are cleared so a second call cannot remove a text item that was given the same
    // number later. The sprites are only hidden and keep their handles.
    R.presentation_text_item = R.presentation_line2_item = -1;
    show_picture(R.presentation_sprite, 0);
    show_picture(R.presentation_flag_sprite, 0);
}

void show_card(const char* name) {
    if (!sys || M.no_cards) return;
    R.card_bitmap = load_picture(name, V.archive);
    if (R.card_bitmap >= 0) R.card_sprite = sys->add_sprite(R.card_bitmap, 590, 440, 0);
}

// The start is lost for everybody: the offender goes to the false-start
// sequence, the computers stand up.
void false_start(int slot) {
    // false_starts still holds the count before this one, because run_false_start raises it at the
    // end of the sequence; hence the + 1 in the log.
    debug_log("%s: salida nula del corredor %d (%d)", M.log_name, slot, race_state.false_starts[slot] + 1);
    if (sys && R.start_sprite >= 0) {
        sys->set_sprite_bmp(R.start_sprite, R.false_start_bitmap);
        show_picture(R.start_sprite, tut() ? 0 : 1);
    }
    const bool human = race_is_human(slot);
    if (event_mode == 1) {
        race_play(race_samples[4]);
        // Sample 16 is played when a person already has a false start on his account, sample 15
        // for a first one and for any computer.
        race_play(race_samples[human && R.false_starts[slot] > 0 ? 16 : 15]);
    }
    if (M.false_start_rows) {
        M.false_start_rows(slot);
    } else {
        // Without a module hook the other computers are put in the finish row at a random frame
        // from 0 to 29 and sent on as running. Persons other than the offender keep their state.
        for (int i = 0; i < n_play; ++i) {
            if (race_is_human(i) || i == slot) continue;
            R.runner_timer[i] = R.runner_reaction[i];
            race_set_row(i, M.row_finish, static_cast<float>(plat::random15() % 30), 1.0f);
            runner_speed[i] = 1.0f;
            V.runner_state[i] = RS_RUNNING;
        }
        race_set_row(slot, M.row_finish, 0, 1.0f);
    }
    // This state is what phase_handler looks for to call run_false_start. The offender's timer of
    // 4000 then paces that sequence.
    V.runner_state[slot] = M.false_start_state;
    runner_speed[slot] = 1.0f;
    R.runner_timer[slot] = 4000.0f;
    R.phase_timer = 4000.0f;
    race_play(R.gun_sample);
    if (human) {
        if (slot == pla_one && R.dial_p1) R.dial_p1->show(0);
        if (slot == pla_two && R.dial_p2) R.dial_p2->show(0);
    }
    // While this is set the race clock stands, no arrival is taken, runners are not steered along
    // their paths and no second false start is raised. race_module_reset clears it.
    g_foul = 1;
}

// The gun countdown, run by player 1's slot whoever runs it.
// On the network the host's timer fires the gun for every machine (code 13).
void gun_countdown() {
    // The phase is the latch: once it is PH_RUNNING the gun cannot fire again. The countdown was
    // set to 2000 by everybody_set.
    if (V.race_phase == PH_RUNNING) return;
    if (race_role() == RACE_CLIENT) {
        if (!net_event_flags[13]) return;
        net_event_flags[13] = 0;
    } else {
        R.phase_timer -= dt();
        if (R.phase_timer > 0) return;
        if (race_role() == RACE_HOST) net_send_event(13, 99);
    }
    // From here a press counts as a start and no longer as a false start.
    V.race_phase = PH_RUNNING;
    if (network_game) R.step_count = 0;  // the arrivals count from the gun
    if (!g_cpu_plays) {
        // The reaction window of the persons: state_set_human measures the press by what is left
        // of these 2000 and sends the runner off by itself when nothing is left.
        R.runner_timer[pla_one] = 2000.0f;
        if (split_mode) R.runner_timer[pla_two] = 2000.0f;
    }
    // After a foul the phase still changes, but without picture, barrier or gun.
    if (!g_foul) {
        if (sys && R.start_sprite >= 0) {
            sys->set_sprite_bmp(R.start_sprite, R.go_bitmap);
            show_picture(R.start_sprite, tut() ? 0 : 1);
        }
        if (M.gun_before_barrier && race_role() == RACE_HOST) race_play(R.gun_sample);
        race_net_barrier();
        race_play(R.gun_sample);
    }
    if (event_mode == 1) {
        race_stop(race_common_samples[0]);
        race_play(race_common_samples[1], 1);
    }
}

void leave_blocks(int i) {
    // The close view comes on only when the player has not fixed a camera with F1 to F8; the lock
    // flags are set in race_module_loop.
    if (M.press_sets_camera && race_is_human(i)) {
        if (i == pla_one && !g_camera_locked) R.cam1_mode = 1;
        if (i == pla_two && split_mode && !R.cam2_locked) R.cam2_mode = 39;
    }
    V.runner_state[i] = RS_DRIVE;
    // The first runner out of the blocks starts the recorder. cnt_frame is still 0 then, so a
    // replay opens with this moment and not with the walk to the blocks.
    g_recording = 1;
    race_set_speed(i, 1.0f);
}

}  // namespace

// Any slot other than pla_one is read from player 2's controls, so call it for slots played by a
// person only.
void race_human_speed_input(int i) {
    if (i == pla_one)
        speed_press_player1(V.race_phase, PH_RUNNING, R.dial_p1);
    else
        speed_press_player2(V.race_phase, PH_RUNNING, R.dial_p2);
}

namespace {
void human_speed_input(int i) { race_human_speed_input(i); }

void state_set_human(int i) {
    // Reads the controls first; a runner_speed still at 0 afterwards means that no press has come.
    human_speed_input(i);
    // When the computer plays this slot, the speed is forced at the gun, which has the effect of
    // an immediate press in the branch below.
    if (g_cpu_plays && V.race_phase == PH_RUNNING) runner_speed[i] = 1.0f;
    // No press yet, or the start is already lost. Before the gun nothing happens; after it the
    // window runs down and the runner leaves late with a booked reaction of 900.
    if (runner_speed[i] == 0.0f || g_foul) {
        if (V.race_phase == PH_RUNNING) {
            R.runner_timer[i] -= dt();
            if (R.runner_timer[i] <= 0) {
                leave_blocks(i);
                MiVPartida.e[i].start_reaction = 900.0f;
                if (event_mode == 1 && !g_foul) race_play(race_samples[14]);
            }
        }
    } else if (V.race_phase == PH_RUNNING) {
        leave_blocks(i);
        const float rest = R.runner_timer[i];
        // Half the time used of the 2000 window. A press with 1700 left gives (2000 - 1700) * 0.5
        // = 150.
        MiVPartida.e[i].start_reaction = (2000.0f - rest) * 0.5f;
        if (event_mode == 1 && !g_foul) {
            // The comment on the start goes by the time left: the limits 1750, 1700, 1600 and 1500
            // stand for reactions of 125, 150, 200 and 250. With exactly 1700 left the first two
            // tests fail and sample 10 is chosen.
            const int c = rest > 1750 ? 11 : rest > 1700 ? 12 : rest > 1600 ? 10 : rest > 1500 ? 13 : 14;
            race_play(race_samples[c]);
        }
        R.runner_timer[i] = 0;
    } else if (network_game) {
        runner_speed[i] = 0;  // an early press on the network only costs the speed
    } else {
        // A press before the gun on one machine loses the start for everybody. The foul test above
        // keeps a second player's early press from starting the sequence anew.
        false_start(i);
        return;
    }
}

}  // namespace

// Steps the real body forward and then puts it back, so the answer includes the clip's own motion.
// Without a body the outputs are left untouched, so the caller must fill them first. A clip with
// no frames gives the present position.
void race_peek_position(complex2* b, int frames, float* x, float* z) {
    if (!b) return;
    const float sx = b->x, sz = b->z, sf = b->frame;
    const int slm = b->last_motion_frame;
    const float count = b->frame_count();
    for (int n = 0; n < frames && count > 0; ++n) {
        b->move(0);
        b->frame += 1.0f;
        // Wraps like a looping clip when the look-ahead is longer than the row.
        if (b->frame >= count) b->frame -= count;
    }
    *x = b->x;
    *z = b->z;
    // last_motion_frame has to go back with the frame and position; otherwise the next real move
    // would measure its motion from the end of the look-ahead.
    b->x = sx;
    b->z = sz;
    b->frame = sf;
    b->last_motion_frame = slm;
}

namespace {

// The slide into the blocks: where 246 frames of the walk would take the
// runner, and the step that corrects it onto the blocks in 150 frames.
void compute_slide(int i) {
    // The body must already stand at frame 0 of the start row, since the look-ahead walks whatever
    // row is set. RS_WAITING therefore poses the runner before it calls this.
    complex2* b = R.runner_body[i];
    if (!b) return;
    float rx = b->x, rz = b->z;
    race_peek_position(b, kLookAheadFrames, &rx, &rz);
    float tx = 0, tz = 0;
    if (M.slide_target) M.slide_target(i, &tx, &tz);
    R.slide_frames[i] = kSlideFrames;
    // The error at the end of the walk is spread evenly over the slide: a walk that would stop 15
    // units short in x gives a step of 0.1 for each of the 150 frames, added on top of the walk's
    // own motion.
    R.slide_step[i][0] = (tx - rx) * 0.006666667f;
    R.slide_step[i][1] = (tz - rz) * 0.006666667f;
}

void player_panels() {
    if (tut() || !sys) return;
    race_name_text(R.name_text_p1, pla_one);
    if (R.flag_sprite_p1 >= 0) {
        sys->set_sprite_bmp(R.flag_sprite_p1, R.runner_flag_bitmap[pla_one]);
        show_picture(R.flag_sprite_p1, 1);
    }
    // The dial picture belongs to a person's controls, so it stays hidden when the computer plays.
    if (!g_cpu_plays) show_picture(R.dial_sprite_p1, 1);
    std::snprintf(R.clock_text_p1, sizeof R.clock_text_p1, "%s", zero_clock());
    if (split_mode) {
        race_name_text(R.name_text_p2, pla_two);
        if (R.flag_sprite_p2 >= 0) {
            sys->set_sprite_bmp(R.flag_sprite_p2, R.runner_flag_bitmap[pla_two]);
            show_picture(R.flag_sprite_p2, 1);
        }
        show_picture(R.dial_sprite_p2, 1);
        std::snprintf(R.clock_text_p2, sizeof R.clock_text_p2, "%s", zero_clock());
        // The screen is split here, at the set signal, so the walk to the blocks is seen on the
        // full screen.
        sys->set_split(1, 1);
    }
}

// Everybody walks to the blocks: the marks signal.
void marks_signal() {
    race_play(R.bip_sample);
    if (sys && R.start_sprite >= 0) {
        // One sprite serves the marks, set, go and false-start signals; each step swaps its
        // bitmap. In the tutorial it is kept hidden.
        sys->set_sprite_bmp(R.start_sprite, R.marks_bitmap);
        show_picture(R.start_sprite, tut() ? 0 : 1);
    }
    if (event_mode == 1) race_play(race_samples[1]);
    R.step_count = 0;
    V.race_phase = PH_MARKS;
}

// Everybody is in the blocks: the set signal and the players' panels.
void set_signal() {
    // Stopped first in case the marks signal is still sounding, so that the set signal is heard
    // from its beginning.
    race_stop(R.bip_sample);
    race_play(R.bip_sample);
    if (sys && R.start_sprite >= 0) {
        sys->set_sprite_bmp(R.start_sprite, R.set_bitmap);
        show_picture(R.start_sprite, tut() ? 0 : 1);
    }
    if (event_mode == 1) race_play(race_samples[2]);
    if (split_mode) show_picture(R.divider_sprite, 1);
    R.step_count = 0;
    // A module's 0 means the default, mode 1 for player 1 and 39 for player 2. A camera fixed by
    // key is left alone.
    if (!g_camera_locked) R.cam1_mode = M.set_camera_p1 ? M.set_camera_p1 : 1;
    if (!R.cam2_locked) R.cam2_mode = M.set_camera_p2 ? M.set_camera_p2 : 39;
    player_panels();
    V.race_phase = PH_SET;
}

void everybody_set();

// The three start steps (0: left the waiting, 1: in the blocks, 2: set).
// On one machine a step is met when every runner made it; on the network
// the host counts its own runners and the clients' reports (codes 51 to
// 53) and tells everybody (codes 3, 4, 6); a client reports and follows.
int32_t g_step_local[3] = {};
int32_t g_net_step = 0;  // the next step the network meets; 3 once set

// The one place where a step takes effect, whether it was met by the local count, by the host's
// count or by the host's message to a client.
void step_transition(int k) {
    R.step_count = 0;
    if (k == 0) marks_signal();
    else if (k == 1) set_signal();
    else everybody_set();
}

void step_done(int k) {
    switch (race_role()) {
    case RACE_LOCAL:
        // The local count serves all three steps and is cleared by step_transition, so each step
        // starts from 0.
        if (++R.step_count >= n_play) step_transition(k);
        break;
    case RACE_HOST:
        // The host only counts here; net_start_steps adds the clients' reports and decides. With a
        // counter for each step, a report that arrives early for a later step is not lost.
        ++g_step_local[k];
        break;
    case RACE_CLIENT:
        net_send_event(51 + k, 0);
        break;
    }
}

// Needed at Init, at the end of the presentation and after a lost start: counts left from an
// earlier start would meet the next one before its runners are ready.
void net_steps_clear() {
    std::memset(g_step_local, 0, sizeof g_step_local);
    std::memset(net_event_counts, 0, sizeof net_event_counts);
    std::memset(net_event_seen, 0, sizeof net_event_seen);
    g_net_step = 0;
}

// Every frame of a network race's start.
void net_start_steps() {
    // Rests before the walk to the marks, after the third step and once the gun has gone.
    if (g_net_step > 2 || V.race_phase < PH_TO_MARKS || V.race_phase == PH_RUNNING) return;
    static const int kCode[3] = {3, 4, 6};
    const int k = g_net_step;
    if (race_role() == RACE_HOST) {
        // With 8 runners, 5 of them run by the host, the step is met when the local count of 5 and
        // the reported count of 3 add up to 8.
        if (g_step_local[k] + net_event_counts[k] < n_play) return;
        g_step_local[k] = 0;
        net_event_counts[k] = 0;
        std::memset(net_event_seen[k], 0, sizeof net_event_seen[k]);
        net_send_event(kCode[k], 99);
    } else {
        if (!net_event_flags[kCode[k]]) return;
        net_event_flags[kCode[k]] = 0;
    }
    debug_log("%s: red, paso de salida %d", M.log_name, k);
    ++g_net_step;
    // Everybody meets at the barrier before the change, so the signal and the new phase come
    // together on the machines.
    race_net_barrier();
    step_transition(k);
}

// Runner i holds the set pose: when everybody does, the dials show, the
// gun's timer runs and (in the sprint) a computer may draw a false start.
void everybody_set_step(int i) {
    (void)i;
    step_done(2);
}

void everybody_set() {
    if ((!use_teclado && !g_cpu_plays) || tut()) {
        if (R.dial_p1) R.dial_p1->show(1);
        if (split_mode && R.dial_p2) R.dial_p2->show(1);
    }
    // The gun is 2000 away from this moment, and the computers' timers below are measured from the
    // same point.
    R.phase_timer = 2000.0f;
    R.step_count = 0;
    for (int j = 0; j < n_play; ++j) {
        if (!race_slot_local(j)) continue;
        V.runner_state[j] = RS_SET;
        // A computer's reaction is added to the countdown: with a reaction of 150 the timer holds
        // 2150, the gun falls at 2000 and the runner leaves about 150 later. For a person on one
        // machine gun_countdown replaces the value.
        R.runner_timer[j] = R.runner_reaction[j] + 2000.0f;
    }
    // Each computer draws once against a chance in percent: with 5, the draws 0 to 4 out of 0 to
    // 99 lose the start. The loop stops at the first offender, and a computer with a false start
    // is passed over, so none is sent off for a second one.
    for (int j = 0; j < n_play && !network_game; ++j) {
        if (race_is_human(j)) continue;
        if (!M.no_false_starts && !M.no_cpu_false_start && !g_foul && !tut() && R.false_starts[j] == 0 &&
            plat::random15() % 100 < V.cpu_false_start_chance) {
            false_start(j);
            break;
        }
    }
}

void run_runner_state(int i) {
    // The module's hook runs before the runner's own step, and the switch reads the state again,
    // so a state changed by the hook already counts in this frame.
    if (M.start_step && V.runner_state[i] >= RS_WAITING &&
        (V.runner_state[i] <= RS_RUNNING || V.runner_state[i] == M.false_start_state))
        M.start_step(i, V.runner_state[i]);
    switch (V.runner_state[i]) {
        case RS_WAITING:
            R.runner_timer[i] -= dt();
            if (R.runner_timer[i] > 0) break;
            V.runner_state[i] = RS_WALK_IN;
            pose(i, row_start(), 0, 1.0f);
            // With no slide frames the walk state adds no correction; modules whose walk ends at a
            // frame of their own, or that ask for no slide, rely on the clip alone.
            if (M.walk_end_frame > 0 || M.no_slide) R.slide_frames[i] = 0;
            else compute_slide(i);
            step_done(0);
            break;
        case RS_WALK_IN:
            // The decrement comes before the test, so 150 frames give exactly 150 steps, and a
            // count of 0 gives none.
            if (--R.slide_frames[i] >= 0 && R.runner_body[i]) {
                R.runner_body[i]->x += R.slide_step[i][0];
                R.runner_body[i]->z += R.slide_step[i][1];
            }
            if (race_frame(i) < (M.walk_end_frame > 0 ? M.walk_end_frame : marks_frame())) break;
            // The animation is frozen in the crouch. RS_CROUCHED starts it again from here after
            // 1000 to 1999 of waiting.
            race_set_speed(i, 0);
            V.runner_state[i] = RS_CROUCHED;
            R.runner_timer[i] = static_cast<float>(plat::random15() % 1000 + 1000);
            step_done(1);
            break;
        case RS_CROUCHED:
            // A module with a fixed set pose has no rise to play: the runner is put in the pose
            // and reported at once. The speed of 0 passed here is also what RS_RISING takes as
            // "already counted".
            if (M.set_pose_frame > 0) {
                pose(i, row_start(), M.set_pose_frame, 0);
                V.runner_state[i] = RS_RISING;
                everybody_set_step(i);
                break;
            }
            R.runner_timer[i] -= dt();
            if (R.runner_timer[i] <= 0) {
                V.runner_state[i] = RS_RISING;
                race_set_speed(i, 1.0f);
            }
            break;
        case RS_RISING:
            // set: the pose is held until everybody is; each runner counts once
            if (race_frame(i) < set_frame() || !R.runner_body[i] || R.runner_body[i]->speed == 0.0f) break;
            // The stopped speed marks the runner as counted, and the test above turns him away in
            // later frames. The frame is then put back to the exact set frame, because the
            // animation may have run past it.
            race_set_speed(i, 0);
            R.runner_body[i]->frame = set_frame();
            if (R.runner_shadow[i]) R.runner_shadow[i]->frame = set_frame();
            everybody_set_step(i);
            break;
        case RS_SET:
            if (race_is_human(i) && M.set_human) {
                M.set_human(i);
            } else if (race_is_human(i)) {
                state_set_human(i);
            } else {
                R.runner_timer[i] -= dt();
                if (R.runner_timer[i] <= 0) {
                    R.runner_timer[i] = 0;
                    leave_blocks(i);
                }
            }
            // Tested after player 1's own step, so a press that loses the start in this frame also
            // stops the countdown. Slots handled after him see the gun in the same frame.
            if (i == pla_one && V.runner_state[i] != M.false_start_state) gun_countdown();
            break;
        case RS_DRIVE:
        case RS_RUNNING: {
            // Taken before the hook runs, so a state changed in running_frame is acted on in the
            // next frame.
            const int st = V.runner_state[i];
            if (M.running_frame) {
                M.running_frame(i, st);
            } else {
                if (race_is_human(i)) {
                    human_speed_input(i);
                    if (i == pla_one) R.dial_angle_p1 -= R.g_ini_vel_velocimetro;
                    else R.dial_angle_p2 -= R.g_ini_vel_velocimetro;
                }
                // Counts frames for race_module_loop, which updates the speeds at 15. A module
                // with a running_frame of its own has to advance the counter itself, or its speeds
                // are not updated.
                if (i == pla_one) ++V.speed_step_counter;
            }
            if (st == RS_DRIVE) {
                split_race_clock();
                // Only a runner still in the start row moves on, so one who was put in the finish
                // row by a foul is not thrown back into the run.
                if (race_row(i) == row_start() && race_frame(i) >= drive_end_frame() &&
                    !(M.hold_dive_on_foul && g_foul)) {
                    show_picture(R.start_sprite, 0);
                    V.runner_state[i] = RS_RUNNING;
                    pose(i, row_run(), 0, 1.0f);
                    // The start count is reused for arrivals, which must begin at 0, so it is
                    // cleared once the last runner is in the run row. A network race clears it at
                    // the gun.
                    if (!network_game && ++R.step_count >= n_play) R.step_count = 0;
                }
            } else {
                if (i == pla_one) {
                    // Counts down from 10000 once player 1 is running; then cones, blocks and
                    // assistants are taken out of view.
                    R.blocks_timer -= dt();
                    if (R.blocks_timer <= 0) {
                        if (R.cones_model) R.cones_model->set_visible(0);
                        for (int j = 0; j < kRunners; ++j) {
                            if (competition_extras) set_visible2(R.assistant_body[j], R.assistant_shadow[j], 0);
                            if (R.block_models[j]) R.block_models[j]->set_visible(0);
                        }
                    }
                }
                if (!g_foul) split_race_clock();
            }
            break;
        }
        default:
            // the false-start sequence runs after the others (below)
            if (V.runner_state[i] != M.false_start_state && M.extra_state) M.extra_state(i);
            break;
    }
}

// Returns 0 when the race ended (RetornaPrueba called).
int run_false_start(int i) {
    // Called once a frame for the first offender found. His timer falls from 4000: below 3300 the
    // recall gun sounds, below 3200 the camera turns to him, and at M.false_start_end the start is
    // booked and the race reset.
    R.phase_timer -= dt();
    R.runner_timer[i] -= dt();
    if (complex2* m = R.false_start_marker) {
        const complex2* b = R.runner_body[i];
        if (b) m->set_position(b->x + 30.0f, M.marker_height != 0.0f ? M.marker_height : 15.0f, b->z);
        m->set_visible(1);
    }
    // The flag keeps the shot to one, since the condition stays true for the rest of the sequence.
    // race_module_reset clears it.
    if (R.runner_timer[i] < 3300 && !R.recall_gun_played) {
        race_play(R.gun_sample);
        R.recall_gun_played = 1;
    }
    if (R.runner_timer[i] < 3200) {
        // In split mode player 2's fault turns his own camera; any other offender takes camera 1.
        if (i == pla_two && split_mode) R.cam2_target = i;
        else R.cam1_target = i;
    }
    // The others stop when they reach the freeze frame, by default frame 115 of the finish row. A
    // freeze_row of 0 selects this default, and freeze_frame is then ignored.
    const int freeze_row = M.freeze_row ? M.freeze_row : M.row_finish;
    const float freeze_frame = M.freeze_row ? M.freeze_frame : 115.0f;
    for (int j = 0; j < n_play; ++j)
        if (race_row(j) == freeze_row && race_frame(j) >= freeze_frame) race_set_speed(j, 0);
    if (R.runner_timer[i] > M.false_start_end) return 1;
    // Counted before the reset, which leaves false_starts alone; only race_module_init clears it.
    // That is how a second fault is recognised after the restart.
    ++R.false_starts[i];
    debug_log("%s: fin de la salida nula %d, %d nulas", M.log_name, i, R.false_starts[i]);
    // Without a split screen a second fault ends the event as aborted, and the 0 tells the callers
    // that RetornaPrueba has already run. In split mode the race is simply started again.
    if (R.false_starts[i] >= 2) {
        if (!split_mode) {
            R.step_count = n_play;
            event_aborted = 1;
            show_card("roja.bmp");
            RetornaPrueba();
            return 0;
        }
        race_module_reset();
        return 1;
    }
    if (!split_mode && !g_cpu_plays && i == pla_one) show_card("amarilla.bmp");
    race_module_reset();
    return 1;
}

void start_presentation_item(int r) {
    // The camera starts circling runner r, and the panel changes to his flag and name in the same
    // frame.
    start_orbit_at(r);
    show_picture(R.presentation_sprite, 1);
    if (sys && R.presentation_flag_sprite >= 0) {
        sys->set_sprite_bmp(R.presentation_flag_sprite, R.runner_flag_bitmap[r]);
        sys->move_sprite(R.presentation_flag_sprite, 122, 406, -1);
        show_picture(R.presentation_flag_sprite, 1);
    }
    const athlete_record* a = competitor_athletes[r];
    // Zeroed and one byte longer than what is copied, so the texts end properly even if a field of
    // the record is filled to its last byte. A slot without an athlete gives blanks.
    char initials[4] = {}, name[64] = {};
    if (a) {
        std::memcpy(initials, a->initials, 3);
        std::memcpy(name, a->name, 63);
    }
    std::snprintf(R.presentation_text, sizeof R.presentation_text, "%s                  %s", initials, name);
    std::snprintf(R.presentation_line2, sizeof R.presentation_line2, " ");
}

void end_presentation() {
    // The waits are drawn again, so they count from the end of the presentation however long it
    // took or however early it was skipped.
    all_to_waiting();
    net_steps_clear();
    if (M.on_race_start) M.on_race_start();
    R.phase_timer = 0;
    V.race_phase = PH_TO_MARKS;
    if (sys) sys->mono_off();
    remove_presentation();
    R.dial_angle_p1 = R.dial_angle_p2 = 0;
    if (event_mode == 1) {
        race_stop(race_samples[5]);
        race_stop(race_samples[6]);
        race_play(race_samples[plat::random15() % 2 ? 9 : 8]);
    }
}

void phase_presentation() {
    hide_dials();
    if (event_mode != 1) R.presented_count = n_play + 1;  // qualification: passed in one frame
    const race_net_role role = race_role();
    if (role == RACE_CLIENT) {
        // the host's pace: the next runner when its code 50 comes
        if (net_event_flags[50]) {
            net_event_flags[50] = 0;
            // The slot comes from the row for n_play runners. The step after the last runner shows
            // nobody but still raises the counter, which is what ends the presentation.
            if (R.presented_count < n_play)
                start_presentation_item(presentation_order[n_play - 1][R.presented_count]);
            if (R.presented_count <= n_play) ++R.presented_count;
        } else {
            update_orbit_camera();
        }
    } else {
        R.phase_timer += dt();
        // Each view lasts 5000. With 8 runners the first name comes at 5000, the eighth at 40000,
        // and at 45000 the counter reaches 9, n_play + 1, and the presentation ends.
        if (R.phase_timer < 5000) {
            update_orbit_camera();
        } else if (R.presented_count <= n_play) {
            if (R.presented_count < n_play)
                start_presentation_item(presentation_order[n_play - 1][R.presented_count]);
            R.phase_timer = 0;
            ++R.presented_count;
            if (role == RACE_HOST) net_send_event(50, 99);
        }
    }
    // The mouse counts only in the frame in which a button goes down, so a button held from the
    // previous screen does not skip the presentation.
    const bool skip = (g_input && (g_input->mouse_buttons & 3) && !(g_input->mouse_buttons_prev & 3)) ||
                      key_map_pressed(cfg_keys_one[2]) || key_map_pressed(cfg_keys_one[4]) ||
                      key_map_pressed(cfg_keys_two[4]) || (g_input && g_input->joy_press0);
    // on the network any machine's start starts all
    const bool remote_start = network_game && net_event_flags[2];
    if (R.presented_count >= n_play + 1 || skip || remote_start) {
        end_presentation();
        if (network_game) {
            // A machine that was started by the message does not send it on. The flag is cleared
            // after the barrier, so a start sent by another machine at the same moment is dropped
            // too.
            if (!remote_start) net_send_event(2, 99);
            race_net_barrier();
            net_event_flags[2] = 0;
        }
    }
}

// Everybody back at the line for the photo: the winner at x 2185, the
// others at their distances from him.
void show_photo_finish() {
    if (M.photo_finish) {
        M.photo_finish();
        return;
    }
    if (sys) sys->set_split(0, 0);
    // One shift for everybody keeps the gaps: a winner at 2200 and a rival at 2150 give a shift of
    // 15 and end up at 2185 and 2135.
    const float shift = R.photo_snapshot[R.photo_winner].x - 2185.0f;
    for (int i = 0; i < n_play; ++i) {
        const photo_pose& p = R.photo_snapshot[i];
        for (complex2* m : {R.runner_body[i], R.runner_shadow[i]}) {
            if (!m) continue;
            m->set_position(p.x - shift, p.y, p.z);
            m->set_rotation(0, 1.5708f, 0);
            m->set_anim(p.row, 0);
            m->set_frame(p.frame);
        }
        // Runners caught in the finish row get a frame chosen for the picture: 14 for the winner,
        // 12 or 13 at random for the others.
        if (p.row == M.row_finish) {
            const float f = i == R.photo_winner ? 14.0f : (plat::random15() % 2 ? 13.0f : 12.0f);
            if (R.runner_body[i]) R.runner_body[i]->set_frame(f);
            if (R.runner_shadow[i]) R.runner_shadow[i]->set_frame(f);
        }
    }
    R.cam1_mode = 48;
    R.cam1_target = R.photo_winner;
    std::snprintf(R.banner_text, sizeof R.banner_text, "PHOTO-FINISH");
    if (sys) R.banner_text_item = sys->add_text(308, 30, R.banner_text, 1, 8);
    // The pause holds the picture: race_module_loop returns before any movement and waits for
    // space or shift to leave.
    event_paused = 1;
}

// Returns 0 after RetornaPrueba.
int phase_closing() {
    R.phase_timer -= dt();
    const bool alone = !g_cpu_plays && !split_mode;
    if (alone && !R.reaction_loaded) {
        const int place = MiVPartida.e[pla_one].place;
        // Only the first and the last place get a reaction. It has to be loaded before the end
        // test below: with reaction_at_end it comes exactly when the timer is out, and the close
        // then waits for it instead of leaving.
        if (R.phase_timer <= (M.reaction_at_end ? 0.0f : 3000.0f) && event_mode == 1 && (place == 1 || place == n_play)) {
            // the player's reaction, appended to the race's clips as their last row
            load_reaction(R.race_animlib, R.runner_body[pla_one], R.runner_shadow[pla_one], M.row_reaction,
                          place == 1 ? 0 : 1, M.reaction_look != 0.0f ? M.reaction_look : 130.0f, M.reaction_cam, 0,
                          M.reaction_variant);
            R.reaction_loaded = 1;
            R.phase_timer = 0;
            hide_dials();
        }
    }
    if (R.reaction_loaded) R.reaction_running = update_reaction(R.runner_body[pla_one], R.runner_shadow[pla_one]);
    // Without a reaction the timer decides; with one, its own end does.
    const bool over = (!R.reaction_loaded && R.phase_timer <= 0) || (R.reaction_loaded && !R.reaction_running);
    if (!over) return 1;
    if (event_mode == 1 && single_human()) {
        if (MiVPartida.e[pla_one].place == 1 && M.save_replay) M.save_replay();
        if (R.record_set) R.show_record_replay = 1;
        if (R.photo_finish) R.photo_finish_shown = 1;
    }
    // Comes before the photo, so a race with both a record and a photo finish opens the replay
    // here.
    if (R.show_record_replay) {
        hide_dials();
        if (M.before_record_viewer) M.before_record_viewer();
        race_viewer_open(V.archive, false);
        return 1;
    }
    if (R.photo_finish_shown) {
        show_photo_finish();
        return 1;
    }
    RetornaPrueba();
    return 0;
}

// The close of a network race: no reaction, replay or photo. When the
// timer runs out or another machine closed: the host hands out the
// results, everybody meets at the barrier and leaves.
int net_phase_closing() {
    R.phase_timer -= dt();
    // A close reported by another machine cuts the timer short. The host sends the results before
    // the barrier, and they are taken after it.
    if (R.phase_timer > 0 && !net_race_over) return 1;
    net_send_signal(MSG_RACE_OVER);
    if (race_role() == RACE_HOST) net_send_race_results();
    race_net_barrier();
    race_net_take_results();
    RetornaPrueba();
    return 0;
}

// Returns 0 after RetornaPrueba.
int phase_handler() {
    switch (V.race_phase) {
        case PH_PRESENTATION:
            phase_presentation();
            return 1;
        case PH_FINISHED:
            split_race_clock();
            if (race_role() == RACE_HOST && !M.no_close_code) net_send_event(12, 99);
            V.race_phase = PH_CLOSING;
            // cnt_frame is the record this same frame will still write, so the count is one more:
            // with cnt_frame at 700 the records 0 to 700 make 701. race_module_loop writes it and
            // then stops the recorder.
            g_num_frames = static_cast<int16_t>(cnt_frame + 1);
            R.phase_timer = M.finished_timer > 0 ? M.finished_timer : 6000.0f;
            return 1;
        case PH_CLOSING:
            return network_game ? net_phase_closing() : phase_closing();
        default:
            break;
    }
    if (V.race_phase < PH_TO_MARKS) return 1;
    for (int i = 0; i < n_play; ++i) {
        if (race_slot_local(i)) run_runner_state(i);
        else race_set_speed(i, 0);  // its pose comes from its queue
    }
    if (network_game) net_start_steps();
    // A second pass, after every runner has moved, so a fault by any slot in this frame is seen at
    // once. The search ends at the first offender, also because run_false_start may have reset the
    // race.
    for (int i = 0; i < n_play; ++i) {
        if (V.runner_state[i] == M.false_start_state) {
            if (!run_false_start(i)) return 0;
            break;
        }
    }
    return 1;
}

void load_body(int i, pack* p) {
    static const char* const kLevels[4] = {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"};
    // Limited to 0 to 2, so a body has at least one coarser level to fall back on.
    const int lod = cfg_lod < 0 ? 0 : (cfg_lod > 2 ? 2 : cfg_lod);
    complex2* shadow = new complex2(lod == 0 ? "baja.o3d" : "rebaja.o3d", p, 129);
    if (lod == 0) shadow->add("rebaja.o3d", p, 129, cfg_shadow_level);
    complex2* body = new complex2(kLevels[lod], p, 138);
    // Adds the coarser models in order: detail 0 starts with alta.o3d and adds three more at
    // cfg_levels[0] to [2], while detail 2 starts with baja.o3d and adds only rebaja.o3d at
    // cfg_levels[0].
    for (int k = lod + 1, n = 0; k < 4 && n < 3; ++k, ++n) body->add(kLevels[k], p, 138, cfg_levels[n]);
    if (!cfg_shadows || M.shadows_hidden) shadow->set_visible(0);
    // Overwrites the slot without freeing what was there; race_load_extra_runner depends on this
    // and saves the old pair first.
    R.runner_body[i] = body;
    R.runner_shadow[i] = shadow;
}

void free_model(complex2*& m) {
    delete m;
    // Cleared through the reference, so freeing the same field twice does nothing.
    m = nullptr;
}

// The athlete's skin and the slot's bib on a runner, the shadow's flags, the
// race's clips on both.
void dress_runner(int i, complex2* body, complex2* shadow, pack* skins) {
    const athlete_record* a = competitor_athletes[i];
    if (a && a->skin[0]) body->set_texture(a->skin, skins, 0, M.skin_material ? M.skin_material : "skin1.bmp");
    if (!M.no_bibs) {
        char bib[16];
        std::snprintf(bib, sizeof bib, "d%d.bmp", i);
        body->set_texture(bib, data_pack, 0, "dorsal.bmp");
    }
    shadow->set_flag(64);
    shadow->set_flag(256);
    // The race's clips must be loaded by now, which is why race_module_init builds the library
    // before the bodies.
    body->set_animlib(R.race_animlib);
    shadow->set_animlib(R.race_animlib);
}

// A replay file that cannot be played: back through RetornaPrueba at once.
int refused_replay_loop() {
    // Stands in for the normal loop when Init has refused the file: the event is marked aborted
    // and left in the first frame, with none of the race's objects touched.
    event_aborted = 1;
    RetornaPrueba();
    return 0;
}

void refused_replay_end() {
    tutorial_mode = 0;
}

}  // namespace

int race_event_index() {
    if (!g_race_module) return 0;
    // An event outside the module's run of numbers can share one of its entries. Otherwise the
    // index is the distance from first_event: with first_event 10 and 3 events, 12 gives 2, and 15
    // falls back to 0, which keeps the tables in range.
    if (M.alias_event > 0 && current_event == M.alias_event) return M.alias_index;
    const int k = current_event - M.first_event;
    return k >= 0 && k < M.event_count ? k : 0;
}

path* race_runner_path(int slot) {
    if (slot < 0 || slot >= kRunners) return nullptr;
    // Init stores the paths in one of two ways. By slot, entry 0 already holds the path of lane 4;
    // by lane, entry 3 does, and slot 0 is led there through lane_order. Both give the same lane.
    if (!M.paths_by_lane) return R.lane_path[slot];
    const int lane = lane_order[slot];
    return lane >= 1 && lane <= kRunners ? R.lane_path[lane - 1] : nullptr;
}

// ---------------------------------------------------------------- Init

int race_module_init(const race_module& m) {
    // Must come first: M, V and event_index all read it.
    g_race_module = &m;
    const int e = event_index();
    race_replay_use(M.codec);
    // The replay is read before anything is loaded, so a refused file leaves nothing to free and
    // gets an end function of its own instead of race_module_end.
    if (replay_mode && !race_replay_load(nullptr)) {
        // Nothing is loaded: the event leaves at once, as abandoned.
        g_screen_loop = refused_replay_loop;
        g_screen_end = refused_replay_end;
        return 1;
    }
    open_loading_bar();
    // The record is global and keeps the last race's values, so flags are cleared and handles set
    // to -1 before anything tests them.
    R.race_end_sent = R.reaction_loaded = R.recall_gun_played = 0;
    R.photo_finish = R.photo_finish_shown = R.record_set = 0;
    g_camera_locked = R.cam2_locked = 0;
    g_viewer.cam_hold = 0;
    R.reaction_running = 1;
    R.start_sprite = R.marks_bitmap = R.set_bitmap = R.go_bitmap = R.false_start_bitmap = -1;
    R.card_bitmap = R.card_sprite = R.presentation_bitmap = R.presentation_sprite = -1;
    R.presentation_flag_sprite = R.final_board_bitmap = R.divider_bitmap = R.divider_sprite = -1;
    R.flag_sprite_p1 = R.flag_sprite_p2 = R.dial_bitmap = R.dial_sprite_p1 = R.dial_sprite_p2 = -1;
    R.bar_full_bitmap = R.bar_bitmap_p1 = R.bar_bitmap_p2 = R.bar_sprite_p1 = R.bar_sprite_p2 = -1;
    R.presentation_text_item = R.presentation_line2_item = R.banner_text_item = -1;
    for (int32_t& f : R.runner_flag_bitmap) f = -1;
    std::memset(R.arrival_place_text, 0, sizeof R.arrival_place_text);
    std::memset(R.arrival_lane_text, 0, sizeof R.arrival_lane_text);
    std::memset(R.arrival_name_text, 0, sizeof R.arrival_name_text);
    std::memset(R.arrival_time_text, 0, sizeof R.arrival_time_text);
    std::memset(R.arrival_reaction_text, 0, sizeof R.arrival_reaction_text);

    if (tut() && M.tutorial_box) prepara_cuadro_texto(M.tutorial_box);
    V.archive = new pack(M.archives[e]);
    // A replay takes its venue from the file header, which race_replay_load has put in g_estadio;
    // a live race chooses one.
    if (replay_mode) {
        set_venue(g_estadio);
        replay_check_athletes(n_play);
    } else {
        choose_venue();
    }

    if (network_game) race_net_handshake();

    draw_loading_bar(0.45f);
    load_race_sounds();
    if (sys) sys->set_split(0, 0);

    g_screen_loop = race_module_loop;
    g_screen_end = race_module_end;
    {
        race_tuning t;
        t.event_key = M.tuning_key(e);
        t.tutorial_forces_cpu = M.uses_tutorial;
        t.career_scaling = M.career_scaling;
        if (M.ini_names) t.ini_name = M.ini_names[e];
        race_load_tuning(V.archive, t);
    }

    R.bip_sample = g_sound ? g_sound->load("bip.wav", sounds_pack) : -1;
    R.gun_sample = g_sound ? g_sound->load("pistola.wav", sounds_pack) : -1;
    if (g_camera1) g_camera1->set_pos(0, 200, 0);
    if (g_camera2) g_camera2->set_pos(0, 200, 0);

    R.race_animlib = new animlib();
    // The order of the clips gives the rows their numbers, which the module's row fields refer to.
    // The reaction is added behind them later.
    for (int c = 0; c < M.clip_count; ++c)
        R.race_animlib->add_anim(M.clip_name ? M.clip_name(e, c) : M.clips[c], V.archive, 1);

    for (int i = 0; i < kRunners; ++i) {
        char name[32];
        // The number in the file name is the lane: i + 1 when paths are kept by lane, else the
        // lane of slot i. race_runner_path undoes the same choice.
        std::snprintf(name, sizeof name, M.path_patterns[e], M.paths_by_lane ? i + 1 : lane_order[i]);
        R.lane_path[i] = new path(name, V.archive);
        const athlete_record* a = competitor_athletes[i];
        if (M.shared_models)
            R.runner_pack[i] = new pack(M.shared_models[team_sex == 1 ? 1 : 0]);
        else
            R.runner_pack[i] = new pack(a && a->model[0] ? a->model : "models\\hombre1.dat");
    }
    // Paths and packs are loaded for all eight slots, bodies only for the runners taking part. The
    // other slots stay null, hence the null tests throughout.
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        if (!M.no_blocks) R.block_models[i] = new complex2("topes.o3d", V.archive, 10);
        load_body(i, R.runner_pack[i]);
    }

    draw_loading_bar(0.6f);
    if (cfg_furniture && !M.no_blocks && !M.no_assistants) R.cones_model = new complex2("conos.o3d", V.archive, 10);
    {
        pack figures("figurant.dat");
        if (cfg_furniture && !M.no_blocks) R.pylons_model = new complex2("puconos.o3d", &figures, 10);
        if (iFigurantes) {
            for (int f = 0; f < 2; ++f)
                if (M.extra_figures[f]) R.extra_figures[f] = new complex2(M.extra_figures[f], &figures, 10);
        }
        const bool assistants = !M.no_blocks && !M.no_assistants && (!M.assistants_in_competition_only || competition_extras);
        for (int i = 0; i < n_play && i < kRunners && assistants; ++i) {
            const int k = plat::random15() % 4;
            R.assistant_body[i] = new complex2(k_assistants[k][0], &figures, 138);
            R.assistant_shadow[i] = new complex2(k_assistants[k][1], &figures, 64);
            set_visible2(R.assistant_body[i], R.assistant_shadow[i], iFigurantes ? 1 : 0);
        }
    }

    {
        pack skins(M.skin_archive ? M.skin_archive : "MODELS\\SKINS.DAT");
        for (int i = 0; i < n_play && i < kRunners; ++i) {
            const athlete_record* a = competitor_athletes[i];
            dress_runner(i, R.runner_body[i], R.runner_shadow[i], &skins);
            // Placed after the clips are attached, because placing also sets the idle row.
            place_slot(i, true);
            if (a && scoreboard_pack) {
                char flag[16];
                std::snprintf(flag, sizeof flag, "f%d.bmp", a->nPais);
                R.runner_flag_bitmap[i] = load_picture(flag, scoreboard_pack);
            }
        }
    }
    if (M.init_extra) M.init_extra();
    draw_loading_bar(0.75f);

    R.marks_bitmap = load_picture("1.bmp", language_pack);
    R.set_bitmap = load_picture("2.bmp", language_pack);
    R.go_bitmap = load_picture("3.bmp", language_pack);
    R.false_start_bitmap = load_picture("falta.bmp", language_pack);
    if (scoreboard_pack) R.final_board_bitmap = load_picture("finalcar.bmp", scoreboard_pack);
    if (sys && R.marks_bitmap >= 0) {
        // Created with the first signal's picture and hidden. If that picture is missing there is
        // no sprite, and the later signals skip it.
        R.start_sprite = sys->add_sprite(R.marks_bitmap, 320, 100, 0x40);
        show_picture(R.start_sprite, 0);
    }
    R.phase_timer = 0;

    race_hud_panels_create();
    reset_frame_timer();
    const char* title = tut() && tutorial_title[0] ? tutorial_title : nullptr;
    if (!title && language_ini) title = language_ini->get_string(M.title_key(e), "TITULO");
    // A tutorial title comes first, then the language file's, then an empty text, so a null
    // pointer does not reach the format.
    std::snprintf(g_event_title, sizeof g_event_title, "%s", title ? title : "");
    if (sys) {
        sys->add_text(16, 15, g_event_title, 0, 0);
        if (scoreboard_pack) {
            R.presentation_bitmap = load_picture("presind.bmp", scoreboard_pack);
            if (R.presentation_bitmap >= 0) {
                R.presentation_sprite = sys->add_sprite(R.presentation_bitmap, 101, 386, 0);
                show_picture(R.presentation_sprite, 0);
            }
        }
        std::snprintf(R.name_text_p1, sizeof R.name_text_p1, " ");
        std::snprintf(R.clock_text_p1, sizeof R.clock_text_p1, " ");
        std::snprintf(R.name_text_p2, sizeof R.name_text_p2, " ");
        std::snprintf(R.clock_text_p2, sizeof R.clock_text_p2, " ");
        sys->add_text(80, 412, R.name_text_p1, 2, 0);
        sys->add_text(16, 444, R.clock_text_p1, 0, 0);
        sys->add_text(400, 412, R.name_text_p2, 2, 0);
        sys->add_text(336, 444, R.clock_text_p2, 0, 0);
        // Slot 0's flag only gives the two sprites a bitmap to be made with; player_panels puts in
        // each player's own before it shows them.
        const int any_flag = R.runner_flag_bitmap[0];
        if (any_flag >= 0) {
            R.flag_sprite_p1 = sys->add_sprite(any_flag, 16, 406, 0);
            R.flag_sprite_p2 = sys->add_sprite(any_flag, 336, 406, 0);
            show_picture(R.flag_sprite_p1, 0);
            show_picture(R.flag_sprite_p2, 0);
        }
        std::snprintf(R.presentation_line2, sizeof R.presentation_line2, " ");
        std::snprintf(R.presentation_text, sizeof R.presentation_text, " ");
        R.presentation_line2_item = sys->add_text(425, 422, R.presentation_line2, 2, 0);
        R.presentation_text_item = sys->add_text(185, 397, R.presentation_text, 0, 0);
        const int first_flag = R.runner_flag_bitmap[first_presented()];
        if (first_flag >= 0) {
            R.presentation_flag_sprite = sys->add_sprite(first_flag, 122, 406, 0);
            show_picture(R.presentation_flag_sprite, 0);
        }
    }
    draw_loading_bar(0.88f);
    if (sys && !tut()) {
        const bool w = team_sex == 1;
        // the women's 3000 m (32) keeps its records in the steeplechase's entry
        int rec = current_event == 32 ? 15 : current_event;
        // An event number outside the record tables reads entry 0 instead of memory beyond them.
        if (rec < 0 || rec >= kEventCount) rec = 0;
        format_race_time(R.record_text_world, sizeof R.record_text_world,
                         (w ? world_records_women : world_records_men)[rec]);
        format_race_time(R.record_text_olympic, sizeof R.record_text_olympic,
                         (w ? olympic_records_women : olympic_records_men)[rec]);
        static const char kRM[] = "RM", kRO[] = "RO";
        sys->add_text(590, 15, kRM, 0, 0);
        sys->add_text(510, 40, R.record_text_world, 1, 0);
        if (!M.olympic_record_hidden || !M.olympic_record_hidden(e)) {
            sys->add_text(590, 65, kRO, 0, 0);
            sys->add_text(510, 90, R.record_text_olympic, 1, 0);
        }
    }

    // every runner waits at the start, whatever the previous race left
    all_to_waiting();
    if (M.update_race) M.update_race();
    else race_module_update();

    start_orbit_at(first_presented());
    R.presented_count = 0;
    R.cam1_mode = R.cam2_mode = M.start_camera(e);
    R.step_count = 0;

    R.dial_p1 = new radar();
    R.dial_p2 = new radar();
    hide_dials();
    R.blocks_timer = 10000.0f;
    if (split_mode && sys && scoreboard_pack) {
        R.divider_bitmap = load_picture("separad.bmp", scoreboard_pack);
        if (R.divider_bitmap >= 0) {
            R.divider_sprite = sys->add_sprite(R.divider_bitmap, 317, 0, 0);
            show_picture(R.divider_sprite, 0);
        }
    }

    for (int i = 0; i < kRunners; ++i) {
        // The computers' gain per speed update starts from the tuned impulse; the same reset is
        // made after a lost start.
        R.runner_accel[i] = R.runner_impulse[i];
        runner_speed[i] = 0;
    }
    race_time = 0;
    race_minutes = race_seconds = race_hundredths = race_rest = 0;

    // On one machine the players hold slots 0 and 1. This has to precede cameras_follow_players,
    // which copies the slots into the camera targets.
    if (!network_game) {
        pla_one = 0;
        pla_two = 1;
    }
    cameras_follow_players();
    g_live = 1;
    g_recording = 0;
    cnt_frame = 0;
    V.speed_step_counter = 0;
    tap_armed_p1 = tap_armed_p2 = 0;
    for (int i = 0; i < kRunners; ++i) R.runner_finish_anim[i] = R.runner_arrived[i] = 0;

    // Without a presentation its panel is removed at once and the runners, already waiting, go
    // straight to the marks.
    if (event_mode == 1 || M.presentation_always) {
        V.race_phase = PH_PRESENTATION;
    } else {
        V.race_phase = PH_TO_MARKS;
        remove_presentation();
        R.dial_angle_p1 = R.dial_angle_p2 = 0;
    }
    for (int& f : R.false_starts) f = 0;
    draw_loading_bar(1.0f);
    close_loading_bar();

    g_foul = 0;
    R.false_start_marker = new complex2("radar_m2.o3d", data_pack, 2);
    R.false_start_marker->set_visible(0);
    R.dial_angle_p1 = R.dial_angle_p2 = 0;
    release_guard_p1 = release_guard_p2 = 1;
    reset_tutorial_clock();

    if (network_game) {
        race_net_bind_runners();
        net_steps_clear();
        // The last loading step of a network race: nobody goes on until the others have arrived
        // here.
        race_net_barrier();
        R.race_end_sent = 0;
    }

    if (!replay_mode) {
        if (event_mode == 1) {
            race_play(race_samples[plat::random15() % 2 ? 6 : 5]);
            race_play(race_common_samples[0], 1);
        } else {
            race_play(race_common_samples[1], 1);
        }
    }

    // The viewer has its own screen, so the race's pictures and texts made above are thrown away.
    // Their handles are cleared with them, since they no longer name anything.
    if (replay_mode) {
        R.step_count = 0;
        if (sys) {
            sys->remove_all_texts();
            sys->remove_all_sprites();
            sys->unload_all_bmp();
        }
        for (int32_t& f : R.runner_flag_bitmap) f = -1;
        R.start_sprite = R.presentation_sprite = R.presentation_flag_sprite = R.flag_sprite_p1 = R.flag_sprite_p2 = -1;
        R.presentation_text_item = R.presentation_line2_item = -1;
        race_viewer_open(V.archive, true);
        hide_dials();
    } else if (!g_cpu_plays && sys) {
        // The dial and speed bar pictures are loaded only for a person's race; with a split screen
        // the bars move to the module's own x positions.
        R.dial_bitmap = load_picture("angulo1.bmp", V.archive);
        R.bar_full_bitmap = load_picture("barrita.bmp", V.archive);
        R.bar_bitmap_p1 = load_picture("barrita2.bmp", V.archive);
        if (R.dial_bitmap >= 0) {
            R.dial_sprite_p1 = sys->add_sprite(R.dial_bitmap, 590, 220, 0);
            show_picture(R.dial_sprite_p1, 0);
        }
        if (R.bar_bitmap_p1 >= 0)
            R.bar_sprite_p1 = sys->add_sprite(R.bar_bitmap_p1, split_mode ? M.bar_x_p1 : 602, 258, 0);
        if (split_mode) {
            R.bar_bitmap_p2 = load_picture("barrita2.bmp", V.archive);
            if (R.dial_bitmap >= 0) {
                R.dial_sprite_p2 = sys->add_sprite(R.dial_bitmap, 5, 220, 0);
                show_picture(R.dial_sprite_p2, 0);
            }
            if (R.bar_bitmap_p2 >= 0) R.bar_sprite_p2 = sys->add_sprite(R.bar_bitmap_p2, M.bar_x_p2, 258, 0);
        }
    }
    return 1;
}

// ---------------------------------------------------------------- ResetRace

void race_module_reset() {
    // Restarts the race after a false start without loading anything: the runners go back to the
    // line and the phase to PH_TO_MARKS, with no second presentation. false_starts is kept on
    // purpose for run_false_start.
    const int e = event_index();
    R.blocks_timer = 10000.0f;
    R.recall_gun_played = 0;
    R.show_record_replay = 0;
    for (int i = 0; i < kRunners; ++i) {
        // Following a path moves its current key on, so it has to go back to the start before the
        // runners are steered again.
        if (R.lane_path[i]) R.lane_path[i]->set_key(0);
    }
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        if (R.runner_body[i]) R.runner_body[i]->current_anim = -1;
        if (R.runner_shadow[i]) R.runner_shadow[i]->current_anim = -1;
        place_slot(i, false);
    }
    all_to_waiting();
    V.race_phase = PH_TO_MARKS;
    R.phase_timer = 0;
    start_orbit_at(first_presented());
    R.presented_count = 0;
    R.cam1_mode = R.cam2_mode = M.start_camera(e);
    R.step_count = 0;
    hide_dials();
    if (sys) sys->set_split(0, 0);
    show_picture(R.flag_sprite_p1, 0);
    show_picture(R.flag_sprite_p2, 0);
    std::snprintf(R.name_text_p1, sizeof R.name_text_p1, " ");
    std::snprintf(R.name_text_p2, sizeof R.name_text_p2, " ");
    std::snprintf(R.clock_text_p1, sizeof R.clock_text_p1, " ");
    std::snprintf(R.clock_text_p2, sizeof R.clock_text_p2, " ");
    show_picture(R.start_sprite, 0);
    show_picture(R.dial_sprite_p1, 0);
    show_picture(R.dial_sprite_p2, 0);
    show_picture(R.divider_sprite, 0);

    // Messages from the lost start must not reach the new one: a gun code 13 left here would start
    // a client's race as soon as player 1 is set.
    std::memset(net_event_flags, 0, sizeof net_event_flags);
    for (int i = 0; i < kRunners; ++i) {
        R.runner_accel[i] = R.runner_impulse[i];
        runner_speed[i] = 0;
        R.runner_arrived[i] = R.runner_finish_anim[i] = 0;
    }
    race_time = 0;
    race_minutes = race_seconds = race_hundredths = race_rest = 0;

    g_live = 1;
    g_recording = 0;
    // The new start is recorded over the records of the lost one.
    cnt_frame = 0;
    V.speed_step_counter = 0;
    cameras_follow_players();
    tap_armed_p1 = tap_armed_p2 = 0;
    g_foul = 0;
    if (R.false_start_marker) R.false_start_marker->set_visible(0);
    R.dial_angle_p1 = R.dial_angle_p2 = 0;
    release_guard_p1 = release_guard_p2 = 1;
    reset_frame_timer();

    if (M.reset_extra) M.reset_extra();
    if (network_game) {
        net_steps_clear();
        race_net_barrier();
    }
    if (event_mode == 1) {
        race_stop(race_samples[15]);
        race_stop(race_samples[16]);
        race_play(race_samples[7]);
        race_play(race_common_samples[0], 1);
    }
}

// ---------------------------------------------------------------- Loop

void net_race_end();
namespace {
constexpr int kKeyM = 50;  // scan code of M: the small scoreboard on and off
}  // namespace

int race_module_loop() {
    // Speeds change once in 15 counted frames, not in each frame. The counter is cleared even
    // before the set phase, when no update follows.
    if (V.speed_step_counter >= 15) {
        V.speed_step_counter = 0;
        if (V.race_phase > PH_MARKS) {
            if (network_game) race_net_update_speeds(M.update_speeds ? M.update_speeds : race_module_update_speeds);
            else if (M.update_speeds) M.update_speeds();
            else race_module_update_speeds();
        }
    }
    if (network_game) {
        race_net_frame();
        // Esc aborts the game for everybody; a received abort, a departed
        // or silent peer or a failed wait ends the race here too
        const bool esc = key_map_pressed(plat::KEY_ESCAPE);
        if (esc && !juego_abortado) {
            juego_abortado = 1;
            net_send_signal(MSG_ABORT);
        }
        const bool gone = race_net_lost();
        if (juego_abortado) {
            debug_log("%s: red, la carrera se abandona", M.log_name);
            event_aborted = 1;  // nothing is booked
            event_paused = 0;
            // With a lost peer the barrier is skipped, since that machine could no longer arrive
            // at it.
            if (!gone) race_net_barrier();  // leave together
            RetornaPrueba();
            return 0;
        }
    }
    if (key_map_pressed(plat::KEY_ESCAPE)) {
        event_aborted = 1;
        // With two players on one machine Esc abandons the whole game and not just this event.
        if (split_mode) juego_abortado = 1;
        event_paused = 0;
        RetornaPrueba();
        return 0;
    }
    static const int kF1[4] = {46, 1, 2, 47}, kF5[4] = {46, 39, 2, 47};
    // F1 to F4 set camera 1 and F5 to F8 camera 2: F2 gives mode 1 and F6 mode 39, the views the
    // race itself uses. The lock then keeps set_signal and leave_blocks from changing the choice.
    for (int k = 0; k < 4 && V.race_phase >= M.camera_keys_from_phase; ++k) {
        if (key_map_pressed(plat::KEY_F1 + k)) {
            R.cam1_mode = kF1[k];
            g_camera_locked = 1;
        }
        if (key_map_pressed(plat::KEY_F1 + 4 + k)) {
            R.cam2_mode = kF5[k];
            R.cam2_locked = 1;
        }
    }
    if (M.camera_f10 && !network_game && key_map_pressed(plat::KEY_F10)) R.cam1_mode = 64;
    if (network_game && key_map_pressed(kKeyM)) small_scoreboard_on = !small_scoreboard_on;
    if (key_map_pressed(plat::KEY_F12) && sys) sys->request_screenshot();

    // Placed ahead of the pause test so the camera keys and the photo-finish view take effect
    // while the race stands still.
    if (V.race_phase != PH_PRESENTATION) place_cameras();
    update_small_scoreboard(nullptr, nullptr);
    if (g_live && V.race_phase > PH_MARKS && !R.reaction_loaded && !tut()) race_hud_panels_draw();

    // Space must not toggle the pause during a photo finish, where it means leaving, nor in the
    // tutorial, which moves its own pauses on.
    if (key_map_pressed(plat::KEY_SPACE) && !network_game && !tut() && !R.photo_finish_shown && !R.reaction_loaded)
        event_paused = !event_paused;
    if (event_paused) {
        if (R.photo_finish_shown &&
            ((key_map_pressed(plat::KEY_SPACE)) || (g_input && (g_input->controls & CTL_SHIFT)))) {
            event_paused = 0;
            R.photo_finish_shown = 0;
            RetornaPrueba();
            return 0;
        }
        if (tut()) {
            if (!M.tutorial_pause_keeps_board) update_small_scoreboard(g_event_title, R.scoreboard_clock_text);
            advance_tutorial_pause();
        }
        return 1;
    }
    place_cameras();
    // In a replay the viewer takes over the frame, and none of the race logic below runs.
    if (!g_live) return race_viewer_frame();

    // A 0 means RetornaPrueba has run, so nothing of the race may be touched after it.
    if (!phase_handler()) return 0;
    if (V.race_phase == PH_CLOSING && R.photo_finish_shown) return 1;

    if (V.race_phase == PH_RUNNING && !g_foul && !tut()) {
        race_time += dt();
        // A player's clock text stops being rewritten once he has arrived, so it keeps his last
        // time while the race clock runs on.
        if (!R.runner_arrived[pla_one] || g_cpu_plays) clock_text(R.clock_text_p1, sizeof R.clock_text_p1);
        if (split_mode && !R.runner_arrived[pla_two]) clock_text(R.clock_text_p2, sizeof R.clock_text_p2);
    }

    if (M.update_race) M.update_race();
    else race_module_update();
    // Must follow the update: on a client it takes back a PH_FINISHED set there, before
    // phase_handler could act on it in the next frame.
    if (network_game) net_race_end();
    if (M.after_update) M.after_update();
    if (tut()) update_tutorial_box();
    for (int p = 0; p < (split_mode ? 2 : 1); ++p) {
        radar* d = p == 0 ? R.dial_p1 : R.dial_p2;
        const int slot = p == 0 ? pla_one : pla_two;
        const complex2* b = slot >= 0 && slot < kRunners ? R.runner_body[slot] : nullptr;
        if (!d || !b) continue;
        d->set_angle(p == 0 ? R.dial_angle_p1 : R.dial_angle_p2);
        // A runner heading straight down the track has an angle of 1.5708, so the dial gets only
        // his deviation from it.
        d->set_offset(b->angle_y - 1.5708f);
        if (M.dial_place) {
            float x = b->x, y = b->y, z = b->z;
            M.dial_place(slot, &x, &y, &z);
            d->set_position(x, y, z);
        } else {
            d->set_position(b->x, b->y + 8.0f, b->z);
        }
    }
    if (!g_cpu_plays && !M.own_effort) {
        for (int slot : {pla_one, pla_two}) {
            if (slot == pla_two && !split_mode) continue;
            // A person's speed drains every frame and is kept up by new presses. It is lowered
            // only while above the decay, so it stays above 0.
            if (runner_speed[slot] > effort_decay) runner_speed[slot] -= effort_decay;
        }
    }
    if (M.draw_bars) M.draw_bars();
    else draw_speed_bars(R.bar_full_bitmap, R.bar_bitmap_p1, R.bar_bitmap_p2);

    if (g_recording) {
        // Recorded after the update, so the record holds the poses this frame ends with. Past the
        // last record cnt_frame stands still and that record is overwritten until the close.
        race_replay_codec_in_use()->record(cnt_frame);
        // The frame g_num_frames counts last is the first of the close: the
        // recording ends with it, so a capped race keeps its last arrival.
        if (V.race_phase == PH_CLOSING)
            g_recording = 0;
        else if (cnt_frame < kReplayLastFrame)
            ++cnt_frame;
    }
    if (event_mode == 1 && !replay_mode && !M.no_ambient && !network_game) play_random_ambient();
    return 1;
}


// ---------------------------------------------------------------- movement

namespace {

// The skeleton's arrival: photo and record only for one human on one machine.
void default_arrival_rules(int slot, arrival_rules* rules) {
    (void)slot;
    rules->photo_finish_possible = event_mode == 1 && n_play > 1 && single_human();
    rules->record_possible = !g_cpu_plays && !split_mode && !network_game;
    rules->event_id = current_event;
    rules->winner_row = M.row_winner;
    rules->others_row = M.row_others;
}

}  // namespace

// The end of a network race: the host books the clients' arrivals and, once
// every runner is in, tells everybody (code 11); a client sends its own
// arrival and ends when the host says so.
void net_race_end() {
    // Runs even after the end has been sent, so arrivals that come in late are still handled.
    race_net_arrivals(M.arrival_rules_of ? M.arrival_rules_of : default_arrival_rules);
    // race_end_sent makes the end happen once; without it the finished phase would be set again in
    // each frame of the close.
    if (R.race_end_sent) return;
    if (race_role() == RACE_HOST) {
        if (R.step_count < n_play) return;
        net_send_event(11, 99);
    } else {
        if (V.race_phase == PH_FINISHED) V.race_phase = PH_RUNNING;  // only the host ends it
        if (!net_event_flags[11]) return;
        net_event_flags[11] = 0;
    }
    R.race_end_sent = 1;
    R.phase_timer = 5000.0f;
    V.race_phase = PH_FINISHED;
}

void race_module_update() {
    if (g_race_module && g_race_module->update) {
        g_race_module->update();
        return;
    }
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        complex2* b = R.runner_body[i];
        if (!b || race_net_move_remote(i)) continue;
        const int row = b->current_anim;
        // In the finish, walk and final rows the runner keeps his heading; steering would turn him
        // back to the path's keys.
        const bool straight = row == M.row_finish || row == M.row_walk || (R.runner_finish_anim[i] && row == R.runner_finish_anim[i]);
        path* lp = race_runner_path(i);
        if (!straight && !g_foul && lp) {
            const int k = lp->follow(b->x, b->y, b->z);
            float tx, ty, tz;
            lp->get_point(k, &tx, &ty, &tz);
            b->look_at(tx, b->y, tz, 1.0f);
        }
        // The distance is taken before and after the move, so a runner who passes the line between
        // two frames is still caught.
        const float d0 = kFinishX - b->x;
        b->move(0);
        const float d1 = kFinishX - b->x;
        if (V.runner_state[i] == RS_RUNNING) {
            if (race_line_crossed(d0, d1) && V.race_phase == PH_RUNNING && !g_foul) {
                arrival_rules rules;
                default_arrival_rules(i, &rules);
                if (race_take_arrival(i, rules) && R.step_count == n_play) V.race_phase = PH_FINISHED;
            }
            const int cur = b->current_anim;
            // True only in the frame that passes the slow-down distance, so the finish row is
            // started once and not again while he is beyond it.
            if (d0 > kSlowDownDistance && d1 < kSlowDownDistance && cur != M.row_finish && cur != M.row_winner &&
                cur != M.row_others)
                race_set_row(i, M.row_finish, 0, 1.0f);
            const int row_now = b->current_anim;
            if (row_now == M.row_finish) {
                // The finish row passes into the walk at frame 95. The walk starts at frame 0 with
                // speed 1, which the exact test for frame 29 below relies on.
                if (b->frame >= 95) race_set_row(i, M.row_walk, 0, 1.0f);
            } else if (row_now == M.row_walk) {
                // half the time one more walk cycle, then the finish pose
                if (b->frame == 29.0f && plat::random15() % 100 >= 50)
                    race_set_row(i, R.runner_finish_anim[i], 0, 1.0f);
            } else if (row_now == M.row_winner || row_now == M.row_others) {
                // The final pose is held by stopping the animation at frame 355.
                if (b->frame >= 355) race_set_speed(i, 0);
            }
        }
        // After the move and any change of row, so the shadow does not lag a frame behind.
        race_sync_shadow(i);
    }
    if (!R.runner_arrived[pla_one])
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%02d.%02d.%02d", race_seconds % 100,
                      race_hundredths % 100, race_rest % 100);
    else
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%.11s", R.arrival_time_text[0]);
    update_small_scoreboard(g_event_title, R.scoreboard_clock_text);
}

void race_module_update_speeds() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        const bool human = !g_cpu_plays && (i == pla_one || (split_mode && i == pla_two));
        if (!human) {
            // A computer gains its acceleration up to its own maximum: 0.9 plus 0.2 with a maximum
            // of 1.0 gives 1.0. Persons get their speed from presses and are not touched here.
            runner_speed[i] += R.runner_accel[i];
            if (runner_speed[i] > R.runner_max_speed[i]) runner_speed[i] = R.runner_max_speed[i];
        }
        // The speed reaches the model as its scale in x and z, with the height left at 1.
        // race_default_place_slot undoes it before a new start.
        const float s = runner_speed[i] + M.stride_offset;
        if (R.runner_body[i]) R.runner_body[i]->set_scale(s, 1.0f, s);
        if (R.runner_shadow[i]) R.runner_shadow[i]->set_scale(s, 1.0f, s);
    }
}

// ---------------------------------------------------------------- End

void race_module_end() {
    if (!g_race_module) return;
    if (network_game) net_free_queues();
    if (g_sound) {
        if (R.bip_sample >= 0) g_sound->unload(R.bip_sample);
        if (R.gun_sample >= 0) g_sound->unload(R.gun_sample);
    }
    R.bip_sample = R.gun_sample = -1;
    race_hud_panels_free();
    free_model(R.pylons_model);
    delete R.dial_p1;
    delete R.dial_p2;
    R.dial_p1 = R.dial_p2 = nullptr;
    // Models are freed before the clip library they use and before the packs they were loaded
    // from, which follow in the second loop.
    for (int i = 0; i < kRunners; ++i) {
        free_model(R.runner_body[i]);
        free_model(R.runner_shadow[i]);
        free_model(R.assistant_body[i]);
        free_model(R.assistant_shadow[i]);
    }
    delete R.race_animlib;
    R.race_animlib = nullptr;
    free_model(R.false_start_marker);
    // Closed while sys still holds the texts and pictures, which are cleared right after.
    replay_viewer_close();
    if (sys) {
        sys->remove_all_texts();
        sys->remove_all_sprites();
        sys->unload_all_bmp();
        sys->text_enabled = 1;
    }
    for (int i = 0; i < kRunners; ++i) {
        free_model(R.block_models[i]);
        delete R.runner_pack[i];
        R.runner_pack[i] = nullptr;
        delete R.lane_path[i];
        R.lane_path[i] = nullptr;
    }
    free_model(R.cones_model);
    delete V.archive;
    V.archive = nullptr;
    free_reaction();
    if (split_mode && sys) sys->set_split(0, 0);
    free_model(R.extra_figures[0]);
    free_model(R.extra_figures[1]);
    // By now the archive, the runners and their packs are gone and V.archive is null, so a
    // module's hook may free only its own objects.
    if (M.end_extra) M.end_extra();
    free_venue();
    free_race_sounds();
    tutorial_mode = 0;
    event_paused = 0;
}

// ---------------------------------------------------------------- more runners a slot

void race_load_extra_runner(int slot, complex2** body, complex2** shadow) {
    *body = *shadow = nullptr;
    // The outputs are null when there is no module, the slot is out of range or its pack is not
    // loaded. Otherwise the new pair belongs to the caller, since it is not kept in the record
    // that race_module_end frees.
    if (!g_race_module || slot < 0 || slot >= kRunners || !R.runner_pack[slot]) return;
    // load_body writes into the slot itself, so the slot's own runner is set aside here and put
    // back once the new pair has been taken out.
    complex2* keep_body = R.runner_body[slot];
    complex2* keep_shadow = R.runner_shadow[slot];
    load_body(slot, R.runner_pack[slot]);
    *body = R.runner_body[slot];
    *shadow = R.runner_shadow[slot];
    R.runner_body[slot] = keep_body;
    R.runner_shadow[slot] = keep_shadow;
    pack skins(M.skin_archive ? M.skin_archive : "MODELS\\SKINS.DAT");
    // Dressed like the slot's own runner, with the same skin, bib and clips, but not placed; the
    // caller has to position it.
    dress_runner(slot, *body, *shadow, &skins);
}
