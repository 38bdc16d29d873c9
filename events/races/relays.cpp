// The relays on the race skeleton: their row, the four runners of a team,
// the baton, the exchanges, the crossings and the arrival, the players'
// input and the replay record.
#include "events/races/relays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "events/common/net_events.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/effort.h"
#include "events/common/event_launch.h"
#include "events/common/event_state.h"
#include "events/common/hud.h"
#include "events/common/le_fields.h"
#include "events/common/radar.h"
#include "game/competition.h"
#include "game/config.h"
#include "game/game_state.h"
#include "events/races/sprint.h"
#include "platform/random.h"

// Turns the shared race skeleton, which knows one runner per slot, into a team race by swapping
// the body that each slot points at. make_row hands the skeleton its hooks; init_extra then loads
// the further legs, and relevos_UpdateRace moves the running leg, counts line crossings and calls
// exchange, which calls handover. relay_leg says who runs, and relevos_point_slot and
// relevos_give_baton must follow each change of it, or the skeleton and the baton stay with the
// old runner. Endrelevos undoes this before the skeleton frees its own models.
relay_module relevos;
// Steps of kWalkStep from the start of the lane to each waiting runner of the 4x100: 400 steps of
// 25 units put leg 1 at 10000 units, and leg 3 stands at 30000.
const int32_t leg_walk_steps[kLegs] = {0, 400, 800, 1200};
relevos_frame g_frames_relevos[kReplayFrames];

namespace {

race_state_t& R = race_state;
race_module_state& V = relevos.race;

constexpr float kWalkStep = 25.0f;
constexpr float kQuarterTurn = 1.5708f;

const char* const k_archives[2] = {"rel100.dat", "rel400.dat"};
// Both relays walk the same set of lane files, so the pattern is the same for each event;
// init_extra uses this name too for the paths of the later legs.
const char* const k_path_patterns[2] = {"cam400-%d.o3d", "cam400-%d.o3d"};
const char* const k_clips[11] = {"estatico.o3d", "antesala.o3d", "correr.o3d", "llegada.o3d",
                                 "prep1.o3d",    "relevoda.o3d", "antesal2.o3d", "finalv.o3d",
                                 "finald.o3d",   "relevoco.o3d", "anda.o3d"};
const float k_idle[4] = {0, 60, 150, 272};

bool long_relay() { return current_event == 18; }
// Clamped to 0..kRunners, so a loop up to slots() stays inside the per-slot arrays whatever n_play
// holds.
int slots() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }
// Clamped as well, because the result indexes the leg arrays directly.
int leg_of(int slot) {
    const int l = relevos.relay_leg[slot];
    return l < 0 ? 0 : (l >= kLegs ? kLegs - 1 : l);
}
float dt() { return static_cast<float>(g_frame_delta); }

const char* tuning_key(int e) { return e == 1 ? "REL400M" : "REL100M"; }
int start_camera(int) { return 12; }

// The player (1 or 2) who runs a slot on this machine, or 0.
int player_of(int slot) {
    // A slot run by the computer gives 0, and exchange relies on that to do without a meter. The
    // second player counts in split mode only.
    if (!race_is_human(slot)) return 0;
    if (slot == pla_one) return 1;
    return split_mode && slot == pla_two ? 2 : 0;
}

void pose_model(complex2* m, int row, float frame, float speed) {
    if (!m) return;
    m->set_anim(row, 0);
    m->set_frame(frame);
    m->set_speed(speed);
    m->last_motion_frame = -1;
}

void sync_shadow(complex2* b, complex2* s) {
    // A hidden shadow is left where it was, so visibility has to be set before the sync.
    // show_runner does both in that order, which brings a shadow up to date when it reappears.
    if (!b || !s || !s->visible) return;
    s->set_rotation(b->angle_x, b->angle_y, b->angle_z);
    s->set_position(b->x, b->y, b->z);
    s->set_anim(b->current_anim, 0);
    s->set_frame(b->frame);
    s->set_speed(b->speed);
    s->set_scale(b->scale_x, b->scale_y, b->scale_z);
}

void show_runner(int leg, int slot, int on) {
    // The flag is kept apart from the model because relevos_record reads it to store who was on
    // show. The shadow also needs cfg_shadows, so the flag speaks for the body alone.
    relevos.relay_visible[leg][slot] = on ? 1 : 0;
    if (complex2* b = relevos.relay_body[leg][slot]) b->set_visible(on);
    if (complex2* s = relevos.relay_shadow[leg][slot]) s->set_visible(on && cfg_shadows ? 1 : 0);
    if (on) sync_shadow(relevos.relay_body[leg][slot], relevos.relay_shadow[leg][slot]);
}

void show_cues() {
    show_picture(relevos.cue_sprite_p1, relevos.exchange_cue_p1 ? 1 : 0);
    show_picture(relevos.cue_sprite_p2, relevos.exchange_cue_p2 ? 1 : 0);
}

void turn_dial(int slot) {
    // fmod keeps the angle within one turn of zero and keeps its sign: at -6.2 with a step of 0.2
    // the sum is -6.4, which becomes about -0.117.
    if (slot == pla_one) R.dial_angle_p1 = std::fmod(R.dial_angle_p1 - R.g_ini_vel_velocimetro, 6.2832f);
    else if (slot == pla_two && split_mode)
        R.dial_angle_p2 = std::fmod(R.dial_angle_p2 - R.g_ini_vel_velocimetro, 6.2832f);
}

// The relay state of a slot as at the start: leg 0 runs, the others wait.
void reset_slot(int s) {
    // The counters and both timers are cleared together with the leg: a timer still armed from the
    // last race would show or hide runners in the new one.
    relevos.relay_leg[s] = 0;
    relevos.leg_time[s] = 0;
    relevos.next_runner_timer[s] = relevos.hide_runner_timer[s] = 0;
    relevos.next_runner_armed[s] = relevos.hide_runner_armed[s] = 0;
    relevos.line_crossings[s] = 0;
    relevos_point_slot(s, 0);
}

void place_waiting_legs(int s) {
    for (int l = 1; l < kLegs; ++l) {
        complex2* b = relevos.relay_body[l][s];
        if (!b) continue;
        b->current_anim = -1;
        if (complex2* sh = relevos.relay_shadow[l][s]) sh->current_anim = -1;
        // The place comes first and the shadow sync last, since the sync copies position, pose and
        // scale from the body.
        relevos_PlaceLegRunner(l, s);
        b->set_scale(1, 1, 1);
        pose_model(b, RR_TAKE_OVER, kReadyFrame, 0);
        pose_model(relevos.relay_shadow[l][s], RR_TAKE_OVER, kReadyFrame, 0);
        // In the 4x100 the waiting runners stand along the lane in full view. In the 4x400 they
        // share one spot at key 0, so they stay hidden until run_timers shows them one at a time.
        show_runner(l, s, long_relay() ? 0 : 1);
        sync_shadow(b, relevos.relay_shadow[l][s]);
    }
    show_runner(0, s, 1);
    if (relevos.relay_baton[s]) relevos_give_baton(s, 0);
}

// ---- the row's hooks ----

// Leg 0 at key 0 of its lane facing key 1, the blocks ahead of it; the
// waiting legs in their places; the baton with leg 0.
void place_slot(int i, bool at_init) {
    (void)at_init;
    if (i < 0 || i >= kRunners) return;
    // Resetting first points the slot back at leg 0, so the shared placing below does not work on
    // whoever ran last. Without a leg-0 body the relay part is skipped; init_extra does the same
    // reset and placing once it has loaded the legs.
    if (relevos.relay_body[0][i]) reset_slot(i);
    race_default_place_slot(i, k_idle);
    path* lp = race_runner_path(i);
    if (complex2* b = R.block_models[i]) {
        if (lp) {
            float x0, y0, z0, x1, y1, z1;
            lp->get_point(0, &x0, &y0, &z0);
            lp->get_point(1, &x1, &y1, &z1);
            // The blocks start 5 units in z from key 0, turn to key 1 and then move 88 units along
            // that heading, so they follow the lane's direction at the start.
            b->set_position(x0, 0, z0 + 5.0f);
            b->look_at(x1, 0, z1, 1.0f);
            b->move(88.0f);
        }
    }
    if (relevos.relay_body[0][i]) place_waiting_legs(i);
}

void slide_target(int slot, float* x, float* z) {
    *x = start_blocks[2][0][slot];
    *z = start_blocks[2][1][slot];
}

void running_frame(int slot, int state) {
    (void)state;
    // Computer teams and slots of other machines get 0 here and take no input; the dial turns just
    // for slots with a player.
    const int p = player_of(slot);
    if (p == 1) relevos_PlayerInput1();
    else if (p == 2) relevos_PlayerInput2();
    if (p) turn_dial(slot);
    if (slot == pla_one) ++V.speed_step_counter;
}

void init_extra() {
    pack* p = V.archive;
    relevos.relay_pack = p;
    for (int s = 0; s < kRunners; ++s) {
        // Leg 0 borrows the skeleton's lane path. The later legs need paths of their own because a
        // path keeps its current key, and two runners of a team stand at different places on the
        // lane. These are made for all kRunners slots, and Endrelevos deletes them for all.
        relevos.relay_path[0][s] = R.lane_path[s];
        for (int l = 1; l < kLegs; ++l) {
            char name[32];
            std::snprintf(name, sizeof name, "cam400-%d.o3d", lane_order[s]);
            relevos.relay_path[l][s] = new path(name, p);
        }
    }
    for (int s = 0; s < slots(); ++s) {
        // The leg-0 body and shadow are the skeleton's own models, noted here so that the slot can
        // be pointed back at them.
        relevos.relay_body[0][s] = R.runner_body[s];
        relevos.relay_shadow[0][s] = R.runner_shadow[s];
        for (int l = 1; l < kLegs; ++l) race_load_extra_runner(s, &relevos.relay_body[l][s], &relevos.relay_shadow[l][s]);
        // The baton must exist before place_waiting_legs, which hangs it on leg 0.
        relevos.relay_baton[s] = new complex2("testigo.o3d", p, 10);
        reset_slot(s);
        place_waiting_legs(s);
    }
    relevos.all_running_seen = 0;
    relevos.g_angulo = relevos.exchange_meter_p2 = 0;
    relevos.exchange_cue_p1 = relevos.exchange_cue_p2 = 0;
    relevos.good_exchanges = relevos.bad_exchanges = 0;
    if (network_game) {
        // The queues are set up and bound after the legs are loaded; Endrelevos goes the other way
        // and unbinds before it frees them.
        net_init_relay_queues();
        relevos_net_bind(true);
    }
    // -1 stands for no picture. It stays so in a replay or when the bitmap does not load, and
    // show_cues still passes the value on.
    relevos.cue_bitmap = relevos.cue_sprite_p1 = relevos.cue_sprite_p2 = -1;
    if (sys && !replay_mode) {
        relevos.cue_bitmap = sys->load_bmp("icorel.bmp", p, 0);
        if (relevos.cue_bitmap >= 0) {
            // Alone, player 1 has the cue at x 557. In split mode that place goes to player 2 and
            // player 1's cue moves to 237.
            relevos.cue_sprite_p1 = sys->add_sprite(relevos.cue_bitmap, split_mode ? 237 : 557, 408, 0);
            show_picture(relevos.cue_sprite_p1, 0);
            if (split_mode) {
                relevos.cue_sprite_p2 = sys->add_sprite(relevos.cue_bitmap, 557, 408, 0);
                show_picture(relevos.cue_sprite_p2, 0);
            }
        }
    }
}

// The 4x400 records from the third crossing of player 1's team; nothing on
// the network records.
int32_t recording_open = 0;

void after_update() {
    // Cleared again after each update, so recording started elsewhere does not last while
    // recording_open is 0. The 4x100 opens it at the start.
    if (network_game || (long_relay() && !recording_open)) g_recording = 0;
    show_cues();
}

void on_race_start() { recording_open = long_relay() ? 0 : 1; }

void reset_extra() {
    // A restart must close the 4x400 record again, or the new race would be recorded from its
    // first lap.
    recording_open = long_relay() ? 0 : 1;
    relevos.all_running_seen = 0;
    relevos.g_angulo = relevos.exchange_meter_p2 = 0;
    relevos.exchange_cue_p1 = relevos.exchange_cue_p2 = 0;
    show_cues();
}

// The record plays from its first frame: every team's baton back with its
// leg-0 runner, held once, and the slots pointed at leg 0.
void batons_to_leg_zero() {
    for (int s = 0; s < slots(); ++s) {
        relevos.relay_leg[s] = 0;
        relevos_point_slot(s, 0);
        relevos_give_baton(s, 0);
    }
}

// On the network the teams another machine runs move by their queues.
void update_race() {
    if (!network_game) relevos_UpdateRace();
    else if (g_network && g_network->host) relevos_UpdateRace_server();
    else relevos_UpdateRace_client();
}

race_module make_row() {
    race_module m{};
    m.state = &relevos.race;
    m.log_name = "relevos";
    m.first_event = 17;
    m.event_count = 2;
    m.archives = k_archives;
    m.path_patterns = k_path_patterns;
    // The two events from 17 on pick their entries in the tables by index: 17 is the 4x100 and 18
    // the 4x400, which long_relay tests for.
    m.paths_by_lane = false;
    m.clips = k_clips;
    m.clip_count = 11;
    m.row_finish = RR_FINISH;
    m.row_idle = RR_BLOCKS;
    m.row_winner = RR_WINNER;
    m.row_others = RR_OTHERS;
    m.row_walk = RR_WALK;
    m.row_reaction = RR_REACTION;
    m.stride_offset = 1.0f;
    m.false_start_state = RS_FALSE_START;
    m.false_start_end = 0.0f;
    m.clock_with_rest = false;
    m.clock_with_minutes = true;
    m.camera_f10 = false;
    m.uses_tutorial = true;
    m.career_scaling = false;
    m.tutorial_box = "RELEVOS";
    m.presentation_always = true;
    m.assistants_in_competition_only = false;
    m.no_assistants = true;
    m.extra_figures[0] = "variado3.o3d";
    m.extra_figures[1] = nullptr;
    m.bar_x_p1 = 17;
    m.bar_x_p2 = 602;
    m.codec = &relevos_codec;
    m.tuning_key = tuning_key;
    m.title_key = tuning_key;
    m.start_camera = start_camera;
    m.place_slot = place_slot;
    m.slide_target = slide_target;
    m.running_frame = running_frame;
    m.init_extra = init_extra;
    m.after_update = after_update;
    m.on_race_start = on_race_start;
    m.reset_extra = reset_extra;
    m.update_speeds = relevos_UpdateSpeeds;
    m.save_replay = relevos_SaveReplay;
    m.update_race = update_race;
    // The viewer begins with the teams as the last race left them, so the batons have to go back
    // before it starts.
    m.before_record_viewer = batons_to_leg_zero;
    m.arrival_rules_of = relevos_arrival_rules;
    m.send_positions = relevos_net_send_teams;
    m.no_close_code = true;
    m.gun_before_barrier = true;
    return m;
}

const race_module k_relays_row = make_row();

// ---- the exchange ----

void handover(int s, bool good) {
    const int leg = leg_of(s);
    // The last leg has nobody to hand to. From here on leg + 1 is a valid index.
    if (leg >= kLegs - 1) return;
    complex2* out = relevos.relay_body[leg][s];
    for (complex2* m : {out, relevos.relay_shadow[leg][s]}) {
        if (!m) continue;
        // The runner who is done gets his row through the model itself, since the slot is about to
        // point at someone else. relevos_UpdateRace looks for this row to let him run out.
        pose_model(m, RR_HANDED_OVER, 0, 1.0f);
        m->set_scale(1, 1, 1);
    }
    relevos.relay_leg[s] = leg + 1;
    // relay_leg, the slot's body and the baton change together, before race_set_row and the scale
    // below, which go by slot and must reach the new runner.
    relevos_point_slot(s, leg + 1);
    relevos_give_baton(s, leg + 1);
    show_runner(leg + 1, s, 1);
    // Back to zero so that the next exchange waits for kExchangeLegTime again.
    relevos.leg_time[s] = 0;
    // run_timers reads the new leg when this runs out: after the change from leg 0 to leg 1 it
    // brings on leg 2. After the last change it finds no further leg and shows nobody.
    relevos.next_runner_timer[s] = kNextRunnerDelay;
    relevos.next_runner_armed[s] = 1;
    // A good and a bad exchange differ in the frame where the take-over row starts, and so in how
    // much of it is left before kTakeOverEnd, where running begins.
    race_set_row(s, RR_TAKE_OVER, good ? kReadyFrame : kBadStartFrame, 1.0f);
    if (R.runner_body[s]) R.runner_body[s]->set_scale(1, 1, 1);
    // The new runner starts from a standstill with the slot's starting impulse; the speed of the
    // old one is not carried over.
    runner_speed[s] = 0;
    R.runner_accel[s] = R.runner_impulse[s];
    const int p = player_of(s);
    if (p == 1) {
        // Meter and cue belong to one exchange. Left full, the meter would make the next one good
        // without any input.
        relevos.g_angulo = 0;
        relevos.exchange_cue_p1 = 0;
    } else if (p == 2) {
        relevos.exchange_meter_p2 = 0;
        relevos.exchange_cue_p2 = 0;
    }
    if (good) ++relevos.good_exchanges;
    else ++relevos.bad_exchanges;
    if (network_game) net_send_baton(s, leg + 1);
    debug_log("relevos: relevo %d del equipo %d (%s)", leg + 1, s, good ? "bueno" : "malo");
}

void exchange(int s) {
    const int leg = leg_of(s);
    if (leg >= kLegs - 1) return;
    complex2* cur = relevos.relay_body[leg][s];
    complex2* next = relevos.relay_body[leg + 1][s];
    if (!cur || !next) return;
    // In the 4x400 the next runner waits at key 0, where the current one sets off, so distance
    // alone could pass the baton right at the start. The leg must have lasted long enough and the
    // runner must be in his running row.
    if (!(relevos.leg_time[s] > kExchangeLegTime) || cur->current_anim != RR_RUN) return;
    const float dx = next->x - cur->x, dy = next->y - cur->y, dz = next->z - cur->z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int p = player_of(s);
    // A computer team has no meter, and the null pointer below makes its exchanges good.
    float* meter = p == 1 ? &relevos.g_angulo : (p == 2 ? &relevos.exchange_meter_p2 : nullptr);
    if (p) {
        // The cue comes on in the band from kCueNear to kCueFar and stays on until the handover or
        // a reset. The meter fills in the nearer band, from kMeterNear up to kCueNear, so a key
        // held too early or too late adds nothing.
        if (d >= kCueNear && d < kCueFar) (p == 1 ? relevos.exchange_cue_p1 : relevos.exchange_cue_p2) = 1;
        if (relevos_exchange_held(p) && d >= kMeterNear && d < kCueNear) {
            *meter += relevos.g_ini_ang_velocidad;
            // The cap keeps the meter in its range however long the key is held.
            if (*meter > kMeterMax) *meter = kMeterMax;
        }
    }
    // The receiver is set back to kReadyFrame on each update while the other is close, which holds
    // the pose until the handover lets the row play on.
    if (d < kReadyDistance) {
        for (complex2* m : {next, relevos.relay_shadow[leg + 1][s]}) {
            if (!m) continue;
            if (m->current_anim != RR_TAKE_OVER) m->set_anim(RR_TAKE_OVER, 0);
            m->set_frame(kReadyFrame);
            m->set_speed(1.0f);
        }
    }
    // A foul blocks the handover. A player's exchange is good when the meter has reached
    // kMeterGood by now; otherwise the baton still passes, but as a bad one.
    if (d < kHandoverDistance && !g_foul) handover(s, !meter || *meter >= kMeterGood);
}

void arrive(int s) {
    arrival_rules rules;
    relevos_arrival_rules(s, &rules);
    // The race ends when an arrival is accepted and R.step_count has come up to n_play; a refused
    // arrival changes no phase.
    if (race_take_arrival(s, rules) && R.step_count == n_play) V.race_phase = PH_FINISHED;
}

void run_timers(int s) {
    // Only the 4x400 hides runners. A timer armed by a handover in the 4x100 stays armed without
    // effect.
    if (!long_relay()) return;
    const int leg = leg_of(s);
    if (relevos.next_runner_armed[s]) {
        relevos.next_runner_timer[s] -= dt();
        if (relevos.next_runner_timer[s] <= 0) {
            relevos.next_runner_armed[s] = 0;
            // The leg is read when the timer ends, so it shows whoever follows the present runner.
            // On the last leg there is nobody left to show.
            if (leg + 1 < kLegs) show_runner(leg + 1, s, 1);
        }
    }
    if (relevos.hide_runner_armed[s]) {
        relevos.hide_runner_timer[s] -= dt();
        if (relevos.hide_runner_timer[s] <= 0) {
            relevos.hide_runner_armed[s] = 0;
            // All who have already run go, not just the last one: with leg 2 running, legs 0 and 1
            // are hidden.
            for (int l = 0; l < leg; ++l) show_runner(l, s, 0);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- arrival

void relevos_arrival_rules(int slot, arrival_rules* rules) {
    (void)slot;
    // A photo finish asks for event mode 1 and more than one runner on top of what a record asks
    // for. Races played by the computer, in split mode or on the network allow neither.
    rules->photo_finish_possible = event_mode == 1 && n_play > 1 && !g_cpu_plays && !split_mode && !network_game;
    rules->record_possible = !g_cpu_plays && !split_mode && !network_game;
    rules->event_id = current_event;
    rules->winner_row = RR_WINNER;
    rules->others_row = RR_OTHERS;
    rules->time_with_minutes = true;
}

// ---------------------------------------------------------------- controls

bool relevos_exchange_held(int player) {
    if (player == 1) {
        // With use_teclado set, player 1 can hold the fifth key or push the stick past 0xC000.
        // Otherwise the control flag counts, and player 2 gets the fourth key of player 1's set.
        if (use_teclado)
            return key_map_held(cfg_keys_one[4]) || (g_input && g_input->joystick_present && g_input->joy_y > 0xC000);
        return g_input && (g_input->controls & CTL_CTRL) != 0;
    }
    if (player == 2) return use_teclado ? key_map_held(cfg_keys_two[4]) : key_map_held(cfg_keys_one[3]);
    return false;
}

void relevos_TapKeys1() {
    // The stick's buttons count as run keys only if a joystick is there and the device mask allows
    // it; either source can give either tap.
    const bool joy = g_input && g_input->joystick_present && (g_input->device_mask & INPUT_JOYSTICK);
    const bool k1 = key_map_pressed(cfg_keys_one[2]) || (joy && g_input->joy_press0);
    const bool k2 = key_map_pressed(cfg_keys_one[3]) || (joy && g_input->joy_press1);
    speed_tap(tap_armed_p1, pla_one, k1, k2, 0.5f);
}

void relevos_TapKeys2() {
    speed_tap(tap_armed_p2, pla_two, key_map_pressed(cfg_keys_two[2]), key_map_pressed(cfg_keys_two[3]), 1.0f);
}

void relevos_PlayerInput1() {
    if (use_teclado) {
        relevos_TapKeys1();
        return;
    }
    // Without use_teclado a single control is held instead of two being tapped. For the same
    // iControl the two players get opposite inputs: at 1 player 1 has the key and player 2 the
    // shift flag, otherwise the other way round, so they do not share one.
    const bool held = iControl == 1 ? key_map_held(cfg_keys_one[2]) : g_input && (g_input->controls & CTL_SHIFT) != 0;
    speed_press(pla_one, release_guard_p1, held, R.dial_p1, 0.5f);
}

void relevos_PlayerInput2() {
    if (use_teclado) {
        relevos_TapKeys2();
        return;
    }
    // the mouse is player 1's: player 2 runs on player 1's first run key
    const bool held = iControl == 1 ? g_input && (g_input->controls & CTL_SHIFT) != 0 : key_map_held(cfg_keys_one[2]);
    speed_press(pla_two, release_guard_p2, held, R.dial_p2, 0.5f);
}

void relevos_DrawSpeedBar() { draw_speed_bars(R.bar_full_bitmap, R.bar_bitmap_p1, R.bar_bitmap_p2); }

void relevos_PeekRunnerPosition(int slot, int frames, float* x, float* z) {
    if (slot < 0 || slot >= kRunners) return;
    // Taken from the running leg by relay_leg, so the answer moves on to the next runner at the
    // handover.
    complex2* b = relevos.relay_body[leg_of(slot)][slot];
    if (b) race_peek_position(b, frames, x, z);
}

// ---------------------------------------------------------------- runners and baton

void relevos_point_slot(int slot, int leg) {
    if (slot < 0 || slot >= kRunners || leg < 0 || leg >= kLegs) return;
    // A missing body leaves the slot as it is, so the skeleton keeps a usable pointer instead of a
    // null one.
    if (!relevos.relay_body[leg][slot]) return;
    R.runner_body[slot] = relevos.relay_body[leg][slot];
    R.runner_shadow[slot] = relevos.relay_shadow[leg][slot];
}

void relevos_give_baton(int slot, int leg) {
    if (slot < 0 || slot >= kRunners || leg < 0 || leg >= kLegs) return;
    complex2* baton = relevos.relay_baton[slot];
    if (!baton) return;
    for (int l = 0; l < kLegs; ++l) {
        complex2* b = relevos.relay_body[l][slot];
        if (!b) continue;
        // Taken off all the legs before it is hung on one, so the baton is in one hand at most,
        // even if it was attached twice. The cap of kMaxChildren ends the loop should a detach not
        // lower the count.
        for (int n = 0; n < complex2::kMaxChildren && b->attached_count(baton) > 0; ++n) b->detach(baton);
    }
    if (complex2* b = relevos.relay_body[leg][slot]) b->attach(baton, "MANOD");
}

// The 4x100: from key 0 of the lane, 400 x leg steps of 25 units, each
// towards key k while it lies ahead and towards k + 1 once it is passed; the
// lane's steering then goes on from key k. The 4x400: at key 0, turned a
// quarter, hidden until its turn comes.
void relevos_PlaceLegRunner(int leg, int slot) {
    if (leg < 0 || leg >= kLegs || slot < 0 || slot >= kRunners) return;
    complex2* m = relevos.relay_body[leg][slot];
    path* lp = relevos.relay_path[leg][slot];
    if (!m || !lp) return;
    float px, py, pz;
    lp->get_point(0, &px, &py, &pz);
    m->set_position(px, m->y, pz);
    if (long_relay()) {
        m->set_rotation(0, kQuarterTurn, 0);
        // The key is reset along with the position, because steering goes on from the path's
        // current key.
        lp->set_key(0);
        return;
    }
    int k = 0;
    for (int s = 0; s < leg_walk_steps[leg]; ++s) {
        float qx, qy, qz;
        lp->get_point(k, &px, &py, &pz);
        lp->get_point(k + 1, &qx, &qy, &qz);
        float tx = px, tz = pz;
        // The product is positive while key k lies ahead. With keys at x 0, 1000 and 2000, the
        // walk starts on key 0, gets 0 and aims at key 1 with k = 1; after 40 steps it stands on
        // 1000, gets 0 again and aims at key 2.
        if ((px - m->x) * (qx - px) + (pz - m->z) * (qz - pz) <= 0) {
            tx = qx;
            tz = qz;
            ++k;
        }
        m->look_at(tx, m->y, tz, 1.0f);
        m->move(kWalkStep);
    }
    const int n = lp->key_count();
    // k counts on past the last key on a long walk, so it is brought back into the range of keys;
    // a path without keys gets 0.
    lp->set_key(n > 0 ? k % n : 0);
}

// ---------------------------------------------------------------- the race

void relevos_UpdateRace() {
    // Crossings, leg time and exchanges need this; the movement itself goes on after a foul or the
    // finish.
    const bool live = V.race_phase == PH_RUNNING && !g_foul;
    // The first waiting runner of the 4x400 appears a delay after the teams run here are all
    // running. all_running_seen makes this happen once per race, and with no slots the test would
    // pass at once, hence the check on slots().
    if (long_relay() && !relevos.all_running_seen && slots() > 0) {
        // on the network each machine times the teams it runs
        bool all = true;
        for (int s = 0; s < slots(); ++s) all = all && (!relevos_runs_here(s) || V.runner_state[s] == RS_RUNNING);
        if (all) {
            relevos.all_running_seen = 1;
            for (int s = 0; s < slots(); ++s) {
                // A team that has handed over already, or whose timer is armed, keeps its own
                // timing.
                if (!relevos_runs_here(s) || relevos.next_runner_armed[s] || relevos.relay_leg[s] != 0) continue;
                relevos.next_runner_timer[s] = kNextRunnerDelay;
                relevos.next_runner_armed[s] = 1;
            }
        }
    }
    for (int s = 0; s < slots(); ++s) {
        if (!relevos_runs_here(s)) continue;  // moved by its queues
        run_timers(s);
        // Read once for this slot. exchange at the end may raise relay_leg, but b and leg still
        // mean the runner who was moved in this update.
        const int leg = leg_of(s);
        // the runners who handed over run on unsteered, then stand
        for (int l = 0; l < leg; ++l) {
            complex2* b = relevos.relay_body[l][s];
            if (!b || b->current_anim != RR_HANDED_OVER) continue;
            // The frame is set back to the freeze frame, so it does not run on past it, and the
            // speed goes to 0; until then the runner keeps his last heading.
            if (b->frame >= kHandedOverFreeze) {
                b->set_frame(kHandedOverFreeze);
                b->set_speed(0);
            } else {
                b->move(0);
            }
            sync_shadow(b, relevos.relay_shadow[l][s]);
        }
        complex2* b = relevos.relay_body[leg][s];
        if (!b) continue;
        const int row = b->current_anim;
        // In these rows the runner goes straight on and is not turned to the lane. A finish row of
        // 0 means none is set, and without that test row 0 would count as one.
        const bool straight = row == RR_FINISH || row == RR_WALK ||
                              (R.runner_finish_anim[s] && row == R.runner_finish_anim[s]);
        path* lp = relevos.relay_path[leg][s];
        if (!straight && !g_foul && lp) {
            // The path of this leg gives the key to aim at. The height is the runner's own, so he
            // turns but does not tilt towards the key.
            const int k = lp->follow(b->x, b->y, b->z);
            float tx, ty, tz;
            lp->get_point(k, &tx, &ty, &tz);
            b->look_at(tx, b->y, tz, 1.0f);
        }
        // Distance left to the line in x, taken just before and just after the move: the pair
        // shows whether this one step passed the line or the slow-down mark.
        const float d0 = kFinishX - b->x;
        b->move(0);
        const float d1 = kFinishX - b->x;
        const int st = V.runner_state[s];
        // The clock of the leg stands still before the start and after a foul, so that time does
        // not count towards the exchange.
        if (live && (st == RS_DRIVE || st == RS_RUNNING)) relevos.leg_time[s] += dt();
        if (row == RR_TAKE_OVER && b->frame >= kTakeOverEnd) race_set_row(s, RR_RUN, 0, 1.0f);
        if (st == RS_RUNNING) {
            const bool crossed = race_line_crossed(d0, d1) && live;
            bool finishing = true;
            if (long_relay()) {
                if (crossed) {
                    // In the 4x400 each lap ends at the line. Crossings 1 to 3 end the first three
                    // laps, the third opens the record for the last lap, and the fourth is the
                    // arrival.
                    ++relevos.line_crossings[s];
                    relevos.hide_runner_timer[s] = kHideRunnerDelay;
                    relevos.hide_runner_armed[s] = 1;
                    if (relevos.line_crossings[s] == 3 && s == pla_one) {
                        recording_open = 1;
                        g_recording = 1;
                    }
                    if (relevos.line_crossings[s] == 4) arrive(s);
                }
                // In the 4x400 the slow-down mark is passed on each lap, so the finish row has to
                // wait for the last one. The 4x100 needs no such count.
                finishing = relevos.line_crossings[s] >= 3;
            } else if (crossed) {
                arrive(s);
            }
            const int cur = b->current_anim;
            // True only in the step that passes the mark, and only for the last leg before its
            // arrival, so the row is not started again and again.
            if (finishing && d0 > kSlowDownDistance && d1 < kSlowDownDistance && cur != RR_FINISH &&
                cur != RR_WINNER && cur != RR_OTHERS && !R.runner_arrived[s] && leg == kLegs - 1)
                race_set_row(s, RR_FINISH, 0, 1.0f);
            // Read again because the lines above may just have changed the row.
            const int now = b->current_anim;
            if (now == RR_FINISH) {
                if (b->frame >= 95) race_set_row(s, RR_WALK, 0, 1.0f);
            } else if (now == RR_WALK) {
                // On frame 29 of the walk there is an even chance of going over to the finish row;
                // otherwise the walk goes on and the draw comes again the next time that frame is
                // hit.
                if (b->frame == 29.0f && R.runner_finish_anim[s] && plat::random15() % 100 >= 50)
                    race_set_row(s, R.runner_finish_anim[s], 0, 1.0f);
            } else if (now == RR_WINNER || now == RR_OTHERS) {
                // The closing rows stop here and hold their last pose.
                if (b->frame >= 355) race_set_speed(s, 0);
            }
            // Done last, since a handover points the slot at another body while the code above
            // still works on b.
            if (live) exchange(s);
        }
        // Goes by slot, so after a handover it brings the new runner's shadow along; the old one
        // is synced in the loop above from the next update.
        race_sync_shadow(s);
    }
    // The board runs with the race clock until player 1's team has arrived, then holds the text of
    // the arrival. The remainders by 100 keep each field to two digits.
    if (pla_one >= 0 && pla_one < kRunners && !R.runner_arrived[pla_one])
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%02d.%02d.%02d", race_minutes % 100,
                      race_seconds % 100, race_hundredths % 100);
    else
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%.11s", R.arrival_time_text[0]);
    update_small_scoreboard(g_event_title, R.scoreboard_clock_text);
}

void relevos_UpdateSpeeds() { race_module_update_speeds(); }

// ---------------------------------------------------------------- entry points

void relevos_LoadIni() {
    race_tuning t;
    t.event_key = tuning_key(race_event_index());
    t.career_scaling = false;
    race_load_tuning(V.archive, t);
}

int Initrelevos() {
    const int r = race_module_init(k_relays_row);
    // The relay's own loop and end go in only where the skeleton has put its own. If the init left
    // another screen in place, that one stays, and its result is returned as it is.
    if (g_screen_end == race_module_end || g_screen_loop == race_module_loop) {
        if (network_game)
            g_screen_loop = g_network && g_network->host ? Looprelevos_server : Looprelevos_client;
        else
            g_screen_loop = Looprelevos;
        g_screen_end = Endrelevos;
    }
    return r;
}

int Looprelevos() { return race_module_loop(); }
void relevos_ResetRace() { race_module_reset(); }

void Endrelevos() {
    // the queues let go of the legs before they are freed
    if (network_game) {
        relevos_net_bind(false);
        net_free_relay_queues();
    }
    for (int s = 0; s < kRunners; ++s) {
        if (complex2* baton = relevos.relay_baton[s]) {
            for (int l = 0; l < kLegs; ++l)
                if (complex2* b = relevos.relay_body[l][s])
                    while (b->attached_count(baton) > 0) b->detach(baton);
            delete baton;
            relevos.relay_baton[s] = nullptr;
        }
        // leg 0 is the skeleton's: its End frees it
        if (relevos.relay_body[0][s]) {
            // The slot may still point at a later leg, which is deleted just below. Pointed back,
            // the skeleton frees leg 0 and not a body that is already gone.
            R.runner_body[s] = relevos.relay_body[0][s];
            R.runner_shadow[s] = relevos.relay_shadow[0][s];
        }
        for (int l = 1; l < kLegs; ++l) {
            delete relevos.relay_body[l][s];
            delete relevos.relay_shadow[l][s];
            delete relevos.relay_path[l][s];
            relevos.relay_path[l][s] = nullptr;
        }
        for (int l = 0; l < kLegs; ++l) relevos.relay_body[l][s] = relevos.relay_shadow[l][s] = nullptr;
        // Borrowed from the skeleton's lanes, so it is forgotten here and not deleted.
        relevos.relay_path[0][s] = nullptr;
        relevos.relay_leg[s] = 0;
    }
    relevos.cue_bitmap = relevos.cue_sprite_p1 = relevos.cue_sprite_p2 = -1;
    relevos.exchange_cue_p1 = relevos.exchange_cue_p2 = 0;
    relevos.relay_pack = nullptr;
    // Comes last: the steps above still use the skeleton's slots and take the relay's models out
    // of them.
    race_module_end();
}

void register_relays_module() {
    event_inits[17] = Initrelevos;
    event_inits[18] = Initrelevos;
    net_register_event_receiver(17, rec_info_relevos);
    net_register_event_receiver(18, rec_info_relevos);
}

// ---------------------------------------------------------------- replay

namespace {

void relevos_record(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    relevos_frame& f = g_frames_relevos[frame];
    // Unused slots and missing bodies stay zero, which relevos_decode accepts; it checks all
    // kRunners slots, not just those in play.
    std::memset(&f, 0, sizeof f);
    for (int s = 0; s < slots(); ++s) {
        for (int l = 0; l < kLegs; ++l) {
            const complex2* b = relevos.relay_body[l][s];
            if (!b) continue;
            f.row[l][s] = static_cast<int16_t>(b->current_anim);
            // The fraction of the frame is dropped: 12.7 is kept as 12. The height is not stored,
            // and relevos_play keeps the body's own.
            f.frame[l][s] = static_cast<int16_t>(b->frame);
            f.x[l][s] = b->x;
            f.z[l][s] = b->z;
            f.heading[l][s] = b->angle_y;
            f.visible[l][s] = relevos.relay_visible[l][s] ? 1 : 0;
        }
        f.relay_leg[s] = leg_of(s);
    }
}

void relevos_play(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const relevos_frame& f = g_frames_relevos[frame];
    for (int s = 0; s < slots(); ++s) {
        const int leg = f.relay_leg[s] >= 0 && f.relay_leg[s] < kLegs ? f.relay_leg[s] : 0;
        // The baton is moved only when the recorded leg differs from the present one or the slot
        // points at another body. Jumping back in the record works the same way as running
        // forward.
        if (relevos.relay_leg[s] != leg || relevos.relay_body[leg][s] != R.runner_body[s]) {
            relevos.relay_leg[s] = leg;
            relevos_point_slot(s, leg);
            relevos_give_baton(s, leg);
        }
        for (int l = 0; l < kLegs; ++l) {
            complex2* b = relevos.relay_body[l][s];
            if (!b) continue;
            // Visibility first, as the sync at the end skips a hidden shadow; that sync is needed
            // because the pose and place change after this call.
            show_runner(l, s, f.visible[l][s]);
            b->set_anim(f.row[l][s], 0);
            b->set_frame(static_cast<float>(f.frame[l][s]));
            // The pose stands on the recorded frame; the next record moves it on.
            b->set_speed(0);
            b->set_position(f.x[l][s], b->y, f.z[l][s]);
            b->set_rotation(0, f.heading[l][s], 0);
            sync_shadow(b, relevos.relay_shadow[l][s]);
        }
    }
}

void relevos_encode(int frame, uint8_t* out) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const relevos_frame& f = g_frames_relevos[frame];
    uint8_t* p = out;
    // The order of the fields is the format, and relevos_decode must read them in the same one.
    // Each leg of a team takes 2 + 2 + 12 + 4 = 20 bytes, and each team 4 more for its running
    // leg. Slots without a team are written too, so the size is fixed.
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) le_fields::put16(p, f.row[l][s]);
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) le_fields::put16(p, f.frame[l][s]);
    for (const auto* a : {&f.x, &f.z, &f.heading})
        for (int l = 0; l < kLegs; ++l)
            for (int s = 0; s < kRunners; ++s) le_fields::putf(p, (*a)[l][s]);
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) le_fields::put32(p, f.visible[l][s]);
    for (int s = 0; s < kRunners; ++s) le_fields::put32(p, f.relay_leg[s]);
}

bool relevos_decode(const uint8_t* in, int frame) {
    if (frame < 0 || frame >= kReplayFrames) return false;
    // Read into a local copy and stored at the very end, so a record refused halfway leaves the
    // frame in the table as it was. There is no length to check against: the caller must supply a
    // whole frame of kRelevosFrameBytes.
    relevos_frame f{};
    const uint8_t* p = in;
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) {
            f.row[l][s] = le_fields::get16(p);
            // The row later goes to set_anim as an index, so anything outside 0..RR_REACTION
            // refuses the record.
            if (f.row[l][s] < 0 || f.row[l][s] > RR_REACTION) return false;
        }
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) {
            f.frame[l][s] = le_fields::get16(p);
            if (f.frame[l][s] < 0) return false;
        }
    for (auto* a : {&f.x, &f.z, &f.heading})
        for (int l = 0; l < kLegs; ++l)
            for (int s = 0; s < kRunners; ++s) {
                (*a)[l][s] = le_fields::getf(p);
                if (!replay_value_sane((*a)[l][s])) return false;
            }
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) {
            f.visible[l][s] = le_fields::get32(p);
            if (f.visible[l][s] != 0 && f.visible[l][s] != 1) return false;
        }
    for (int s = 0; s < kRunners; ++s) {
        f.relay_leg[s] = le_fields::get32(p);
        // Refused here rather than clamped, although relevos_play would fall back to leg 0 for
        // such a value.
        if (f.relay_leg[s] < 0 || f.relay_leg[s] >= kLegs) return false;
    }
    g_frames_relevos[frame] = f;
    return true;
}

}  // namespace

const race_replay_codec relevos_codec = {static_cast<int32_t>(kRelevosFrameBytes), relevos_record, relevos_play,
                                         relevos_encode, relevos_decode};

void relevos_SaveReplay() {
    // The codec is chosen before the save, so that the frames are written in the relay's format.
    race_replay_use(&relevos_codec);
    race_replay_save(true);
}
