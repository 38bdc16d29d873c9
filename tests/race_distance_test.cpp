// The distance races: the effort rules and the key alternation as tables,
// and a whole 800 m on the real main loop with a frame budget, a scripted
// player holding the pace between the zones and changing lanes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "bench/discard_device.h"
#include "engine/core/sys.h"
#include "engine/render/renderer.h"
#include "engine/scene/complex2.h"
#include "engine/scene/path.h"
#include "events/common/ceremony.h"
#include "events/common/effort.h"
#include "events/common/event_state.h"
#include "events/common/replay_file.h"
#include "events/races/fondo.h"
#include "events/races/race_state.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;
using race_test::g_returned;
using race_test::launch_event;

// Built byte by byte, so the result does not depend on the machine's byte order. The cast to
// uint8_t keeps a byte such as 0xFF from being sign-extended over the higher bits. The bounds are
// the caller's responsibility.
uint32_t file_le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}
// The inverse of file_le32. It overwrites four bytes that must already exist and never lengthens
// the string.
void file_put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// Copies the bits into a float, so a NaN or a negative zero written in the file survives
// unchanged.
float file_lef(const std::string& s, size_t at) {
    const uint32_t u = file_le32(s, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// The bytes are joined unsigned and only then converted, so 0xFF 0xFF reads as -1 as the signed
// field needs.
int16_t file_le16(const std::string& s, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}


// The effort globals of a test, put back afterwards.
struct effort_zones {
    // These member initialisers run before the constructor's body, so they capture the globals
    // before the body overwrites them.
    float hi = zone_upper, lo = zone_lower, rd = factor_res_down, ru = factor_res_up;
    float sd = factor_stride_down, su = factor_stride_up, rmax = resistance_max, cap = max_velocidad;
    float decay = effort_decay;
    // Fixed, easily added values: the expected numbers in the tables below are worked out from
    // these and not from the game's tuning.
    effort_zones() {
        zone_upper = 0.75f;
        zone_lower = 0.45f;
        factor_res_down = 0.01f;
        factor_res_up = 0.02f;
        factor_stride_down = 0.03f;
        factor_stride_up = 0.04f;
        resistance_max = 1.0f;
        max_velocidad = 1.0f;
        effort_decay = 0.001f;
    }
    // Restoring in the destructor also covers a test that returns early from a failed assertion.
    ~effort_zones() {
        zone_upper = hi;
        zone_lower = lo;
        factor_res_down = rd;
        factor_res_up = ru;
        factor_stride_down = sd;
        factor_stride_up = su;
        resistance_max = rmax;
        max_velocidad = cap;
        effort_decay = decay;
    }
};

// Pace, resistance and stride before the call, the runner's state, then the three values expected
// after it.
struct effort_case {
    const char* name;
    float p, r, s;
    int state;
    float p_after, r_after, s_after;
};

TEST(DistanceEffort, ZonesDecayAndEmptyResistance) {
    const effort_zones z;
    // With the zones at 0.75 and 0.45, a pace of 0.8 takes 0.01 from the resistance and adds 0.04
    // to the stride, giving 0.49 and 0.54. A pace of 0.3 adds 0.02 and takes 0.03, giving 0.52 and
    // 0.47. The decay of 0.001 is expected in states 7 and 8 but not in 6.
    const effort_case cases[] = {
        {"above the upper zone: resistance drains, stride rises", 0.8f, 0.5f, 0.5f, 6, 0.8f, 0.49f, 0.54f},
        {"below the lower zone: resistance recovers, stride falls", 0.3f, 0.5f, 0.5f, 6, 0.3f, 0.52f, 0.47f},
        {"between the zones nothing changes before the gun", 0.6f, 0.5f, 0.5f, 6, 0.6f, 0.5f, 0.5f},
        {"the decay runs in state 8", 0.6f, 0.5f, 0.5f, 8, 0.599f, 0.5f, 0.5f},
        {"the decay runs in state 7", 0.6f, 0.5f, 0.5f, 7, 0.599f, 0.5f, 0.5f},
        {"no stride from an empty resistance, which costs 0.005", 0.8f, 0.005f, 0.5f, 6, 0.8f, 0.0f, 0.495f},
        {"resistance held at its maximum", 0.3f, 0.99f, 0.5f, 6, 0.3f, 1.0f, 0.47f},
        {"stride held at 1", 0.8f, 0.5f, 0.99f, 6, 0.8f, 0.49f, 1.0f},
        {"stride held at 0", 0.3f, 0.5f, 0.01f, 6, 0.3f, 0.52f, 0.0f},
    };
    for (const effort_case& c : cases) {
        // fondo_Effort changes its first three arguments in place, so each case works on copies of
        // the constant table.
        float p = c.p, r = c.r, s = c.s;
        fondo_Effort(p, r, s, c.state);
        EXPECT_NEAR(p, c.p_after, 1e-5f) << c.name;
        EXPECT_NEAR(r, c.r_after, 1e-5f) << c.name;
        EXPECT_NEAR(s, c.s_after, 1e-5f) << c.name;
    }
}

TEST(DistanceEffort, KeyAlternationAddsTheFullGainUpToTheCap) {
    const effort_zones z;
    // These globals are saved and put back by hand. That is enough because the loop uses only
    // EXPECT, which never leaves the function before the restoring lines.
    const float gain = tap_gain;
    const int one = pla_one, armed = tap_armed_p1;
    const float speed = runner_speed[0];
    tap_gain = 0.1f;
    // Player one is tied to slot 0, which is why the steps set and read runner_speed[0].
    pla_one = 0;
    struct step {
        float p;
        int armed;
        bool first, second;
        float p_after;
        int armed_after;
    };
    // Each step sets its own speed and armed flag, so the rows are independent of one another.
    // With a gain of 0.1, 0.5 becomes 0.6, while 0.95 would reach 1.05 and is held at the cap of
    // 1.0.
    const step steps[] = {
        {0.5f, 0, true, false, 0.6f, 1},    // the first key arms with the full gain
        {0.5f, 1, false, true, 0.6f, 0},    // the second disarms with it
        {0.5f, 1, true, false, 0.5f, 1},    // the first again does nothing
        {0.95f, 1, false, true, 1.0f, 0},   // held at the cap
        {1.0f, 0, true, false, 1.0f, 0},    // at the cap the first cannot arm
        {1.0f, 1, false, true, 1.0f, 0},    // the second still disarms
    };
    for (const step& s : steps) {
        runner_speed[0] = s.p;
        tap_armed_p1 = s.armed;
        fondo_TapKeys1(s.first, s.second);
        EXPECT_NEAR(runner_speed[0], s.p_after, 1e-5f);
        EXPECT_EQ(tap_armed_p1, s.armed_after);
    }
    tap_gain = gain;
    pla_one = one;
    tap_armed_p1 = armed;
    runner_speed[0] = speed;
}

class DistanceFlow : public RaceFixture {
protected:
    // Two frames of the screen the race returned to, so that no key the
    // script pressed last is still seen as pressed by the next test.
    void TearDown() override {
        // The releases have to be queued before the two frames run, so that those frames consume
        // them. The base teardown comes last because the loop still needs the screen and the
        // engine.
        release_pending();
        for (int k = 0; k < 2 && g_screen_loop; ++k) main_loop_iteration();
        RaceFixture::TearDown();
    }
};

// One race for the parameterised test: the event number, whether two humans share the screen, the
// frame limit, the laps each runner must have at the end, and the accepted times in seconds.
struct race_case {
    const char* name;
    int event;
    int split;
    int budget;
    int laps;
    float min_s, max_s;  // the humans' times
};

class DistanceRace : public DistanceFlow, public ::testing::WithParamInterface<race_case> {};

// One human's keys: above the upper zone until the stride is full, then
// between the zones, where nothing changes.
void pace_keys(const std::function<void(int)>& tap, const int32_t* keys, int slot, float stride, float resistance,
               int n, int& taps) {
    // Pace as a fraction of the cap, the unit in which the zones are expressed. A cap of zero
    // counts as standing still instead of dividing by it.
    const float pace = max_velocidad > 0 ? runner_speed[slot] / max_velocidad : 0;
    // Above the upper zone the stride grows but the resistance drains, so the push to 0.9 lasts
    // only while the stride is below 0.98 and more than 0.2 of resistance is left. Otherwise the
    // aim is the middle of the zones: 0.6 for zones of 0.75 and 0.45.
    const float aim = stride < 0.98f && resistance > 0.2f ? 0.9f : (zone_upper + zone_lower) * 0.5f;
    // The two run keys must alternate, since the same one twice gains nothing. The counter is the
    // caller's, so the alternation carries on from one frame to the next, even after frames
    // without a tap.
    if (n % 2 == 0 && pace < aim) tap(keys[2 + taps++ % 2]);
}

// Plays one whole race with scripted humans, then checks laps, places, times and lanes. For the
// 800 m it goes on to replay the saved last lap and compares every body with the file.
TEST_P(DistanceRace, FromTheGunToTheReturn) {
    const race_case& c = GetParam();
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = c.event;
    team_sex = 0;
    game_mode = 0;
    split_mode = c.split;
    iControl = 1;
    g_returned = false;
    int taps2 = 0;
    bool divider_early = false;
    bool gun = false, line_shot = false, pack_shot = false, bell_shot = false;
    int taps = 0, lane_changes_before_break = 0, player_moves = 0, prev_lane = 0;
    std::set<int> lanes_seen;
    const int budget = c.budget;
    // the race runs through a device that discards the triangles; the
    // rasterizer comes back only for the frame of a screenshot
    std::unique_ptr<plat::Device3D> held;  // the device not installed
    // When discarding is true the rasterizer is the one in held; when it is false the rasterizer
    // is installed and held has the discarding device or nothing. shot_frame marks that a picture
    // was asked for in the previous callback.
    bool discarding = false, shot_frame = false;
    // The real device has to be back before F12 is handled, or the picture would lack its
    // triangles. The next callback sees shot_frame and installs the discarding device again.
    auto shoot = [&] {
        if (discarding) held = sys->rend->swap_device(std::move(held));
        discarding = false;
        tap(plat::KEY_F12);
        shot_frame = true;
    };
    const int frames = run(launch_event, budget, [&](int n) {
        if (!discarding && sys && sys->rend && (shot_frame || n == 0)) {
            // The discarding device is created the first time and afterwards reused from held,
            // where the last screenshot left it.
            held = sys->rend->swap_device(held ? std::move(held) : std::make_unique<DiscardDevice>());
            discarding = true;
        }
        shot_frame = false;
        if (g_screen_loop == Looppodium || g_screen_loop == Loop_ResCarreras) {
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Loopfondo) return;
        // After the race the replay of it may be on show on the same loop. The script leaves it at
        // once, so the checks below only ever see the live race.
        if (!g_live) {
            leave_viewer();
            return;
        }
        const int phase = fondo.race_phase;
        // Kept once seen: the phase moves on, and the test only needs to know that the race was
        // started.
        gun |= phase == PH_RUNNING;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        const int st = fondo.runner_state[0];
        // Lanes start at 1, so a prev_lane of 0 means that no lane has been noted yet and the
        // first frame does not count as a change.
        if (prev_lane && runner_lane[0] != prev_lane) {
            ++player_moves;
            if (!lane_change_ok[0]) ++lane_changes_before_break;
        }
        prev_lane = runner_lane[0];
        lanes_seen.insert(runner_lane[0]);
        const auto press = [this](int code) { tap(code); };
        if (phase == PH_SET || phase == PH_RUNNING) {
            pace_keys(press, cfg_keys_one, 0, stride_p1, resistance_p1, n, taps);
            if (split_mode) pace_keys(press, cfg_keys_two, 1, stride_p2, resistance_p2, n, taps2);
        }
        // split screen starts at "set", not before
        if (split_mode && phase < PH_MARKS && sys && sys->split != 0) divider_early = true;
        if (st == FS_RUNNING && n % 40 == 0) {
            // in towards the kerb when free, out when blocked
            if (fondo_FindBlockingRunner(0, 0)) tap(cfg_keys_one[1]);
            else if (runner_lane[0] > 1) tap(cfg_keys_one[0]);
        }
        // One chain of else-if, so at most one picture is taken per frame. Each has its own flag
        // because its condition holds for many frames: at "set", in the first lap once race_time
        // passes 30000, and at the start of the second lap.
        if (!line_shot && phase == PH_SET) {
            shoot();
            line_shot = true;
        } else if (!pack_shot && laps_done[0] == 0 && st == FS_RUNNING && race_time > 30000) {
            shoot();
            pack_shot = true;
        } else if (!bell_shot && laps_done[0] == 1 && st == FS_RUNNING) {
            shoot();
            bell_shot = true;
        }
    }, [] { return g_returned; });
    // If the run ended right after a screenshot the rasterizer is already installed and held has
    // the other device, so the swap must depend on the flag.
    if (discarding) sys->rend->swap_device(std::move(held));
    if (frames >= budget) {
        // On a run that used up its frames, the place and state of each runner are put in the
        // message, since a stuck race cannot be told from its frame count alone. A missing body is
        // shown as 0.
        std::string why = "phase " + std::to_string(fondo.race_phase) + " arrived " + std::to_string(race_state.step_count);
        for (int i = 0; i < n_play; ++i) {
            const complex2* b = race_state.runner_body[i];
            why += "\n slot " + std::to_string(i) + " state " + std::to_string(fondo.runner_state[i]) + " row " +
                   std::to_string(race_row(i)) + " x " + std::to_string(b ? b->x : 0.0f) + " z " +
                   std::to_string(b ? b->z : 0.0f) + " laps " + std::to_string(laps_done[i]) + " lane " +
                   std::to_string(runner_lane[i]) + " speed " + std::to_string(runner_speed[i]);
        }
        ADD_FAILURE() << why;
    }
    EXPECT_LT(frames, budget) << "the race never returned";
    EXPECT_TRUE(gun);
    EXPECT_EQ(fondo.archive, nullptr) << "the End freed the archive";
    EXPECT_EQ(event_aborted, 0);
    EXPECT_EQ(bell_rung, 1);
    for (int i = 0; i < n_play; ++i) EXPECT_EQ(laps_done[i], c.laps) << "slot " << i;
    EXPECT_FALSE(divider_early);
    // Two runners with the same place would leave the set smaller than the field, so its size
    // proves that the places are distinct, and its first element that somebody won.
    std::set<int> places;
    for (int i = 0; i < n_play; ++i) places.insert(MiVPartida.e[i].place);
    EXPECT_EQ(static_cast<int>(places.size()), n_play);
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(lane_changes_before_break, 0) << "no lane change before the break";
    EXPECT_GT(player_moves, 0);
    for (int h = 0; h < (c.split ? 2 : 1); ++h) {
        // Results are kept in milliseconds: 110000 becomes 110 seconds, inside the 95 to 130
        // allowed for the 800 m.
        const float t = MiVPartida.e[h].results[0] / 1000.0f;  // seconds
        EXPECT_GE(t, c.min_s) << "player " << h + 1;
        EXPECT_LE(t, c.max_s) << "player " << h + 1;
        // the race books the lane he finished in (the results screen then shows the start lane)
        const int place = MiVPartida.e[h].place;
        // The place is used as an index, less one, into the arrival texts, so it must be within
        // the field before the next line reads it.
        ASSERT_TRUE(place >= 1 && place <= n_play);
        EXPECT_EQ(std::string(race_state.arrival_lane_text[place - 1]), std::to_string(runner_lane[h]));
    }
    if (c.event == 13) {
        // the won race left its last lap; the browser's launch plays it back
        // record for record, and the leave button goes back
        ASSERT_EQ(MiVPartida.e[0].place, 1) << "the player wins the 800 m";
        const std::string file = test::slurp(user_dir + "/rep/rep00000.sav");
        const int records = g_num_frames;
        ASSERT_GT(records, 0);
        // Each record takes 128 bytes for eight runners: two groups of 16-bit values for the
        // animation and its frame, at 0 and 16, then floats for x, z and heading at 32, 64 and 96.
        // The exact size also rules out a trailing partial record.
        ASSERT_EQ(file.size(), kReplayFramesOffset + static_cast<size_t>(records) * 128);
        EXPECT_EQ(file_le32(file, 52), 13u);
        EXPECT_EQ(file_le32(file, 56), static_cast<uint32_t>(records));
        // Slot 0's x and z in the first record.
        const float x0 = file_lef(file, kReplayFramesOffset + 32), z0 = file_lef(file, kReplayFramesOffset + 64);
        EXPECT_GT(x0, 2273.0f) << "the first record is at the line, into the last lap";
        EXPECT_LT(x0, 2273.0f + 300.0f);
        EXPECT_LT(z0, -280.0f);
        EXPECT_LT(records, frames / 2) << "the last lap only";
        // The globals that the browser sets before launching a replay. They are put back after the
        // run, since later tests in this program share them.
        replay_mode = 1;
        replay_number = 0;
        game_mode = 7;
        event_mode = 1;
        current_event = 13;
        g_returned = false;
        // shown is the record applied by the previous frame, -1 before there is one. stage moves
        // the mouse, clicks, waits for the end and leaves, one step per callback.
        int shown = -1, compared = 0, mismatches = 0, stage = 0, held_last = 0;
        std::unique_ptr<plat::Device3D> real;  // the rasterizer, while the triangles are discarded
        const int frames2 = run(launch_event, records + 400, [&](int) {
            if (!real && sys && sys->rend) real = sys->rend->swap_device(std::make_unique<DiscardDevice>());
            if (g_screen_loop != Loopfondo || g_live) return;
            // The bodies still hold what the last frame applied, so they are compared with the
            // index saved then. Using the present cnt_frame could compare them with a record not
            // yet applied.
            if (shown >= 0) {
                for (int i = 0; i < n_play; ++i) {
                    const size_t at = kReplayFramesOffset + static_cast<size_t>(shown) * 128;
                    const complex2* b = race_state.runner_body[i];
                    ++compared;
                    // Floats are compared exactly, because the viewer should put back the stored
                    // values and not recompute them. A missing body is a mismatch too.
                    if (!b || b->current_anim != file_le16(file, at + 2 * i) ||
                        static_cast<int>(b->frame) != file_le16(file, at + 16 + 2 * i) ||
                        b->x != file_lef(file, at + 32 + 4 * i) || b->z != file_lef(file, at + 64 + 4 * i) ||
                        b->angle_y != file_lef(file, at + 96 + 4 * i)) {
                        // Only the first ten mismatches are described, so that one shifted record
                        // does not flood the output. All of them are counted.
                        if (mismatches < 10 && b)
                            ADD_FAILURE() << "record " << shown << " slot " << i << " row " << b->current_anim << "/"
                                          << file_le16(file, at + 2 * i) << " frame " << b->frame << "/"
                                          << file_le16(file, at + 16 + 2 * i) << " x " << b->x << "/"
                                          << file_lef(file, at + 32 + 4 * i) << " heading " << b->angle_y << "/"
                                          << file_lef(file, at + 96 + 4 * i);
                        ++mismatches;
                    }
                }
            }
            shown = cnt_frame;
            if (stage == 0) {
                race_test::mouse_motion(-50, 0);  // onto the play button
                stage = 1;
            } else if (stage == 1) {
                click();
                stage = 2;
            } else if (stage == 2 && cnt_frame == g_num_frames - 1) {
                // The last record stays on show for four callbacks before the viewer is left, so
                // that it too is applied and compared.
                if (++held_last > 3) stage = 3;
            } else if (stage == 3) {
                leave_viewer();
            }
        }, [] { return g_returned; });
        if (real) sys->rend->swap_device(std::move(real));
        replay_mode = 0;
        game_mode = 0;
        EXPECT_LT(frames2, records + 400);
        EXPECT_TRUE(g_returned) << "the leave button reaches the return screen";
        // Without this count, a viewer that closed early would pass with no mismatches simply
        // because little had been compared.
        EXPECT_GE(compared, records * n_play);
        EXPECT_EQ(mismatches, 0);
    }
    const std::string out = VELMORA_BINARY_DIR "/test-output/distance";
    std::filesystem::create_directories(out);
    // The pictures are kept for viewing and nothing is asserted on them, so one that was not taken
    // is skipped. The race's name in front keeps the two races from overwriting each other.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
        const std::string from = user_dir + "/" + name;
        if (std::filesystem::exists(from))
            std::filesystem::copy_file(from, out + "/" + c.name + "_" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

// The name is also used as the test's suffix, so it may contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Races, DistanceRace,
                         ::testing::Values(race_case{"800m", 13, 0, 7000, 2, 95.0f, 130.0f},
                                           race_case{"1500m_split", 14, 1, 11000, 4, 195.0f, 260.0f}),
                         [](const ::testing::TestParamInfo<race_case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The starting settings, then what the race is expected to make of them: whether barriers are
// loaded, and the event number in force while it runs.
struct setup_case {
    const char* name;
    int event, sex, mode;
    bool barriers;
    int current;  // while the race runs
};

// Init (through pon_prueba) and, after a few frames, Esc: the runners at
// their standing places, every one in state 2, the barriers only in the
// steeplechase; after the End nothing is left.
TEST_F(DistanceFlow, SetUpAndTearDownByEvent) {
    // The third row is the case to watch: event 15 launched for women becomes event 32 and has no
    // barriers.
    const setup_case cases[] = {{"800 m, competition", 13, 0, 1, false, 13},
                                {"steeplechase, qualification", 15, 0, 0, true, 15},
                                {"women's 3000 m, competition", 15, 1, 1, false, 32},
                                {"5000 m, competition", 16, 0, 1, false, 16}};
    for (const setup_case& c : cases) {
        SCOPED_TRACE(c.name);
        Arcade_Genera_Partida();
        event_mode = c.mode;
        current_event = c.event;
        team_sex = c.sex;
        game_mode = 0;
        split_mode = 0;
        iControl = 1;
        g_returned = false;
        bool checked = false;
        const int frames = run(launch_event, 400, [&](int n) {
            if (g_screen_loop != Loopfondo) return;
            // Checked on the first frame of the race's loop only, while the runners are still
            // where Init put them.
            if (!checked) {
                checked = true;
                EXPECT_EQ(current_event, c.current);
                for (int i = 0; i < n_play; ++i) {
                    EXPECT_EQ(fondo.runner_state[i], RS_WAITING) << "slot " << i;
                    EXPECT_EQ(runner_lane[i], lane_order[i]);
                    path* lp = race_state.lane_path[runner_lane[i] - 1];
                    const complex2* b = race_state.runner_body[i];
                    ASSERT_TRUE(lp && b);
                    float x, y, z;
                    lp->get_point(0, &x, &y, &z);
                    // Each runner waits off the track, between 390 and 510 units from the first
                    // point of his lane's path.
                    EXPECT_NEAR(std::hypot(b->x - x, b->z - z), 450.0f, 60.0f) << "slot " << i;
                    EXPECT_EQ(obstacles_passed[i], 3);
                }
                for (int k = 0; k < kBarriers; ++k) EXPECT_EQ(obstacle_model[k] != nullptr, c.barriers);
                // In the 800 m slot 6 begins at -1 and not at 0, although the race test expects it
                // to finish with the same 2 laps as the others.
                EXPECT_EQ(laps_done[6], c.event == 13 ? -1 : 0);
                EXPECT_EQ(race_state.block_models[0], nullptr) << "no blocks";
            }
            // Esc is held back for the first frames so that the checks above see the race before
            // it is abandoned.
            if (n > 5) tap(plat::KEY_ESCAPE);
        }, [] { return g_returned; });
        EXPECT_TRUE(checked);
        EXPECT_LT(frames, 400);
        EXPECT_EQ(fondo.archive, nullptr);
        for (int k = 0; k < kBarriers; ++k) EXPECT_EQ(obstacle_model[k], nullptr);
        EXPECT_EQ(race_state.runner_body[0], nullptr);
    }
}

// The windows of the steeplechase's barriers against the runner's place:
// the near barriers by the distance to their plane, the far ones by x.
TEST_F(DistanceFlow, SteeplechaseWindows) {
    Arcade_Genera_Partida();
    event_mode = 0;
    current_event = 15;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    bool checked = false;
    run(launch_event, 400, [&](int n) {
        if (g_screen_loop != Loopfondo) return;
        if (!checked) {
            checked = true;
            complex2* b = race_state.runner_body[0];
            ASSERT_TRUE(b && obstacle_model[0]);
            // The runner is moved about by hand below, and the race goes on afterwards until Esc
            // ends it, so his place is kept to be put back.
            const float sx = b->x, sz = b->z;
            struct near_case {
                int k;
                float d;  // before the plane
                int player, cpu;
            };
            // Distances either side of each change. The player's window for barriers 0 and 1
            // closes between 129 and 131. The computer's answer for barrier 0 is 1 up to 80, 2
            // from 81 to 199, 1 again from 200.05 to 240, and 0 at 241.
            const near_case nears[] = {{0, 79, 1, 1},   {0, 80, 1, 1},  {0, 81, 1, 2},   {0, 129, 1, 2},
                                       {0, 131, 0, 2},  {0, 199, 0, 2}, {0, 200.05f, 0, 1}, {0, 240, 0, 1},
                                       {0, 241, 0, 0},  {1, 129, 1, 2}, {1, 131, 0, 2},  {1, 241, 0, 0}};
            for (const near_case& c : nears) {
                obstacles_passed[0] = c.k;
                const complex2* o = obstacle_model[c.k];
                // Steps back from the barrier against its normal. With a normal of (1, 0, 0) and d
                // of 79, the runner stands 79 units west of the barrier, in line with it.
                b->x = o->x - obstacle_normal[c.k][0] * c.d;
                b->z = o->z - obstacle_normal[c.k][2] * c.d;
                int k = -1;
                float x = 0;
                EXPECT_EQ(fondo_PlayerJumpWindow(0, &k), c.player) << "barrier " << c.k << " d " << c.d;
                EXPECT_EQ(fondo_CpuJumpWindow(0, &k, &x), c.cpu) << "barrier " << c.k << " d " << c.d;
            }
            struct far_case {
                int k;
                float x;
                int player, cpu;
            };
            // The player's window runs from -4936.91 to -4886.91, 50 units, and the rows just
            // outside must give 0. The computer's reaches 125 further on each side: -4936.91 - 125
            // = -5061.91 and -4886.91 + 125 = -4761.91.
            const far_case fars[] = {{2, -4936.91f, 1, 2}, {2, -4937.5f, 0, 2}, {3, -4886.91f, 1, 2},
                                     {3, -4886.3f, 0, 2},  {4, -4900.0f, 1, 2}, {2, -5061.91f, 0, 2},
                                     {3, -5062.5f, 0, 0},  {3, -4761.91f, 0, 2}, {4, -4761.3f, 0, 0}};
            for (const far_case& c : fars) {
                obstacles_passed[0] = c.k;
                b->x = c.x;
                b->z = 1000.0f;  // whatever the z
                int k = -1;
                float x = 0;
                EXPECT_EQ(fondo_PlayerJumpWindow(0, &k), c.player) << "barrier " << c.k << " x " << c.x;
                EXPECT_EQ(fondo_CpuJumpWindow(0, &k, &x), c.cpu) << "barrier " << c.k << " x " << c.x;
                if (c.player) {
                    // With a count of 4 the barrier reported is still 3, since the opening
                    // stretch's barrier serves both counts.
                    EXPECT_EQ(k, c.k == 4 ? 3 : c.k);
                }
            }
            // Everything goes back as it was, the count to its starting 3, before the race moves
            // the runner again.
            b->x = sx;
            b->z = sz;
            obstacles_passed[0] = 3;
        }
        if (n > 5) tap(plat::KEY_ESCAPE);
    }, [] { return g_returned; });
    EXPECT_TRUE(checked);
}

}  // namespace

namespace {

class DistanceReplay : public DistanceFlow {
protected:
    // The modes are reset before the base teardown, because that runs two more frames, which
    // should not take the game for a replay viewer.
    void TearDown() override {
        replay_mode = 0;
        game_mode = 0;
        DistanceFlow::TearDown();
    }
    std::string replay_file(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return test::slurp(user_dir + name);
    }
    // Replay 0 of `frames` records of eight runners jogging down the home
    // straight, as the race writes them (the running game's block).
    std::string runners_replay(int event, int sex, int frames) {
        Arcade_Genera_Partida();
        team_sex = sex;
        // The vector zeroes its records, so a field not filled in below has a known value in the
        // file.
        std::vector<velocidad_frame> recs(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < kRunners; ++i) {
                recs[f].row[i] = FR_RUN;
                // Each runner is one frame ahead of the previous one within a cycle of nine, so a
                // viewer that mixed up the slots would not show the same values.
                recs[f].frame[i] = static_cast<int16_t>((f + i) % 9);
                recs[f].x[i] = 1000.0f + 15.0f * f;
                recs[f].z[i] = -3500.0f - 120.0f * i;
                recs[f].heading[i] = 1.5708f;
            }
        std::vector<uint8_t> bytes(static_cast<size_t>(frames) * kVelocidadFrameBytes);
        for (int f = 0; f < frames; ++f) race_base_encode(recs[f], bytes.data() + f * kVelocidadFrameBytes);
        EXPECT_EQ(write_replay("3000M OBSTACULOS/ESP/08:10.00", event, 4, bytes.data(), frames,
                               static_cast<int>(kVelocidadFrameBytes)),
                  0);
        // The contents are returned and not just left on disk, so that a case can damage them
        // before writing them back.
        return replay_file(0);
    }
    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // before the index is dropped. Without dropping it, the engine could go on using what it knew
    // of the folder before.
    void write_user_file(const std::string& bytes) const {
        std::filesystem::create_directories(user_dir + "/rep");
        std::ofstream(user_dir + "/rep/rep00000.sav", std::ios::binary) << bytes;
        plat::invalidate_file_index();
    }
};

// What the file says, what game is running when it is launched, and the outcome: whether it plays,
// as which event, with barriers or not, and a text that the log must contain.
struct replay_file_case {
    const char* name;
    int file_event, sex_in_file;
    int game_sex;     // the running game's, when the browser launches
    bool plays;
    int current;      // while the replay plays
    bool barriers;
    const char* logged;
};

// Replay files through the browser's launch: a steeplechase in a woman's
// game is played as the steeplechase, the women's 3000 m as itself, and a
// file that is short, of another event, without frames or with a bad
// record is refused with a log line, nothing left loaded and the game's
// state back.
TEST_F(DistanceReplay, FilesThroughTheBrowsersLaunch) {
    const replay_file_case cases[] = {
        {"steeple_in_a_womans_game", 15, 0, 1, true, 15, true, "es de la prueba 15 y se ve como la 15"},
        {"steeple_in_a_mans_game", 15, 0, 0, true, 15, true, "Initfondo: prueba 15"},
        {"womens_3000", 32, 1, 1, true, 32, false, "Initfondo: prueba 32"},
        {"womens_3000_in_a_mans_game", 32, 1, 0, true, 32, false, "Initfondo: prueba 32"},
        {"800m", 13, 0, 0, true, 13, false, "Initfondo: prueba 13"},
        {"other_event", 13, 0, 0, false, 0, false, "de la prueba 14, no de la 13"},
        {"truncated", 15, 0, 1, false, 0, false, "corta para cabecera"},
        {"no_frames", 15, 0, 1, false, 0, false, "sin imagenes"},
        {"bad_record", 15, 0, 1, false, 0, false, "no es valida"},
        {"missing", 15, 0, 1, false, 0, false, "no se puede abrir"},
    };
    for (const replay_file_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty folder makes the replay written next number 0, the one that the
        // launch asks for.
        std::filesystem::remove_all(user_dir + "/rep");
        std::string f = runners_replay(c.file_event, c.sex_in_file, 6);
        const std::string n = c.name;
        int browse_event = c.file_event;
        if (n == "other_event") {
            // Only the header's event changes, while the browser still asks for 13, so the two
            // disagree.
            file_put32(f, 52, 14);
            browse_event = 13;
        } else if (n == "truncated") {
            // Ten bytes short of where the frames begin, so the header itself is incomplete.
            f.resize(kReplayFramesOffset - 10);
        } else if (n == "no_frames") {
            file_put32(f, 56, 0);
            f.resize(kReplayFramesOffset);
        } else if (n == "bad_record") {
            // The third record's x for slot 3, which is 2 * 128 + 32 + 12 = 300 bytes into the
            // frames. The header and the earlier records stay valid, so the check has to reach
            // this one.
            file_put32(f, kReplayFramesOffset + 2 * 128 + 32 + 4 * 3, 0x7FC00000u);  // a NaN x
        }
        if (n == "missing")
            std::filesystem::remove(user_dir + "/rep/rep00000.sav");
        else
            write_user_file(f);
        // Building the replay changed the game and its sex, so a new game is generated here, after
        // it. Otherwise the case would run with the recording's sex and not with game_sex.
        Arcade_Genera_Partida();
        team_sex = c.game_sex;
        // A replay launch may load its own game block over the running one. The copy shows
        // afterwards whether the records came back unchanged.
        const std::vector<float> records(world_records_men, world_records_men + kEventCount);
        // The log starts empty for each case, so a text left by an earlier case cannot satisfy
        // this one.
        debug_log_restart();
        // the browser's launch
        replay_mode = 1;
        replay_number = 0;
        split_mode = 0;
        event_mode = 1;
        game_mode = 7;
        current_event = browse_event;
        g_returned = false;
        bool viewed = false;
        int current = -1;
        bool barriers = false;
        const int frames = run(launch_event, 300, [&](int) {
            if (g_screen_loop != Loopfondo || g_live) return;
            // Taken on the first frame of the viewer, because leaving it runs the End, which frees
            // the barriers.
            if (!viewed) {
                current = current_event;
                barriers = obstacle_model[0] != nullptr;
            }
            viewed = true;
            leave_viewer();
        }, [] { return g_returned; });
        EXPECT_LT(frames, 300);
        EXPECT_TRUE(g_returned);
        EXPECT_EQ(viewed, c.plays);
        EXPECT_TRUE(logged(c.logged)) << log();
        if (c.plays) {
            EXPECT_EQ(current, c.current);
            EXPECT_EQ(barriers, c.barriers);
        } else {
            // A refusal must log both its own reason and the general rejection.
            EXPECT_TRUE(logged("rechazada")) << log();
        }
        EXPECT_EQ(fondo.archive, nullptr) << "the End freed the archive";
        EXPECT_EQ(race_state.runner_body[0], nullptr);
        EXPECT_EQ(obstacle_model[0], nullptr);
        EXPECT_EQ(team_sex, c.game_sex) << "the game's state comes back";
        for (int e = 0; e < kEventCount; ++e) EXPECT_EQ(world_records_men[e], records[e]) << "event " << e;
    }
}

}  // namespace

namespace {

// A whole steeplechase competition, cut short: once the field runs, every
// runner is given all but one crossing, so the race runs its opening stretch
// over barrier 3 to the line and the results. The scripted player keeps his
// stride and runs into the barrier without jumping: he falls once, gets up
// after the fall's 114 frames past it and is timed. The computers clear it.
TEST_F(DistanceFlow, SteeplechaseOpeningStretchOverABarrier) {
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 15;
    team_sex = 0;
    game_mode = 0;
    split_mode = 0;
    iControl = 1;
    g_returned = false;
    const int budget = 2500;
    std::unique_ptr<plat::Device3D> held;
    bool discarding = false, shot_frame = false, fall_shot = false, cut = false, gun = false;
    auto shoot = [&] {
        if (discarding) held = sys->rend->swap_device(std::move(held));
        discarding = false;
        tap(plat::KEY_F12);
        shot_frame = true;
    };
    // The falls and jumps are counted for the whole race. fall_barrier starts at -1 so that a race
    // without a fall cannot look like one at barrier 0.
    int taps = 0, falls = 0, fall_barrier = -1, got_up = 0, cpu_falls = 0, cpu_jumps = 0, fall_frames = 0;
    float fall_x = 0, up_x = 0;
    int prev_state[kRunners] = {};
    const int frames = run(launch_event, budget, [&](int n) {
        if (!discarding && sys && sys->rend && (shot_frame || n == 0)) {
            held = sys->rend->swap_device(held ? std::move(held) : std::make_unique<DiscardDevice>());
            discarding = true;
        }
        shot_frame = false;
        if (g_screen_loop == Looppodium || g_screen_loop == Loop_ResCarreras) {
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Loopfondo) return;
        if (!g_live) {
            leave_viewer();
            return;
        }
        // The photo finish waits for a key and would use up the frame budget. Returning here also
        // keeps the race keys from being pressed while it is on show.
        if (race_state.photo_finish_shown) {
            if (n % 10 == 0) tap(plat::KEY_SPACE);
            return;
        }
        const int phase = fondo.race_phase;
        gun |= phase == PH_RUNNING;
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        const complex2* b = race_state.runner_body[0];
        for (int i = 0; i < n_play; ++i) {
            const int st = fondo.runner_state[i];
            // Events are counted on the change of state and not per frame, or one fall of 114
            // frames would count as 114 falls.
            if (st != prev_state[i]) {
                if (i == 0 && st == FS_FALL) {
                    ++falls;
                    // Counts of 3 and above all stand for the opening stretch's barrier, as in the
                    // windows test.
                    fall_barrier = std::min(obstacles_passed[0], 3);
                    fall_x = b ? b->x : 0;
                }
                if (i == 0 && prev_state[i] == FS_FALL && st == FS_RUNNING) {
                    ++got_up;
                    up_x = b ? b->x : 0;
                }
                if (i > 0 && st == FS_FALL) ++cpu_falls;
                if (i > 0 && st == FS_JUMP) ++cpu_jumps;
            }
            prev_state[i] = st;
        }
        if (fondo.runner_state[0] == FS_FALL) {
            // Overwritten on each frame of the fall, so what remains is the last film frame seen.
            // Counting from 0, a film of 114 frames ends at 113, the value required below.
            fall_frames = static_cast<int>(race_frame(0));
            if (!fall_shot && fall_frames >= 40) {
                shoot();
                fall_shot = true;
            }
        }
        if (!cut && phase == PH_RUNNING && fondo.runner_state[0] == FS_RUNNING) {
            cut = true;
            // All the runners are set to one lap short together, so the next crossing finishes the
            // race for each and the order stays fair. Waiting until the player is running avoids
            // changing the counts before the start has set them up.
            for (int i = 0; i < n_play; ++i) laps_done[i] = fondo_lap_count() - 1;
        }
        if (phase == PH_SET || phase == PH_RUNNING) {
            const auto press = [this](int code) { tap(code); };
            // Only the run keys are pressed, neither jump nor lane change, which is what makes the
            // player hit the barrier.
            pace_keys(press, cfg_keys_one, 0, stride_p1, resistance_p1, n, taps);
        }
    }, [] { return g_returned; });
    if (discarding) sys->rend->swap_device(std::move(held));
    EXPECT_LT(frames, budget) << "the race never returned";
    EXPECT_TRUE(gun);
    EXPECT_TRUE(cut);
    EXPECT_EQ(fondo.archive, nullptr) << "the End freed the archive";
    EXPECT_EQ(obstacle_model[0], nullptr) << "the End freed the barriers";
    EXPECT_EQ(event_aborted, 0);
    for (int i = 0; i < n_play; ++i) EXPECT_EQ(laps_done[i], fondo_lap_count()) << "slot " << i;
    std::set<int> places;
    for (int i = 0; i < n_play; ++i) places.insert(MiVPartida.e[i].place);
    EXPECT_EQ(static_cast<int>(places.size()), n_play);
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(falls, 1) << "the barrier not jumped";
    EXPECT_EQ(fall_barrier, 3) << "the opening stretch's barrier";
    EXPECT_EQ(got_up, 1) << "back on the run after the fall";
    EXPECT_GE(fall_frames, 113) << "the fall's whole film";
    // The start and end of the fall are compared with the two edges of the player's jump window:
    // he must fall after entering it and get up beyond it, or he would meet the same barrier
    // again.
    EXPECT_GT(fall_x, -4936.91f) << "fell in the barrier's zone";
    EXPECT_GT(up_x, -4886.91f) << "up past the barrier's zone, running east (fell at " << fall_x << ")";
    EXPECT_EQ(cpu_falls, 0);
    // Equal to the number of computers: fewer would mean that one ran through the barrier, and
    // more that one jumped twice.
    EXPECT_EQ(cpu_jumps, n_play - 1) << "every computer clears the barrier";
    EXPECT_GT(MiVPartida.e[0].results[0], 0.0f) << "the player is timed";
    const std::string out = VELMORA_BINARY_DIR "/test-output/distance";
    std::filesystem::create_directories(out);
    // One picture was asked for in this race, so only the first file is copied.
    if (std::filesystem::exists(user_dir + "/SHOOT0.BMP"))
        std::filesystem::copy_file(user_dir + "/SHOOT0.BMP", out + "/steeplechase_fall.BMP",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
