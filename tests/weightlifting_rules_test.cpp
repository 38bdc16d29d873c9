// The lift's rules frame by frame: the weight choice and its limits, the
// press gain, the power's cap and decay, the fall after a second without a
// press, the pauses and the second action, the hold overhead, the clock and
// the bar's drop after a good lift.
#include <gtest/gtest.h>

#include "events/attempts/weightlifting.h"

namespace {

using namespace halterofilia;

// choose_weight moves the weight by one per call, however far d goes past 50, and keeps it within
// 200 to 300 for men (sex 0) or 100 to 200 for women (sex 1). From the second attempt on, the
// previous weight replaces the lower limit.
TEST(WeightliftingRules, WeightChoiceLimits) {
    struct choice_case {
        const char* what;
        int weight, d, attempt, sex, previous, expect;
    };
    const choice_case cases[] = {
        {"men up", 250, 70, 0, 0, 0, 251},
        {"men at the top", 300, 70, 0, 0, 0, 300},
        {"men at the bottom of attempt 0", 200, -70, 0, 0, 0, 200},
        {"women at the top", 200, 70, 0, 1, 0, 200},
        {"women down", 150, -70, 0, 1, 0, 149},
        {"women at the bottom", 100, -70, 0, 1, 0, 100},
        {"later: the previous weight is the minimum", 265, -70, 1, 0, 265, 265},
        {"later: above the previous one", 266, -70, 2, 0, 265, 265},
        {"after a failure the failed weight still holds", 240, -51, 1, 0, 240, 240},
        {"the mouse beyond 50 moves", 250, 51, 0, 0, 0, 251},
        {"the mouse at 50 does not", 250, 50, 0, 0, 0, 250},
        {"nor at -50", 250, -50, 0, 0, 0, 250},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(choose_weight(c.weight, c.d, c.attempt, c.sex, c.previous), c.expect);
    }
}

TEST(WeightliftingRules, PressGainPowerCapAndDecay) {
    // A weight under the top of the range, 300 for men or 200 for women, gets a larger gain per
    // press; at the top the tuning's gain applies unchanged.
    EXPECT_FLOAT_EQ(press_gain(0.1f, 299, 0), 0.17f);
    EXPECT_FLOAT_EQ(press_gain(0.1f, 200, 0), 0.17f);
    EXPECT_FLOAT_EQ(press_gain(0.1f, 300, 0), 0.1f);
    EXPECT_FLOAT_EQ(press_gain(0.1f, 199, 1), 0.17f);
    EXPECT_FLOAT_EQ(press_gain(0.1f, 200, 1), 0.1f);
    // The fields are the gain per press, the decay per frame, the frames to hold overhead and the
    // clock in seconds.
    lift_tuning t{0.8f, 0.02f, 45, 30};
    lift_state s;
    s.frame = 80;
    uint32_t ev = 0;
    // At 250 the gain is raised, so a single press reaches the cap. The frame then advances by the
    // power left after the decay, 0.98, not by the full 1.
    lift_step(s, 1, 33, 250, 0, t, &ev);
    EXPECT_FLOAT_EQ(s.power, 1.0f - 0.02f) << "capped at 1, then the decay";
    EXPECT_FLOAT_EQ(s.frame, 80 + 0.98f);
    lift_step(s, 0, 33, 250, 0, t, &ev);
    EXPECT_FLOAT_EQ(s.power, 0.96f);
    // A hundred decays of 0.02 would take 2 from a power of 0.96, so the floor is reached. Frames
    // of 1 ms keep the one-second fall and the clock out of it.
    for (int i = 0; i < 100; ++i) lift_step(s, 0, 1, 250, 0, t, &ev);
    EXPECT_FLOAT_EQ(s.power, 0) << "never below 0";
}

TEST(WeightliftingRules, PhasesFallAndTheSecondAction) {
    // With no decay, the power each case sets is exactly how far the frame moves.
    const lift_tuning t{0.2f, 0, 45, 60};
    struct phase_case {
        const char* what;
        float frame;
        int phase;
        int idle_ms;
        uint32_t bits;
        float power;
        float expect_frame;
        int expect_phase;
        uint32_t expect_events;
    };
    // The idle time includes the current frame: 990 + 33 ms passes 1,000, so the lifter drops one
    // frame. From 170.5 the drop would give 169.5, but it stops at 170, which is also the end of
    // phase 0, hence the cue.
    const phase_case cases[] = {
        {"no fall before a second without a press", 150, 0, 0, 0, 0, 150, 0, 0},
        {"the fall after 1,000 ms", 150, 0, 990, 0, 0, 149, 0, 0},
        {"the fall stops at the phase start", 80.5f, 0, 1000, 0, 0, 80, 0, 0},
        {"below 170 in phase 1 back to phase 0", 170.5f, 1, 1000, 0, 0, 170, 0, LIFT_CUE},
        {"the phase end holds the lifter with the cue", 169.9f, 0, 0, 0, 0.5f, 170, 0, LIFT_CUE},
        {"the second action before the end does nothing", 160, 0, 0, 4, 0, 160, 0, 0},
        {"the second action at the end passes on", 170, 0, 0, 4, 0, 170, 1, LIFT_EFFORT2},
        {"into phase 2", 235, 1, 0, 4, 0, 235, 2, LIFT_EFFORT3},
        {"no phase after 317", 317, 2, 0, 4, 0, 317, 2, 0},
    };
    for (const phase_case& c : cases) {
        SCOPED_TRACE(c.what);
        lift_state s;
        s.frame = c.frame, s.phase = c.phase, s.idle_ms = c.idle_ms, s.power = c.power;
        // Without this, cases from frame 115 on would also report the first effort cry and the
        // exact event comparison would fail.
        s.effort_played = true;
        uint32_t ev = 0;
        EXPECT_EQ(lift_step(s, c.bits, 33, 250, 0, t, &ev), ATTEMPT_LIFT);
        EXPECT_FLOAT_EQ(s.frame, c.expect_frame);
        EXPECT_EQ(s.phase, c.expect_phase);
        EXPECT_EQ(ev, c.expect_events);
    }
    // the effort cry once from frame 115
    lift_state s;
    s.frame = 115;
    uint32_t ev = 0;
    lift_step(s, 0, 33, 250, 0, t, &ev);
    EXPECT_EQ(ev, LIFT_EFFORT1);
    // ev still holds the cry from the step before, so the 0 also shows that lift_step writes its
    // events afresh.
    lift_step(s, 0, 33, 250, 0, t, &ev);
    EXPECT_EQ(ev, 0u);
}

TEST(WeightliftingRules, HoldClockAndDrop) {
    const lift_tuning t{0.2f, 0, 3, 30};
    lift_state s;
    s.frame = 317, s.phase = 2, s.effort_played = true;
    uint32_t ev = 0;
    EXPECT_EQ(lift_step(s, 0, 33, 250, 0, t, &ev), ATTEMPT_LIFT);
    EXPECT_EQ(s.hold, 1);
    EXPECT_EQ(ev & LIFT_CUE, 0u) << "no cue while the bar is up";
    // one frame below 313 restarts the count
    s.frame = 312;
    lift_step(s, 0, 33, 250, 0, t, &ev);
    EXPECT_EQ(s.hold, 0);
    // The frame counted before the break is lost: three new frames are needed to reach the hold
    // count of 3.
    s.frame = 317;
    EXPECT_EQ(lift_step(s, 0, 33, 250, 0, t, &ev), ATTEMPT_LIFT);
    EXPECT_EQ(lift_step(s, 0, 33, 250, 0, t, &ev), ATTEMPT_LIFT);
    EXPECT_EQ(lift_step(s, 0, 33, 250, 0, t, &ev), ATTEMPT_GOOD) << "at least the hold count";
    // the clock: whole seconds, also across one long frame and past a minute
    struct clock_case {
        int clock_ms, frame_ms;
        int expect;
    };
    // The limit is inclusive: 29,966 ms goes on and 30,000 fails. A long frame may jump past it,
    // as 30,500 does, and 61,500 must count as 61 seconds, not as 1 past the minute.
    for (clock_case c : {clock_case{29000, 966, ATTEMPT_LIFT}, clock_case{29000, 1000, ATTEMPT_FAILED},
                         clock_case{28000, 2500, ATTEMPT_FAILED}, clock_case{59000, 2500, ATTEMPT_FAILED}}) {
        lift_state l;
        l.frame = 100, l.effort_played = true, l.clock_ms = c.clock_ms;
        EXPECT_EQ(lift_step(l, 0, c.frame_ms, 250, 0, t, &ev), c.expect) << c.clock_ms << " + " << c.frame_ms;
    }
    // a good lift entered at a fractional frame ends, with one crash
    for (float start : {313.0f, 314.6f, 316.99f}) {
        SCOPED_TRACE(start);
        lift_state d;
        d.frame = start;
        int crashes = 0, frames = 0;
        bool done = false;
        while (!done && frames < 200) {
            // From a fractional start the steps may pass the crash frame and 340 without landing
            // on them, so the crash must fire on crossing and the end must be set to exactly 340.
            done = drop_step(d, 340, &ev);
            crashes += (ev & LIFT_CRASH) != 0;
            ++frames;
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(crashes, 1);
        EXPECT_FLOAT_EQ(d.frame, 340);
    }
}

// K and L alternately four times a second (two actions, as only K counts)
// lift a start weight in time at a low decay; twice a second (one action)
// runs out of the clock.
TEST(WeightliftingRules, TappingRateDecidesTheLift) {
    struct rate_case {
        int actions_per_second;
        int expect;
    };
    // Decay takes 0.15 between presses at two a second and 0.30 at one. The raised gain lies
    // between the two, so the power builds up in the first case and runs out before each press in
    // the second.
    for (rate_case c : {rate_case{2, ATTEMPT_GOOD}, rate_case{1, ATTEMPT_FAILED}}) {
        SCOPED_TRACE(c.actions_per_second);
        const lift_tuning t{0.15f, 0.01f, 45, 30};
        lift_state s;
        s.frame = 80;
        int state = ATTEMPT_LIFT, frame = 0;
        // Even the slow rate presses every 30 frames, 990 ms, just short of the fall, so it is the
        // clock that fails it. At 33 ms a frame, 30 seconds end near frame 910, well before the
        // loop's bound.
        const int every = 30 / c.actions_per_second;
        while (state == ATTEMPT_LIFT && frame < 2000) {
            uint32_t bits = frame % every == 0 ? 1u : 0u;
            // The second action comes as soon as a phase ends, so pauses cost almost no time and
            // the tapping rate alone decides. In the last phase the bit has no effect, and the
            // phase index stays in range.
            if (s.frame >= k_phases[s.phase].to) bits |= 4;
            uint32_t ev = 0;
            state = lift_step(s, bits, 33, 235, 0, t, &ev);
            ++frame;
        }
        EXPECT_EQ(state, c.expect);
    }
}

}  // namespace
