// Whole hurdles races on the real main loop, from pon_prueba to the return
// with a frame budget: a scripted player who runs with the run keys and holds
// the jump key while the band ahead is the clearing one (or never jumps).
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "engine/scene/complex2.h"
#include "events/common/ceremony.h"
#include "events/races/hurdles.h"
#include "events/races/race_state.h"
#include "frontend/race_results.h"
#include "platform/input_scancodes.h"
#include "race_fixture.h"

namespace {

using race_test::RaceFixture;
using race_test::g_returned;
using race_test::launch_event;

struct hurdles_case {
    const char* name;
    int event;
    int sex;
    int split;
    bool jumps;
    int budget;
    float min_s, max_s;  // player 1's time
    bool cpu_plays = false;  // set after the Init, as "USE_CPU" 1 would
};

// Each parameter is one whole race. RaceFixture supplies run() and tap(); this class adds only the
// set-up flag for the shots and the copying of the pictures.
class HurdlesFlow : public RaceFixture, public ::testing::WithParamInterface<hurdles_case> {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        event_test::shots_only_3d = true;
    }
    // Copies whichever of SHOOT0.BMP to SHOOT7.BMP exist in the user directory to the build's
    // test-output/hurdles. The case name goes in front, so the cases don't overwrite each other's
    // pictures, while a rerun replaces its own.
    void keep_hurdle_shots(const std::string& prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/hurdles";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 8; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            const std::string from = user_dir + "/" + name;
            if (std::filesystem::exists(from))
                std::filesystem::copy_file(from, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
};

// Event 3 is the short race; the other branch serves event 4, the only other one in k_cases. A
// result of 2 is the player's cue to press the jump key.
int band(int slot) { return current_event == 3 ? vallas_JumpWindowShort(slot) : vallas_JumpWindow400(slot); }

TEST_P(HurdlesFlow, RunsToTheReturn) {
    const hurdles_case& c = GetParam();
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = c.event;
    team_sex = c.sex;
    game_mode = 0;
    split_mode = c.split;
    iControl = 1;  // keyboard: the run keys alternate, the jump is key slot 4
    g_returned = false;

    bool gun = false, stumbled = false, over_hurdle_shot = false, down_shot = false, set_shot = false;
    int taps = 0, cpu_jumps_past_last = 0, player_clearances = 0, prev_state = 0;
    // Refreshed on each live race frame outside the photo finish. The checks after the return read
    // this last copy, so they don't depend on what the End leaves in hurdle_down.
    int down_at_end[kHurdles][kHurdleColumns] = {};
    const int frames = run(launch_event, c.budget, [&](int n) {
        // The podium and the results screen get an Escape on every fourth frame and nothing else;
        // the early return keeps their frames away from the race code below.
        if (g_screen_loop == Looppodium || g_screen_loop == Loop_ResCarreras) {
            if (n % 4 == 0) tap(plat::KEY_ESCAPE);
            return;
        }
        if (g_screen_loop != Loopvallas) return;
        // Repeated on each frame of the race loop because the Init runs inside run(), so the flag
        // can't be set before it. It is cleared after the run, or the next race would inherit it.
        if (c.cpu_plays) g_cpu_plays = 1;
        if (!g_live) {
            leave_viewer();
            return;
        }
        if (race_state.photo_finish_shown) {  // the photo-finish still: Space leaves it
            if (n % 10 == 0) tap(plat::KEY_SPACE);
            return;
        }
        const int phase = vallas.race_phase;
        gun |= phase == PH_RUNNING;
        std::copy(&hurdle_down[0][0], &hurdle_down[0][0] + kHurdles * kHurdleColumns, &down_at_end[0][0]);
        if (phase == PH_PRESENTATION && n % 10 == 5) tap(cfg_keys_one[4]);
        const int st = vallas.runner_state[0];
        stumbled |= st == HS_HIT || st == HS_FALL;
        // Counts the change into HS_JUMP, not the frames spent in it, so a jump that lasts many
        // frames counts once.
        if (st == HS_JUMP && prev_state != HS_JUMP) ++player_clearances;
        prev_state = st;
        // The passed count rests at 9, so 9 alone also fits a runner still in front of the last
        // hurdle. Comparing x with that hurdle separates the two, and a frame below 1 limits the
        // count to the start of a jump.
        for (int i = 1; i < n_play; ++i)
            if (vallas.runner_state[i] == HS_JUMP && race_state.runner_body[i] && current_event == 4 &&
                hurdles_passed[i] == 9 && race_frame(i) < 1.0f) {
                // a jump that starts with the last hurdle behind
                const complex2* h = hurdle_model[9][lane_order[i] - 1];
                if (h && race_state.runner_body[i]->x > h->x) ++cpu_jumps_past_last;
            }
        if (phase == PH_RUNNING && n % 2 == 0) {
            // The run keys are slots 2 and 3 and have to alternate. The parity of taps flips with
            // each press; for player 2 the even frame number halved does the same: frame 100 gives
            // slot 2, frame 102 gives slot 3.
            tap(cfg_keys_one[2 + taps++ % 2]);
            if (split_mode) tap(cfg_keys_two[2 + (n / 2) % 2]);
        }
        if (c.jumps && phase == PH_RUNNING && st == HS_RUNNING && band(0) == 2) tap(cfg_keys_one[4]);
        if (split_mode && c.jumps && phase == PH_RUNNING && vallas.runner_state[1] == HS_RUNNING && band(1) == 2)
            tap(cfg_keys_two[4]);
        // the shots: set in the blocks, over a hurdle, a hurdle lying
        if (!set_shot && phase == PH_SET && race_state.phase_timer < 1000 && race_state.phase_timer > 0) {
            // The else chain sends at most one shot key per frame, and each flag allows its kind
            // of shot once per race.
            tap(plat::KEY_F12);
            set_shot = true;
        } else if (!over_hurdle_shot && st == HS_JUMP && race_frame(0) >= 6 && !c.cpu_plays) {
            tap(plat::KEY_F12);
            over_hurdle_shot = true;
        } else if (!down_shot && st == HS_HIT && race_frame(0) >= 20) {
            tap(plat::KEY_F12);
            down_shot = true;
        }
    }, [] { return g_returned; });
    g_cpu_plays = 0;
    // Only a race that used up its budget builds this text, which shows where each runner got
    // stuck. A slot without a body prints x as 0.
    if (frames >= c.budget) {
        std::string why = "phase " + std::to_string(vallas.race_phase) + " arrived " + std::to_string(race_state.step_count);
        for (int i = 0; i < n_play; ++i) {
            const complex2* b = race_state.runner_body[i];
            why += "\n slot " + std::to_string(i) + " state " + std::to_string(vallas.runner_state[i]) + " row " +
                   std::to_string(race_row(i)) + " x " + std::to_string(b ? b->x : 0.0f) + " speed " +
                   std::to_string(runner_speed[i]) + " passed " + std::to_string(hurdles_passed[i]);
        }
        ADD_FAILURE() << why;
    }
    EXPECT_LT(frames, c.budget) << "the race never returned";
    EXPECT_TRUE(gun);
    EXPECT_EQ(vallas.archive, nullptr) << "the End freed the archive";
    EXPECT_EQ(hurdle_upright[0][0], nullptr) << "the End freed the hurdles";
    EXPECT_EQ(event_aborted, 0);
    // The set drops duplicates, so a size of n_play means that no two runners share a place. Its
    // first element is the smallest, which must be 1.
    std::set<int> places;
    for (int i = 0; i < n_play; ++i) places.insert(MiVPartida.e[i].place);
    EXPECT_EQ(static_cast<int>(places.size()), n_play);
    EXPECT_EQ(*places.begin(), 1);
    const float t = MiVPartida.e[0].results[0] / 1000.0f;  // milliseconds
    EXPECT_GE(t, c.min_s);
    EXPECT_LE(t, c.max_s);
    EXPECT_GE(MiVPartida.e[0].start_reaction, 0.0f);
    EXPECT_LE(MiVPartida.e[0].start_reaction, 900.0f);
    // the computers clear every hurdle: nothing down outside the players' columns
    const int own = current_event == 3 ? 8 - lane_order[0] : lane_order[0] - 1;
    // The short race numbers its columns against the lanes and the 400 m with them: lane 1 is
    // column 7 in event 3 and column 0 in event 4. This second column is exempt only in split
    // mode; otherwise slot 1 is a computer, whose hurdles must stand.
    const int own2 = current_event == 3 ? 8 - lane_order[1] : lane_order[1] - 1;
    int own_down = 0;
    for (int n = 0; n < kHurdles; ++n)
        for (int col = 0; col < kHurdleColumns; ++col) {
            if (col == own) own_down += down_at_end[n][col];
            else if (!(split_mode && col == own2)) {
                EXPECT_EQ(down_at_end[n][col], 0) << "hurdle " << n << " column " << col;
            }
        }
    if (c.cpu_plays) {
        EXPECT_EQ(own_down, 0) << "the computer clears every hurdle";
        for (int i = 0; i < n_play; ++i) EXPECT_GT(MiVPartida.e[i].results[0], 0.0f) << "slot " << i;
    } else if (c.jumps) {
        EXPECT_EQ(own_down, 0) << "a player who jumps in the band clears every hurdle";
        EXPECT_GE(player_clearances, kHurdles);
    } else {
        EXPECT_EQ(own_down, kHurdles) << "a player who never jumps knocks every hurdle down";
        EXPECT_TRUE(stumbled);
    }
    EXPECT_EQ(cpu_jumps_past_last, 0);
    if (split_mode) {
        const float t2 = MiVPartida.e[1].results[0] / 1000.0f;
        EXPECT_GE(t2, c.min_s) << "player 2 ran";
        EXPECT_LE(t2, c.max_s);
        int down2 = 0;
        for (int n = 0; n < kHurdles; ++n) down2 += down_at_end[n][own2];
        EXPECT_EQ(down2, 0) << "player 2 cleared his hurdles";
    }
    if (c.event == 4) {
        if (c.jumps) {
            EXPECT_EQ(log().find("Colision con la valla"), std::string::npos);
        }
    }
    // The checks above are EXPECTs, which don't end the test, so the pictures are kept for a
    // failed race too.
    keep_hurdle_shots(c.name);
}

// The budget is in frames and the two limits are in seconds. The men's runner who never jumps gets
// 500 frames and 15 seconds more than the one who jumps, since every stumble costs him speed.
const hurdles_case k_cases[] = {
    {"men_110_jumps", 3, 0, 0, true, 3000, 12.0f, 15.0f},
    {"men_110_never_jumps", 3, 0, 0, false, 3500, 13.0f, 30.0f},
    {"women_100_jumps", 3, 1, 0, true, 3000, 11.0f, 16.0f},
    {"hurdles_400_jumps", 4, 0, 0, true, 5000, 45.0f, 60.0f},
    {"women_100_split", 3, 1, 1, true, 3000, 11.0f, 16.0f},
    // the speed steps count only in the player's drive and stumbles then: a slow race
    {"hurdles_400_cpu_plays", 4, 0, 0, false, 5000, 45.0f, 120.0f, true},
};

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Races, HurdlesFlow, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<hurdles_case>& i) { return std::string(i.param.name); });

}  // namespace
