// The relays in-process on the generated data: the set-up, the exchange
// rules on a loaded event, the baton, the 4x400 crossings, the speed input,
// the replay record, and one whole 4x100 competition on the main loop.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench/discard_device.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/ceremony.h"
#include "events/common/effort.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "events/races/relays.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::g_returned;
using race_test::launch_event;
using race_test::RaceFixture;

// Tests that need a loaded event start it through begin, which sets started_ once the Init has
// succeeded, and TearDown ends the event only in that case. A test that calls Endrelevos itself
// has to clear started_, or the same event would be ended twice.
class Relays : public RaceFixture {
protected:
    // The new game comes first and the event number and modes after it, all before Initrelevos
    // runs. A failed ASSERT in here returns from begin alone: the calling test goes on, and
    // started_ stays false, so TearDown leaves out the End.
    void begin(int event, int mode = 1, int split = 0) {
        Arcade_Genera_Partida();
        current_event = event;
        event_mode = mode;
        split_mode = split;
        ASSERT_EQ(Initrelevos(), 1);
        started_ = true;
    }
    void TearDown() override {
        if (started_) Endrelevos();
        race_replay_use(nullptr);
        RaceFixture::TearDown();
    }
    // Slot 0 running on leg `leg`, its next runner `d` ahead along the body's heading.
    void exchange_setup(int leg, float d, float leg_time) {
        // The next runner is taken at leg + 1, so leg has to stay below the last leg.
        relevos.relay_leg[0] = leg;
        relevos_point_slot(0, leg);
        relevos.race.race_phase = PH_RUNNING;
        // The other teams are put in the running state too, so the update sees a race in which
        // nobody is still at the start.
        for (int s = 0; s < n_play; ++s) relevos.race.runner_state[s] = RS_RUNNING;
        race_set_row(0, RR_RUN, 0, 1.0f);
        complex2* cur = relevos.relay_body[leg][0];
        complex2* next = relevos.relay_body[leg + 1][0];
        // Only x and z are chosen; y stays at the body's own height. With d = 1100 the next runner
        // ends up at x = -3900, straight ahead of a runner at -5000 on the same z.
        cur->set_position(-5000, cur->y, -3000);
        cur->set_rotation(0, 1.5708f, 0);  // running along +x
        next->set_position(-5000 + d, cur->y, -3000);
        relevos.leg_time[0] = leg_time;
    }
    // Asks the body on each leg how often the slot's one baton is attached: once on the given leg
    // and not at all on the others. This catches a baton left with the previous runner as well as
    // one attached twice to the new one.
    static bool held_once_by(int slot, int leg) {
        const complex2* baton = relevos.relay_baton[slot];
        for (int l = 0; l < kLegs; ++l)
            if (relevos.relay_body[l][slot]->attached_count(baton) != (l == leg ? 1 : 0)) return false;
        return true;
    }
    bool started_ = false;
};

// Both relays go through one test, and the second begin runs after a complete End, so a leftover
// of the first event would show in the second. Paths are checked for all kRunners slots, bodies
// for the n_play teams.
TEST_F(Relays, SetUpPlacesFourRunnersATeamAndOneBaton) {
    for (int event : {17, 18}) {
        begin(event);
        ASSERT_EQ(n_play, 8);
        for (int s = 0; s < kRunners; ++s)
            for (int l = 0; l < kLegs; ++l) EXPECT_NE(relevos.relay_path[l][s], nullptr);
        for (int s = 0; s < n_play; ++s) {
            EXPECT_EQ(relevos.relay_leg[s], 0);
            EXPECT_EQ(race_state.runner_body[s], relevos.relay_body[0][s]);
            EXPECT_TRUE(held_once_by(s, 0)) << "slot " << s;
            for (int l = 1; l < kLegs; ++l) {
                const complex2* b = relevos.relay_body[l][s];
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->current_anim, RR_TAKE_OVER);
                EXPECT_FLOAT_EQ(b->frame, kReadyFrame);
                EXPECT_EQ(b->speed, 0.0f);
                // In event 18 the later legs start hidden and face along +x, so no position is
                // checked. In event 17 they stand in sight on their own leg, and the place is
                // worked out again below to compare with.
                if (event == 18) {
                    EXPECT_EQ(relevos.relay_visible[l][s], 0);
                    EXPECT_NEAR(b->angle_y, 1.5708f, 1e-4);
                } else {
                    // where a reference walk of 400 x leg steps of 25 ends
                    const path* lp = relevos.relay_path[l][s];
                    float px, py, pz, qx, qy, qz;
                    lp->get_point(0, &px, &py, &pz);
                    float x = px, z = pz;
                    int k = 0;
                    // The walker starts on key 0 and takes one step of 25 per pass towards the
                    // first key still ahead. The variable k is that key's index and moves up by at
                    // most one per step.
                    for (int n = 0; n < leg_walk_steps[l]; ++n) {
                        lp->get_point(k, &px, &py, &pz);
                        lp->get_point(k + 1, &qx, &qy, &qz);
                        float tx = px, tz = pz;
                        // The dot product of the way to key k with the segment from k to k + 1 is
                        // zero or negative once the walker is on or beyond key k. On the first
                        // pass the walker stands on key 0, the product is 0, and key 1 becomes the
                        // target at once.
                        if ((px - x) * (qx - px) + (pz - z) * (qz - pz) <= 0) {
                            tx = qx;
                            tz = qz;
                            ++k;
                        }
                        const float dx = tx - x, dz = tz - z, len = std::sqrt(dx * dx + dz * dz);
                        // A walker standing exactly on its target has no direction to go; without
                        // this test the division by len would turn x and z into NaN.
                        if (len > 0) {
                            x += 25.0f * dx / len;
                            z += 25.0f * dz / len;
                        }
                    }
                    // (a key passed a rounding apart moves the end by a few units)
                    EXPECT_NEAR(b->x, x, 30.0f) << "leg " << l << " slot " << s;
                    EXPECT_NEAR(b->z, z, 30.0f) << "leg " << l << " slot " << s;
                    // The reference index counts on without wrapping, so it is reduced by the key
                    // count before it is compared with the path's own key. One key of difference
                    // is allowed, for the same rounding as in the positions.
                    EXPECT_NEAR(lp->current_key(), k % lp->key_count(), 1);
                    EXPECT_EQ(relevos.relay_visible[l][s], 1);
                }
            }
        }
        Endrelevos();
        // Cleared by hand after the End above, so that the next begin starts clean and TearDown
        // does not end the event again.
        started_ = false;
        // The End has to leave null pointers behind; a stale body or baton could otherwise be
        // taken for a loaded one by the next event.
        for (int s = 0; s < kRunners; ++s) {
            EXPECT_EQ(race_state.runner_body[s], nullptr);
            EXPECT_EQ(relevos.relay_baton[s], nullptr);
            EXPECT_EQ(relevos.relay_path[1][s], nullptr);
        }
    }
}

// One row of the exchange table. The fields up to incoming_row set the scene, handover says
// whether the baton changes hands, and start_frame is compared only when it does, so the refused
// rows carry a 0 there.
struct exchange_case {
    const char* name;
    int hold_frames;  // player 1 holds the exchange key this many frames in the band
    bool computer;    // slot 0 run by the computer
    // In ms since the leg began. The table accepts an exchange at 5000 and refuses the same one at
    // 3999.
    float leg_time;
    bool foul;
    int incoming_row;
    bool handover;
    float start_frame;  // the new runner's take-over frame
};

// Each case closes the gap between the first two runners frame by frame and looks at who holds the
// baton afterwards. All the cases run on one loaded event, so each has to put slot 0 back on leg 0
// for the next.
TEST_F(Relays, ExchangeRules) {
    const exchange_case cases[] = {
        {"nine frames held: good", 9, false, 5000, false, RR_RUN, true, kReadyFrame},
        {"eight frames held: bad", 8, false, 5000, false, RR_RUN, true, kBadStartFrame},
        {"no hold: bad", 0, false, 5000, false, RR_RUN, true, kBadStartFrame},
        {"computer: always good", 0, true, 5000, false, RR_RUN, true, kReadyFrame},
        {"leg too young", 9, false, 3999, false, RR_RUN, false, 0},
        {"false start", 9, false, 5000, true, RR_RUN, false, 0},
        {"incoming in the take-over row", 9, false, 5000, false, RR_TAKE_OVER, false, 0},
    };
    begin(17);
    iControl = 1;
    use_teclado = 1;
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(c.name);
        // With g_cpu_plays on, slot 0 counts as a computer team, whose exchange is expected to be
        // good although the key is let go before the first update.
        g_cpu_plays = c.computer ? 1 : 0;
        exchange_setup(0, 1100, c.leg_time);
        relevos.g_angulo = 0;
        g_frame_delta = 0;  // the clock stands: leg_time is the case's
        // exchange_setup has just put the runner in RR_RUN, so a case with another row sets it
        // here, and again around the updates in both loops, to keep the runner in that row when
        // the rules look at it.
        if (c.incoming_row != RR_RUN) race_set_row(0, c.incoming_row, 0, 1.0f);
        g_foul = c.foul ? 1 : 0;
        g_keys[cfg_keys_one[4]] = 1;
        // Update k sees a gap of 1100 - 20k: 1100 on the first, 300 at k = 40, and -80 on the
        // last, when the incoming runner has already passed. A handover ends the loop early.
        for (int k = 0; k < 60; ++k) {
            // the holds come first, in the band
            if (k == c.hold_frames) g_keys[cfg_keys_one[4]] = 0;
            relevos_UpdateRace();
            // the incoming runner closes in 20 units a frame
            complex2* cur = relevos.relay_body[0][0];
            complex2* next = relevos.relay_body[1][0];
            // Placed relative to the next runner rather than moved by a step, so whatever the
            // update itself added to the position does not build up over the frames.
            if (relevos.relay_leg[0] == 0) cur->set_position(next->x - (1100.0f - 20.0f * (k + 1)), cur->y, cur->z);
            if (relevos.relay_leg[0] != 0) break;
            if (c.incoming_row != RR_RUN) race_set_row(0, c.incoming_row, 0, 1.0f);
        }
        g_keys[cfg_keys_one[4]] = 0;
        g_foul = c.foul ? 1 : 0;
        // A case that has not handed over yet gets 60 more updates with the gap held at 340. A
        // refusal must therefore last, and not just come from a runner who went by too quickly.
        for (int k = 0; k < 60 && relevos.relay_leg[0] == 0; ++k) {
            complex2* cur = relevos.relay_body[0][0];
            complex2* next = relevos.relay_body[1][0];
            cur->set_position(next->x - 340.0f + 0.0f * k, cur->y, cur->z);
            if (c.incoming_row != RR_RUN) race_set_row(0, c.incoming_row, 0, 1.0f);
            relevos_UpdateRace();
        }
        g_foul = 0;
        if (!c.handover) {
            // A refused exchange leaves both halves untouched: the slot is still on leg 0, and the
            // baton is still in the first runner's hand.
            EXPECT_EQ(relevos.relay_leg[0], 0);
            EXPECT_TRUE(held_once_by(0, 0));
        } else {
            ASSERT_EQ(relevos.relay_leg[0], 1);
            const complex2* out = relevos.relay_body[0][0];
            const complex2* in = relevos.relay_body[1][0];
            EXPECT_EQ(out->current_anim, RR_HANDED_OVER);
            EXPECT_EQ(out->scale_x, 1.0f);
            EXPECT_EQ(in->current_anim, RR_TAKE_OVER);
            EXPECT_FLOAT_EQ(in->frame, c.start_frame);
            // The new runner takes nothing over from the incoming one's speed; the slot starts
            // again from zero.
            EXPECT_EQ(runner_speed[0], 0.0f);
            EXPECT_EQ(race_state.runner_body[0], in);
            EXPECT_TRUE(held_once_by(0, 1));
        }
        // back to leg 0 for the next case
        relevos.relay_leg[0] = 0;
        relevos_point_slot(0, 0);
        relevos_give_baton(0, 0);
    }
    // A global that outlives the test, so it is put back for whichever test runs next.
    g_cpu_plays = 0;
}

// The gap goes from 1240 to 800 to 300 on one loaded event. exchange_setup leaves exchange_cue_p1
// alone, so the value read after each update is the update's own doing, or what it left standing
// from before.
TEST_F(Relays, CueShowsForThePlayerOnlyUntilTheHandover) {
    begin(17);
    g_frame_delta = 0;
    exchange_setup(0, 1240, 5000);
    relevos_UpdateRace();
    EXPECT_EQ(relevos.exchange_cue_p1, 1);
    exchange_setup(0, 800, 5000);
    relevos_UpdateRace();
    EXPECT_EQ(relevos.exchange_cue_p1, 1) << "it stays until the handover";
    exchange_setup(0, 300, 5000);
    relevos_UpdateRace();
    EXPECT_EQ(relevos.relay_leg[0], 1);
    EXPECT_EQ(relevos.exchange_cue_p1, 0);
    // a computer team's approach shows nothing
    relevos.relay_leg[2] = 0;
    // Slot 2 is placed 1230 behind its next runner, close to the 1240 that raised the player's
    // cue, so the missing cue comes from whose team it is and not from the distance.
    complex2* c = relevos.relay_body[0][2];
    complex2* n = relevos.relay_body[1][2];
    race_set_row(2, RR_RUN, 0, 1.0f);
    c->set_position(n->x - 1230.0f, n->y, n->z);
    relevos.leg_time[2] = 5000;
    relevos_UpdateRace();
    EXPECT_EQ(relevos.exchange_cue_p1, 0);
}

TEST_F(Relays, HandedOverRunnerFreezesAndTakeOverJoinsTheRun) {
    begin(17);
    g_frame_delta = 0;
    exchange_setup(0, 300, 5000);
    relevos_UpdateRace();
    ASSERT_EQ(relevos.relay_leg[0], 1);
    complex2* out = relevos.relay_body[0][0];
    complex2* in = relevos.relay_body[1][0];
    // Read after the handover, because the take-over clip begins at a different frame for a good
    // and a bad exchange. The expected moment of joining the run is counted from here.
    const int start = static_cast<int>(in->frame);
    bool joined = false;
    for (int k = 0; k < 240; ++k) {
        // The test moves both clips on itself, one frame per pass, before the update looks at
        // them.
        out->advance();
        in->advance();
        relevos_UpdateRace();
        if (!joined && in->current_anim == RR_RUN) {
            joined = true;
            // After pass k the clip has advanced k + 1 frames from start. A start at frame 100,
            // for example, would reach 190 at k = 89, which is 190 - 100 - 1.
            EXPECT_EQ(k, 190 - start - 1) << "row 2 from frame 190";
        }
    }
    EXPECT_TRUE(joined);
    // The clip was advanced on all 240 passes, so staying at this frame with speed 0 shows a real
    // stop and not a clip that simply had not got further yet.
    EXPECT_FLOAT_EQ(out->frame, kHandedOverFreeze);
    EXPECT_EQ(out->speed, 0.0f);
}

// The race phase and the runner states are set by hand, which skips the start, and g_frame_delta
// alone then decides how much time passes in an update.
TEST_F(Relays, FourByFourHundredCrossingsAndVisibility) {
    begin(18);
    relevos.race.race_phase = PH_RUNNING;
    for (int s = 0; s < n_play; ++s) relevos.race.runner_state[s] = RS_RUNNING;
    g_frame_delta = 0;
    relevos_UpdateRace();
    ASSERT_EQ(relevos.next_runner_armed[0], 1) << "armed when everybody runs";
    // 11,990 ms leave the second runner hidden; the 20 ms of the next update make 12,010 and bring
    // him past the 12 s.
    g_frame_delta = 11990;
    relevos_UpdateRace();
    EXPECT_EQ(relevos.relay_visible[1][0], 0);
    g_frame_delta = 20;
    relevos_UpdateRace();
    EXPECT_EQ(relevos.relay_visible[1][0], 1) << "shown 12 s after all ran";
    // The clock stands still from here on, so only the runner's position can change anything in
    // the crossings below.
    g_frame_delta = 0;
    // three crossings book nothing; the fourth is the arrival
    for (int k = 1; k <= 4; ++k) {
        // Fetched again on each pass, since it must be the body the slot is running with at that
        // moment.
        complex2* b = race_state.runner_body[0];
        race_set_row(0, RR_RUN, 0, 1.0f);
        b->set_rotation(0, 1.5708f, 0);
        b->set_position(kFinishX - 1.0f, b->y, -3500);
        b->last_motion_frame = -1;
        relevos_UpdateRace();
        if (b->x < kFinishX) {  // the step was too short: force the crossing
            b->set_position(kFinishX + 5.0f, b->y, b->z);
        }
        // The crossing count is checked on each pass together with what hangs on it. At k = 2
        // there is neither recording nor arrival, at k = 3 recording is on, and at k = 4 the
        // runner has arrived as well.
        EXPECT_EQ(relevos.line_crossings[0], k);
        EXPECT_EQ(race_state.runner_arrived[0], k == 4 ? 1 : 0) << "crossing " << k;
        EXPECT_EQ(g_recording != 0, k >= 3) << "recording from player 1's third";
    }
}

// Split mode gives two players, so the same calls can be made for both and compared. The gains,
// the loss and the top speed are fixed here, which makes the expected speeds plain arithmetic.
TEST_F(Relays, PlayerInputWeighsTheGainAndKeepsItsOwnGuard) {
    begin(17, 1, 1);
    max_velocidad = 1.0f;
    tap_gain = 0.1f;
    use_teclado = 1;
    // player 1's tap gains (1 - 0.5 v) x gain, player 2's (1 - v) x gain
    runner_speed[pla_one] = runner_speed[pla_two] = 0.5f;
    tap_armed_p1 = tap_armed_p2 = 0;
    speed_tap(tap_armed_p1, pla_one, true, false, 0.5f);
    speed_tap(tap_armed_p2, pla_two, true, false, 1.0f);
    // From 0.5 player 1 gains (1 - 0.25) x 0.1 and reaches 0.575, while player 2 gains (1 - 0.5) x
    // 0.1 and reaches 0.55. The last argument of speed_tap is the weight that makes the
    // difference.
    EXPECT_NEAR(runner_speed[pla_one], 0.5f + 0.75f * 0.1f, 1e-6);
    EXPECT_NEAR(runner_speed[pla_two], 0.5f + 0.5f * 0.1f, 1e-6);
    EXPECT_GT(runner_speed[pla_one], runner_speed[pla_two]);
    // the guards are the players' own
    release_guard_p1 = 1;
    release_guard_p2 = 0;
    runner_speed[pla_two] = 0.5f;
    green_press_gain = 0.1f;
    red_press_loss = 0.05f;
    speed_press(pla_two, release_guard_p2, true, nullptr, 0.5f);
    EXPECT_NEAR(runner_speed[pla_two], 0.45f, 1e-6) << "outside the green it loses, not pinned by player 1's guard";
    EXPECT_EQ(release_guard_p1, 1);
    // at the cap a press subtracts
    runner_speed[pla_one] = 1.0f;
    release_guard_p1 = 0;
    speed_press(pla_one, release_guard_p1, true, nullptr, 0.5f);
    EXPECT_NEAR(runner_speed[pla_one], 0.95f, 1e-6);
}

// Record 0 is filled, encoded, decoded into record 1 and compared byte by byte. Then single values
// in the encoded bytes are spoiled, and decode has to refuse each of them.
TEST_F(Relays, ReplayRecordRoundTripAndRefusals) {
    begin(17);
    g_frames_relevos[0] = relevos_frame{};
    relevos_frame& f = g_frames_relevos[0];
    for (int l = 0; l < kLegs; ++l)
        for (int s = 0; s < kRunners; ++s) {
            // Each field gets a pattern that depends on both leg and slot, so swapped indices
            // would show. The modulo keeps the rows within 0 to 10, which decode accepts; leg 3,
            // slot 7 gives 10.
            f.row[l][s] = static_cast<int16_t>((l + s) % 11);
            f.frame[l][s] = static_cast<int16_t>(l * 10 + s);
            f.x[l][s] = 100.5f * l - s;
            f.z[l][s] = -3000.25f + s;
            f.heading[l][s] = 0.1f * s;
            f.visible[l][s] = (l + s) % 2;
        }
    for (int s = 0; s < kRunners; ++s) f.relay_leg[s] = s % 4;
    uint8_t bytes[kRelevosFrameBytes];
    relevos_codec.encode(0, bytes);
    int32_t leg_at_640 = 0;
    // The legs start at byte 640 with four bytes per slot. Slot 3 is therefore at 652, and its
    // value is 3 % 4 = 3.
    std::memcpy(&leg_at_640, bytes + 640 + 4 * 3, 4);
    EXPECT_EQ(leg_at_640, 3);
    const relevos_frame keep = f;
    // Cleared first, so a field that decode forgot would stay zero and the comparison with the
    // copy would fail.
    g_frames_relevos[1] = relevos_frame{};
    ASSERT_TRUE(relevos_codec.decode(bytes, 1));
    EXPECT_EQ(std::memcmp(&g_frames_relevos[1], &keep, sizeof keep), 0);
    struct bad {
        // A change to make in the encoded record: width bytes of value are copied to byte position
        // at. A width of 2 takes the low half, so -1 becomes a 16-bit -1 in a row field.
        const char* what;
        size_t at;
        int32_t value;
        int width;
    };
    const float nan = std::nanf("");
    int32_t nan_bits;
    // The table holds integers, so the NaN travels as its bit pattern; converting the float itself
    // to an integer would lose it.
    std::memcpy(&nan_bits, &nan, 4);
    const bad cases[] = {{"row below 0", 0, -1, 2},       {"row past the clips", 2, 12, 2},
                         {"NaN x", 128, nan_bits, 4},    {"visibility 2", 512, 2, 4},
                         {"leg -1", 640, -1, 4},         {"leg 4", 644, 4, 4}};
    for (const bad& b : cases) {
        uint8_t hostile[kRelevosFrameBytes];
        // Starts from the sound bytes again for each case, so a refusal can only come from the one
        // value changed.
        std::memcpy(hostile, bytes, sizeof hostile);
        std::memcpy(hostile + b.at, &b.value, static_cast<size_t>(b.width));
        EXPECT_FALSE(relevos_codec.decode(hostile, 2)) << b.what;
    }
}

// A short 4x100 recording over slot 0's first exchange, saved as replay 0:
// frame 0 before the handover, 1 at it, then the two runners on.
class RelayReplay : public Relays {
protected:
    void TearDown() override {
        // The event is ended while the replay's settings still hold; the replay mode and shadows
        // go back after that, then the kept game state. With started_ cleared, Relays::TearDown
        // does not end the event a second time.
        if (started_) Endrelevos();
        started_ = false;
        replay_mode = 0;
        cfg_shadows = keep_shadows_;
        if (kept_state_) restore_state_after_replay();
        Relays::TearDown();
    }
    std::string record_exchange(int frames) {
        begin(17);
        g_frame_delta = 0;
        exchange_setup(0, 1000, 5000);
        // Record 0 is taken with the runners 1000 apart and the slot still on leg 0. The second
        // set-up closes the gap to 300, which hands over in a single update.
        relevos_UpdateRace();
        relevos_codec.record(0);
        exchange_setup(0, 300, 5000);
        relevos_UpdateRace();
        EXPECT_EQ(relevos.relay_leg[0], 1);
        for (int f = 1; f < frames; ++f) {
            // Recorded before the two clips move on, so record 1 holds the very moment of the
            // handover and the later ones the frames after it.
            relevos_codec.record(f);
            relevos.relay_body[0][0]->advance();
            relevos.relay_body[1][0]->advance();
            relevos_UpdateRace();
        }
        g_num_frames = static_cast<int16_t>(frames);
        // The time goes into the title of the file; these values come out as 00:41.23.
        race_state.runner_time_min[pla_one] = 0;
        race_state.runner_time_sec[pla_one] = 41;
        race_state.runner_time_cs[pla_one] = 23;
        // Noted before the End, for comparison with the venue in the file and with the one the
        // replay is shown in.
        venue_ = g_estadio;
        relevos_SaveReplay();
        Endrelevos();
        started_ = false;
        return test::slurp(user_dir + "/rep/rep00000.sav");
    }
    // The event number has to match the one in the file, which is 17 in this class's recordings.
    void as_browser_launch() {
        replay_mode = 1;
        replay_number = 0;
        game_mode = 7;
        event_mode = 1;
        split_mode = 0;
        current_event = 17;
    }
    static uint32_t le32(const std::string& f, size_t at) {
        uint32_t v = 0;
        // The inner cast to uint8_t matters where char is signed: a byte of 0xFF would otherwise
        // widen to 0xFFFFFFFF and fill the upper bytes as well.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(f[at + i])) << (8 * i);
        return v;
    }
    int venue_ = -1;
    // Initialised when the fixture is built, before a test can change cfg_shadows.
    int32_t keep_shadows_ = cfg_shadows;
    // Set by a test whose Init has loaded a replay over the game's state; TearDown then knows
    // there is something to put back.
    bool kept_state_ = false;
};

// The saved file, read back by the replay Init, played frame by frame and
// stepped back over the exchange: poses, visibility, legs and the one hand
// holding the baton follow the record; the venue is the file's.
TEST_F(RelayReplay, FileAndViewerOverAnExchange) {
    const int frames = 6;
    const std::string file = record_exchange(frames);
    ASSERT_EQ(file.size(), kReplayFramesOffset + frames * kRelevosFrameBytes);
    EXPECT_EQ(le32(file, 52), 17u);
    EXPECT_EQ(le32(file, 56), static_cast<uint32_t>(frames));
    EXPECT_EQ(static_cast<int>(le32(file, 60)), venue_);
    char team[33] = {};
    std::memcpy(team, MiVPartida.e[pla_one].name, 32);
    std::string title = std::string("RELEVOS 4X100 METROS/") + team + "/00:41.23";
    // The event number starts at byte 52, so the title has 52 bytes with its closing zero, and 51
    // are left for the text.
    if (title.size() > 51) title.resize(51);
    EXPECT_EQ(std::string(file.c_str()), title);
    // the current legs at 640 of each record
    EXPECT_EQ(le32(file, kReplayFramesOffset + 640), 0u);
    EXPECT_EQ(le32(file, kReplayFramesOffset + kRelevosFrameBytes + 640), 1u);

    std::vector<relevos_frame> recorded(g_frames_relevos, g_frames_relevos + frames);
    // The recorded frames are still in memory; overwriting them makes sure the match below can
    // only come from reading the file.
    std::memset(g_frames_relevos, 0x55, frames * sizeof(relevos_frame));
    g_estadio = 10;  // the pool was the last venue loaded
    cfg_shadows = 0;
    as_browser_launch();
    ASSERT_EQ(Initrelevos(), 1);
    started_ = true;
    kept_state_ = true;
    ASSERT_EQ(g_screen_loop, Looprelevos);
    EXPECT_EQ(g_estadio, venue_) << "the replay is shown in its own venue";
    EXPECT_EQ(std::memcmp(g_frames_relevos, recorded.data(), frames * sizeof(relevos_frame)), 0);
    // Plays one frame and checks the poses, legs and baton of all teams against the copy. It
    // relies on nothing from earlier calls, so frames can be asked for in whatever order.
    auto check_frame = [&](int f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        relevos_codec.play(f);
        const relevos_frame& r = recorded[f];
        for (int s = 0; s < n_play; ++s) {
            EXPECT_EQ(relevos.relay_leg[s], r.relay_leg[s]);
            EXPECT_EQ(race_state.runner_body[s], relevos.relay_body[r.relay_leg[s]][s]);
            EXPECT_TRUE(held_once_by(s, r.relay_leg[s])) << "slot " << s;
            for (int l = 0; l < kLegs; ++l) {
                const complex2* b = relevos.relay_body[l][s];
                EXPECT_EQ(b->current_anim, r.row[l][s]);
                // The record keeps whole clip frames, hence the cast before comparing.
                EXPECT_EQ(static_cast<int>(b->frame), r.frame[l][s]);
                EXPECT_EQ(b->x, r.x[l][s]);
                EXPECT_EQ(b->z, r.z[l][s]);
                EXPECT_EQ(relevos.relay_visible[l][s], r.visible[l][s]);
                EXPECT_EQ(b->visible != 0, r.visible[l][s] != 0);
                EXPECT_EQ(relevos.relay_shadow[l][s]->visible, 0) << "shadows off";
            }
        }
    };
    for (int f = 0; f < frames; ++f) check_frame(f);
    // stepping back over the exchange gives the baton back to leg 0, once
    check_frame(1);
    check_frame(0);
    check_frame(1);
    // the record viewer after a race starts with every baton at leg 0
    ASSERT_NE(g_race_module, nullptr);
    ASSERT_NE(g_race_module->before_record_viewer, nullptr);
    // Record 1 was the last one played, so slot 0 is on leg 1 here and the callback has something
    // to undo.
    g_race_module->before_record_viewer();
    for (int s = 0; s < n_play; ++s) {
        EXPECT_EQ(relevos.relay_leg[s], 0);
        EXPECT_TRUE(held_once_by(s, 0)) << "slot " << s;
    }
}

// Hostile relay files through the Init as the browser launches them:
// refused with a log line, straight back, nothing booked.
TEST_F(RelayReplay, HostileFilesAreRefusedAtOnce) {
    const std::string good = record_exchange(3);
    ASSERT_FALSE(good.empty());
    // One value to spoil and the log line expected for it. For a record value, at counts from the
    // start of the second record, which is why the log speaks of image 1.
    struct row {
        const char* name;
        size_t at;  // in the second record, or in the header when header
        bool header;
        uint32_t value;
        const char* logged;
    };
    const float nan = std::nanf("");
    uint32_t nan_bits;
    std::memcpy(&nan_bits, &nan, 4);
    const row rows[] = {
        {"row below 0", 0, false, 0xFFFFu, "la imagen 1 no es valida"},
        {"leg -1", 640, false, 0xFFFFFFFFu, "la imagen 1 no es valida"},
        {"leg 4", 644, false, 4, "la imagen 1 no es valida"},
        {"visibility 2", 512, false, 2, "la imagen 1 no es valida"},
        {"NaN z", 256, false, nan_bits, "la imagen 1 no es valida"},
        {"venue of the pool", 60, true, 10, "en el estadio 10, que no es de la prueba 17"},
        {"venue of the hall", 60, true, 11, "en el estadio 11, que no es de la prueba 17"},
    };
    const float booked = MiVPartida.e[0].results[0];
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string f = good;
        // Header positions are used as they are; the others are moved past the header and the
        // first record, which stays sound.
        const size_t at = r.header ? r.at : kReplayFramesOffset + kRelevosFrameBytes + r.at;
        // The first 128 bytes of a record hold 16-bit rows and clip frames, the rest 32-bit
        // values. Writing four bytes at position 0 would also change the next slot's row.
        const int width = (!r.header && r.at < 128) ? 2 : 4;
        for (int i = 0; i < width; ++i) f[at + i] = static_cast<char>(r.value >> (8 * i));
        std::ofstream(user_dir + "/rep/rep00000.sav", std::ios::binary | std::ios::trunc) << f;
        // Starts the log afresh, so the line searched for must come from this launch and not from
        // an earlier row.
        debug_log_restart();
        as_browser_launch();
        g_returned = false;
        bool viewed = false;
        // The per-frame callback notes whether the relay's loop was ever the current screen, which
        // a refusal must not allow even for one frame.
        const int n = run(launch_event, 20, [&](int) { viewed |= g_screen_loop == Looprelevos; },
                          [] { return g_returned; });
        EXPECT_LE(n, 2) << "back on the first frame";
        EXPECT_TRUE(g_returned);
        EXPECT_FALSE(viewed);
        EXPECT_EQ(relevos.race.archive, nullptr);
        EXPECT_TRUE(logged(r.logged)) << log();
        EXPECT_EQ(MiVPartida.e[0].results[0], booked);
    }
    replay_mode = 0;
}

// One whole 4x100 qualification with the keyboard: the run keys alternate
// from the gun, the exchange key is held throughout.
TEST_F(Relays, WholeFourByHundredQualification) {
    Arcade_Genera_Partida();
    event_mode = 0;
    current_event = 17;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    // The two start at opposite ends, so the first racing frame replaces both.
    int taps = 0, max_legs = 0, min_legs = 4;
    bool cue_seen = false, set_shot = false, cue_shot = false, finish_shot = false, held = false;
    int good = 0, bad = 0;
    const int budget = 4200;
    // the race's 3D is drawn for its screenshots only
    event_test::shots_only_3d = true;
    auto shoot = [&] { tap(plat::KEY_F12); };
    const int frames = run(launch_event, budget, [&](int n) {
        // The screens after the race are left with Escape, tapped every fourth frame rather than
        // held, until the return screen ends the run.
        if (g_screen_loop == Looppodium || g_screen_loop == Loop_ResCarreras) {
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Looprelevos) return;
        if (!g_live) {
            leave_viewer();
            return;
        }
        if (race_state.photo_finish_shown) {
            if (n % 10 == 0) tap(plat::KEY_SPACE);
            return;
        }
        const int phase = relevos.race.race_phase;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[2]);
        // The key goes down once and is not released until the run is over, so it is already held
        // when each of the player's three exchanges comes.
        if (phase == PH_RUNNING && !held) {
            race_test::key_event(cfg_keys_one[4], true);
            held = true;
        }
        // One tap every second frame, on the two run keys in turn: entries 2, 3, 2, 3 of the
        // player's key table.
        if (phase == PH_RUNNING && n % 2 == 0) tap(cfg_keys_one[2 + taps++ % 2]);
        cue_seen |= relevos.exchange_cue_p1 != 0;
        // Copied while the race is on, since the checks come after the End.
        good = relevos.good_exchanges;
        bad = relevos.bad_exchanges;
        if (phase == PH_RUNNING || phase == PH_FINISHED || phase == PH_CLOSING) {
            // Worked out afresh on each frame, so what remains at the end is the state of the last
            // frame of the race.
            max_legs = 0;
            min_legs = 4;
            for (int s = 0; s < n_play; ++s) {
                max_legs = std::max(max_legs, static_cast<int>(relevos.relay_leg[s]));
                min_legs = std::min(min_legs, static_cast<int>(relevos.relay_leg[s]));
            }
        }
        // The chain allows one screenshot per frame and takes them in the order set, cue, finish.
        // The files are numbered from 0, so the cue picture is SHOOT1.BMP, the one examined below;
        // dropping the set shot would shift it.
        if (!set_shot && phase == PH_SET && race_state.phase_timer < 1000 && race_state.phase_timer > 0) {
            shoot();
            set_shot = true;
        } else if (!cue_shot && relevos.exchange_cue_p1) {
            shoot();
            cue_shot = true;
        } else if (!finish_shot && race_state.runner_arrived[0]) {
            shoot();
            finish_shot = true;
        }
    }, [] { return g_returned; });
    race_test::key_event(cfg_keys_one[4], false);
    {
        const std::string out = VELMORA_BINARY_DIR "/test-output/relays";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 4; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            const std::string from = user_dir + "/" + name;
            if (std::filesystem::exists(from))
                std::filesystem::copy_file(from, out + "/relay100_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    // the exchange shot is a scene: track under the runners, the relay sign's
    // frame and baton at (557,408)
    {
        const std::string shot = test::slurp(user_dir + "/SHOOT1.BMP");
        // A 54-byte header and three bytes for each of 640 x 480 pixels: 921,654 bytes. A row has
        // 1920 bytes, a multiple of four, so the BMP needs no padding.
        ASSERT_EQ(shot.size(), 54u + 640u * 480u * 3u);
        auto rgb = [&](int x, int y) {
            // BMP rows run from the bottom up and the colours are stored blue, green, red. Row 479
            // of the screen therefore comes straight after the header, and the three bytes are
            // read in reverse.
            const size_t at = 54 + (static_cast<size_t>(479 - y) * 640 + static_cast<size_t>(x)) * 3;
            return std::array<int, 3>{static_cast<uint8_t>(shot[at + 2]), static_cast<uint8_t>(shot[at + 1]),
                                      static_cast<uint8_t>(shot[at])};
        };
        const auto frame = rgb(557 + 1, 408 + 10), baton = rgb(557 + 35, 408 + 25);
        EXPECT_GT(frame[0], 200);
        EXPECT_GT(frame[1], 150);
        EXPECT_LT(frame[2], 90);
        EXPECT_GT(baton[0], 200);
        EXPECT_GT(baton[1], 180);
        int track = 0;
        for (int y = 240; y < 400; y += 4)
            for (int x = 0; x < 540; x += 4) {
                const auto c = rgb(x, y);
                // Counts a sample as track when red is strong and leads both green and blue by
                // more than 40.
                track += c[0] > 120 && c[0] > c[1] + 40 && c[0] > c[2] + 40;
            }
        // 40 rows of 135 samples are looked at, 5400 in all, left of the sign. A quarter of them,
        // 1350, is the least that must be exceeded.
        EXPECT_GT(track, 40 * 135 / 4) << "the track's red under the runners";
    }
    EXPECT_LT(frames, budget) << "phase " << relevos.race.race_phase << " arrived " << race_state.step_count;
    EXPECT_EQ(event_aborted, 0);
    EXPECT_TRUE(cue_seen);
    // The smallest and the largest leg are both 3, so no team was left behind on an earlier leg.
    EXPECT_EQ(min_legs, 3) << "three handovers per team";
    EXPECT_EQ(max_legs, 3);
    EXPECT_EQ(good, 3 * n_play) << "the player held the key: every exchange is good";
    EXPECT_EQ(bad, 0);
    std::set<int> places;
    // A set drops duplicates, so n_play entries mean that no two teams share a place.
    for (int i = 0; i < n_play; ++i) places.insert(MiVPartida.e[i].place);
    EXPECT_EQ(static_cast<int>(places.size()), n_play);
    EXPECT_EQ(*places.begin(), 1);
    // The result is kept in ms. The range is wide on purpose: it rules out a zero or runaway time
    // without tying the test to one exact race.
    const float t = MiVPartida.e[0].results[0] / 1000.0f;
    EXPECT_GE(t, 30.0f);
    EXPECT_LE(t, 80.0f);
    EXPECT_EQ(relevos.relay_body[1][0], nullptr) << "the End freed the legs";
}

}  // namespace
