/*
 * Runs a weightlifting event of three attempts, from choosing the weight to booking the mark. The
 * first half holds plain rules that work on a lift_state and report sounds and cues as event bits;
 * the second half wires them to input, figures, HUD, sounds and replay. Inithalterofilia loads
 * everything and installs the loop and end functions, then Loophalterofilia runs once per frame
 * and switches on g_v.loop_state, with the attempt's own state machine nested inside LOOP_ATTEMPT.
 * The shared state sits in g_v, while chosen weights go back to start_weights and marks into
 * MiVPartida. The loop functions return 1 to go on and 0 once leave() has ended the event.
 */
#include "events/attempts/weightlifting.h"

namespace halterofilia {

// Both ceilings lie exactly 100 above the base weight in press_gain, so its quotient reaches 1 at
// the ceiling.
int weight_max(int sex) { return sex == 1 ? 200 : 300; }

// The first attempt starts from a fixed floor; later ones may not go below the weight of the
// attempt before, so previous is ignored when attempt is 0.
int weight_min(int attempt, int sex, int previous) {
    if (attempt <= 0) return sex == 1 ? 100 : 200;
    return previous;
}

// Moves the weight by at most one kilo per call, whatever the size of d. Values from -50 to 50 are
// a dead zone that absorbs small mouse movement. Each limit is checked only in the direction of
// travel: at 300 with a ceiling of 300, d = 70 leaves 300 and d = -70 gives 299 if the floor
// allows it.
int choose_weight(int weight, int d, int attempt, int sex, int previous) {
    if (d > -51 && d < 51) return weight;
    const int hi = weight_max(sex), lo = weight_min(attempt, sex, previous);
    if (d > 0 && weight < hi) return weight + 1;
    if (d < 0 && weight > lo) return weight - 1;
    return weight;
}

// The quotient is an integer, so the factor moves in steps and not smoothly. With base 200,
// weights 200 to 299 give q = 0 and g x 1.7, while 300 gives q = 1 and g x 1.0.
float press_gain(float g, int weight, int sex) {
    const int base = sex == 1 ? 100 : 200;
    const int q = (weight - base) / 100;
    return g * (1.7f - 0.7f * static_cast<float>(q));
}

// Advances the lift by one frame and returns the attempt state to take next: ATTEMPT_LIFT,
// ATTEMPT_GOOD or ATTEMPT_FAILED. Power doubles as speed, since it is added to the animation frame
// on each call. The clip is cut into three phases; the frame is held at a phase's end until bit 4
// arrives. It touches no globals apart from constants, so the caller turns the event bits into
// sounds and sprites.
int lift_step(lift_state& s, uint32_t bits, int frame_ms, int weight, int sex, const lift_tuning& t,
              uint32_t* events) {
    uint32_t ev = 0;
    // A negative frame time counts as zero, so the attempt clock cannot run backwards.
    if (frame_ms < 0) frame_ms = 0;
    s.clock_ms += frame_ms;
    s.shake = false;
    // The flag lives in lift_state, so the first effort sound is raised once per attempt even if
    // the frame slides back below the threshold and passes it again.
    if (s.frame >= k_effort_frame && !s.effort_played) {
        s.effort_played = true;
        ev |= LIFT_EFFORT1;
    }
    if (bits & 1) {
        s.power += press_gain(t.gain, weight, sex);
        if (s.power > 1) s.power = 1;
        s.idle_ms = 0;
    } else {
        // After a full second without bit 1 the lift sinks by one frame per call. At 16 ms a call,
        // the 63rd idle call reaches 1008 ms and is the first to step back. The counter then stays
        // at or above 1000, so sinking goes on until a press resets it.
        if (s.idle_ms < 1000) s.idle_ms += frame_ms;
        if (s.idle_ms >= 1000) {
            s.frame -= 1;
            if (s.frame < 0) s.frame = 0;
        }
    }
    // Decay is charged on every call, pressed or not. With a weighted gain of 0.17 and a decay of
    // 0.02, one press from zero leaves 0.15, and that is how far the frame moves.
    s.power -= t.decay;
    if (s.power < 0) s.power = 0;
    s.frame += s.power;
    // Tested before the clamp to the phase end below: once the phase has gone up, the clamp uses
    // the new phase's end and the frame can move on. The phase index stops at 2, the last entry
    // used from k_phases.
    if ((bits & 4) && s.frame >= k_phases[s.phase].to && s.phase < 2) {
        ++s.phase;
        ev |= s.phase == 1 ? LIFT_EFFORT2 : LIFT_EFFORT3;
    }
    // Sinking below the start of a phase puts the frame on that start and hands control to the
    // phase before. The end test that follows already uses the lowered phase.
    if (s.frame < k_phases[s.phase].from) {
        s.frame = static_cast<float>(k_phases[s.phase].from);
        if (s.phase > 0) --s.phase;
    }
    // Waiting at the phase end raises the cue and the shake on each call, as both are cleared at
    // the top of the function.
    if (s.frame >= k_phases[s.phase].to) {
        ev |= LIFT_CUE;
        s.shake = true;
        s.frame = static_cast<float>(k_phases[s.phase].to);
    }
    // The tests run in order of priority: a completed hold sets ATTEMPT_GOOD, but the time limit
    // comes last and overrides it on the same frame. With a limit of 60 the attempt fails from
    // 60000 ms on.
    int next = ATTEMPT_LIFT;
    // With the bar up there is nothing left to press for, so the cue is withdrawn. The hold is
    // counted in calls, not milliseconds, and must be unbroken: a single frame below k_bar_up
    // starts it again from zero.
    if (s.frame >= k_bar_up) {
        ev &= ~LIFT_CUE;
        ++s.hold;
        if (s.hold >= t.hold_frames) next = ATTEMPT_GOOD;
    } else {
        s.hold = 0;
    }
    // whole seconds of the attempt, past any minute: a long frame cannot step over the limit
    if (s.clock_ms / 1000 >= t.limit_seconds) next = ATTEMPT_FAILED;
    if (events) *events = ev;
    return next;
}

// Plays the rest of the clip after a good lift, one frame per call, and returns true once
// last_frame is reached; further calls leave the frame there and still return true.
bool drop_step(lift_state& s, int last_frame, uint32_t* events) {
    uint32_t ev = 0;
    s.shake = false;
    if (s.frame < last_frame) {
        const float before = s.frame;
        s.frame += 1;
        if (s.frame > last_frame) s.frame = static_cast<float>(last_frame);
        // Comparing the values before and after the step catches the crossing once even for
        // fractional frames: if the crash were at 100, the step from 99.6 to 100.6 would raise it
        // and the next would not.
        if (before < k_crash_frame && s.frame >= k_crash_frame) ev |= LIFT_CRASH;
    }
    if (events) *events = ev;
    return s.frame >= last_frame;
}

}  // namespace halterofilia

// ------------------------------------------------------------------ the event

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/settings.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/common/effort.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "events/common/event_state.h"
#include "events/common/hud.h"
#include "events/common/net_events.h"
#include "events/common/radar.h"
#include "events/common/reaction.h"
#include "events/common/tutorial.h"
#include "events/common/venue.h"
#include "game/archives.h"
#include "game/career.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace halterofilia {

halterofilia_frame g_frames_halterofilia[k_frame_cap];
event_kit::scoreboard g_halterofilia_hud;
event_kit::results_board g_halterofilia_results;
event_kit::power_bar g_halterofilia_powerbar;
event_kit::replay_bar g_halterofilia_replaybar;
event_kit::input_controller g_halterofilia_input;
event_kit::figure g_halterofilia_lifter;
event_kit::figure g_halterofilia_barbell;

namespace {

constexpr int kEsc = 0x01, kSpace = 0x39, kF12 = 0x58;
constexpr float kLifterX = 3382, kLifterY = 118, kLifterZ = 152;

event_view g_v;
// Exactly large enough for the longest prompt used here: "SELECCIONE PESO" has 15 characters plus
// the terminator. A longer text would be cut by set_prompt.
char g_prompt_text[16] = "";
int32_t g_txt_prompt = -1, g_txt_record = -1;
// Counts calls of halterofilia_Attempt, not milliseconds, until the attempt picture is hidden.
int g_picture_timer = 0;
int g_demo_hold = 20;
int g_pause_ms = 0;
int g_n_play = 1;
bool g_record_attempt = false;  // the good lift just booked made the viewer open
int32_t g_snd_crash = -1, g_snd_crowd = -1, g_snd_effort[3] = {-1, -1, -1};
animlib* g_anims = nullptr;
int g_lift_row = 0;
// Handles are -1 when nothing is loaded; the helpers and the clean-up test for that before using
// them.
int32_t g_bmp_try[3] = {-1, -1, -1}, g_spr_try[3] = {-1, -1, -1};
int32_t g_bmp_cue = -1, g_spr_cue = -1;
pack* g_event_pack = nullptr;
char g_title[64] = "";
char g_record_text[32] = "";

// Attempts count from 0 but their marks start at results[1], so attempt 2 lands in results[3].
// Unlike weight_of, the index is not clamped, so callers must keep it within 0 to 2.
float& mark(int attempt) { return MiVPartida.e[pla_one].results[attempt + 1]; }

void play(int32_t s, int flags = 0) {
    if (g_sound && s >= 0) g_sound->play(s, flags);
}

void show(int32_t sprite, bool on) {
    if (sys && sprite >= 0) sys->show_sprite(sprite, on ? 1 : 0);
}

// Takes the handle by reference and resets it to -1, so a second call on the same item does
// nothing.
void remove_text(int32_t& item) {
    if (sys && item >= 0) sys->remove_text(item);
    item = -1;
}

// A text item is added only when there is none; later calls just rewrite the shared buffer.
void set_prompt(const char* text) {
    std::snprintf(g_prompt_text, sizeof g_prompt_text, "%s", text);
    if (g_txt_prompt < 0 && sys) g_txt_prompt = sys->add_text(328, 30, g_prompt_text, 1, 8);
}

void hud_weight_line(int attempt, int weight) {
    char line[16];
    std::snprintf(line, sizeof line, "%dKg", weight);
    g_halterofilia_hud.set_line(attempt, line);
}

void show_hud(bool on) {
    g_halterofilia_hud.show_texts(on);
    g_halterofilia_hud.show_marks(on);
    g_halterofilia_powerbar.show(on);
}

// Sets one frame on the lifter, the barbell and both shadows, which keeps the bar in step with the
// body.
void pose(float frame) {
    for (complex2* o : {g_halterofilia_lifter.body, g_halterofilia_lifter.shadow, g_halterofilia_barbell.body,
                        g_halterofilia_barbell.shadow})
        if (o) o->set_frame(frame);
}

// Returns a reference into start_weights, so assigning through it stores the chosen weight. The
// index is clamped to 0..2.
int& weight_of(int attempt) { return start_weights[attempt < 0 ? 0 : attempt > 2 ? 2 : attempt]; }

// The attempt variables of a fresh attempt.
void clear_attempt() {
    // A fresh lift_state drops the power, phase, hold and time of the previous attempt and rearms
    // the first effort sound.
    g_v.lift = lift_state{};
    g_v.recorded = 0;
    g_v.cursor = 0;
    g_v.playing = false;
    race_time = 0;
    race_seconds = race_hundredths = 0;
    race_minutes = 0;
    g_pause_ms = 0;
    g_demo_hold = 20;
    g_v.prompt = true;
    g_n_play = n_play;
    remove_text(g_txt_record);
    g_record_attempt = false;
}

// Callers must check that attempt is below 2 first. The weight is read after the increment, so it
// picks up the value weight_choice carried forward for this attempt.
void start_next_attempt() {
    g_v.loop_state = LOOP_ATTEMPT;
    g_v.attempt_state = ATTEMPT_CHOICE;
    if (!replay_mode && !tutorial_mode) set_prompt("SELECCIONE PESO");
    clear_attempt();
    ++g_v.attempt;
    g_v.weight = weight_of(g_v.attempt);
    hud_weight_line(g_v.attempt, g_v.weight);
    for (int k = 0; k < 3; ++k) show(g_spr_try[k], k == g_v.attempt);
    g_picture_timer = 150;
}

bool alone_on_one_machine() { return !split_mode && !network_game && !tutorial_mode; }

// Decides what follows a finished attempt. A player alone on one machine sees the results board,
// and the loop goes on from there after a click; otherwise the next attempt or the end follows at
// once.
void after_attempt() {
    debug_log("halterofilia intento %d peso %d %s", g_v.attempt + 1, g_v.weight,
              mark(g_v.attempt) > 0 ? "valido" : "nulo");
    if (alone_on_one_machine()) {
        g_halterofilia_results.show(true);
        g_v.loop_state = LOOP_BOARD;
        return;
    }
    if (g_v.attempt >= 2)
        g_v.loop_state = LOOP_END;
    else
        start_next_attempt();
}

// Ends the event through RetornaPrueba; the Loop returns 0 at once after it.
int leave() {
    RetornaPrueba();
    return 0;
}

using event_kit::abort_event;
using event_kit::fresh_click;

// The precisions keep the title inside its buffer: 31 + 1 + 20 + 1 characters, plus three digits
// and "Kg", make 58 of 64.
void save_record_replay() {
    char title[64];
    std::snprintf(title, sizeof title, "%.31s/%.20s/%dKg", g_title, MiVPartida.e[pla_one].name,
                  event_kit::whole_mark(static_cast<float>(g_v.weight)));
    event_kit::replay_set_header(g_v.recorded, g_estadio, current_event, title);
    event_kit::replay_save(g_frames_halterofilia, static_cast<int>(sizeof(halterofilia_frame)));
}

// Runs each frame while the prompt is up. Mouse movement is passed on as it comes; keys are turned
// into -70 or 70, just past the dead zone of choose_weight, so a held key changes one kilo per
// frame. If both keys are held, the lowering one wins.
void weight_choice() {
    if (!g_v.prompt) return;
    int d = 0;
    bool confirm = false;
    if (!bTurno && iControl == 0) {
        confirm = g_input && (g_input->controls & CTL_CTRL);
        d = g_input ? g_input->mouse_dx : 0;
    } else {
        const int32_t* keys = bTurno && iControl == 1 ? cfg_keys_two : cfg_keys_one;
        confirm = key_map_held(keys[3]);
        d = key_map_held(keys[1]) ? -70 : key_map_held(keys[0]) ? 70 : 0;
    }
    const int previous = g_v.attempt > 0 ? weight_of(g_v.attempt - 1) : 0;
    g_v.weight = choose_weight(g_v.weight, d, g_v.attempt, team_sex, previous);
    // Stored on every frame, not just on confirmation, because the next attempt reads this entry
    // as its floor.
    weight_of(g_v.attempt) = g_v.weight;
    hud_weight_line(g_v.attempt, g_v.weight);
    if (confirm) {
        set_prompt(" ");
        g_v.prompt = false;
        g_v.attempt_state = ATTEMPT_RUN_UP;
        // The next attempt opens at the weight confirmed here, which is also its minimum: after
        // 230 the second attempt starts at 230 and can only go up.
        if (g_v.attempt < 2) weight_of(g_v.attempt + 1) = g_v.weight;
    }
}

// Feeds one frame of input to lift_step and acts on the result. A change of state takes effect on
// the next call of halterofilia_Attempt.
void lift_frame() {
    race_time += static_cast<float>(g_frame_delta);
    split_race_clock();
    const uint32_t bits = g_halterofilia_input.slot[0].bits;
    // Works on a copy: the hold and the time limit come from LoadIni, while gain and decay are
    // filled in per frame because the gain depends on the input mode.
    lift_tuning t = g_v.tuning;
    t.gain = g_halterofilia_input.mode == 2 ? green_press_gain : tap_gain;
    t.decay = effort_decay;
    uint32_t ev = 0;
    const int next = lift_step(g_v.lift, bits, static_cast<int>(g_frame_delta), g_v.weight, team_sex, t, &ev);
    if (ev & LIFT_EFFORT1) play(g_snd_effort[0]);
    if (ev & LIFT_EFFORT2) play(g_snd_effort[1]);
    if (ev & LIFT_EFFORT3) play(g_snd_effort[2]);
    show(g_spr_cue, (ev & LIFT_CUE) != 0);
    if (next == ATTEMPT_GOOD) {
        // the weight counts from the moment the lift is good
        mark(g_v.attempt) = static_cast<float>(g_v.weight);
        g_v.attempt_state = ATTEMPT_GOOD;
    } else if (next == ATTEMPT_FAILED) {
        g_v.attempt_state = ATTEMPT_FAILED;
    }
}

// Runs once per failed attempt, since after_attempt leaves this state by opening the board, ending
// the event or starting the next attempt.
void failed_lift() {
    race_hundredths = 0;
    mark(g_v.attempt) = 0;
    g_halterofilia_hud.mark_invalid(g_v.attempt);
    const char* foul = language_ini ? language_ini->get_string("Halterofilia", "FALTA") : "";
    g_halterofilia_hud.set_line(g_v.attempt, foul ? foul : "");
    after_attempt();
}

// Called each frame until the bar has dropped. A record then opens the replay viewer and puts off
// after_attempt until the viewer is closed; without one, after_attempt follows directly.
void good_lift() {
    uint32_t ev = 0;
    const bool done = drop_step(g_v.lift, g_v.last_frame, &ev);
    if (ev & LIFT_CRASH) play(g_snd_crash);
    if (!done) return;
    // The order matters because halterofilia_CheckRecord also updates the record: with auto_replay
    // off it is not called and g_event_record stays as it was.
    if (g_v.auto_replay && halterofilia_CheckRecord()) {
        if (sys) g_txt_record = sys->add_text(308, 30, "NUEVO RECORD MUNDIAL", 1, 8);
        g_halterofilia_hud.mark_valid(g_v.attempt);
        save_record_replay();
        g_halterofilia_replaybar.show(true);
        g_v.loop_state = LOOP_VIEWER;
        g_v.cursor = g_v.recorded > 0 ? g_v.recorded - 1 : 0;
        g_v.playing = false;
        g_record_attempt = true;
        show_hud(false);
        return;
    }
    g_halterofilia_hud.mark_valid(g_v.attempt);
    after_attempt();
}

// Stores the frame the body actually shows, shake included. Weight choice is left out, and a full
// buffer drops later frames without ending the attempt.
void record_frame() {
    if (!g_v.auto_replay || g_v.attempt_state == ATTEMPT_CHOICE) return;
    if (g_v.recorded >= k_frame_cap) return;
    g_frames_halterofilia[g_v.recorded++].frame = g_halterofilia_lifter.body ? g_halterofilia_lifter.body->frame : 0;
}

// Clamps a copy of the cursor into the valid range and shows frame 0 for a value that is not
// finite, as the data may come from a replay file.
void show_record_at_cursor() {
    if (g_v.recorded <= 0) return;
    int c = g_v.cursor < 0 ? 0 : g_v.cursor >= g_v.recorded ? g_v.recorded - 1 : g_v.cursor;
    float f = g_frames_halterofilia[c].frame;
    if (!std::isfinite(f)) f = 0;
    pose(f);
}

// In a solo event with event_mode set, ranks the competitors, then tries to start a reaction scene
// and returns 1 so the loop keeps running it. A negative result or missing models leads straight
// to leave().
int end_of_event() {
    if (event_mode != 0 && !replay_mode && !split_mode && !network_game && !tutorial_mode) {
        rank_attempt_competitors(n_play);
        const int result = reaction_by_place();
        if (result >= 0 && g_anims && g_halterofilia_lifter.body) {
            load_reaction(g_anims, g_halterofilia_lifter.body, g_halterofilia_lifter.shadow, g_anims->anim_count(),
                          result, 190.0f, 300.0f, 0, 1);
            for (complex2* o : {g_halterofilia_barbell.body, g_halterofilia_barbell.shadow})
                if (o) o->set_visible(0);
            if (g_halterofilia_input.mode == 2)
                for (event_kit::input_slot& s : g_halterofilia_input.slot)
                    if (s.dial) {
                        s.dial->dial->set_visible(0);
                        s.dial->needle->set_visible(0);
                    }
            g_halterofilia_hud.show_texts(false);
            g_v.loop_state = LOOP_REACTION;
            return 1;
        }
    }
    return leave();
}

bool reaction_skipped() {
    if (g_input && g_input->mouse_buttons && !g_input->mouse_buttons_prev) return true;
    if (key_map_pressed(cfg_keys_one[2]) || key_map_pressed(cfg_keys_one[4]) || key_map_pressed(cfg_keys_two[4]))
        return true;
    return g_input && g_input->joy_down;
}

}  // namespace

const event_view& view() { return g_v; }

// Reads from g_event_pack, so Init must set that pointer first.
void halterofilia_LoadIni() {
    {
        inifile ini("basicos.ini", g_event_pack);
        g_v.tuning.hold_frames = ini.get_int("PRUEBA", "TIEMPO_ALZADA");
        g_v.tuning.limit_seconds = ini.get_int("PRUEBA", "TIEMPO_PRUEBA");
    }
    // Both values are raised to at least 1; a time limit of 0 would fail the lift on its first
    // frame.
    if (g_v.tuning.hold_frames < 1) g_v.tuning.hold_frames = 1;
    if (g_v.tuning.limit_seconds < 1) g_v.tuning.limit_seconds = 1;
    const athlete_record* a = competitor_athletes[0];
    load_effort_tuning(a ? a->initials : "ESP", "Halterofilia");
    // Career acceleration acts as a percentage: 80 scales both gains and the decay by 0.8. The
    // globals are multiplied in place, so scaling them twice would give 0.64.
    if (game_mode == 1) {
        const float k = career.acceleration * 0.01f;
        tap_gain *= k;
        green_press_gain *= k;
        effort_decay *= k;
    }
}

// Handles one frame of the current attempt state, then poses the figures. The cue is hidden first,
// so it stays visible only while lift_frame shows it again.
void halterofilia_Attempt() {
    if (g_picture_timer > 0 && --g_picture_timer == 0)
        for (int32_t s : g_spr_try) show(s, false);
    show(g_spr_cue, false);
    switch (g_v.attempt_state) {
    case ATTEMPT_CHOICE: weight_choice(); break;
    // The approach plays by itself at one frame per call and ignores input; lifting starts exactly
    // on k_run_up_end.
    case ATTEMPT_RUN_UP:
        g_v.lift.frame += 1;
        if (g_v.lift.frame >= k_run_up_end) {
            g_v.lift.frame = static_cast<float>(k_run_up_end);
            g_v.attempt_state = ATTEMPT_LIFT;
        }
        break;
    case ATTEMPT_LIFT: lift_frame(); break;
    case ATTEMPT_FAILED: failed_lift(); break;
    case ATTEMPT_GOOD: good_lift(); break;
    default: break;
    }
    // The shake pulls the shown pose back by 0 to 3 frames at random and leaves lift.frame alone,
    // so it cannot affect progress.
    const float s = g_v.lift.shake ? static_cast<float>(plat::random15() % 4) : 0;
    pose(g_v.lift.frame - s);
}

// Plays the tutorial lift without input. It pauses at the end of each phase with cue and shake: 19
// calls count down, and the 20th steps one frame past the end and rearms the counter.
void halterofilia_DemoLift() {
    show(g_spr_cue, false);
    const int f = static_cast<int>(g_v.lift.frame);
    const bool at_end = static_cast<float>(f) == g_v.lift.frame &&
                        (f == k_phases[0].to || f == k_phases[1].to || f == k_phases[2].to);
    g_v.lift.shake = false;
    if (at_end) {
        show(g_spr_cue, true);
        g_v.lift.shake = true;
        if (--g_demo_hold <= 0) {
            g_v.lift.frame += 1;
            g_demo_hold = 20;
        }
    } else {
        g_v.lift.frame += 1;
    }
    const float s = g_v.lift.shake ? static_cast<float>(plat::random15() % 4) : 0;
    pose(g_v.lift.frame - s);
    if (g_v.lift.frame >= g_v.last_frame) g_v.loop_state = LOOP_DEMO_DONE;
    update_tutorial_box();
}

// Changes state as well as answering. A weight strictly above the record replaces it at once, on
// the HUD too: with 250 standing, 250 fails and 251 counts. That update stays even if a rival's
// better mark then makes the result false.
bool halterofilia_CheckRecord() {
    float best = 0;
    for (int k = 0; k <= g_v.attempt && k < 3; ++k) best = mark(k) > best ? mark(k) : best;
    // the event keeps its own copy; the tables are booked by RetornaPrueba
    if (static_cast<float>(g_v.weight) <= g_event_record) return false;
    g_event_record = static_cast<float>(g_v.weight);
    std::snprintf(g_record_text, sizeof g_record_text, "%d", event_kit::whole_mark(g_event_record));
    g_halterofilia_hud.set_world_record(g_record_text);
    const int n = g_n_play < 1 ? 1 : g_n_play > 8 ? 8 : g_n_play;
    for (int i = 1; i < n; ++i) {
        if (i == pla_one) continue;
        for (int k = 1; k <= 3; ++k)
            if (MiVPartida.e[i].results[k] > best) return false;
    }
    return true;
}

// Applies the bar's current action, then advances playback. Closing a stored replay aborts the
// event, while closing a record replay resumes the competition through after_attempt.
void halterofilia_ReplayBarAction() {
    const int last = g_v.recorded > 0 ? g_v.recorded - 1 : 0;
    switch (g_halterofilia_replaybar.action) {
    case 0:
    case 1:
        if (g_v.cursor > 0) --g_v.cursor;
        g_v.playing = false;
        break;
    case 2: g_v.playing = true; break;
    case 3:
    case 4:
        if (g_v.cursor < last) ++g_v.cursor;
        break;
    case 7: g_v.playing = false; break;
    case 6:
        g_halterofilia_replaybar.show(false);
        g_v.playing = false;
        if (replay_mode) {
            event_aborted = 1;
            g_v.loop_state = LOOP_END;
            return;
        }
        after_attempt();
        show_hud(true);
        remove_text(g_txt_record);
        return;
    default: break;
    }
    // Playback wraps round: from the last recorded frame the cursor returns to 0.
    if (g_v.playing) g_v.cursor = g_v.cursor >= last ? 0 : g_v.cursor + 1;
}

int Loophalterofilia() {
    g_halterofilia_hud.draw_panel();
    g_halterofilia_lifter.sync_shadow();
    g_halterofilia_barbell.sync_shadow();
    // Input is refreshed before the switch, since the states below read slot[0].bits from this
    // frame.
    g_halterofilia_input.update();
    g_halterofilia_powerbar.fill = g_v.attempt_state == ATTEMPT_RUN_UP ? 0 : g_v.lift.power;
    g_halterofilia_powerbar.redraw();
    place_camera(g_camera1, g_camera_mode, g_halterofilia_lifter.body);
    {
        char clock[16];
        // Minutes are folded into the seconds, so 1 minute 5 seconds and 7 hundredths shows as
        // 65:07.
        std::snprintf(clock, sizeof clock, "%d:%0*d", race_seconds + 60 * race_minutes, 2, race_hundredths);
        g_halterofilia_hud.set_clock(clock);
    }
    switch (g_v.loop_state) {
    case LOOP_PAUSE:
        // A tutorial pause ends by itself after 3000 ms of frame time and returns to the saved
        // state; in an attempt the space key ends it.
        if (tutorial_mode) {
            g_pause_ms += static_cast<int>(g_frame_delta);
            if (g_pause_ms >= 3000) {
                g_pause_ms = 0;
                g_v.loop_state = g_v.saved_state;
                event_paused = 0;
            }
        } else if (g_v.saved_state == LOOP_ATTEMPT) {
            if (key_map_pressed(kSpace)) g_v.loop_state = LOOP_ATTEMPT;
            if (key_map_pressed(kF12) && sys) sys->request_screenshot();
        }
        break;
    case LOOP_DEMO:
        halterofilia_DemoLift();
        // The state is checked again because DemoLift may just have finished the demo, and a pause
        // must not overwrite LOOP_DEMO_DONE.
        if (event_paused && g_v.loop_state == LOOP_DEMO) {
            g_v.saved_state = LOOP_DEMO;
            g_v.loop_state = LOOP_PAUSE;
        }
        break;
    case LOOP_ATTEMPT:
        if (key_map_pressed(kSpace)) {
            g_v.saved_state = LOOP_ATTEMPT;
            g_v.loop_state = LOOP_PAUSE;
            break;
        }
        if (key_map_pressed(kF12) && sys) sys->request_screenshot();
        halterofilia_Attempt();
        if (g_v.loop_state == LOOP_ATTEMPT || g_v.loop_state == LOOP_VIEWER) record_frame();
        break;
    case LOOP_BOARD:
        g_halterofilia_results.refresh(g_v.attempt);
        if (fresh_click() || (g_halterofilia_input.slot[0].bits & event_kit::BIT_SECOND)) {
            g_halterofilia_results.show(false);
            if (g_v.attempt >= 2)
                g_v.loop_state = LOOP_END;
            else
                start_next_attempt();
        }
        break;
    case LOOP_VIEWER:
        g_halterofilia_replaybar.update();
        halterofilia_ReplayBarAction();
        show_record_at_cursor();
        break;
    case LOOP_END: return end_of_event();
    case LOOP_DEMO_DONE:
        if (fresh_click() || (g_halterofilia_input.slot[0].bits & event_kit::BIT_SECOND)) return leave();
        break;
    case LOOP_REACTION:
        if (!update_reaction(g_halterofilia_lifter.body, g_halterofilia_lifter.shadow) || reaction_skipped())
            return leave();
        break;
    default: break;
    }
    // Tested after the switch, so Esc also works while paused, on the board and in the viewer.
    if (key_map_pressed(kEsc) || juego_abortado) return abort_event();
    return 1;
}

// Results are sent before anything is torn down. The figures and the reaction are released before
// g_anims is deleted, because they were set up with it; sprites likewise go before the bitmaps
// they were made from. Handles return to -1 so the next Init starts clean.
void Endhalterofilia() {
    if (network_game) net_send_my_results();
    g_halterofilia_powerbar.close();
    g_halterofilia_hud.close();
    g_halterofilia_results.close();
    if (g_sound)
        for (int32_t* s : {&g_snd_crash, &g_snd_crowd, &g_snd_effort[0], &g_snd_effort[1], &g_snd_effort[2]}) {
            if (*s >= 0) {
                g_sound->stop(*s);
                g_sound->unload(*s);
            }
            *s = -1;
        }
    g_halterofilia_input.release();
    g_halterofilia_lifter.release();
    g_halterofilia_barbell.release();
    g_halterofilia_replaybar.reset();
    free_reaction();
    for (int k = 0; k < 3; ++k) {
        if (sys && g_spr_try[k] >= 0) sys->remove_sprite(g_spr_try[k]);
        if (sys && g_bmp_try[k] >= 0) sys->unload_bmp(g_bmp_try[k]);
        g_spr_try[k] = g_bmp_try[k] = -1;
    }
    if (sys && g_spr_cue >= 0) sys->remove_sprite(g_spr_cue);
    if (sys && g_bmp_cue >= 0) sys->unload_bmp(g_bmp_cue);
    g_spr_cue = g_bmp_cue = -1;
    delete g_anims;
    g_anims = nullptr;
    if (sys) {
        sys->remove_all_texts();
        sys->remove_all_sprites();
    }
    g_txt_prompt = g_txt_record = -1;
    free_venue();
    tutorial_mode = 0;
}

// Builds the event in a fixed order: the archive opens first because the settings, bars, models
// and pictures come from it. A replay or the tutorial then changes the starting loop state from
// LOOP_ATTEMPT.
int Inithalterofilia() {
    debug_log("Inithalterofilia");
    g_v = event_view{};
    g_txt_prompt = g_txt_record = -1;
    open_loading_bar();
    std::unique_ptr<pack> archive = std::make_unique<pack>("haltero.dat");
    // A borrowed pointer; the local unique_ptr owns the pack, so loading from it has to happen
    // inside this function.
    g_event_pack = archive.get();
    choose_venue();
    halterofilia_LoadIni();
    debug_log("valores del ini cargados");
    g_v.auto_replay = split_mode != 1 && network_game != 1 && event_mode != 0;
    g_v.loop_state = LOOP_ATTEMPT;
    g_v.attempt = 0;
    g_v.attempt_state = ATTEMPT_CHOICE;
    g_prompt_text[0] = 0;
    if (!replay_mode && !tutorial_mode) set_prompt("SELECCIONE PESO");
    clear_attempt();
    g_event_record = (team_sex == 1 ? world_records_women : world_records_men)[27];
    draw_loading_bar(0.2f);
    g_halterofilia_powerbar.open(590, 220, g_event_pack);
    g_halterofilia_replaybar.open(g_event_pack);
    if (g_sound && sounds_pack) {
        g_snd_crash = g_sound->load("choque.wav", sounds_pack);
        g_snd_crowd = g_sound->load("publico2.wav", sounds_pack);
        g_snd_effort[0] = g_sound->load("esfuer1.wav", sounds_pack);
        g_snd_effort[1] = g_sound->load("esfuer2.wav", sounds_pack);
        g_snd_effort[2] = g_sound->load("esfuer3.wav", sounds_pack);
    }
    g_halterofilia_hud.open();
    g_halterofilia_hud.show_records(true);
    if (tutorial_mode) {
        g_halterofilia_hud.show_texts(false);
        g_halterofilia_hud.show_marks(false);
        prepara_cuadro_texto("HALTEROFILIA");
        g_v.loop_state = LOOP_DEMO;
    } else {
        show_hud(true);
    }
    if (replay_mode) {
        // The loader gets the record size and the buffer's capacity; the frame count and venue are
        // taken from the header only after the replay is accepted.
        const bool ok = event_kit::replay_load(replay_number, reinterpret_cast<uint8_t*>(g_frames_halterofilia),
                                               static_cast<int>(sizeof(halterofilia_frame)), k_frame_cap);
        if (!event_kit::replay_accepted(ok, 27, replay_number)) {
            // nothing to play: the first frame leaves and books nothing
            close_loading_bar();
            g_screen_loop = [] {
                event_aborted = 1;
                return leave();
            };
            g_screen_end = Endhalterofilia;
            return 1;
        }
        g_v.recorded = event_kit::widget_replay_header.frames;
        g_v.cursor = 0;
        g_estadio = event_kit::widget_replay_header.venue;
        g_halterofilia_replaybar.show(true);
        g_v.loop_state = LOOP_VIEWER;
        show_hud(false);
    }
    draw_loading_bar(0.6f);
    g_screen_loop = Loophalterofilia;
    g_screen_end = Endhalterofilia;
    if (network_game) attempt_net_start();
    g_halterofilia_input.init();
    // Mode 2 goes with iControl 0; lift_frame then uses green_press_gain instead of tap_gain.
    g_halterofilia_input.set_mode(iControl == 0 ? 2 : 1);
    g_halterofilia_lifter.load_athlete(competitor_athletes[0], cfg_lod);
    g_halterofilia_barbell.load("pesasani.o3d", "pesasani.o3d", g_event_pack);
    for (event_kit::figure* f : {&g_halterofilia_lifter, &g_halterofilia_barbell}) {
        f->set_position(kLifterX, kLifterY, kLifterZ);
        f->set_rotation(0, -1.570797f, 0);
        for (complex2* o : {f->body, f->shadow})
            if (o) {
                if (cfg_shadows || o == f->body) o->set_visible(1);
                else o->set_visible(0);
                if (cfg_shadows && o == f->shadow) o->set_flag(0x100);
            }
    }
    if (g_halterofilia_input.slot[0].dial) g_halterofilia_input.slot[0].dial->set_position(3362, 118, 22);
    g_halterofilia_input.angle_step = 0.3f;
    g_anims = new animlib();
    g_anims->load_base("Haltero1.o3d", g_event_pack);
    const int row = g_anims->add_anim("Haltero1.o3d", g_event_pack, 1);
    g_lift_row = row >= 0 ? row : 0;
    draw_loading_bar(0.8f);
    g_halterofilia_lifter.set_animlib(g_anims);
    g_halterofilia_lifter.set_anim(g_lift_row);
    // Speed 0 leaves the animation frame to pose(), which sets it explicitly.
    g_halterofilia_lifter.set_speed(0);
    g_halterofilia_barbell.set_speed(0);
    {
        const animlib::animation* a = g_anims->get(g_lift_row);
        // The last index is one less than the count, so 120 frames give 119. Raising it to at
        // least k_crash_frame lets drop_step always reach the crash, even when the clip is
        // missing.
        g_v.last_frame = a ? static_cast<int>(a->frame_count) - 1 : k_crash_frame;
        if (g_v.last_frame < k_crash_frame) g_v.last_frame = k_crash_frame;
    }
    g_halterofilia_results.open("HALTEROFILIA");
    g_halterofilia_results.show(false);
    g_halterofilia_results.integer_marks = true;
    {
        const char* title = language_ini ? language_ini->get_string("HALTEROFILIA", "TITULO") : "";
        std::snprintf(g_title, sizeof g_title, "%s", title ? title : "");
        g_halterofilia_hud.set_title(g_title);
        const athlete_record* a = competitor_athletes[0];
        char name[40];
        // Fits its buffer: 3 characters, 3 spaces, 31 characters and the terminator make 38 of 40.
        std::snprintf(name, sizeof name, "%.3s   %.31s", a ? a->initials : "", a ? a->name : "");
        g_halterofilia_hud.set_name(name);
        std::snprintf(g_record_text, sizeof g_record_text, "%d", event_kit::whole_mark(g_event_record));
        g_halterofilia_hud.set_world_record(g_record_text);
    }
    draw_loading_bar(1.0f);
    if (sys) {
        for (int k = 0; k < 3; ++k) {
            char file[16];
            std::snprintf(file, sizeof file, "%dintento.bmp", k + 1);
            g_bmp_try[k] = language_pack ? sys->load_bmp(file, language_pack, 0) : -1;
            g_spr_try[k] = g_bmp_try[k] >= 0 ? sys->add_sprite(g_bmp_try[k], 320, 100, 0x40) : -1;
            show(g_spr_try[k], false);
        }
        g_bmp_cue = sys->load_bmp("halteric.bmp", g_event_pack, 0);
        g_spr_cue = g_bmp_cue >= 0 ? sys->add_sprite(g_bmp_cue, 600, 420, 0x40) : -1;
        show(g_spr_cue, false);
    }
    g_v.weight = weight_of(0);
    hud_weight_line(0, g_v.weight);
    if (!tutorial_mode && !replay_mode) {
        show(g_spr_try[0], true);
        g_picture_timer = 150;
    }
    close_loading_bar();
    // Loading from the archive is finished, so the pointer is cleared together with the pack it
    // refers to.
    g_event_pack = nullptr;
    archive.reset();
    if (g_camera1) {
        g_camera1->set_pos(2915.35f, 266.906f, 38.6261f);
        g_camera1->set_angles(-0.18f, 4.7f, 0);
    }
    g_camera_mode = 2000;
    if (event_mode != 0) play(g_snd_crowd, 1);
    pose(0);
    reset_frame_timer();
    return 1;
}

// Index 27 is also the one used for the world record tables and for checking that a replay belongs
// to this event.
void register_weightlifting_module() { event_inits[27] = Inithalterofilia; }

}  // namespace halterofilia
