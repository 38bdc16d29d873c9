// The hurdles' parts in-process on the generated data: the grid on a loaded
// event, the bands, hits and knock-downs, the count, the peek, the set-up and
// tear-down, the replay record and the network receiver's checks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/complex2.h"
#include "engine/input/input.h"
#include "engine/scene/path.h"
#include "events/common/event_state.h"
#include "events/common/sound_banks.h"
#include "events/common/net_events.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/hurdles.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;

// Stands in for vallas_random, so a test chooses the draw that decides between a fall and a
// stumble. The value stays until the test changes it.
int g_stub_draw = 0;
int stub_random() { return g_stub_draw; }

class Hurdles : public RaceFixture {
protected:
    // The event and the sex have to be in place before Initvallas, because the grid it builds
    // depends on them. started_ is set only once the Init has returned 1, so TearDown never ends
    // an event that didn't start.
    void begin(int event, int sex, int mode = 1, int split = 0) {
        Arcade_Genera_Partida();
        current_event = event;
        team_sex = sex;
        event_mode = mode;
        split_mode = split;
        ASSERT_EQ(Initvallas(), 1);
        started_ = true;
    }
    // Ends an event still loaded, then puts back what a test may have replaced. saved_random_ is
    // read when the fixture object is built, before a test can install its stub.
    void TearDown() override {
        if (started_) Endvallas();
        vallas_random = saved_random_;
        replay_mode = 0;
        race_replay_use(nullptr);
        RaceFixture::TearDown();
    }
    // Runner `slot` on the move at x (z of its lane), running.
    void put(int slot, float x) {
        // Only x changes; the body keeps its height and its lane. State and animation row are set
        // together, so the runner is in a full stride at frame 0 whatever he did before.
        complex2* b = race_state.runner_body[slot];
        b->set_position(x, b->y, b->z);
        vallas.runner_state[slot] = HS_RUNNING;
        race_set_row(slot, HR_RUN, 0, 1.0f);
    }
    static void loop_frames(int n) {
        for (int k = 0; k < n; ++k) Loopvallas();
    }
    bool started_ = false;
    int (*saved_random_)() = vallas_random;
};

// ---------------------------------------------------------------- grid

TEST_F(Hurdles, ShortRaceGridByColumnAndSex) {
    for (int sex : {0, 1}) {
        begin(3, sex);
        for (int n = 0; n < kHurdles; ++n)
            for (int c = 0; c < kHurdleColumns; ++c) {
                const complex2* up = hurdle_upright[n][c];
                const complex2* down = hurdle_knocked[n][c];
                ASSERT_NE(up, nullptr);
                ASSERT_NE(down, nullptr);
                // Hurdles are 914 apart for the men and 850 for the women, with the same x in all
                // columns. The men's hurdle 3, for example, stands at 3 * 914 - 7326.546875 =
                // -4584.546875.
                const float x = sex ? 850.0f * n - 6390.875f : 914.0f * n - 7326.546875f;
                EXPECT_FLOAT_EQ(up->x, x);
                // Column 0 lies at z -4895 and each further one 123 higher, which puts column 7 at
                // -4034.
                EXPECT_FLOAT_EQ(up->z, 123.0f * c - 4895.0f);
                EXPECT_FLOAT_EQ(up->y, 10.0f);
                EXPECT_EQ(down->x, up->x);
                EXPECT_EQ(down->z, up->z);
                EXPECT_EQ(hurdle_model[n][c], up);
                EXPECT_EQ(hurdle_down[n][c], 0);
                EXPECT_NEAR(hurdle_normal_x[n][c], 1.0f, 1e-6);
                EXPECT_NEAR(hurdle_normal_z[n][c], 0.0f, 1e-6);
            }
        // every runner waits at the start (the presentation finds no stale state)
        for (int i = 0; i < kRunners; ++i) EXPECT_EQ(vallas.runner_state[i], 2) << "slot " << i;
        // the men start 1000 behind the 100 m start, the women on it
        for (int i = 0; i < n_play; ++i) {
            float px, py, pz;
            race_runner_path(i)->get_point(0, &px, &py, &pz);
            EXPECT_NEAR(race_state.runner_body[i]->x, sex ? px : px - 1000.0f, 0.01f);
        }
        // Ended inside the loop so that the second sex is built from an empty state. Clearing
        // started_ keeps TearDown from ending the same event twice.
        Endvallas();
        started_ = false;
        EXPECT_EQ(hurdle_upright[9][7], nullptr);
        EXPECT_EQ(vallas.archive, nullptr);
    }
}

TEST_F(Hurdles, FourHundredGridFollowsTheLanes) {
    begin(4, 0);
    for (int c = 0; c < kHurdleColumns; ++c) {
        const path* lp = race_state.lane_path[c];
        ASSERT_NE(lp, nullptr);
        ASSERT_GE(lp->key_count(), 498);
        for (int n = 0; n < kHurdles; ++n) {
            const complex2* h = hurdle_model[n][c];
            EXPECT_EQ(hurdle_knocked[n][c]->x, h->x) << n << " " << c;
            EXPECT_EQ(hurdle_knocked[n][c]->z, h->z) << n << " " << c;
            // The last two hurdles share one x across the columns and face along x. Their z runs
            // against the short race's: column 0 is at 7 * 123 - 4895 = -4034 and column 7 at
            // -4895.
            if (n >= 8) {
                EXPECT_FLOAT_EQ(h->x, n == 8 ? -5195.0f : -1695.0f);
                EXPECT_FLOAT_EQ(h->z, (7 - c) * 123.0f - 4895.0f);
                EXPECT_NEAR(hurdle_normal_x[n][c], 1.0f, 1e-6);
                continue;
            }
            // the nearest segment of the lane's path: near it, the normal along it
            float best = 1e30f, dx = 0, dz = 0;
            for (int k = 0; k + 1 < lp->key_count(); ++k) {
                float ax, ay, az, bx, by, bz;
                lp->get_point(k, &ax, &ay, &az);
                lp->get_point(k + 1, &bx, &by, &bz);
                const float sx = bx - ax, sz = bz - az, len2 = sx * sx + sz * sz;
                // t is the hurdle's projection on the segment as a fraction of its length. Holding
                // it within 0 and 1 keeps the nearest point on the segment, and a segment of no
                // length takes 0 instead of dividing by zero.
                float t = len2 > 0 ? ((h->x - ax) * sx + (h->z - az) * sz) / len2 : 0;
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                const float qx = ax + t * sx - h->x, qz = az + t * sz - h->z, d = std::sqrt(qx * qx + qz * qz);
                if (d < best) {
                    best = d;
                    const float l = std::sqrt(len2);
                    dx = sx / l;
                    dz = sz / l;
                }
            }
            EXPECT_LT(best, 20.0f) << "hurdle " << n << " column " << c;
            // The dot product of two unit vectors is the cosine of the angle between them: above
            // 0.99 they differ by about 8 degrees at most. A normal turned backwards would give
            // about -1 and fail.
            EXPECT_GT(hurdle_normal_x[n][c] * dx + hurdle_normal_z[n][c] * dz, 0.99f) << n << " " << c;
        }
    }
}

TEST_F(Hurdles, CountAdvancesClampsAndClearsTheJumpFlag) {
    begin(3, 0);
    // The player's own column in the short race is 8 minus his lane, but only x is read here, and
    // a hurdle's x is the same in every column.
    const int c = lane_order[0] - 1;
    put(0, hurdle_model[0][c]->x - 10.0f);
    jump_enabled_p1 = 1;
    vallas_CountHurdles();
    EXPECT_EQ(hurdles_passed[0], 0);
    put(0, hurdle_model[0][c]->x + 1.0f);
    vallas_CountHurdles();
    EXPECT_EQ(hurdles_passed[0], 1);
    put(0, 2000.0f);
    // Starting from 1, twelve calls would carry the count beyond 9 if nothing held it. It serves
    // as an index into the ten rows of hurdles, so it must stop at the last one.
    for (int k = 0; k < 12; ++k) vallas_CountHurdles();
    EXPECT_EQ(hurdles_passed[0], 9) << "never rests above 9";
    EXPECT_EQ(jump_enabled_p1, 0);
    g_cpu_plays = 1;
    jump_enabled_p1 = 1;
    vallas_CountHurdles();
    EXPECT_EQ(jump_enabled_p1, 1) << "the computer's runner keeps its flag";
    g_cpu_plays = 0;
}

TEST_F(Hurdles, PeekLeavesTheBodyAsItWas) {
    begin(3, 0);
    complex2* b = race_state.runner_body[0];
    race_set_row(0, 1, 0, 1.0f);
    // An arbitrary mark: if the peek steps the animation and doesn't put this field back, the 7 is
    // lost and the last check shows it.
    b->last_motion_frame = 7;
    const float x = b->x, z = b->z, f = b->frame;
    float px = 0, pz = 0;
    // Looking ahead by nothing must give exactly the present position, hence the exact comparison
    // of floats.
    vallas_PeekRunnerPosition(0, 0, &px, &pz);
    EXPECT_EQ(px, x);
    EXPECT_EQ(pz, z);
    vallas_PeekRunnerPosition(0, 246, &px, &pz);
    EXPECT_GT(std::fabs(px - x) + std::fabs(pz - z), 40.0f) << "the walk moves the runner";
    EXPECT_EQ(b->x, x);
    EXPECT_EQ(b->z, z);
    EXPECT_EQ(b->frame, f);
    EXPECT_EQ(b->last_motion_frame, 7);
}

// ---------------------------------------------------------------- bands and hits

TEST_F(Hurdles, ShortRaceBandsAndHits) {
    begin(3, 0);
    const float h = vallas_short_x(3);
    struct row {
        float d;  // distance before hurdle 3 (negative: past it)
        int band;
        int hit;
    };
    // The rows stand on both sides of each limit. The band is 2 between 80 and 200, both excluded,
    // and 1 from there to 210 and from 80 down to the hurdle. A hit reaches 50 to either side. At
    // -50 the band is already 0, because the next hurdle is still 864 away.
    const row rows[] = {{79, 1, 0},  {80, 1, 0},  {81, 2, 0},  {199, 2, 0}, {200, 1, 0},  {205, 1, 0},
                        {210, 1, 0}, {211, 0, 0}, {50, 1, 1},  {-50, 0, 1}, {-51, 0, 0},  {500, 0, 0}};
    for (const row& r : rows) {
        put(0, h - r.d);
        EXPECT_EQ(vallas_JumpWindowShort(0), r.band) << "D " << r.d;
        int n = -1;
        EXPECT_EQ(vallas_HitHurdleShort(0, &n), r.hit) << "D " << r.d;
        if (r.hit) {
            EXPECT_EQ(n, 3);
        }
    }
    put(0, vallas_short_x(0) - 800.0f);  // none within 750
    EXPECT_EQ(vallas_JumpWindowShort(0), 0);
    // 60 past the last hurdle is outside the reach of a hit, and no hurdle is left ahead. The flag
    // is set first so that its clearing can be seen.
    put(0, vallas_short_x(9) + 60.0f);  // past the last hurdle
    jump_enabled_p1 = 1;
    EXPECT_EQ(vallas_JumpWindowShort(0), 0);
    EXPECT_EQ(vallas_HitHurdleShort(0, nullptr), 0);
    EXPECT_EQ(jump_enabled_p1, 0) << "the jump ends past the last hurdle";
}

TEST_F(Hurdles, FourHundredBandsAndTheLastHurdleFromBehind) {
    begin(4, 0);
    const int c = lane_order[0] - 1;
    struct row {
        int next;
        float m;  // before the plane (negative: past it)
        int band;
        int hit;
    };
    // Band 2 reaches down to 81 as in the short race, but the hit begins farther out, between 101
    // and 99, and the outer band ends between 240 and 241. At 50 past its plane hurdle 8 still
    // counts, while the last hurdle no longer does.
    const row rows[] = {{9, 79, 1, 1},  {9, 81, 2, 1},   {9, 99, 2, 1},  {9, 101, 2, 0},
                        {9, 199, 2, 0}, {9, 200, 1, 0},  {9, 240, 1, 0}, {9, 241, 0, 0},
                        {8, -50, 1, 1}, {9, -50, 0, 0},  {9, -150, 0, 0}};
    for (const row& r : rows) {
        const complex2* hm = hurdle_model[r.next][c];
        // In the 400 m the passed count is also the index of the hurdle to test, so it has to be
        // set along with the position.
        hurdles_passed[0] = r.next;
        put(0, hm->x - r.m);
        // put() leaves z alone, so this second move brings the runner onto the hurdle's own z as
        // well.
        race_state.runner_body[0]->set_position(hm->x - r.m, race_state.runner_body[0]->y, hm->z);
        EXPECT_EQ(vallas_JumpWindow400(0), r.band) << r.next << " m " << r.m;
        EXPECT_EQ(vallas_HitHurdle400(0, nullptr), r.hit) << r.next << " m " << r.m;
    }
    // a computer runner is never hit-tested
    hurdles_passed[1] = 9;
    const complex2* h9 = hurdle_model[9][lane_order[1] - 1];
    race_state.runner_body[1]->set_position(h9->x - 10, 0, h9->z);
    EXPECT_EQ(vallas_HitHurdle400(1, nullptr), 0);
}

TEST_F(Hurdles, HitsKnockDownAndStumbleOrFall) {
    begin(3, 0);
    vallas_random = stub_random;
    vallas.race_phase = PH_RUNNING;
    const int col = 8 - lane_order[0];
    struct row {
        int hurdle;
        int draw;
        int state;
    };
    // A draw below 10 makes a fall, but only up to hurdle 5: there 9 falls and 10 stumbles. From
    // hurdle 6 on even a draw of 0 only stumbles.
    const row rows[] = {{0, 0, HS_FALL}, {5, 9, HS_FALL}, {5, 10, HS_HIT}, {6, 0, HS_HIT}, {9, 0, HS_HIT}};
    for (const row& r : rows) {
        g_stub_draw = r.draw;
        put(0, vallas_short_x(r.hurdle) - 20.0f);
        runner_speed[0] = 0.3f;
        loop_frames(1);
        EXPECT_EQ(vallas.runner_state[0], r.state) << "hurdle " << r.hurdle << " draw " << r.draw;
        EXPECT_EQ(hurdle_down[r.hurdle][col], 1);
        // hurdle_model points to whichever of the two models is shown, so a knock-down has to
        // change the pointer, the flag and both visibilities together.
        EXPECT_EQ(hurdle_model[r.hurdle][col], hurdle_knocked[r.hurdle][col]);
        EXPECT_FALSE(hurdle_upright[r.hurdle][col]->visible);
        EXPECT_TRUE(hurdle_knocked[r.hurdle][col]->visible);
    }
    // the stumble ends at 24 with 0.2 less, the fall at 76 with 0.5 less, never below 0
    for (int fall : {0, 1}) {
        g_stub_draw = fall ? 0 : 50;
        put(0, vallas_short_x(1) - 20.0f);
        runner_speed[0] = 0.3f;
        loop_frames(1);
        ASSERT_EQ(vallas.runner_state[0], fall ? HS_FALL : HS_HIT);
        // Puts the body on the last frame of the animation and stops it there, so that the next
        // step finds that very frame instead of one beyond it.
        race_state.runner_body[0]->set_frame(fall ? 76.0f : 24.0f);
        race_state.runner_body[0]->set_speed(0);
        // Set again because the hit's own frame may have changed it. From 0.3 the stumble leaves
        // about 0.1; the fall would give -0.2 and is held at 0. The limits below leave room for
        // what else the frame takes off.
        runner_speed[0] = 0.3f;
        loop_frames(1);
        EXPECT_EQ(vallas.runner_state[0], HS_RUNNING);
        if (fall) {
            EXPECT_EQ(runner_speed[0], 0.0f);
        } else {
            EXPECT_LE(runner_speed[0], 0.1001f);
            EXPECT_GE(runner_speed[0], 0.05f);
        }
    }
    // a re-hit restarts the lying model's fall; a lying hurdle freezes at 24
    complex2* k = hurdle_knocked[1][col];
    k->set_frame(30);
    vallas_KnockDown(1, col);
    EXPECT_EQ(k->frame, 0.0f);
    put(0, vallas_short_x(0) - 600.0f);  // away from every hurdle: no re-hit
    k->set_frame(24);
    loop_frames(1);
    EXPECT_EQ(k->speed, 0.0f) << "frame " << k->frame << " of " << k->frame_count() << " down " << hurdle_down[1][col]
                              << " phase " << vallas.race_phase;
    // no other column went down
    for (int n = 0; n < kHurdles; ++n)
        for (int c = 0; c < kHurdleColumns; ++c)
            if (c != col) {
                EXPECT_EQ(hurdle_down[n][c], 0);
            }
}

std::vector<int32_t> g_heard;
void hear(int32_t sample) { g_heard.push_back(sample); }

TEST_F(Hurdles, HitSoundsOnlyInACompetitionAndAJumpInTheHitFrame) {
    for (int mode : {0, 1}) {
        begin(3, 0, mode);
        vallas_random = stub_random;
        g_stub_draw = 50;
        vallas.race_phase = PH_RUNNING;
        g_heard.clear();
        // Connected just for the one frame of the hit, so g_heard holds nothing from the Init or
        // the End.
        race_sample_listener = hear;
        put(0, vallas_short_x(2) - 20.0f);
        loop_frames(1);
        race_sample_listener = nullptr;
        EXPECT_EQ(vallas.runner_state[0], HS_HIT);
        const bool clatter = std::find(g_heard.begin(), g_heard.end(), race_samples[18]) != g_heard.end();
        EXPECT_EQ(clatter, mode == 1) << "event_mode " << mode;
        Endvallas();
        started_ = false;
    }
    // the jump key held in the frame of the hit, 20 past the hurdle (band 0):
    // the runner jumps, the hurdle stays down
    begin(3, 0);
    iControl = 1;
    use_teclado = 1;
    vallas_random = stub_random;
    g_stub_draw = 50;
    vallas.race_phase = PH_RUNNING;
    put(0, vallas_short_x(4) + 20.0f);
    jump_enabled_p1 = 1;
    // No main loop runs here to turn key events into key states, so the key is written straight
    // into the table and released after the single frame.
    g_keys[cfg_keys_one[4]] = 1;
    loop_frames(1);
    g_keys[cfg_keys_one[4]] = 0;
    EXPECT_EQ(vallas.runner_state[0], HS_JUMP);
    EXPECT_EQ(hurdle_down[4][8 - lane_order[0]], 1);
}

TEST_F(Hurdles, NetworkServerStepsEverySlotNoRemoteHumanPlays) {
    begin(4, 0);
    for (int i = 0; i < kRunners; ++i) {
        runner_speed[i] = 0;
        race_state.runner_accel[i] = 0.1f;
        race_state.runner_max_speed[i] = 0.5f;
        // Slot 2 is the only one marked as played elsewhere. Slot 0 is this machine's runner and
        // slot 1 a computer, so the three checks cover one runner of each kind.
        net_humans[i] = i == 2 ? 1 : 0;  // a remote human in slot 2
    }
    pla_one = 0;
    for (int cpu : {0, 1}) {
        g_cpu_plays = cpu;
        // Back to zero for each pass, so that the expected speed is exactly one step of the 0.1
        // acceleration, well under the maximum of 0.5.
        for (float& s : runner_speed) s = 0;
        vallas_UpdateSpeeds_server();
        EXPECT_FLOAT_EQ(runner_speed[0], cpu ? 0.1f : 0.0f) << "own runner, computer " << cpu;
        EXPECT_FLOAT_EQ(runner_speed[1], 0.1f);
        EXPECT_FLOAT_EQ(runner_speed[2], 0.0f) << "the remote human runs himself";
    }
    g_cpu_plays = 0;
    // These are globals that outlive the fixture's event; a human left in slot 2 would change the
    // tests that follow.
    for (int32_t& h : net_humans) h = 0;
}

// ---------------------------------------------------------------- network input

TEST_F(Hurdles, HostileHurdleMessagesChangeNothing) {
    begin(3, 0);
    struct row {
        int32_t runner, hurdle;
        int sender;
        size_t size;
    };
    // The rows hold runners below, above and just past the range, sender 0 claiming runner 1,
    // hurdles on both sides of 0 to 9, and a message one byte short of its 16.
    const row rows[] = {{-1, 0, 0, 16}, {8, 0, 8, 16},  {n_play, 0, 0, 16}, {1, 0, 0, 16},
                        {0, -1, 0, 16}, {0, 10, 0, 16}, {0, 2, 0, 15}};
    for (const row& r : rows) {
        // The type is in bytes 0 and 1, the sender's slot in byte 2, the runner at 8 and the
        // hurdle at 12. The buffer is larger than any size passed, so the short row differs only
        // in the length it reports.
        uint8_t m[32] = {};
        const int16_t type = MSG_HURDLE_HIT;
        std::memcpy(m, &type, 2);
        m[2] = static_cast<uint8_t>(r.sender);
        std::memcpy(m + 8, &r.runner, 4);
        std::memcpy(m + 12, &r.hurdle, 4);
        rec_info_vallas(m, r.size);
        for (int n = 0; n < kHurdles; ++n)
            for (int c = 0; c < kHurdleColumns; ++c) ASSERT_EQ(hurdle_down[n][c], 0) << r.runner << " " << r.hurdle;
    }
    uint8_t m[16] = {};
    const int16_t type = MSG_HURDLE_HIT;
    const int32_t runner = 1, hurdle = 4;
    std::memcpy(m, &type, 2);
    m[2] = 1;
    std::memcpy(m + 8, &runner, 4);
    std::memcpy(m + 12, &hurdle, 4);
    // the sender must be a human of the session: this machine (slot 0) and slot 1
    num_hum = 2;
    net_humans[0] = net_humans[1] = 1;
    pla_one = 0;
    rec_info_vallas(m, sizeof m);
    num_hum = 1;
    net_humans[0] = net_humans[1] = 0;
    EXPECT_EQ(hurdle_down[4][8 - lane_order[1]], 1) << "the sender's own runner knocks down its own hurdle";
}

// ---------------------------------------------------------------- replay record

TEST_F(Hurdles, ReplayRecordRoundTripAndRefusals) {
    begin(3, 0);
    race_replay_use(&vallas_codec);
    vallas_KnockDown(2, 4);
    vallas_KnockDown(7, 1);
    hurdle_knocked[2][4]->set_frame(13);
    hurdle_knocked[7][1]->set_frame(24);
    vallas_codec.record(0);
    std::vector<uint8_t> bytes(kVallasFrameBytes);
    vallas_codec.encode(0, bytes.data());
    // the hurdles' fields after the sprint's, little-endian
    auto at16 = [&](size_t o) { return static_cast<int16_t>(bytes[o] | bytes[o + 1] << 8); };
    // Each table holds 10 rows of 8 columns in 16-bit fields, 160 bytes: the frames begin at 128
    // and the down flags at 288. Hurdle 2 of column 4 is field 20, so its frame is at 168 and its
    // flag at 328.
    EXPECT_EQ(at16(128 + 2 * (2 * 8 + 4)), 13);
    EXPECT_EQ(at16(128 + 2 * (7 * 8 + 1)), 24);
    EXPECT_EQ(at16(288 + 2 * (2 * 8 + 4)), 1);
    EXPECT_EQ(at16(288 + 2 * (3 * 8 + 4)), 0);
    // The decoded copy goes to frame 1 and not back to 0, so playing frame 1 shows what came
    // through the bytes, not what was recorded.
    ASSERT_TRUE(vallas_codec.decode(bytes.data(), 1));
    // a record of standing hurdles puts them all back up
    std::memset(hurdle_down, 0, sizeof hurdle_down);
    vallas_codec.record(2);
    vallas_codec.play(1);
    EXPECT_EQ(hurdle_model[2][4], hurdle_knocked[2][4]);
    EXPECT_TRUE(hurdle_knocked[2][4]->visible);
    EXPECT_FALSE(hurdle_upright[2][4]->visible);
    EXPECT_EQ(hurdle_model[2][4]->frame, 13.0f);
    // Played straight after the frame with fallen hurdles, so playing has to put a hurdle back up
    // as well as lay it down.
    vallas_codec.play(2);
    EXPECT_EQ(hurdle_model[2][4], hurdle_upright[2][4]);
    EXPECT_FALSE(hurdle_knocked[2][4]->visible);
    // hostile hurdle fields are refused
    for (size_t o : {size_t{128 + 2 * 5}, size_t{288 + 2 * 6}}) {
        std::vector<uint8_t> bad = bytes;
        bad[o] = 0xFF;
        // Both bytes 0xFF make the 16-bit frame -1; 0xFF followed by 0x00 makes the flag 255,
        // where only 0 and 1 are written. Each pass spoils a fresh copy, so one bad field alone
        // must cause the refusal.
        bad[o + 1] = o >= 288 ? 0x00 : 0xFF;  // frame -1; down flag 255
        EXPECT_FALSE(vallas_codec.decode(bad.data(), 3)) << "offset " << o;
    }
}

TEST_F(Hurdles, ReplayFileShowsTheHurdlesFallingWhereTheyFell) {
    begin(3, 0);
    g_estadio = 4;
    // ten frames; hurdle 2 of column 4 falls at frame 3, hurdle 6 of column 1 at 6
    for (int f = 0; f < 10; ++f) {
        if (f == 3) vallas_KnockDown(2, 4);
        if (f == 6) vallas_KnockDown(6, 1);
        // The fallen model's frame is set by hand to the number of frames since the fall, as no
        // race loop runs here. Each recorded frame thus has a value of its own to compare later.
        if (f >= 3) hurdle_knocked[2][4]->set_frame(static_cast<float>(f - 3));
        if (f >= 6) hurdle_knocked[6][1]->set_frame(static_cast<float>(f - 6));
        vallas_codec.record(f);
    }
    g_num_frames = 10;
    race_replay_use(&vallas_codec);
    ASSERT_EQ(race_replay_save(), 0);
    Endvallas();
    started_ = false;
    {
        const std::string file = test::slurp(user_dir + "/rep/rep00000.sav");
        ASSERT_EQ(file.size(), kReplayFramesOffset + 10 * kVallasFrameBytes);
        EXPECT_EQ(static_cast<uint8_t>(file[52]), 3) << "event 3";
    }
    // The frames are wiped from memory after the save, so whatever plays below must have been read
    // from the file.
    std::memset(g_frames_vallas, 0, 10 * sizeof(vallas_frame));
    // the browser's launch, after another race left a different venue
    g_estadio = 0;
    replay_mode = 1;
    replay_number = 0;
    game_mode = 7;
    event_mode = 1;
    ASSERT_EQ(Initvallas(), 1);
    started_ = true;
    EXPECT_EQ(g_estadio, 4) << "the venue comes from the file";
    EXPECT_EQ(g_num_frames, 10);
    for (int f = 0; f < 10; ++f) {
        vallas_codec.play(f);
        // The equality must hold from the frame of the fall onward and not before it: for hurdle 2
        // false at frame 2 and true at 3. A fall shown one frame early or late would fail.
        EXPECT_EQ(hurdle_model[2][4] == hurdle_knocked[2][4], f >= 3) << "frame " << f;
        EXPECT_EQ(hurdle_model[6][1] == hurdle_knocked[6][1], f >= 6) << "frame " << f;
        if (f >= 3) {
            EXPECT_EQ(hurdle_model[2][4]->frame, static_cast<float>(f - 3));
        }
        EXPECT_EQ(hurdle_model[0][0], hurdle_upright[0][0]);
    }
    Endvallas();
    started_ = false;
    restore_state_after_replay();
    // a sprint's file read as a hurdles replay is refused
    current_event = 4;
    // The saved file is of event 3 and is now asked for as event 4. The Init still returns 1, so
    // the refusal shows only in the log and in the archive that stays null. started_ remains
    // false, so TearDown ends nothing.
    ASSERT_EQ(Initvallas(), 1);
    EXPECT_NE(log().find("rep00000"), std::string::npos);
    EXPECT_EQ(vallas.archive, nullptr) << "refused: nothing was loaded";
    replay_mode = 0;
}

}  // namespace
