// The start machine on one machine, frame by frame in-process (no drawing):
// the phases, the gun, the reactions and their comments, false starts; the
// close with the player's reaction, and the tutorial box.
#include <string>
#include <vector>

#include "engine/core/object3d.h"
#include "engine/input/input.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "events/common/reaction.h"
#include "events/common/tutorial.h"
#include "events/common/sound_banks.h"
#include "events/races/race_core.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;

std::vector<int32_t> g_played;
void record_sample(int32_t s) { g_played.push_back(s); }

class StartMachine : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        g_played.clear();
        race_sample_listener = record_sample;
    }
    void TearDown() override {
        race_sample_listener = nullptr;
        if (started_) Endvelocidad();
        RaceFixture::TearDown();
    }
    void begin(int mode) {
        Arcade_Genera_Partida();
        current_event = 0;
        event_mode = mode;
        iControl = 1;
        ASSERT_EQ(Initvelocidad(), 1);
        started_ = true;
    }
    // One frame of 33 ms with the keys held in it; false when the loop left.
    bool frame(std::initializer_list<int> keys = {}) {
        std::memcpy(g_keys_prev, g_keys, sizeof g_keys);
        std::memset(g_keys, 0, sizeof g_keys);
        for (int k : keys) g_keys[k] = 1;
        g_frame_delta = 33;
        ++frames_;
        const int stay = Loopvelocidad();
        for (object3d* o = sys->head; o; o = o->next) o->advance();
        return stay != 0;
    }
    bool played(int32_t s) const {
        for (int32_t p : g_played)
            if (p == s) return true;
        return false;
    }
    int frames_ = 0;
    bool started_ = false;
};

TEST_F(StartMachine, NoInputGoesThroughEveryPhase) {
    begin(0);
    std::vector<int> phases = {velocidad.race_phase};
    int set_frame = -1, gun_frame = -1, leave_frame = -1;
    for (int n = 0; n < 2500; ++n) {
        if (!frame()) break;
        if (velocidad.race_phase != phases.back()) phases.push_back(velocidad.race_phase);
        if (set_frame < 0 && velocidad.runner_state[0] == RS_SET) set_frame = n;
        if (gun_frame < 0 && velocidad.race_phase == PH_RUNNING) gun_frame = n;
        if (leave_frame < 0 && velocidad.runner_state[0] == RS_DRIVE) leave_frame = n;
    }
    const std::vector<int> expected = {PH_TO_MARKS, PH_MARKS, PH_SET, PH_RUNNING, PH_FINISHED, PH_CLOSING};
    EXPECT_EQ(phases, expected);
    EXPECT_NEAR((gun_frame - set_frame) * 33, 2000, 33);
    EXPECT_NEAR((leave_frame - gun_frame) * 33, 2000, 66);
    EXPECT_FLOAT_EQ(MiVPartida.e[0].start_reaction, 900.0f);
    started_ = false;  // the loop left through RetornaPrueba; End runs here
    Endvelocidad();
}

TEST_F(StartMachine, ReactionBandsAndTheirComments) {
    struct row {
        int frames_after_gun;  // the first tap
        int comment;
    };
    // remaining timer = 2000 - 33 n (the frame of the gun counts one)
    const row rows[] = {{2, 11}, {8, 12}, {11, 10}, {14, 13}, {20, 14}};
    for (const row& r : rows) {
        begin(1);
        g_played.clear();
        for (int n = 0; n < 10 && velocidad.race_phase == PH_PRESENTATION; ++n) frame({cfg_keys_one[4]}), frame();
        ASSERT_EQ(velocidad.race_phase, PH_TO_MARKS);
        int since_gun = -1;
        float timer_at_tap = 0;
        for (int n = 0; n < 1500 && velocidad.runner_state[0] != RS_DRIVE; ++n) {
            if (velocidad.race_phase == PH_RUNNING) ++since_gun;
            if (since_gun == r.frames_after_gun) {
                timer_at_tap = race_state.runner_timer[0];
                frame({cfg_keys_one[2]});
            } else {
                frame();
            }
        }
        ASSERT_EQ(velocidad.runner_state[0], RS_DRIVE) << r.frames_after_gun;
        EXPECT_NEAR(MiVPartida.e[0].start_reaction, (2000.0f - timer_at_tap) * 0.5f, 17.0f) << r.frames_after_gun;
        EXPECT_TRUE(played(race_samples[r.comment])) << "after " << r.frames_after_gun << " frames, timer "
                                                      << timer_at_tap;
        Endvelocidad();
        started_ = false;
    }
}

TEST_F(StartMachine, FalseStarts) {
    begin(0);
    // an early tap: state 14, then a restart that keeps the count
    int n = 0;
    while (n++ < 1500 && !(velocidad.runner_state[0] == RS_SET && race_state.phase_timer < 1000)) frame();
    frame({cfg_keys_one[2]});
    frame();
    EXPECT_EQ(velocidad.runner_state[0], RS_FALSE_START);
    while (n++ < 3000 && velocidad.runner_state[0] == RS_FALSE_START) frame();
    EXPECT_EQ(velocidad.race_phase, PH_TO_MARKS);
    EXPECT_EQ(race_state.false_starts[0], 1);
    EXPECT_GE(race_state.card_sprite, 0) << "the yellow card";
    // the second on one screen: disqualified, the loop leaves
    while (n++ < 4500 && !(velocidad.runner_state[0] == RS_SET && race_state.phase_timer < 1000)) frame();
    frame({cfg_keys_one[2]});
    bool stayed = true;
    while (n++ < 6000 && stayed) stayed = frame();
    EXPECT_FALSE(stayed);
    EXPECT_EQ(event_aborted, 1);
    started_ = false;
    Endvelocidad();
}

TEST_F(StartMachine, ComputerFalseStartsOncePerStart) {
    velocidad.cpu_false_start_chance = 100;
    begin(1);
    for (int k = 0; k < 10 && velocidad.race_phase == PH_PRESENTATION; ++k) frame({cfg_keys_one[4]}), frame();
    std::vector<int> offenders;
    for (int n = 0; n < 9000 && offenders.size() < 3; ++n) {
        const bool had = g_foul;
        if (!frame()) break;
        if (!had && g_foul) {
            int count = 0;
            for (int i = 0; i < n_play; ++i) count += velocidad.runner_state[i] == RS_FALSE_START;
            EXPECT_EQ(count, 1);
            for (int i = 0; i < n_play; ++i)
                if (velocidad.runner_state[i] == RS_FALSE_START) offenders.push_back(i);
        }
    }
    ASSERT_GE(offenders.size(), 2u);
    for (size_t a = 0; a < offenders.size(); ++a) {
        EXPECT_NE(offenders[a], 0) << "never the player";
        for (size_t b = 0; b < a; ++b) EXPECT_NE(offenders[a], offenders[b]) << "never one who already did";
    }
}

// The last runner is in: the race closes with the player's reaction when he
// won or came last, appended to the race's clips as row 11 and played on his
// body; otherwise the closing timer alone ends the race.
TEST_F(StartMachine, ReactionClosesTheRace) {
    struct row {
        int place;     // player 1's place among eight
        int outcome;   // -1: no reaction
    };
    const row rows[] = {{1, 0}, {8, 1}, {2, -1}};
    for (const row& r : rows) {
        begin(1);
        ASSERT_EQ(n_play, 8);
        for (int n = 0; n < 10 && velocidad.race_phase == PH_PRESENTATION; ++n) frame({cfg_keys_one[4]}), frame();
        // everybody is in, player 1 at the row's place
        for (int i = 0; i < n_play; ++i) {
            MiVPartida.e[i].place = i == 0 ? r.place : (i < r.place ? i : i + 1);
            race_state.runner_arrived[i] = 1;
        }
        race_state.step_count = n_play;
        race_state.photo_finish = race_state.record_set = 0;
        velocidad.race_phase = PH_FINISHED;
        const int rows_before = race_state.race_animlib->anim_count();
        int frames_closing = 0, reaction_frames = 0;
        bool stayed = true;
        while (stayed && frames_closing < 1000) {
            stayed = frame();
            ++frames_closing;
            if (race_state.reaction_loaded && stayed) ++reaction_frames;
        }
        EXPECT_FALSE(stayed) << "the race closes";
        if (r.outcome < 0) {
            EXPECT_EQ(race_state.reaction_loaded, 0) << "place " << r.place;
            EXPECT_EQ(race_state.race_animlib->anim_count(), rows_before);
            EXPECT_NEAR(frames_closing * 33, 6000, 66) << "the closing timer alone";
        } else {
            EXPECT_EQ(race_state.reaction_loaded, 1) << "place " << r.place;
            EXPECT_EQ(rows_before, 11);
            EXPECT_EQ(race_state.race_animlib->anim_count(), 12);
            EXPECT_EQ(race_state.runner_body[0]->current_anim, 11);
            EXPECT_EQ(race_state.runner_shadow[0]->current_anim, 11);
            EXPECT_EQ(reaction_end_frame, reaction_end_for(0, r.outcome)) << "won or lost";
            // 3 s of the closing timer, then the clip to its end frame
            EXPECT_NEAR(frames_closing, 3000 / 33 + reaction_end_frame, 4);
            EXPECT_GE(reaction_frames, reaction_end_frame - 2);
        }
        Endvelocidad();
        started_ = false;
        EXPECT_EQ(reaction_active, 0) << "End frees the reaction";
    }
}

// In the tutorial the box opens at Init with the "VELOCIDAD" texts and its
// title; each new text pauses the race for 3 s, and nothing of the race moves
// while it stands. The race clock never runs.
TEST_F(StartMachine, TutorialBoxPausesTheRace) {
    tutorial_mode = 1;
    game_mode = 4;
    begin(0);
    EXPECT_EQ(g_cpu_plays, 1);
    EXPECT_EQ(tutorial_text_count, 3);
    EXPECT_STREQ(tutorial_title, "100 METROS");
    EXPECT_STREQ(g_event_title, "100 METROS");
    EXPECT_GE(tutorial_box_sprite, 0);
    int pauses = 0, paused_frames = 0, n = 0;
    bool stayed = true;
    while (stayed && n++ < 6000) {
        const bool was_paused = event_paused != 0;
        const float timer = race_state.runner_timer[0], clock = tutorial_clock;
        const float x = race_state.runner_body[0]->x, f = race_state.runner_body[0]->frame;
        const int phase = velocidad.race_phase;
        stayed = frame();
        if (!was_paused && event_paused) ++pauses;
        if (was_paused && event_paused) {
            ++paused_frames;
            EXPECT_EQ(race_state.runner_timer[0], timer);
            EXPECT_EQ(race_state.runner_body[0]->x, x);
            EXPECT_EQ(race_state.runner_body[0]->frame, f);
            EXPECT_EQ(velocidad.race_phase, phase);
            EXPECT_EQ(tutorial_clock, clock);
        }
        EXPECT_EQ(race_time, 0.0f);
    }
    EXPECT_FALSE(stayed) << "the tutorial race ends";
    EXPECT_EQ(pauses, 3) << "one pause a text";
    EXPECT_NEAR(paused_frames, 3 * (3000 / 33), 6);
    EXPECT_EQ(race_state.step_count, n_play) << "every runner arrived";
    Endvelocidad();
    started_ = false;
    EXPECT_EQ(tutorial_mode, 0);
}

}  // namespace
