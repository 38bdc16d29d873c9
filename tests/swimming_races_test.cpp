// The pool races by event: each race's set-up (its ini, its clips by
// stroke, its tuning, its start) in one table, and a whole 100 m race with
// the turn at the far wall on the real main loop with a frame budget.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/files/inifile.h"
#include "engine/scene/anim.h"
#include "engine/core/sys.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/event_state.h"
#include "events/common/replay_viewer.h"
#include "events/common/tutorial.h"
#include "events/common/replay_file.h"
#include "events/races/race_state.h"
#include "events/races/swimming.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;
using race_test::g_returned;
using race_test::launch_event;

// Checks the swimming event at several depths: the set-up of each race, a whole 100 m, the
// photo-finish still, a false start, the splash films, the tutorial texts, the replay record and a
// saved win. Tests that launch a race write the global choices, such as current_event and
// event_mode, beforehand. They then either stop after a few frames with start_race and set the
// race state by hand, or play on with a callback that taps keys and gathers flags for the final
// assertions. Where one test launches several races, end_running_screen closes each before the
// next.
struct race_row_case {
    int event;
    const char* ini;
    const char* clips[4];  // the stroke, the turn, the arrival, the start
    stroke_tuning tuning;
    int camera;
};

// Events come in pairs, the 50 m before the 100 m, and both lengths of a stroke share clips and
// tuning. The tuning values are positional, so they must follow the field order of stroke_tuning.
// Camera 56 marks the two backstroke races, and the set-up test also uses it to choose which start
// position to expect.
const race_row_case k_races[] = {
    {19, "50ml.ini", {"croll.o3d", "cambio.o3d", "llegada.o3d", "salida.o3d"}, {84, 204, 232, 314, 4, 375, 330, 27}, 49},
    {20, "100ml.ini", {"croll.o3d", "cambio.o3d", "llegada.o3d", "salida.o3d"}, {84, 204, 232, 314, 4, 375, 330, 27}, 49},
    {21, "50me.ini", {"espalda.o3d", "ecambio.o3d", "ellegada.o3d", "esalida.o3d"}, {84, 119, 142, 195, 4, 395, 426, 42}, 56},
    {22, "100me.ini", {"espalda.o3d", "ecambio.o3d", "ellegada.o3d", "esalida.o3d"}, {84, 119, 142, 195, 4, 395, 426, 42}, 56},
    {23, "50mb.ini", {"braza.o3d", "bzcambio.o3d", "bzlegada.o3d", "bzsalida.o3d"}, {84, 204, 232, 314, 10, 281, 330, 27}, 49},
    {24, "100mb.ini", {"braza.o3d", "bzcambio.o3d", "bzlegada.o3d", "bzsalida.o3d"}, {84, 204, 232, 314, 10, 281, 330, 27}, 49},
    {25, "50mm.ini", {"mariposa.o3d", "mcambio.o3d", "mllegada.o3d", "msalida.o3d"}, {84, 204, 232, 314, 10, 281, 330, 27}, 49},
    {26, "100mm.ini", {"mariposa.o3d", "mcambio.o3d", "mllegada.o3d", "msalida.o3d"}, {84, 204, 232, 314, 10, 281, 330, 27}, 49},
};

// Compares two clips key by key with exact float equality, which works because both sides are
// loaded from the same archive entry. A null clip counts as different, so a row that failed to
// load cannot pass.
bool same_clip(animlib::animation* a, animlib::animation* b) {
    if (!a || !b || a->frame_count != b->frame_count || a->keys.size() != b->keys.size()) return false;
    for (size_t o = 0; o < a->keys.size(); ++o) {
        if (a->keys[o].size() != b->keys[o].size()) return false;
        for (size_t k = 0; k < a->keys[o].size(); ++k) {
            const o3d::Key &x = a->keys[o][k], &y = b->keys[o][k];
            if (x.px != y.px || x.py != y.py || x.pz != y.pz || x.qx != y.qx || x.qy != y.qy || x.qz != y.qz ||
                x.qw != y.qw)
                return false;
        }
    }
    return true;
}

class SwimmingRaces : public RaceFixture {
protected:
    // Launches current_event and runs until the race's loop has had a few
    // frames; false when it never got there.
    bool start_race(int frames) {
        // g_returned is cleared so that an earlier race's return is not mistaken for this one's.
        // The short-circuit in the stop condition counts only checks made while the pool's loop is
        // current: with frames at 3, the fourth such check ends the run. If the loop never comes
        // up, 400 frames end it and the result is false.
        g_returned = false;
        int live = 0;
        run(launch_event, 400, [](int) {}, [&] { return g_screen_loop == Loopnatacion && ++live > frames; });
        return g_screen_loop == Loopnatacion;
    }
};

TEST_F(SwimmingRaces, EachRaceSetsUpItsOwnIniClipsTuningAndStart) {
    for (const race_row_case& c : k_races) {
        SCOPED_TRACE("event " + std::to_string(c.event));
        Arcade_Genera_Partida();
        event_mode = 0;
        current_event = c.event;
        team_sex = 0;
        game_mode = 0;
        split_mode = 0;
        iControl = 1;
        ASSERT_TRUE(start_race(3));
        // Odd offsets from event 19 are the 100 m races: event 20 gives 1, two lengths, and event
        // 23 gives 0.
        EXPECT_EQ(natacion.swim_two_lengths, (c.event - 19) % 2);
        const stroke_tuning& t = natacion.tuning;
        EXPECT_EQ(t.set_frame, c.tuning.set_frame);
        EXPECT_EQ(t.dive_sound_frame, c.tuning.dive_sound_frame);
        EXPECT_EQ(t.dive_end_frame, c.tuning.dive_end_frame);
        EXPECT_EQ(t.turn_distance, c.tuning.turn_distance);
        EXPECT_EQ(t.arrival_distance, c.tuning.arrival_distance);
        EXPECT_EQ(t.touch_frame, c.tuning.touch_frame);
        // the race's own ini sets the speed cap
        {
            // The ini is read out of the race's own archive, so this has to happen while the race
            // is still open; end_running_screen leaves that pointer null.
            inifile ini(c.ini, natacion.race.archive);
            EXPECT_FLOAT_EQ(max_velocidad, ini.get_float("BASE", "MAX_VELOCIDAD_TIOS"));
        }
        // rows 1, 3, 4 and 5 are the stroke's clips
        animlib own;
        // The order of names is the row numbering: index 1 is the stroke, 3 the turn, 4 the
        // arrival and 5 the start. Moving an entry would compare the wrong clips below.
        const char* names[12] = {"estatico.o3d", c.clips[0], "prep1.o3d", c.clips[1], c.clips[2], c.clips[3],
                                 "final1.o3d", "final2.o3d", "final3.o3d", "finalv.o3d", "finald.o3d", "anda.o3d"};
        for (const char* n : names) own.add_anim(n, natacion.race.archive, 1);
        ASSERT_NE(race_state.race_animlib, nullptr);
        for (int row : {SR_STROKE, SR_TURN, SR_ARRIVAL, SR_START})
            EXPECT_TRUE(same_clip(race_state.race_animlib->get(row), own.get(row))) << "row " << row;
        // alone in qualification: the backstroker waits in the water, the
        // others on the deck behind the block
        const complex2* b = race_state.runner_body[0];
        ASSERT_NE(b, nullptr);
        float kx, ky, kz;
        // Point 0 of the lane path is the reference for both start positions, so the expected
        // offsets hold wherever the lane begins.
        race_state.lane_path[0]->get_point(0, &kx, &ky, &kz);
        if (c.camera == 56) {
            EXPECT_EQ(b->current_anim, SR_START);
            EXPECT_EQ(b->y, 0.0f);
            EXPECT_FLOAT_EQ(b->x, kx - 55.0f);
        } else {
            EXPECT_EQ(b->current_anim, SR_DECK);
            EXPECT_FLOAT_EQ(b->y, ky + 90.0f);
            EXPECT_FLOAT_EQ(b->x, kx + 85.0f);
        }
        EXPECT_EQ(race_state.cam1_mode, c.camera);
        // The films must exist from set-up but stay hidden on frame 0, because the race shows them
        // later instead of creating them.
        for (Bitmap3d* s : {natacion.dive_splash[0], natacion.wake[0], natacion.turn_splash[0],
                            natacion.finish_splash[0]}) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->visible, 0);
            EXPECT_EQ(s->frame, 0.0f);
        }
        end_running_screen();
        EXPECT_EQ(natacion.race.archive, nullptr);
    }
}

// A 100 m freestyle alone: the dive, the first length, the turn at the far
// wall, the return facing +x and the touch at the start wall.
TEST_F(SwimmingRaces, HundredMetresTurnsAtTheFarWallAndTouchesAtTheStart) {
    Arcade_Genera_Partida();
    event_mode = 0;
    current_event = 20;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    int taps = 0, turns = 0;
    bool in_turn = false, returned_heading = true, results = false;
    float far_x = 0, touch_x = 0;
    int touch_lap = -1;
    const int budget = 4500;
    const int frames = run(launch_event, budget, [&](int n) {
        if (g_screen_loop == Loop_ResCarreras) {
            results = true;
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Loopnatacion || !g_live) return;
        const int phase = natacion.race.race_phase;
        // Strokes are tapped on even frames and breaths on odd ones, so the two never fall on the
        // same frame.
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + taps++ % 2]);
        if (natacion.breath_due_p1 && n % 2 == 1) tap(cfg_keys_one[4]);
        const complex2* b = race_state.runner_body[0];
        if (!b) return;
        const bool t = race_row(0) == SR_TURN;
        // Counts entries into the turn row, not frames spent in it: a turn lasting 40 frames still
        // adds one.
        if (t && !in_turn) ++turns;
        in_turn = t;
        // The first length runs toward negative x, so the smallest x seen is the farthest point
        // reached.
        if (b->x < far_x) far_x = b->x;
        // The heading is checked only while stroking on lap 1. Frames in the turn and arrival rows
        // are left out, and one stray stroking frame is enough to clear the flag for good.
        if (natacion.swimmer_lap[0] == 1 && race_row(0) == SR_STROKE &&
            std::fabs(b->angle_y - kReturnHeading) > 1e-3f)
            returned_heading = false;
        // The lap starts at -1, meaning no touch yet, so lap and position are taken on the first
        // frame that reports the arrival and are not overwritten by later movement.
        if (touch_lap < 0 && race_state.runner_arrived[0]) {
            touch_lap = natacion.swimmer_lap[0];
            touch_x = b->x;
        }
    }, [] { return g_returned; });
    EXPECT_LT(frames, budget) << "the race never returned";
    EXPECT_EQ(turns, 1);
    EXPECT_TRUE(returned_heading) << "the return length faces +x";
    // Together with the next check this brackets the turning point: at least within 400 units of
    // the far wall, and no more than 50 beyond it.
    EXPECT_LT(far_x, kFarWall + 400.0f) << "the swimmer reached the far wall";
    EXPECT_GT(far_x, kFarWall - 50.0f) << "and stayed in the pool";
    EXPECT_EQ(touch_lap, 1) << "timed on the return only";
    EXPECT_GT(touch_x, kStartWall - 200.0f);
    EXPECT_LT(touch_x, kStartWall + 50.0f);
    EXPECT_TRUE(results);
    EXPECT_EQ(event_aborted, 0);
    const float time = race_state.runner_time_min[0] * 60.0f + race_state.runner_time_sec[0] +
                       race_state.runner_time_cs[0] / 100.0f;
    EXPECT_GT(time, 45.0f);
    EXPECT_LT(time, 60.0f);
    EXPECT_GE(race_state.runner_time_min[0], 0);
}

// The photo-finish still stays in the pool: every swimmer where it was at
// the winner's touch, with its heading, in the touch poses, and the camera
// on the finishing wall's line (the far wall in a 50 m, the start wall on
// a 100 m's return).
TEST_F(SwimmingRaces, PhotoFinishStillKeepsTheSwimmersInThePool) {
    for (int event : {19, 20}) {
        SCOPED_TRACE("event " + std::to_string(event));
        Arcade_Genera_Partida();
        event_mode = 0;
        current_event = event;
        team_sex = 0;
        game_mode = 0;
        split_mode = 0;
        iControl = 1;
        ASSERT_TRUE(start_race(3));
        // The finishing wall depends on the distance: one length ends at the far wall, two lengths
        // end back at the start wall with the return heading.
        const float wall = event == 20 ? kStartWall : kFarWall;
        const float heading = event == 20 ? kReturnHeading : kFirstHeading;
        const float toward = event == 20 ? -1.0f : 1.0f;  // from the wall into the pool
        // Each swimmer gets a distinct place: slot 0 is 20 units from the wall and slot 3 is 65,
        // with z rising by 150 a lane from -925. The stored row is SR_STROKE, so finding
        // SR_ARRIVAL afterwards shows that the still picked the pose itself and did not copy it.
        for (int i = 0; i < kRunners; ++i)
            race_state.photo_snapshot[i] = photo_pose{wall + toward * (20.0f + 15.0f * i), 0.0f,
                                                      -925.0f + 150.0f * i, SR_STROKE, 7.0f, heading};
        race_state.photo_winner = 0;
        natacion_PhotoFinish();
        for (int i = 0; i < n_play; ++i) {
            const photo_pose& p = race_state.photo_snapshot[i];
            const complex2* b = race_state.runner_body[i];
            ASSERT_NE(b, nullptr);
            EXPECT_FLOAT_EQ(b->x, p.x) << "slot " << i;
            EXPECT_FLOAT_EQ(b->y, 0.0f);
            EXPECT_FLOAT_EQ(b->z, p.z);
            EXPECT_FLOAT_EQ(b->angle_y, heading);
            EXPECT_EQ(b->current_anim, SR_ARRIVAL);
            // The winner, slot 0, is held on frame 14 of the arrival clip, while the others are
            // one or two frames earlier in it.
            if (i == 0) EXPECT_EQ(b->frame, 14.0f);
            else EXPECT_TRUE(b->frame == 12.0f || b->frame == 13.0f);
        }
        EXPECT_EQ(race_state.cam1_mode, 3);
        ASSERT_NE(g_camera1, nullptr);
        EXPECT_FLOAT_EQ(g_camera1->x, wall);
        EXPECT_GT(g_camera1->y, 300.0f) << "over the deck";
        EXPECT_STREQ(race_state.banner_text, "PHOTO-FINISH");
        EXPECT_EQ(event_paused, 1);
        // the next frame keeps the still where it is
        main_loop_iteration();
        // Exact equality after a full loop iteration shows that neither the camera nor the swimmer
        // is moved on while the event is paused.
        EXPECT_FLOAT_EQ(g_camera1->x, wall);
        EXPECT_FLOAT_EQ(race_state.runner_body[0]->x, race_state.photo_snapshot[0].x);
        // The still leaves the event paused; the flag is cleared so that the next pass of the loop
        // does not start with it set.
        event_paused = 0;
        end_running_screen();
    }
}

// A player's press before the gun in a competition: the field dives in
// and floats where its dive ended (none of it swims off while the start is
// called back), the marker stands over the water, and the race restarts.
TEST_F(SwimmingRaces, FalseStartFieldDivesAndFloatsUntilTheRestart) {
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 19;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    bool pressed = false, fouled = false, restarted = false, swam_off = false, marker_ok = true;
    int diving_seen = 0, frozen_seen = 0;
    float end_x[kRunners] = {};
    const int budget = 2500;
    run(launch_event, budget, [&](int n) {
        if (g_screen_loop != Loopnatacion || !g_live) return;
        const int phase = natacion.race.race_phase;
        if (phase == PH_PRESENTATION && n % 4 == 0) tap(cfg_keys_one[2]);
        // One press is enough, made when the phase is PH_SET and the player's own state is RS_SET,
        // so it comes before the gun. The pressed flag keeps later frames from adding another.
        if (!pressed && phase == PH_SET && natacion.race.runner_state[0] == RS_SET) {
            tap(cfg_keys_one[2]);
            pressed = true;
        }
        if (g_foul) {
            fouled = true;
            // Slot 0 is the player who fouled; the checks cover the rest of the field.
            for (int i = 1; i < n_play; ++i) {
                const complex2* b = race_state.runner_body[i];
                if (!b) continue;
                if (natacion.race.runner_state[i] == RS_RUNNING || b->current_anim == SR_STROKE) swam_off = true;
                // A start clip past set_frame means the swimmer has left the set pose, so this
                // counts frames of actual diving: with event 19's tuning, frame 85 counts and 84
                // does not.
                if (b->current_anim == SR_START && b->frame > natacion.tuning.set_frame) ++diving_seen;
                if (b->speed == 0.0f && b->frame >= natacion.tuning.dive_end_frame) {
                    // Zero in end_x means no position recorded yet. The first frozen frame stores
                    // x, and from then on x must match exactly: a swimmer stored at -300 and later
                    // seen at -301 sets swam_off.
                    if (end_x[i] == 0.0f) end_x[i] = b->x;
                    else if (b->x != end_x[i]) swam_off = true;
                    ++frozen_seen;
                }
            }
            const complex2* m = race_state.false_start_marker;
            if (m && m->visible && m->y != kSplashHeight + 15.0f) marker_ok = false;
        } else if (fouled) {
            // The restart is recognised by g_foul dropping back to zero after it has been seen
            // set; before any foul this branch does nothing.
            restarted = true;
        }
    }, [&] { return restarted; });
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(fouled);
    EXPECT_TRUE(restarted) << "the start was called back and the race set up again";
    EXPECT_GT(diving_seen, 0) << "the field dived in";
    EXPECT_GT(frozen_seen, 0) << "and floated frozen at the dive's end";
    EXPECT_FALSE(swam_off);
    EXPECT_TRUE(marker_ok) << "the marker stands over the water";
    EXPECT_EQ(event_aborted, 0);
    // Laps and splash flags filled in by the called-back dive must not leak into the new start, or
    // a swimmer could begin on the wrong lap or without its entry splash.
    for (int i = 0; i < n_play; ++i) {
        EXPECT_EQ(natacion.swimmer_lap[i], 0);
        EXPECT_EQ(natacion.dive_splash_done[i], 0);
    }
    EXPECT_EQ(natacion.breath_due_p1, 0);
}

// The splash films stop at the first frame at or past their end: a film
// stepping 0.2 a frame never lands on 24 exactly.
TEST_F(SwimmingRaces, SplashFilmsStopAtTheFirstFrameAtOrPastTheirEnd) {
    Arcade_Genera_Partida();
    event_mode = 0;
    current_event = 19;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    ASSERT_TRUE(start_race(3));
    struct film_case {
        const char* name;
        int row, state;
        float body_frame, end, step;
        Bitmap3d* swim_module::*film;
    };
    // Each case gives the body's row, state and frame that bring the film up, then the film's end
    // and its step. The step sets the tolerance: the turn film must be hidden at a frame from 24
    // to just over 24.2, the finish film from 34 to just over 34.5.
    const film_case films[] = {
        {"turn", SR_TURN, 8, 0.0f, 24.0f, 0.2f, nullptr},
        {"finish", SR_ARRIVAL, 8, 0.0f, 34.0f, 0.5f, nullptr},
        {"entry", SR_START, 7, 240.0f, 15.0f, 1.0f, nullptr},
    };
    for (const film_case& c : films) {
        SCOPED_TRACE(c.name);
        Bitmap3d* film = c.row == SR_TURN ? natacion.turn_splash[0]
                         : c.row == SR_ARRIVAL ? natacion.finish_splash[0] : natacion.dive_splash[0];
        ASSERT_NE(film, nullptr);
        // Film, done flag and runner state are put back to a known start, since the same race
        // serves all the cases and would otherwise carry over what the previous one left.
        film->set_visible(0);
        film->set_speed(0);
        film->set_frame(0);
        natacion.dive_splash_done[0] = 0;
        natacion.race.runner_state[0] = c.state;
        natacion_SetSwimAnim(0, c.row, 0);
        complex2* b = race_state.runner_body[0];
        // The body is held on one frame at speed 0, so the film is the only thing that advances.
        // For the entry case frame 240 lies past the dive's end at 232.
        b->set_frame(c.body_frame);
        b->set_speed(0);
        bool shown = false, foam_early = false, foam_late = false;
        float hidden_at = -1.0f;
        // The cap leaves ample room: the slowest film, at 0.2 a frame, needs about 120 advances to
        // reach 24. The update runs before the advance, so hidden_at is the very frame on which
        // the update hid the film.
        for (int k = 0; k < 400 && hidden_at < 0; ++k) {
            natacion_UpdateSplashes();
            if (film->visible) {
                shown = true;
                if (c.row == SR_ARRIVAL) {
                    // The foam is a separate bitmap tied to the finish film's progress; it is
                    // looked at only while that film shows, on both sides of frame 27.
                    if (film->frame < 27.0f && natacion.foam[0]->visible) foam_early = true;
                    if (film->frame >= 27.0f && natacion.foam[0]->visible) foam_late = true;
                }
            } else if (shown) {
                hidden_at = film->frame;
            }
            film->advance();
        }
        EXPECT_TRUE(shown);
        EXPECT_GE(hidden_at, c.end) << "hidden at its end";
        EXPECT_LT(hidden_at, c.end + c.step + 1e-3f) << "at the first frame past it";
        EXPECT_EQ(film->speed, 0.0f) << "and stopped";
        // The body still sits in the pose that started the film, so fifty more updates would bring
        // it back if the end were not remembered.
        for (int k = 0; k < 50; ++k) {
            natacion_UpdateSplashes();
            film->advance();
        }
        EXPECT_EQ(film->visible, 0) << "it does not start again";
        if (c.row == SR_ARRIVAL) {
            EXPECT_FALSE(foam_early);
            EXPECT_TRUE(foam_late) << "the foam shows from the film's frame 27";
        }
        if (c.row == SR_START) EXPECT_EQ(natacion.dive_splash_done[0], 1);
    }
    end_running_screen();
}

// The pool's tutorial tells of the strokes, the breath sign and its key,
// and that the turns are made by themselves: there is no turn key.
TEST_F(SwimmingRaces, TutorialTextsTellOfBreathingAndNoTurnKey) {
    prepara_cuadro_texto("NATACION");
    ASSERT_EQ(tutorial_text_count, 4);
    std::string all;
    // The boxes are joined so that a phrase may sit in any of the four, whatever the page breaks.
    for (int i = 0; i < tutorial_text_count; ++i) all += std::string(tutorial_texts[i]) + "\n";
    for (const char* told : {"K y L", "izquierdo", "respirar", "Arriba", "derecho", "tarde", "antes de tiempo",
                             "virajes son autom"})
        EXPECT_NE(all.find(told), std::string::npos) << told << " in\n" << all;
    EXPECT_EQ(all.find("para hacer el viraje"), std::string::npos) << "no turn key";
}

// The pool's record in the file: byte for byte through decode and encode,
// the first 128 bytes laid out as the base record; a splash frame outside
// its film, a visible flag other than 0 or 1 or a value that is no number
// refuses the record.
TEST(SwimmingReplayRecord, RoundTripsByteForByteAndRefusesBadSplashes) {
    // n_play is a shared global and this test has no fixture, so the old value is put back at the
    // end.
    const int saved_n = n_play;
    n_play = 8;
    uint8_t in[kNatacionFrameBytes] = {}, out[kNatacionFrameBytes] = {};
    auto putf = [&](size_t at, float v) { std::memcpy(in + at, &v, 4); };
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(in + at, &v, 4); };
    // Offsets follow the record's arrays, each running over eight swimmers. The base takes 128
    // bytes; five films of 32 bytes of frames reach 288, and the visible flags reach 448.
    // Positions at 12 bytes a swimmer take 5 x 96 = 480 bytes up to 928, and the angles another
    // 480 up to 1408.
    for (int i = 0; i < 8; ++i) {
        in[2 * i] = 1;                           // row
        in[16 + 2 * i] = static_cast<uint8_t>(i);  // frame
        putf(32 + 4 * i, -100.0f * i);           // x
        putf(64 + 4 * i, -925.0f + 150 * i);     // z
        putf(96 + 4 * i, 4.7124f);               // heading
        for (int k = 0; k < 5; ++k) {
            // The largest value, film 4 of swimmer 7, is 13.4, which keeps the record acceptable.
            // The fractions would show up a codec that rounds frames to whole numbers.
            putf(128 + 32 * k + 4 * i, k * 3.0f + 0.2f * i);
            put32(288 + 32 * k + 4 * i, (i + k) % 2);  // hidden and shown
            for (int c = 0; c < 3; ++c) {
                putf(448 + 96 * k + 12 * i + 4 * c, 270.0f + c + i);
                putf(928 + 96 * k + 12 * i + 4 * c, -1.5708f * c);
            }
        }
    }
    ASSERT_TRUE(natacion_codec.decode(in, 3));
    EXPECT_EQ(g_frames_natacion[3].base.x[2], -200.0f) << "the base record's layout";
    EXPECT_EQ(g_frames_natacion[3].film_visible[1][2], 1);
    natacion_codec.encode(3, out);
    // The buffer out started as zeros, so a field that encode skipped would differ wherever the
    // input is not zero.
    EXPECT_EQ(std::memcmp(in, out, kNatacionFrameBytes), 0);
    EXPECT_EQ(natacion_codec.record_bytes, 1408);

    // Each offset picks one field: 128 + 32 * 3 is the turn film's frame for swimmer 0, and 448 +
    // 96 * 4 is the x of the finish film for the same swimmer.
    struct bad_case {
        const char* what;
        size_t at;
        float f;
        int32_t i;
        bool is_int;
    } bad[] = {
        {"a turn splash frame past its film", 128 + 32 * 3, 26.0f, 0, false},
        {"a negative wake frame", 128 + 32 * 1, -1.0f, 0, false},
        {"a visible flag of 2", 288 + 32 * 2, 0, 2, true},
        {"a position that is no number", 448 + 96 * 4, NAN, 0, false},
        {"an angle that is infinite", 928 + 4, INFINITY, 0, false},
    };
    for (const bad_case& b : bad) {
        // Every case damages a fresh copy in one place, so a refusal can be put down to that field
        // alone.
        uint8_t copy[kNatacionFrameBytes];
        std::memcpy(copy, in, sizeof copy);
        if (b.is_int) std::memcpy(copy + b.at, &b.i, 4);
        else std::memcpy(copy + b.at, &b.f, 4);
        EXPECT_FALSE(natacion_codec.decode(copy, 4)) << b.what;
    }
    n_play = saved_n;
}

// A won competition 50 m freestyle is saved with the pool's record: the
// header, the competition block and one 1408-byte record a frame; the
// title shows minutes even under a minute.
TEST_F(SwimmingRaces, WonCompetitionIsSavedWithThePoolsRecordAndAMinutesTitle) {
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 19;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    bool raced = false;
    int taps = 0;
    const int frames = run(launch_event, 3200, [&](int n) {
        if (g_screen_loop != Loopnatacion || !g_live) return;
        // The archive pointer is also null before the race is loaded, so the stop condition needs
        // this flag to tell a finished race from one not yet begun.
        raced = true;
        const int phase = natacion.race.race_phase;
        if (phase == PH_PRESENTATION && n % 4 == 0) tap(cfg_keys_one[2]);
        // A photo finish pauses the event, so it has to be dismissed with a key or the run would
        // use up its budget.
        if (race_state.photo_finish_shown && n % 4 == 0) tap(plat::KEY_SPACE);
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + taps++ % 2]);
        if (natacion.breath_due_p1 && n % 2 == 1) tap(cfg_keys_one[4]);
    }, [&] { return raced && g_screen_loop != Loopnatacion && natacion.race.archive == nullptr; });
    end_running_screen();  // the ceremony that came next
    race_replay_use(nullptr);
    ASSERT_LT(frames, 3200);
    ASSERT_EQ(MiVPartida.e[0].place, 1) << "the player wins";
    const std::string file = test::slurp(user_dir + "/rep/rep00000.sav");
    const int n = g_num_frames;
    ASSERT_GT(n, 100);
    // The size pins both the header length and the record length: 1000 frames must add exactly
    // 1,408,000 bytes after the offset.
    ASSERT_EQ(file.size(), kReplayFramesOffset + static_cast<size_t>(n) * 1408);
    EXPECT_EQ(static_cast<uint8_t>(file[52]), 19) << "the event";
    // The title is a zero-terminated string at the very start of the file, so building from c_str
    // cuts it there, before the binary data.
    const std::string title(file.c_str());
    EXPECT_EQ(title.rfind("50 METROS LIBRES/", 0), 0u) << title;
    EXPECT_NE(title.find("/00:"), std::string::npos) << title;
}

}  // namespace
