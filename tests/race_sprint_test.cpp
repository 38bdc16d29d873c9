// The sprint's parts in-process on the generated data: the loader and the
// lane tables, arrivals and speeds with runners placed by hand, set-up and
// tear-down, the restart after a false start.
#include <algorithm>
#include <cstring>

#include "engine/core/settings.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/effort.h"
#include "events/common/hud.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_core.h"
#include "game/career.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;

// Row n - 1 is the order for n runners. Sorting a copy shows that it names each slot from 0 to n -
// 1 exactly once; the unsorted row must then give strictly rising lanes through lane_order.
TEST(RaceTables, PresentationOrderIsAscendingLanes) {
    for (int n = 1; n <= 8; ++n) {
        std::vector<int> slots(presentation_order[n - 1], presentation_order[n - 1] + n);
        std::vector<int> sorted = slots;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[i], i) << "n " << n;
        for (int i = 1; i < n; ++i) EXPECT_LT(lane_order[slots[i - 1]], lane_order[slots[i]]) << "n " << n;
    }
}

TEST(RaceTables, LineCrossing) {
    struct row {
        float d0, d1;
        bool crossed;
    };
    // d0 is the distance to the line before a step, d1 after it. A crossing needs d0 above 0 and
    // d1 at or below 0, so a runner who stops exactly on the line (5 to 0) counts then and not
    // again when he moves on (0 to -4).
    const row rows[] = {{5, -3, true}, {5, 0, true}, {0, -4, false}, {5, 1, false}, {-1, -6, false}};
    for (const row& r : rows) EXPECT_EQ(race_line_crossed(r.d0, r.d1), r.crossed) << r.d0 << " " << r.d1;
}

class Sprint : public RaceFixture {
protected:
    // The globals must be set before Initvelocidad, which builds the race from them. started_ is
    // set only once Init has succeeded, so TearDown never ends a race that did not begin.
    void begin(int event, int mode, int split = 0) {
        Arcade_Genera_Partida();
        current_event = event;
        event_mode = mode;
        split_mode = split;
        ASSERT_EQ(Initvelocidad(), 1);
        started_ = true;
    }
    // The race is ended before the fixture's own tear-down. A test that pairs Init and End itself
    // leaves started_ false, and so gets no second End here.
    void TearDown() override {
        if (started_) Endvelocidad();
        RaceFixture::TearDown();
    }
    // Gives arrival tests a clean running race: the count and the arrived flags are cleared, so it
    // can be called again for each row of a table. It depends on n_play, because only that many
    // slots have a body.
    void racing() {
        velocidad.race_phase = PH_RUNNING;
        g_foul = 0;
        race_state.step_count = 0;
        for (int i = 0; i < 8; ++i) race_state.runner_arrived[i] = 0;
        // every runner far from the line, standing still
        for (int i = 0; i < n_play; ++i) {
            // z is kept, so each runner stays in his own lane.
            race_state.runner_body[i]->set_position(-5000, 0, race_state.runner_body[i]->z);
            race_set_row(i, 0, 0, 0);
            velocidad.runner_state[i] = RS_RUNNING;
        }
    }
    bool started_ = false;
};

TEST_F(Sprint, ArrivalsAreTakenOncePerRunner) {
    begin(0, 1);
    ASSERT_EQ(n_play, 8);
    racing();
    race_minutes = 0, race_seconds = 10, race_hundredths = 5, race_rest = 30;
    // two runners cross in one frame: slot order
    for (int i : {3, 1}) {
        arrival_rules rules;
        // A positive result means the arrival was booked; a refused one gives 0, as the repeated
        // call below shows.
        EXPECT_GT(race_take_arrival(i, rules), 0);
    }
    EXPECT_EQ(MiVPartida.e[3].place, 1);
    EXPECT_EQ(MiVPartida.e[1].place, 2);
    EXPECT_EQ(MiVPartida.e[3].lane, lane_order[3]);
    // Results count ten-thousandths of a second: 10 s, 5 hundredths and a rest of 30 give 100530.
    EXPECT_FLOAT_EQ(MiVPartida.e[3].results[0], ((10 * 100) + 5) * 100 + 30);
    // the same runner again: ignored
    arrival_rules rules;
    EXPECT_EQ(race_take_arrival(3, rules), 0);
    EXPECT_EQ(race_state.step_count, 2);
    // never past n_play
    for (int i = 0; i < 8; ++i) race_take_arrival(i, rules);
    // Two runners were already in, so the eight calls book only six more and the count stops at 8.
    EXPECT_EQ(race_state.step_count, n_play);
    // With the flag cleared, only the full count can still refuse runner 0.
    race_state.runner_arrived[0] = 0;
    EXPECT_EQ(race_take_arrival(0, rules), 0);
}

TEST_F(Sprint, AnArrivalPastTheMinuteBooksTheWholeTime) {
    begin(2, 1);
    racing();
    race_minutes = 1, race_seconds = 2, race_hundredths = 34, race_rest = 56;
    arrival_rules rules;
    ASSERT_EQ(race_take_arrival(5, rules), 1);
    EXPECT_FLOAT_EQ(MiVPartida.e[5].results[0], 623456.0f) << "62.3456 s in ten-thousandths";
    // The result holds the whole time, (62 * 100 + 34) * 100 + 56 = 623456, while these fields
    // keep the minute apart from the seconds.
    EXPECT_EQ(race_state.runner_time_min[5], 1);
    EXPECT_EQ(race_state.runner_time_sec[5], 2);
    EXPECT_EQ(race_state.runner_time_cs[5], 34);
    EXPECT_EQ(race_state.runner_time_tt[5], 56);
}

TEST_F(Sprint, UpdateRaceTimesOnlyRunnersInState8) {
    begin(0, 1);
    racing();
    race_seconds = 10;
    // a runner running, a runner still driving out, both 10 before the line
    complex2* a = race_state.runner_body[0];
    complex2* b = race_state.runner_body[1];
    // Runner 1 is the control: he gets the same distance and the same row as runner 0, and only
    // his state differs.
    velocidad.runner_state[1] = RS_DRIVE;
    // run the real update from just before the line with a root step
    a->set_position(kFinishX - 10, a->y, a->z);
    b->set_position(kFinishX - 10, b->y, b->z);
    race_set_row(0, 2, 0, 1);
    race_set_row(1, 2, 0, 1);
    // The loop ends at the first arrival; the limit of 20 frames keeps a missed crossing from
    // looping forever.
    for (int f = 0; f < 20 && !race_state.runner_arrived[0]; ++f) {
        velocidad_UpdateRace();
        // Nothing here calls advance(), so the test steps the clip frames itself and wraps them at
        // the end of the clip.
        a->frame += 1;
        b->frame += 1;
        if (a->frame >= a->frame_count()) a->frame = 0;
        if (b->frame >= b->frame_count()) b->frame = 0;
    }
    EXPECT_EQ(race_state.runner_arrived[0], 1);
    EXPECT_EQ(race_state.runner_arrived[1], 0) << "a runner still in its drive is not timed";
    EXPECT_EQ(MiVPartida.e[0].place, 1);
}

TEST_F(Sprint, PhotoFinishAndRecord) {
    struct row {
        const char* name;
        int mode, split, cpu, runners;
        float gap;
        bool photo;
    };
    // A gap of 149 gives a photo and 150 does not, so the limit is strict. The other rows keep the
    // gap at 149, so the missing photo must come from the mode, the split screen or the computer.
    const row rows[] = {
        {"competition 149", 1, 0, 0, 8, 149, true},  {"competition 150", 1, 0, 0, 8, 150, false},
        {"qualification", 0, 0, 0, 1, 149, false}, {"split", 1, 1, 0, 8, 149, false},
        {"computer runs", 1, 0, 1, 8, 149, false},
    };
    begin(0, 1);
    for (const row& r : rows) {
        racing();
        event_mode = r.mode;
        split_mode = r.split;
        g_cpu_plays = r.cpu;
        // n_play is lowered only after racing() has reset all eight runners, and is put back so
        // that the next row resets them all again.
        const int saved = n_play;
        n_play = r.runners;
        race_state.photo_finish = 0;
        race_state.runner_body[0]->set_position(kFinishX, 0, race_state.runner_body[0]->z);
        race_state.runner_body[1]->set_position(kFinishX - r.gap, 0, race_state.runner_body[1]->z);
        arrival_rules rules;
        // The caller decides whether a photo is possible at all; race_take_arrival then adds the
        // test of the gap.
        rules.photo_finish_possible = event_mode == 1 && n_play > 1 && !g_cpu_plays && !split_mode;
        race_take_arrival(0, rules);
        if (n_play > 1) race_take_arrival(1, rules);
        EXPECT_EQ(race_state.photo_finish, r.photo ? 1 : 0) << r.name;
        n_play = saved;
    }
    event_mode = 1;
    split_mode = 0;
    g_cpu_plays = 0;

    // a time equal to the world record is a record; a computer winner is not
    struct rec {
        int winner;
        bool record;
    };
    for (const rec& r : {rec{0, true}, rec{1, false}, rec{2, false}}) {
        racing();
        race_state.record_set = 0;
        // The record is in thousandths of a second, 9.84 s being 9840, whereas a booked result for
        // the same time would be 98400 ten-thousandths.
        world_records_men[0] = 9840.0f;
        race_minutes = 0, race_seconds = 9, race_hundredths = 84, race_rest = 0;
        arrival_rules rules;
        rules.record_possible = true;
        rules.event_id = 0;
        // The placeholder makes sure that the text compared below was written by this arrival.
        std::strcpy(race_state.record_text_world, "x");
        race_take_arrival(r.winner, rules);
        EXPECT_EQ(race_state.record_set, r.record ? 1 : 0) << "winner " << r.winner;
        if (r.record) {
            EXPECT_STREQ(race_state.record_text_world, "00.09.84");
        }
    }
}

TEST_F(Sprint, LongNamesFitTheTexts) {
    begin(0, 1);
    racing();
    athlete_record* a = competitor_athletes[0];
    // 63 letters and the terminator at index 63 fill 64 bytes of the name.
    std::memset(a->name, 'N', 63);
    a->name[63] = 0;
    arrival_rules rules;
    race_take_arrival(0, rules);
    // Six characters are added to the name, 69 in all, so each text buffer needs at least 70 bytes
    // with the terminator.
    EXPECT_EQ(std::strlen(race_state.arrival_name_text[0]), 3u + 3u + 63u);
    race_name_text(race_state.name_text_p1, 0);
    EXPECT_EQ(std::strlen(race_state.name_text_p1), 69u);
}

TEST_F(Sprint, ComputerSpeedStopsAtItsTop) {
    begin(0, 1);
    for (int i = 0; i < 8; ++i) runner_speed[i] = 0;
    race_state.runner_accel[3] = 0.3f;
    race_state.runner_max_speed[3] = 0.75f;
    // Five updates are enough to reach the top speed, and the later ones must not push past it.
    for (int k = 0; k < 5; ++k) velocidad_UpdateSpeeds();
    EXPECT_FLOAT_EQ(runner_speed[3], 0.75f);
    // The stride scale is 1 plus the speed, so 0.75 gives 1.75 here and the human's 0.4 gives 1.4
    // below.
    EXPECT_FLOAT_EQ(race_state.runner_body[3]->scale_x, 1.75f);
    // the human's speed is his own; the stride follows at the step
    runner_speed[0] = 0.4f;
    velocidad_UpdateSpeeds();
    EXPECT_FLOAT_EQ(runner_speed[0], 0.4f);
    EXPECT_FLOAT_EQ(race_state.runner_body[0]->scale_x, 1.4f);
}

TEST_F(Sprint, LoaderDrawsInOrderAndScales) {
    begin(0, 1);
    // the draws again, by hand, from the same seed
    plat::fix_random_seed(99);
    velocidad_LoadIni();
    // Read after the load, because velocidad_LoadIni sets max_velocidad.
    const float cap = max_velocidad;
    float expect_max[8], expect_imp[8], expect_react[8];
    plat::fix_random_seed(99);
    // The order of the draws is part of what is tested: all three for one runner, in this
    // sequence, before the next runner. Swapping two draws in the loader would shift every later
    // value.
    for (int i = 0; i < n_play; ++i) {
        const athlete_record& a = *competitor_athletes[i];
        // A value below 1 takes no number from the generator, which also avoids a modulo by zero.
        // A value of 5.7 draws from 0 to 4.
        auto part = [](float s) { return s >= 1 ? static_cast<float>(plat::random15() % static_cast<int>(s)) : 0.0f; };
        expect_max[i] = (part(a.e_velocidad) + a.b_velocidad) * cap * 0.01f;
        expect_imp[i] = (part(a.e_correr) + a.b_correr) * race_state.impulse_scale * 0.01f;
        // Better values shorten the reaction: a sum of 80 gives 200. The sum has to stay below 100
        // for the reaction to be positive, which is checked below.
        expect_react[i] = (100 - (part(a.e_concentracion) + a.b_reflejos)) * 10;
    }
    for (int i = 0; i < n_play; ++i) {
        EXPECT_FLOAT_EQ(race_state.runner_max_speed[i], expect_max[i]) << i;
        EXPECT_FLOAT_EQ(race_state.runner_impulse[i], expect_imp[i]) << i;
        EXPECT_FLOAT_EQ(race_state.runner_reaction[i], expect_react[i]) << i;
        EXPECT_FLOAT_EQ(MiVPartida.e[i].start_reaction, expect_react[i]) << i;
        EXPECT_GT(race_state.runner_reaction[i], 0.0f) << "reactions stay positive";
    }
    EXPECT_FLOAT_EQ(cap, 1.0f);
    team_sex = 1;
    velocidad_LoadIni();
    EXPECT_FLOAT_EQ(max_velocidad, 0.93f);
    team_sex = 0;
    // the career's acceleration scales the caps and gains
    const float gain = tap_gain;
    game_mode = 1;
    career.acceleration = 50;
    velocidad_LoadIni();
    // The cap goes from 0.93 to 0.5 and not to 0.465, so each load starts again from the full cap
    // before it applies the career's 50 percent.
    EXPECT_FLOAT_EQ(max_velocidad, 0.5f);
    EXPECT_FLOAT_EQ(tap_gain, gain * 0.5f);
    game_mode = 0;
    // the tutorial lets the computer run
    tutorial_mode = 1;
    velocidad_LoadIni();
    EXPECT_EQ(g_cpu_plays, 1);
    tutorial_mode = 0;
    // Loading again with the tutorial off must clear the flag, which otherwise would stay set for
    // later races.
    velocidad_LoadIni();
    EXPECT_EQ(g_cpu_plays, 0);
}

// Runs Init, a restart and End once per row, calling Init directly rather than through begin(), so
// each row has to clean up completely before the next one starts.
TEST_F(Sprint, InitAndEndByTheSettings) {
    struct row {
        int mode, split, lod, shadows, figures;
    };
    const row rows[] = {{0, 0, 0, 1, 1}, {1, 1, 1, 0, 0}, {1, 0, 2, 1, 1}};
    for (const row& r : rows) {
        Arcade_Genera_Partida();
        current_event = 0;
        event_mode = r.mode;
        split_mode = r.split;
        cfg_lod = r.lod;
        cfg_shadows = r.shadows;
        iFigurantes = r.figures;
        for (int& s : velocidad.runner_state) s = RS_RUNNING;  // what a previous race left
        ASSERT_EQ(Initvelocidad(), 1);
        int bodies = 0, blocks = 0, assistants = 0, paths = 0, packs = 0;
        for (int i = 0; i < 8; ++i) {
            // A body counts only together with its shadow, so the shadow must exist even when
            // shadows are switched off; it is merely hidden then.
            bodies += race_state.runner_body[i] != nullptr && race_state.runner_shadow[i] != nullptr;
            blocks += race_state.block_models[i] != nullptr;
            assistants += race_state.assistant_body[i] != nullptr;
            paths += race_state.lane_path[i] != nullptr;
            packs += race_state.runner_pack[i] != nullptr;
        }
        EXPECT_EQ(bodies, n_play);
        EXPECT_EQ(blocks, n_play);
        EXPECT_EQ(assistants, n_play);
        // Paths and packs are made for all eight lanes, even when fewer runners take part.
        EXPECT_EQ(paths, 8);
        EXPECT_EQ(packs, 8);
        EXPECT_EQ(velocidad.race_phase, r.mode == 1 ? PH_PRESENTATION : PH_TO_MARKS);
        for (int i = 0; i < n_play; ++i) {
            EXPECT_EQ(velocidad.runner_state[i], RS_WAITING) << i;
            // The starting frames repeat every four slots, so runner 5 starts at frame 532 like
            // runner 1, and neighbours are never at the same frame.
            const float k[4] = {0, 532, 150, 272};
            EXPECT_EQ(race_state.runner_body[i]->current_anim, 4);
            EXPECT_FLOAT_EQ(race_state.runner_body[i]->frame, k[i % 4]) << i;
            if (!r.shadows) {
                EXPECT_EQ(race_state.runner_shadow[i]->visible, 0);
            }
        }
        // a restart keeps the false starts and puts everybody back
        race_state.false_starts[0] = 1;
        // Runner 0 is moved away first, so the check against key 0 of his path proves that the
        // reset put him back.
        race_state.runner_body[0]->set_position(0, 0, 0);
        velocidad_ResetRace();
        EXPECT_EQ(race_state.false_starts[0], 1);
        for (int i = 0; i < n_play; ++i) {
            float x, y, z;
            race_state.lane_path[i]->get_point(0, &x, &y, &z);
            EXPECT_FLOAT_EQ(race_state.runner_body[i]->x, x);
            EXPECT_GE(race_state.runner_timer[i], 2000.0f);
            EXPECT_LE(race_state.runner_timer[i], 2999.0f);
        }
        // All eight paths are rewound, including those of lanes without a runner.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(race_state.lane_path[i]->current_key(), 0);
        Endvelocidad();
        EXPECT_EQ(sys->head, nullptr) << "the display list is empty";
        EXPECT_EQ(sys->text_enabled, 1);
        // -1 marks a sample slot that holds nothing.
        for (int s : race_samples) EXPECT_EQ(s, -1);
        for (const auto& t : sys->text_items) EXPECT_EQ(t.used, 0);
    }
    // These settings are globals that the last row leaves changed, so they are put back for the
    // tests that follow.
    cfg_lod = 0;
    cfg_shadows = 1;
}

}  // namespace
