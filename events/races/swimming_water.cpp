// The swimmers in the water: the rows and their headings, the movement by
// the clips' root motion, the turn at the far wall, the touch, the stride
// scale with the breathing rule, and the five splash films of a swimmer.
#include <cstdio>

#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "events/common/event_state.h"
#include "events/common/hud.h"
#include "events/races/race_net.h"
#include "events/races/swimming.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace {

race_state_t& R = race_state;

// Accepts a null film, so callers needn't check for one.
void set_angles(Bitmap3d* b, float x, float y, float z) {
    if (!b) return;
    b->angle_x = x;
    b->angle_y = y;
    b->angle_z = z;
}

// True on the way back of a two-length race; with one length it is false whatever the lap says.
bool return_length(int i) { return natacion.swim_two_lengths && natacion.swimmer_lap[i] == 1; }

void show(Bitmap3d* b, int on) {
    if (b) b->set_visible(on);
}

// The second player counts in split mode alone, and with g_cpu_plays set nobody counts as human.
bool human(int i) { return !g_cpu_plays && (i == pla_one || (split_mode && i == pla_two)); }

// Gives the horizontal scale of a swimmer's model. Turn and arrival begin at fixed distances from
// a wall, so their clips keep scale 1.0 whatever the speed or breath.
float stride(int i) {
    const complex2* b = R.runner_body[i];
    const int row = b ? b->current_anim : -1;
    if (row == SR_TURN || row == SR_ARRIVAL) return 1.0f;
    if (human(i)) {
        const bool p1 = i == pla_one;
        const int due = p1 ? natacion.breath_due_p1 : natacion.breath_due_p2;
        const uint32_t timer = p1 ? natacion.breath_timer_p1 : natacion.breath_timer_p2;
        // A breath that is due and has waited 4000 or more cuts the stride to 0.6, the same as a
        // speed of 0 would give; at speed 1.0 it would be 1.6.
        if (due && timer >= 4000) return 0.6f;
    }
    return runner_speed[i] + 0.6f;
}

// Body and shadow take the same scale so that they stay together; the height keeps its size.
void scale(int i) {
    const float s = stride(i);
    if (R.runner_body[i]) R.runner_body[i]->set_scale(s, 1.0f, s);
    if (R.runner_shadow[i]) R.runner_shadow[i]->set_scale(s, 1.0f, s);
}

// Adds one step of acceleration per call and stops at the swimmer's own maximum.
void cpu_step(int i) {
    runner_speed[i] += R.runner_accel[i];
    if (runner_speed[i] > R.runner_max_speed[i]) runner_speed[i] = R.runner_max_speed[i];
}

// Hands the arrival to the shared race code with the pool's rows. Once the step count equals the
// number of swimmers the phase becomes 11, and as natacion_UpdateRace calls this in phase 13
// alone, no more touches follow.
void touch(int i) {
    arrival_rules rules;
    rules.photo_finish_possible = event_mode == 1 && n_play > 1 && !g_cpu_plays && !split_mode && !network_game;
    rules.record_possible = !g_cpu_plays && !split_mode;
    rules.event_id = current_event;
    rules.winner_row = SR_WINNER;
    rules.others_row = SR_OTHERS;
    rules.scoreboard = false;
    if (race_take_arrival(i, rules) && R.step_count == n_play) natacion.race.race_phase = 11;
}

}  // namespace

// Body and shadow always change together. The return heading depends on swimmer_lap, so the lap
// has to be set before the row. A turn keeps the first heading, since the swimmer is still facing
// the far wall when it starts.
void natacion_SetSwimAnim(int i, int row, int blend) {
    if (i < 0 || i >= kRunners) return;
    float heading = kFirstHeading;
    const bool water = row == SR_STROKE || row == SR_ARRIVAL || row == SR_TURN || row == SR_START;
    if ((row == SR_STROKE || row == SR_ARRIVAL) && return_length(i)) heading = kReturnHeading;
    for (complex2* m : {R.runner_body[i], R.runner_shadow[i]}) {
        if (!m) continue;
        m->set_anim(row, blend);
        m->set_rotation(0, heading, 0);
        // Rows outside the water keep the height they have, as on the blocks.
        if (water) m->y = 0;
    }
}

// Moves each swimmer by its clip, then picks the next row from the wall lines it has crossed.
// Swimmers moved by the network skip all of this, and so do those not in state 8 after the move.
void natacion_UpdateRace() {
    const stroke_tuning& t = natacion.tuning;
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        complex2* b = R.runner_body[i];
        if (!b) continue;
        if (race_net_move_remote(i)) {
            // the poses carry no height: in the water unless on the deck
            if (b->current_anim != SR_DECK) {
                b->y = 0;
                if (R.runner_shadow[i]) R.runner_shadow[i]->y = 0;
            }
            continue;
        }
        // The position before and after the move are both kept, so a line is noticed even when one
        // long frame jumps over it.
        const float x0 = b->x;
        b->move(0);
        const float x1 = b->x;
        if (natacion.race.runner_state[i] != 8) continue;
        int row = b->current_anim;
        if (row == SR_ARRIVAL) {
            const float count = b->frame_count();
            // Holds the arrival on the last frame but one: with 40 frames, reaching 39 sets body
            // and shadow back to 38.
            if (b->frame >= count - 1) {
                race_set_speed(i, 0);
                b->set_frame(count - 2);
                if (R.runner_shadow[i]) R.runner_shadow[i]->set_frame(count - 2);
            }
            // the first frame at or past the touch: the arrival is booked once
            if (b->frame >= t.touch_frame && (!natacion.swim_two_lengths || natacion.swimmer_lap[i] == 1) &&
                natacion.race.race_phase == 13 && !g_foul)
                touch(i);
        }
        // Keeps a swimmer already arriving or celebrating from starting the arrival clip again.
        const bool finishing = row == SR_ARRIVAL || row == SR_WINNER || row == SR_OTHERS;
        if (!natacion.swim_two_lengths) {
            // With an arrival distance of 100 the line is at -3595.788. Going from -3590 to -3600
            // gives 5.788 and then -4.212, a crossing.
            const float line = kFarWall + t.arrival_distance;
            if (race_line_crossed(x0 - line, x1 - line) && !finishing) natacion_SetSwimAnim(i, SR_ARRIVAL, 0);
        } else if (natacion.swimmer_lap[i] == 1) {
            // On the way back x grows, so the differences are turned round to run from positive to
            // negative as well. With a distance of 100 the line is at 1190.
            const float line = kStartWall - t.arrival_distance;
            if (race_line_crossed(line - x0, line - x1) && !finishing) natacion_SetSwimAnim(i, SR_ARRIVAL, 0);
        } else {
            const float line = kFarWall + t.turn_distance;
            if (race_line_crossed(x0 - line, x1 - line) && row != SR_TURN) natacion_SetSwimAnim(i, SR_TURN, 0);
        }
        // Read again because the lines above may just have changed the row.
        row = b->current_anim;
        if (row == SR_TURN && b->frame >= b->frame_count() - 1) {
            // The lap goes first: natacion_SetSwimAnim reads it to turn the swimmer towards the
            // start wall.
            natacion.swimmer_lap[i] = 1;
            natacion_SetSwimAnim(i, SR_STROKE, 0);
            race_set_speed(i, 1.0f);
        }
    }
    // The clock runs until the first player arrives, each part cut to two digits; then the arrival
    // time stands in its place.
    if (!R.runner_arrived[pla_one])
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%02d.%02d.%02d", race_minutes % 100,
                      race_seconds % 100, race_hundredths % 100);
    else
        std::snprintf(R.scoreboard_clock_text, sizeof R.scoreboard_clock_text, "%.11s", R.arrival_time_text[0]);
}

void natacion_UpdateSpeeds() {
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        if (!human(i)) cpu_step(i);
        scale(i);
    }
}

// Foam, turn or finish film, dive and wake are handled in that order. The wake comes last because
// it depends on how far the dive film has got in this same frame.
void natacion_UpdateSplashes() {
    if (network_game) return;  // a network race has no water effects
    const stroke_tuning& t = natacion.tuning;
    const bool back = swim_backstroke();
    for (int i = 0; i < n_play && i < kRunners; ++i) {
        const complex2* b = R.runner_body[i];
        if (!b) continue;
        const float x = b->x, z = b->z;
        const int row = b->current_anim;
        const int state = natacion.race.runner_state[i];
        Bitmap3d* wake = natacion.wake[i];
        Bitmap3d* foam = natacion.foam[i];
        Bitmap3d* turn = natacion.turn_splash[i];
        Bitmap3d* fin = natacion.finish_splash[i];
        Bitmap3d* dive = natacion.dive_splash[i];
        // The backstrokers wait in the water, so they have foam in states 2 and 3; the others have
        // none before the arrival.
        if (back) {
            if (state == 2 || state == 3) {
                show(foam, 1);
                show(wake, 0);
            } else if (state >= 7 && row != SR_ARRIVAL) {
                show(foam, 0);
            }
        } else {
            if (row != SR_ARRIVAL) show(foam, 0);
            if (state < 7) show(wake, 0);
        }
        if (row == SR_TURN) {
            show(wake, 0);
            if (turn) {
                // Frame 0 with speed 0 means not yet played. A film stopped at its end has a later
                // frame, so it doesn't start again by itself.
                if (turn->frame == 0.0f && turn->speed == 0.0f) {
                    turn->set_visible(1);
                    turn->set_speed(0.2f);
                }
                turn->set_position(x + 90.0f, kSplashHeight, z);
                set_angles(turn, -1.5708f, 0, 1.5708f);
                // the first frame at or past the end: hidden and stopped
                if (turn->frame >= 24.0f && turn->speed != 0.0f) {
                    turn->set_visible(0);
                    turn->set_speed(0);
                }
            }
        } else if (row == SR_ARRIVAL) {
            show(wake, 0);
            if (fin) {
                if (fin->frame == 0.0f && fin->speed == 0.0f) {
                    fin->set_visible(1);
                    fin->set_speed(0.5f);
                }
                const bool two = natacion.swim_two_lengths != 0;
                // The splash lies 90 behind the swimmer: at x + 90 when heading for the far wall,
                // at x - 90 when coming back.
                fin->set_position(two ? x - 90.0f : x + 90.0f, kSplashHeight, z);
                set_angles(fin, -1.5708f, 0, two ? 4.7124f : 1.5708f);
                if (fin->frame >= 27.0f) show(foam, 1);
                if (fin->frame >= 34.0f && fin->speed != 0.0f) {
                    fin->set_visible(0);
                    fin->set_speed(0);
                }
            }
        } else {
            show(turn, 0);
            show(fin, 0);
        }
        if ((state == 7 || state == 14) && row == SR_START && b->frame >= t.dive_sound_frame &&
            !natacion.dive_splash_done[i] && dive) {
            dive->set_visible(1);
            dive->set_speed(1.0f);
            // Placed while still on its first frame, so the splash stays at the point of entry as
            // the swimmer glides on.
            if (dive->frame == 0.0f) dive->set_position(x, kSplashHeight, z);
            if (dive->frame >= 15.0f) {
                dive->set_visible(0);
                dive->set_speed(0);
                // Marks the splash as spent; without this the next frame would show it again.
                natacion.dive_splash_done[i] = 1;
            }
        }
        const bool diving_wake = (state == 7 || state == 14) && !natacion.dive_splash_done[i] && dive && dive->frame >= 6.0f;
        // This has the last word on the wake, over the calls above: shown in state 8, or from dive
        // frame 6 until the dive film ends, but not in a turn or arrival.
        show(wake, (state == 8 || diving_wake) && row != SR_TURN && row != SR_ARRIVAL ? 1 : 0);
        if (wake) {
            if (return_length(i)) {
                wake->set_position(x - 90.0f, kSplashHeight, z);
                set_angles(wake, -1.5708f, 0, 4.7124f);
            } else {
                wake->set_position(x + 90.0f, kSplashHeight, z);
                set_angles(wake, -1.5708f, 0, 1.5708f);
            }
        }
        if (foam) foam->set_position(x, kFoamHeight, z);
    }
}
