/*
 * Runs the skeet event, from the clays' motion and the shot rules to loading, the frame loop and
 * release. Inittiroplato loads everything and hooks loopprincipal and Endtiroplato to the screen;
 * loopprincipal then acts on g_v.loop_state once a frame. In live play doprueba goes from raising
 * the gun to shooting to booking the series, and tiroplato_Aim moves the clays, turns the shooter
 * and judges the charge. The frames recorded on the way can be saved, and the viewer plays them
 * back without running the rules. The clays, their looks and the replay records share the indices
 * 0 and 1.
 */
#include "events/attempts/skeet.h"

#include <cmath>

#include "platform/random.h"

namespace tiroplato {

void plato::launch(float height, float lateral_speed) {
    life = 200;
    x = -3000;
    y = height;
    vy = 6.0f;
    vx = static_cast<float>(plat::random15() % 15) + 5.0f;
    if (side == 1) {
        z = -2000;
        vz = lateral_speed;
    } else {
        z = 0;
        vz = -lateral_speed;
    }
    flying = 1;
    hit = 0;
    free = 0;
}

void plato::update() {
    // The limits are exclusive because clays start exactly on z 0 or z -2000. The test comes
    // before the motion, so a clay that crosses a limit stays in the air until the next frame's
    // call.
    if (life <= 0 || z > 0 || z < -2000) free = 1;
    if (free) return;
    life -= 1;
    vy -= 0.15f;
    x += vx;
    y += vy;
    z += vz;
}

// Only the count and the side are set; clays still in the air are left as they are.
void plato_launcher::start_series(int length) {
    remaining = length;
    side_flag = 1;
    stopped = 0;
}

// Each clay is replaced on its own as soon as it is free, without waiting for the other one. Both
// go up in the same frame only when both are free, as at the start of a series.
void plato_launcher::update() {
    for (plato* t : targets) {
        if (!t) continue;
        t->update();
        if (t->free && remaining > 0) {
            // The count drops even while stopped is set, so a stopped launcher uses up its clays
            // without throwing them.
            --remaining;
            if (!stopped) {
                t->side = side_flag;
                side_flag = !side_flag;
                // the height is drawn first
                const float height = static_cast<float>(plat::random15() % 400 + 440);
                // The height, the lateral speed and then the forward speed inside launch are drawn
                // in this order; changing it changes the flights that a given random sequence
                // yields. The lateral speed comes out as 20 to 34.
                const float lateral = static_cast<float>(plat::random15() % 15 + 20);
                t->launch(height, lateral);
            }
        }
    }
}

// An empty count is not enough: the last clays must also have left the air, which lets a final
// burst play out before the series is booked.
bool plato_launcher::series_done() const {
    if (remaining > 0) return false;
    for (const plato* t : targets)
        if (t && !t->free) return false;
    return true;
}

// Selecting the key that has already reached its end starts it again from its first frame. An
// unknown key leaves the current sequence running.
void anim_sequencer::select(int32_t key) {
    if (current && current->key == key && frame != current->end) return;
    for (int i = 0; i < count; ++i)
        if (entries[i].key == key) {
            current = &entries[i];
            frame = entries[i].start;
        }
}

// The end frame is compared exactly by ended(), so an overshoot has to be cut back to it. The step
// may be negative: the reload runs from 190 down to 180.
float anim_sequencer::step() {
    if (current && frame != current->end) {
        frame += current->step;
        // whole steps land on the end; a step past it stops there
        if ((current->step > 0 && frame > current->end) || (current->step < 0 && frame < current->end))
            frame = current->end;
    }
    return frame;
}

int aim_target(const plato* const targets[2]) {
    int best = -1;
    for (int i = 0; i < 2; ++i) {
        const plato* t = targets[i];
        if (!t || !t->flying || t->free) continue;
        // The strict comparison keeps the first clay when both have the same life, as two clays
        // launched together do, so the aim does not jump between them.
        if (best < 0 || t->life < targets[best]->life) best = i;
    }
    return best;
}

// Returning the wanted value itself within one step makes the heading settle instead of swinging
// around it. The difference is taken as given, so the caller must pass a wanted angle already
// brought to the short way round.
float turn_towards(float shown, float wanted) {
    const float d = wanted - shown;
    if (std::fabs(d) <= k_turn_step) return wanted;
    return shown + (d > 0 ? k_turn_step : -k_turn_step);
}

// Seven held frames give 3.5 and a release then hits; six give 3.0 and miss, and the twelfth
// reaches 6.0, which misses again. The charge is not cleared after a shot: aim_and_turn does that
// when the target changes or there is none.
shot charge_step(float& charge, bool sequence_ended, bool held) {
    shot s = SHOT_NONE;
    if (sequence_ended && held) {
        charge += 0.5f;
    } else if (sight_hits(charge)) {
        s = SHOT_HIT;
    } else if (charge > 0) {
        s = SHOT_MISS;
    }
    if (charge > 8) charge = 8;
    return s;
}

bool sight_hits(float charge) { return charge > 3 && charge < 6; }

// Leads the clay by c frames of its present speed, so the sight runs ahead as the charge grows,
// and sets it 32 units back against the lateral motion. With c 4 and vz 20 the sight stands 80 -
// 32 = 48 units ahead in z.
void sight_position(const plato& t, float c, float* x, float* y, float* z) {
    *x = t.x + c * t.vx;
    *y = t.y + c * t.vy - 0.15f * c;
    *z = t.z + c * t.vz + (t.vz > 0 ? -32.0f : 32.0f);
}

// Hits of 9, 11 and 7 are stored as 9, 20 and 27. The first series ignores results[0], and a
// series outside 0 to 2 writes nothing.
void book_series(float* results, int series, int hits) {
    if (series < 0 || series > 2) return;
    results[series + 1] = (series == 0 ? 0 : results[series]) + static_cast<float>(hits);
}

}  // namespace tiroplato

// ------------------------------------------------------------------ the event

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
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

namespace tiroplato {

tiroplato_frame g_frames_tiroplato[k_frame_cap];
event_kit::input_controller g_tiroplato_input;
event_kit::figure g_tiroplato_shooter;
event_kit::scoreboard g_tiroplato_hud;
event_kit::replay_bar g_tiroplato_replaybar;
event_kit::results_board g_tiroplato_results;
plato g_tiroplato_clays[2];
// The launcher points at the clays themselves, so both arrays must keep the same order: the index
// that aim_target returns is used for the clay, its look and its replay record.
plato_launcher g_tiroplato_launcher{{&g_tiroplato_clays[0], &g_tiroplato_clays[1]}};

// Keeps loaded replay data from passing a NaN position or a missing film frame to the models. The
// film has frames 0 to 12, so a burst of 13 becomes -1 and the record shows no burst.
tiroplato_frame sanitized(const tiroplato_frame& in) {
    tiroplato_frame f = in;
    auto finite = [](float& v) {
        if (!std::isfinite(v)) v = 0;
    };
    finite(f.heading);
    finite(f.frame);
    for (tiroplato_clay_record& c : f.clay) {
        finite(c.x), finite(c.y), finite(c.z);
        if (c.burst < -1 || c.burst >= k_burst_frames) c.burst = -1;
        c.free = c.free ? 1 : 0;
    }
    return f;
}

namespace {

constexpr int kEsc = 0x01, kSpace = 0x39, kF12 = 0x58;
constexpr float kShooterX = -4480, kShooterY = 84, kShooterZ = -996, kShooterHeading = 0.7155850f;

// What a clay looks like: its body and its burst.
struct clay_look {
    event_kit::figure fig;
    Bitmap3d* burst = nullptr;
};

event_view g_v;
clay_look g_looks[2];
Bitmap3d* g_sight = nullptr;      // "tiro1.bmp": not yet
Bitmap3d* g_sight_hit = nullptr;  // "tiro2.bmp": let go now
anim_sequencer g_seq;
animlib* g_anims = nullptr;
int32_t g_snd_hit = -1, g_snd_crowd = -1;
int32_t g_bmp_try[3] = {-1, -1, -1}, g_spr_try[3] = {-1, -1, -1};
int g_picture_timer = 0;
int g_pause_ms = 0;
int g_demo_count = 0;
bool g_demo_holding = false;
char g_title[64] = "";
char g_clock[16] = "";
char g_lines[3][16] = {};
// Borrowed from the archive that Inittiroplato owns and null once loading is over, so whatever
// reads from it must run before that point.
pack* g_event_pack = nullptr;

// Attempts count from 0 but the marks start at results[1], so attempt 2 is results[3]. The
// argument is not checked.
float& mark(int attempt) { return MiVPartida.e[pla_one].results[attempt + 1]; }

void play(int32_t s, int flags = 0) {
    if (g_sound && s >= 0) g_sound->play(s, flags);
}

void show(int32_t sprite, bool on) {
    if (sys && sprite >= 0) sys->show_sprite(sprite, on ? 1 : 0);
}

void show_bmp3d(Bitmap3d* b, bool on) {
    if (b) b->set_visible(on ? 1 : 0);
}

// Body and shadow must get the same frame, or the shadow would show another pose than the shooter.
void shooter_frame(float f) {
    for (complex2* o : {g_tiroplato_shooter.body, g_tiroplato_shooter.shadow})
        if (o) o->set_frame(f);
}

// Brings a difference of angles to the short way round: 6.0 becomes about -0.28.
float wrap_pi(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

// Each clay's body or burst where the clay is, nothing for a free one.
void place_clays() {
    for (int i = 0; i < 2; ++i) {
        const plato& t = g_tiroplato_clays[i];
        clay_look& l = g_looks[i];
        if (t.free) {
            if (l.fig.body) l.fig.body->set_visible(0);
            show_bmp3d(l.burst, false);
            continue;
        }
        // Only the burst's position is updated here; hit_clay has already started it and made it
        // visible. The clay's motion goes on after a hit, so the burst travels with it.
        if (t.hit) {
            if (l.burst) l.burst->set_position(t.x, t.y, t.z);
            if (l.fig.body) l.fig.body->set_visible(0);
        } else if (l.fig.body) {
            l.fig.body->set_position(t.x, t.y, t.z);
            l.fig.body->set_visible(1);
        }
    }
}

void hide_clays() {
    for (clay_look& l : g_looks) {
        if (l.fig.body) l.fig.body->set_visible(0);
        show_bmp3d(l.burst, false);
    }
}

// Shared by the player's shot and the demo's. Clearing flying takes the clay out of aim_target at
// once, while it stays in the launcher's hands until it is free, so it cannot be replaced during
// its burst.
void hit_clay(int i) {
    plato& t = g_tiroplato_clays[i];
    t.flying = 0;
    play(g_snd_hit);
    if (Bitmap3d* b = g_looks[i].burst) {
        b->set_frame(0);
        b->frame = 0;
        b->set_speed(1.0f);
        b->set_position(t.x, t.y, t.z);
        b->set_visible(1);
    }
    if (g_looks[i].fig.body) g_looks[i].fig.body->set_visible(0);
    ++g_v.hits;
    ++g_v.shots;
    // Eleven more updates bring life to 0 and the twelfth frees the clay, unless it passes a z
    // limit earlier. That leaves time for the burst to be seen.
    t.life = 11;
    t.hit = 1;
    g_seq.select(k_disp);
}

void set_lines() {
    for (int k = 0; k < 3; ++k) g_tiroplato_hud.set_line(k, g_lines[k]);
}

// The 150 frames are counted down in doprueba, so the picture's time stands still during a pause.
void show_attempt_picture(int attempt) {
    for (int k = 0; k < 3; ++k) show(g_spr_try[k], k == attempt);
    g_picture_timer = 150;
}

// A fresh series; `next` moves on to the next attempt.
void reset_attempt(bool next) {
    g_v.loop_state = LOOP_ATTEMPT;
    g_v.series_step = SERIES_AIM;
    g_v.recorded = 0;
    // In live play paso is the number of frames recorded so far, so each attempt records over the
    // one before it.
    g_v.paso = 0;
    g_v.playing = false;
    g_pause_ms = 0;
    g_v.charge = 0;
    g_v.aimed = -1;
    g_v.hits = 0;
    g_v.shots = 0;
    g_tiroplato_launcher.start_series(k_series_length);
    // Both clays must be free here, because the launcher throws only in place of a free one; its
    // first update then sends up a pair.
    for (plato& t : g_tiroplato_clays) t.free = 1, t.flying = 0, t.hit = 0, t.life = 0;
    hide_clays();
    // A new sequencer is needed before the select, which would otherwise ignore the key if the
    // aiming sequence were still running.
    g_seq = anim_sequencer{};
    g_seq.select(k_apun);
    shooter_frame(0);
    g_v.shown_heading = kShooterHeading;
    g_tiroplato_shooter.set_rotation(0, kShooterHeading, 0);
    if (next) {
        ++g_v.attempt;
        show_attempt_picture(g_v.attempt);
    }
}

bool alone_on_one_machine() { return !split_mode && !network_game && !tutorial_mode; }

int leave() {
    RetornaPrueba();
    return 0;
}

using event_kit::abort_event;
using event_kit::fresh_click;

// The aim's common part: the launcher, the target, the turn. The target
// aimed at, or -1 for none.
int aim_and_turn() {
    // A shot is followed by the reload, ten frames each. The player's charge cannot rise until the
    // reload has ended, which sets the shortest time between two shots.
    if (g_seq.is(k_disp) && g_seq.ended()) g_seq.select(k_reca);
    show_bmp3d(g_sight_hit, false);
    g_v.sight_red = false;
    // The clays move before the target is chosen, so the heading and the sight use the positions
    // shown in this frame.
    g_tiroplato_launcher.update();
    place_clays();
    const plato* const both[2] = {&g_tiroplato_clays[0], &g_tiroplato_clays[1]};
    const int target = aim_target(both);
    if (target < 0) {
        show_bmp3d(g_sight, false);
        // With nothing to aim at the charge is dropped, so holding the control before a clay
        // appears gains nothing.
        g_v.charge = 0;
        g_v.aimed = -1;
        return -1;
    }
    const plato& t = g_tiroplato_clays[target];
    if (complex2* body = g_tiroplato_shooter.body) {
        // look_at serves only to work out the wanted angle; the body is then set to the limited
        // heading, at most 5 degrees further than in the last frame.
        body->look_at(t.x, t.y, t.z, 1.0f);
        const float wanted = body->angle_y - k_aim_offset;
        const float shown = g_v.shown_heading;
        // The wanted angle is rebuilt from the shown one plus the short difference. From 3.1
        // towards -3.1 the difference of -6.2 becomes about 0.083, so the shooter turns on to
        // 3.183 and not all the way back.
        g_v.shown_heading = turn_towards(shown, shown + wrap_pi(wanted - shown));
        g_tiroplato_shooter.set_rotation(0, g_v.shown_heading, 0);
    }
    // A charge belongs to one clay; moving to the other starts the hold again from 0. This also
    // clears what is left after a shot, when the aim passes to the other clay.
    if (g_v.aimed >= 0 && g_v.aimed != target) g_v.charge = 0;
    return target;
}

// Must run after the charge has been changed for this frame, since the charge decides both where
// the sight goes and which of the two pictures is shown.
void place_sight(int target) {
    float x, y, z;
    sight_position(g_tiroplato_clays[target], g_v.charge, &x, &y, &z);
    if (sight_hits(g_v.charge)) {
        show_bmp3d(g_sight, false);
        if (g_sight_hit) g_sight_hit->set_position(x, y, z);
        show_bmp3d(g_sight_hit, true);
        g_v.sight_red = true;
    } else {
        if (g_sight) g_sight->set_position(x, y, z);
        show_bmp3d(g_sight, true);
    }
    // Remembered for the next frame, where a different target clears the charge and makes the demo
    // draw a new wait.
    g_v.aimed = target;
}

void save_leading_replay(float total) {
    // The cut lengths keep the title within the buffer: 24 + 1 + 20 + 1 characters, at most 11 for
    // the number and 5 for the unit come to 62.
    char title[64];
    std::snprintf(title, sizeof title, "%.24s/%.20s/%d Ptos", g_title, MiVPartida.e[pla_one].name,
                  event_kit::whole_mark(total));
    event_kit::replay_set_header(g_v.paso, g_estadio, current_event, title);
    event_kit::replay_save(g_frames_tiroplato, static_cast<int>(sizeof(tiroplato_frame)));
    g_v.paso = 0;
}

// The total must be booked first, because the log, the comparison with the others and the score
// line all read it back through mark.
void series_over() {
    g_v.series_step = SERIES_AIM;
    g_tiroplato_launcher.start_series(k_series_length);
    book_series(&MiVPartida.e[pla_one].results[0], g_v.attempt, g_v.hits);
    const float total = mark(g_v.attempt);
    debug_log("tiroplato intento %d platos %d total %d", g_v.attempt + 1, g_v.hits, event_kit::whole_mark(total));
    if (g_v.recording && tiroplato_BeatsOthers()) save_leading_replay(total);
    g_tiroplato_hud.mark_valid(g_v.attempt);
    std::snprintf(g_lines[g_v.attempt], sizeof g_lines[g_v.attempt], "%d Ptos", event_kit::whole_mark(total));
    set_lines();
    show_bmp3d(g_sight, false);
    show_bmp3d(g_sight_hit, false);
    // A player alone sees the board, and the next attempt starts from there; in the other modes it
    // starts at once, or the event ends after the third.
    if (alone_on_one_machine()) {
        g_tiroplato_results.show(true);
        g_v.loop_state = LOOP_BOARD;
        return;
    }
    if (g_v.attempt >= 2)
        g_v.loop_state = LOOP_END;
    else
        reset_attempt(true);
}

// Returns 0 through leave when the event is over, or 1 to keep the loop running while the reaction
// plays. The ranking is done before the reaction is asked for, and a negative answer means there
// is none to show.
int end_of_event() {
    if (event_mode == 0) return leave();
    rank_attempt_competitors(n_play);
    const int result = reaction_by_place();
    if (result < 0 || replay_mode || split_mode || network_game || tutorial_mode || !g_anims ||
        !g_tiroplato_shooter.body)
        return leave();
    load_reaction(g_anims, g_tiroplato_shooter.body, g_tiroplato_shooter.shadow, g_anims->anim_count(), result,
                  190.0f, 250.0f, 0, 2);
    if (g_tiroplato_input.mode == 2)
        for (event_kit::input_slot& s : g_tiroplato_input.slot)
            if (s.dial) {
                s.dial->dial->set_visible(0);
                s.dial->needle->set_visible(0);
            }
    hide_clays();
    show_bmp3d(g_sight, false);
    show_bmp3d(g_sight_hit, false);
    g_tiroplato_hud.show_texts(false);
    g_v.loop_state = LOOP_REACTION;
    return 1;
}

bool reaction_skipped() {
    if (g_input && g_input->mouse_buttons) return true;
    if (key_map_pressed(cfg_keys_one[2]) || key_map_pressed(cfg_keys_one[4]) || key_map_pressed(cfg_keys_two[4]))
        return true;
    return g_input && g_input->joystick_present && g_input->joy_down;
}

// The tutorial's counterpart of doprueba: the same three steps with tiroplato_AutoAim in the
// player's place. Nothing is booked at the end; the loop waits for a click.
void demo_step() {
    g_seq.step();
    shooter_frame(g_seq.frame);
    debug_log("rt1");
    if (g_v.series_step == SERIES_AIM) {
        if (g_seq.ended()) {
            g_v.series_step = SERIES_SHOOT;
            debug_log("rt1 init");
        }
    } else if (g_v.series_step == SERIES_SHOOT) {
        if (g_tiroplato_launcher.series_done()) {
            g_v.series_step = SERIES_OVER;
        } else {
            debug_log("rt run");
            tiroplato_AutoAim();
        }
    } else {
        g_v.loop_state = LOOP_WAIT;
        debug_log("rt1 end");
    }
    update_tutorial_box();
    // The state is checked again because the demo may have ended in this very frame, and a pause
    // must not replace the wait that follows it.
    if (event_paused && g_v.loop_state == LOOP_DEMO) {
        g_v.saved_state = LOOP_DEMO;
        g_v.loop_state = LOOP_PAUSE;
    }
}

}  // namespace

const event_view& view() { return g_v; }

// Has to run while g_event_pack is still set, since the ini file is looked up with it.
void tiroplato_LoadIni() {
    float max_velocidad = 0, impulso = 0, vel_velocimetro = 0;
    {
        inifile ini("basicos.ini", g_event_pack);
        max_velocidad = ini.get_float("BASE", team_sex == 1 ? "MAX_VELOCIDAD_TIAS" : "MAX_VELOCIDAD_TIOS");
        impulso = ini.get_float("BASE", "IMPULSO");
        vel_velocimetro = ini.get_float("BASE", "VEL_VELOCIMETRO");
    }
    const athlete_record* a = competitor_athletes[0];
    load_effort_tuning(a ? a->initials : "ESP", "TiroPlato");
    if (game_mode == 1) {
        // The career value is a percentage: 100 changes nothing and 110 multiplies by 1.1. The
        // shared effort values are scaled in place, so scaling them again without a fresh load
        // would compound.
        const float k = career.acceleration * 0.01f;
        max_velocidad *= k, impulso *= k, vel_velocimetro *= k;
        tap_gain *= k;
        green_press_gain *= k;
        red_press_loss *= k;
        effort_decay *= k;
    }
    debug_log("tiroplato ini %.2f %.2f %.2f", static_cast<double>(max_velocidad), static_cast<double>(impulso),
              static_cast<double>(vel_velocimetro));
}

// One frame of the player's aim. The charge is judged before the sight is placed, so on the frame
// of a hit the red sight is still shown at the point of release.
void tiroplato_Aim() {
    const int target = aim_and_turn();
    if (target < 0) return;
    const bool held = (g_tiroplato_input.slot[0].bits & event_kit::BIT_SECOND) != 0;
    const shot s = charge_step(g_v.charge, g_seq.ended(), held);
    if (s == SHOT_HIT) {
        hit_clay(target);
    } else if (s == SHOT_MISS) {
        if (g_seq.ended()) g_seq.select(k_disp);
        // A missed clay flies on but can no longer be aimed at, so each clay allows one shot.
        g_tiroplato_clays[target].flying = 0;
        ++g_v.shots;
    }
    place_sight(target);
}

// Waits 1 to 5 frames on each new target, then holds. Unlike the player's charge, this one does
// not wait for the reload.
void tiroplato_AutoAim() {
    const int previous = g_v.aimed;
    const int target = aim_and_turn();
    if (target < 0) return;
    if (previous != target) {
        g_v.charge = 0;
        g_demo_holding = false;
        g_demo_count = plat::random15() % 5 + 1;
    } else if (!g_demo_holding) {
        if (--g_demo_count <= 0) g_demo_holding = true;
    }
    if (g_demo_holding) {
        // At 0.2 a frame the charge passes 5 after about 25 frames. That is still below 6, so the
        // sight is red when the demo fires, and the hit is made directly without charge_step.
        g_v.charge += 0.2f;
        if (g_v.charge > 5.0f) {
            hit_clay(target);
            g_demo_holding = false;
            if (g_seq.ended()) g_seq.select(k_disp);
        }
    }
    place_sight(target);
}

void tiroplato_RecordFrame() {
    // Once the 5000 records are full the attempt goes on, but its later frames are not kept.
    if (g_v.paso >= k_frame_cap) return;
    tiroplato_frame& f = g_frames_tiroplato[g_v.paso];
    // Clears the record's unused bytes too, so no old contents are saved with it.
    std::memset(&f, 0, sizeof f);
    f.heading = g_v.shown_heading;
    f.frame = g_tiroplato_shooter.body ? g_tiroplato_shooter.body->frame : g_seq.frame;
    for (int i = 0; i < 2; ++i) {
        const plato& t = g_tiroplato_clays[i];
        f.clay[i].x = t.x, f.clay[i].y = t.y, f.clay[i].z = t.z;
        const Bitmap3d* b = g_looks[i].burst;
        // Without a burst picture a hit clay is still written as 0 and not -1, so playback knows
        // that the body must stay hidden.
        f.clay[i].burst = t.hit && !t.free ? (b ? static_cast<int32_t>(b->frame) : 0) : -1;
        f.clay[i].free = t.free ? 1 : 0;
    }
    ++g_v.paso;
}

void tiroplato_PlayFrame() {
    if (g_v.recorded <= 0) return;
    // Holds the position within the recording, so one before the start shows the first record and
    // one past the end shows the last.
    const int c = g_v.paso < 0 ? 0 : g_v.paso >= g_v.recorded ? g_v.recorded - 1 : g_v.paso;
    const tiroplato_frame f = sanitized(g_frames_tiroplato[c]);
    shooter_frame(f.frame);
    g_tiroplato_shooter.set_rotation(0, f.heading, 0);
    for (int i = 0; i < 2; ++i) {
        const tiroplato_clay_record& r = f.clay[i];
        clay_look& l = g_looks[i];
        if (l.fig.body) l.fig.body->set_position(r.x, r.y, r.z);
        if (r.burst < 0) {
            show_bmp3d(l.burst, false);
        } else if (l.burst) {
            l.burst->set_position(r.x, r.y, r.z);
            l.burst->set_frame(r.burst);
            // The burst's frame comes from the record; at speed 0 it does not run on by itself
            // while the replay stands still or steps back.
            l.burst->set_speed(0);
            l.burst->set_visible(1);
        }
        if (l.fig.body) l.fig.body->set_visible(r.burst == -1 && r.free == 0 ? 1 : 0);
    }
}

// Turns the bar's action into a move of paso. Stepping back stops playback, while stepping forward
// leaves it running, so both moves add up in one frame. With 100 records, a forward step from 98
// gives 99, and playing then goes to 100 and wraps to 0.
void tiroplato_ReplayBarAction() {
    switch (g_tiroplato_replaybar.action) {
    case 0:
    case 1:
        if (g_v.paso > 0) --g_v.paso;
        g_v.playing = false;
        break;
    case 7: g_v.playing = false; break;
    case 2: g_v.playing = true; break;
    case 3:
    case 4:
        if (g_v.paso < g_v.recorded - 1) ++g_v.paso;
        break;
    case 6:
        g_tiroplato_replaybar.show(false);
        event_aborted = 1;
        g_v.playing = false;
        g_v.loop_state = LOOP_END;
        // Returning here skips the playback step; loopprincipal also checks the state again before
        // it draws a record.
        return;
    default: break;
    }
    if (g_v.playing) {
        ++g_v.paso;
        if (g_v.paso >= g_v.recorded) g_v.paso = 0;
    }
}

// Decides whether the attempt's replay is saved. Equal totals count as beating, and with no other
// competitor the answer is true. A total of 12 against another's 10, 20 and 30 fails, because all
// three of the other's marks are compared.
bool tiroplato_BeatsOthers() {
    float mine = 0;
    // Only attempts up to the present one count, so a mark left in a later place cannot raise the
    // player's best.
    for (int k = 0; k <= g_v.attempt && k < 3; ++k) mine = mark(k) > mine ? mark(k) : mine;
    const int n = n_play < 1 ? 1 : n_play > 8 ? 8 : n_play;
    bool beats = true;
    for (int i = 1; i < n; ++i) {
        if (i == pla_one) continue;
        for (int k = 1; k <= 3; ++k) {
            const float other = MiVPartida.e[i].results[k];
            debug_log("comparando el otro:%f con el mio:%f", static_cast<double>(other), static_cast<double>(mine));
            if (other > mine) beats = false;
        }
    }
    return beats;
}

// One frame of live play. The input is read first because the aim uses its bits, and the animation
// is stepped before ended() is asked, so a sequence that ends in this frame counts at once.
void doprueba() {
    g_tiroplato_input.update();
    g_tiroplato_shooter.sync_shadow();
    g_seq.step();
    shooter_frame(g_seq.frame);
    if (g_picture_timer > 0 && --g_picture_timer == 0)
        for (int32_t s : g_spr_try) show(s, false);
    std::snprintf(g_clock, sizeof g_clock, "%d", g_v.hits);
    g_tiroplato_hud.set_clock(g_clock);
    switch (g_v.series_step) {
    case SERIES_AIM:
        // Raising the gun takes 180 frames at one a frame, and no clay is thrown before it is
        // done.
        if (g_seq.ended()) g_v.series_step = SERIES_SHOOT;
        break;
    case SERIES_SHOOT:
        if (g_tiroplato_launcher.series_done())
            g_v.series_step = SERIES_OVER;
        else
            tiroplato_Aim();
        break;
    default: series_over(); break;
    }
}

// Returns 1 to go on and 0 once the event has been left. The camera is placed before the state is
// handled, so it follows the body as the last frame left it.
int loopprincipal() {
    g_tiroplato_hud.draw_panel();
    place_camera(g_camera1, g_camera_mode, g_tiroplato_shooter.body);
    switch (g_v.loop_state) {
    case LOOP_ATTEMPT:
        if (key_map_pressed(kSpace)) {
            g_v.saved_state = LOOP_ATTEMPT;
            g_v.loop_state = LOOP_PAUSE;
            break;
        }
        if (key_map_pressed(kF12) && sys) sys->request_screenshot();
        // Recorded before doprueba moves anything, so a record holds the state left by the frame
        // before. A frame that starts a pause records nothing.
        if (g_v.recording) tiroplato_RecordFrame();
        doprueba();
        break;
    case LOOP_BOARD:
        g_tiroplato_input.update();
        g_tiroplato_results.refresh(g_v.attempt);
        if (fresh_click() || (g_tiroplato_input.slot[0].bits & event_kit::BIT_SECOND)) {
            g_tiroplato_results.show(false);
            if (g_v.attempt >= 2)
                g_v.loop_state = LOOP_END;
            else
                reset_attempt(true);
        }
        break;
    case LOOP_VIEWER:
        g_tiroplato_replaybar.update();
        tiroplato_ReplayBarAction();
        if (g_v.loop_state == LOOP_VIEWER) tiroplato_PlayFrame();
        break;
    case LOOP_END: return end_of_event();
    case LOOP_PAUSE:
        if (tutorial_mode) {
            // A tutorial pause ends by itself after 3000 ms and returns to the saved state; in an
            // attempt the space key ends it.
            g_pause_ms += static_cast<int>(g_frame_delta);
            if (g_pause_ms >= 3000) {
                g_pause_ms = 0;
                g_v.loop_state = g_v.saved_state;
                event_paused = 0;
            }
        } else if (g_v.saved_state == LOOP_ATTEMPT) {
            if (key_map_pressed(kSpace)) {
                g_v.loop_state = LOOP_ATTEMPT;
                event_paused = 0;
            } else if (key_map_pressed(kF12) && sys) {
                sys->request_screenshot();
            }
        }
        break;
    case LOOP_DEMO: demo_step(); break;
    case LOOP_WAIT:
        if (fresh_click()) return leave();
        break;
    case LOOP_REACTION:
        if (!update_reaction(g_tiroplato_shooter.body, g_tiroplato_shooter.shadow) || reaction_skipped())
            return leave();
        break;
    default: break;
    }
    // Reached from each state that has not already returned, so the event can also be aborted from
    // a pause, the board or the viewer.
    if (key_map_pressed(kEsc) || juego_abortado) return abort_event();
    return 1;
}

// Pointers are set to null and handles to -1 as they are released, so a handle that was never
// loaded is skipped and the next start finds them empty.
void Endtiroplato() {
    if (network_game) net_send_my_results();
    g_tiroplato_shooter.release();
    free_reaction();
    g_tiroplato_input.release();
    g_tiroplato_hud.close();
    g_tiroplato_replaybar.reset();
    g_tiroplato_results.close();
    for (clay_look& l : g_looks) {
        l.fig.release();
        if (l.burst) {
            // The object is taken out of the scene before it is deleted, or the scene would be
            // left with a pointer to freed memory.
            if (sys) sys->remove_object(l.burst);
            delete l.burst;
            l.burst = nullptr;
        }
    }
    for (Bitmap3d** s : {&g_sight, &g_sight_hit})
        if (*s) {
            if (sys) sys->remove_object(*s);
            delete *s;
            *s = nullptr;
        }
    g_event_pack = nullptr;
    // The shooter was given this library, so it is deleted only after the figure has been
    // released.
    delete g_anims;
    g_anims = nullptr;
    if (g_sound)
        for (int32_t* s : {&g_snd_hit, &g_snd_crowd}) {
            if (*s >= 0) {
                g_sound->stop(*s);
                g_sound->unload(*s);
            }
            *s = -1;
        }
    free_venue();
    for (int k = 0; k < 3; ++k) {
        // The sprite goes before the bitmap it was made from.
        if (sys && g_spr_try[k] >= 0) sys->remove_sprite(g_spr_try[k]);
        if (sys && g_bmp_try[k] >= 0) sys->unload_bmp(g_bmp_try[k]);
        g_spr_try[k] = g_bmp_try[k] = -1;
    }
    if (sys) {
        sys->remove_all_texts();
        sys->remove_all_sprites();
    }
    tutorial_mode = 0;
}

namespace {

// The caller owns the picture, and Endtiroplato removes and deletes it. It starts hidden until
// place_sight shows it.
Bitmap3d* sight(const char* file, pack* p) {
    Bitmap3d* b = new Bitmap3d(64, 64, file, p, 256, 64);
    b->set_visible(0);
    if (sys) sys->add_object(b);
    return b;
}

void load_clay(clay_look& l, pack* p) {
    l.fig.load("elPlato.o3d", nullptr, p);
    if (l.fig.body) {
        l.fig.body->set_rotation(-1.43117f, 0, 0);
        l.fig.body->set_visible(0);
    }
    // Static because the frame list holds pointers to these names, which must not end with this
    // call. Both clays write the same names, Pla0000.bmp to Pla0012.bmp.
    static char names[k_burst_frames][16];
    bitmap3d_frame list[k_burst_frames + 1];
    for (int k = 0; k < k_burst_frames; ++k) {
        std::snprintf(names[k], sizeof names[k], "Pla%04d.bmp", k);
        list[k] = {names[k], p, 768};
    }
    // A null entry closes the list, which is why the array has one place more than the film has
    // frames.
    list[k_burst_frames] = {nullptr, nullptr, 0};
    l.burst = new Bitmap3d(128, 128, list, 64);
    l.burst->set_speed(1.0f);
    l.burst->set_visible(0);
    if (sys) sys->add_object(l.burst);
}

}  // namespace

// Loads from the archive first, then settles the state for a demo, a replay or live play, and last
// hooks the loop. A replay that is not accepted returns early with its own loop, and Endtiroplato
// still frees what was loaded.
int Inittiroplato() {
    debug_log("Inittiroplato");
    g_v = event_view{};
    choose_venue();
    std::unique_ptr<pack> archive = std::make_unique<pack>("Plato.dat");
    g_event_pack = archive.get();
    for (clay_look& l : g_looks) load_clay(l, g_event_pack);
    g_tiroplato_launcher.start_series(k_series_length);
    g_v.loop_state = LOOP_ATTEMPT;
    g_v.saved_state = LOOP_ATTEMPT;
    g_camera_locked = 1;
    // Replays are recorded only in event mode 1 with a single machine and no split screen, and not
    // while a replay or the tutorial is running.
    g_v.recording = event_mode == 1 && !split_mode && !network_game && !replay_mode && !tutorial_mode;
    g_v.attempt = 0;
    g_tiroplato_input.init();
    g_tiroplato_input.set_mode(iControl == 0 ? 2 : 1);
    if (g_sound && sounds_pack) {
        g_snd_hit = g_sound->load("plato1.wav", sounds_pack);
        g_snd_crowd = g_sound->load("publico1.wav", sounds_pack);
    }
    tiroplato_LoadIni();
    g_sight = sight("tiro1.bmp", g_event_pack);
    g_sight_hit = sight("tiro2.bmp", g_event_pack);
    {
        const char* model = team_sex == 1 ? "Alta.o3d" : "Alto.o3d";
        g_tiroplato_shooter.load(model, model, g_event_pack);
        g_tiroplato_shooter.set_rotation(0, kShooterHeading, 0);
        g_tiroplato_shooter.set_position(kShooterX, kShooterY, kShooterZ);
        if (complex2* s = g_tiroplato_shooter.shadow) {
            if (cfg_shadows) {
                s->set_flag(256);
                s->set_visible(1);
            } else {
                s->set_visible(0);
            }
        }
        g_anims = new animlib();
        g_anims->load_base("Disparo.o3d", g_event_pack);
        const int row = g_anims->add_anim("Disparo.o3d", g_event_pack, 1);
        g_tiroplato_shooter.set_animlib(g_anims);
        g_tiroplato_shooter.set_anim(row >= 0 ? row : 0);
        // The figure must not run its animation by itself: the sequencer sets each frame.
        g_tiroplato_shooter.set_speed(0);
        shooter_frame(0);
    }
    g_tiroplato_replaybar.open(g_event_pack);
    // Cleared before the archive is destroyed, so the borrowed pointer never outlives it. The
    // clays, sights, shooter, ini file and replay bar must all have been loaded by now.
    g_event_pack = nullptr;
    archive.reset();
    if (tutorial_mode) {
        prepara_cuadro_texto("TIROPLATO");
        g_v.loop_state = LOOP_DEMO;
    }
    if (sys)
        for (int k = 0; k < 3; ++k) {
            char file[16];
            std::snprintf(file, sizeof file, "%dintento.bmp", k + 1);
            g_bmp_try[k] = language_pack ? sys->load_bmp(file, language_pack, 0) : -1;
            g_spr_try[k] = g_bmp_try[k] >= 0 ? sys->add_sprite(g_bmp_try[k], 320, 100, 0x40) : -1;
            show(g_spr_try[k], false);
        }
    debug_log("plato2");
    {
        // reset_attempt sets the state to a live attempt, so the demo state chosen above is saved
        // around the call.
        const int kept = g_v.loop_state;
        reset_attempt(false);
        g_v.loop_state = kept;
        g_picture_timer = 0;
    }
    if (replay_mode) {
        const bool ok = event_kit::replay_load(replay_number, reinterpret_cast<uint8_t*>(g_frames_tiroplato),
                                               static_cast<int>(sizeof(tiroplato_frame)), k_frame_cap);
        if (!event_kit::replay_accepted(ok, 29, replay_number)) {
            // nothing to play: the first frame leaves and books nothing
            g_screen_loop = [] {
                event_aborted = 1;
                return leave();
            };
            g_screen_end = Endtiroplato;
            return 1;
        }
        g_estadio = event_kit::widget_replay_header.venue;
        g_v.recorded = event_kit::widget_replay_header.frames;
        g_v.paso = 0;
        g_tiroplato_replaybar.show(true);
        g_v.loop_state = LOOP_VIEWER;
    }
    g_tiroplato_hud.open();
    debug_log("plato3");
    g_tiroplato_hud.show_records(false);
    if (replay_mode || tutorial_mode) {
        g_tiroplato_hud.show_texts(false);
        g_tiroplato_hud.show_marks(false);
    } else {
        show_attempt_picture(0);
        g_tiroplato_hud.show_texts(true);
        g_tiroplato_hud.show_marks(true);
    }
    g_tiroplato_results.open("TIROPLATO");
    g_tiroplato_results.show(false);
    g_tiroplato_results.integer_marks = true;
    g_tiroplato_results.foul_display = false;
    {
        const char* title = language_ini ? language_ini->get_string("TIROPLATO", "TITULO") : "";
        std::snprintf(g_title, sizeof g_title, "%s", title ? title : "");
        g_tiroplato_hud.set_title(g_title);
        const athlete_record* a = competitor_athletes[0];
        // The name line takes at most 3 + 3 + 31 = 37 characters and fits the buffer; a missing
        // athlete leaves only the spaces.
        char name[40];
        std::snprintf(name, sizeof name, "%.3s   %.31s", a ? a->initials : "", a ? a->name : "");
        g_tiroplato_hud.set_name(name);
        for (auto& l : g_lines) std::snprintf(l, sizeof l, "0 Ptos");
        set_lines();
    }
    if (network_game) attempt_net_start();
    if (g_camera1) {
        g_camera1->set_pos(-4635.07f, 247.727f, -993.356f);
        g_camera1->set_angles(0.171015f, -7.85672f, 0);
    }
    g_camera_locked = 1;
    g_camera_mode = 2000;
    debug_log("plato7");
    g_screen_loop = loopprincipal;
    g_screen_end = Endtiroplato;
    if (event_mode == 1) play(g_snd_crowd, 1);
    debug_log("plato8");
    reset_frame_timer();
    return 1;
}

// The slot number is the same 29 that replay_accepted is given, so the two must change together.
void register_skeet_module() { event_inits[29] = Inittiroplato; }

}  // namespace tiroplato
