// The long jump played headless from pon_prueba: a scripted player taps the
// run keys and times the angle key by the event's state and the athlete's x;
// three attempts (a good jump, an overrun foul, a weak jump), the standings,
// the reaction, the replay file of the leading attempt, then the same replay
// in the viewer. Every run has a frame budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "attempt_flow.h"
#include "event_fixture.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/attempts/long_jump.h"
#include "events/common/event_launch.h"
#include "events/common/menu_session.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/config.h"
#include "frontend/generation.h"
#include "engine/menu/menu.h"
#include "frontend/results_saltos.h"
#include "platform/input.h"
#include "tools/mkdata/long_jump.h"

namespace {

constexpr int kEsc = 0x01, kF12 = 0x58, kRunA = 0x1E, kRunB = 0x1F, kAngle = 0x20;
const float k_cpu_marks[7] = {7.60f, 7.10f, 6.80f, 7.35f, 7.10f, 6.95f, 7.50f};

struct flow_seen {
    bool final_reached = false;
    bool in_event = false;
    float x_at_landing[4] = {};
    bool landed[4] = {};
    float power_at_takeoff[4] = {};
    bool reached_foul_fall[4] = {};
    bool standings_after[4] = {};
    bool reaction = false;
    int states = 0;  // bit per state seen
    int shots_requested = 0;
    std::vector<uint8_t> buffer_after_first;
    int frames_after_first = 0;
    // replay
    int viewer_frames = 0;
    bool viewer_in_order = true;
    bool viewer_matches = true;
    int last_cnt = -1;
    // the results screen
    bool results_seen = false;
    res_row rows[8];
    int results_frames = 0;
};
flow_seen g_flow;

struct driver {
    int frame = 0;
    int angle_hold = -1;   // frames the angle key has been held in this attempt
    bool angle_done = false;
    int taps = 0;
    int prev_attempt = 0;
    int prev_state = -1;
    bool podium_seen = false;
};
driver g_drive;

// The computer competitors' marks are known before the event starts.
int init_with_known_marks() {
    attempt_flow::seed_cpu_marks(k_cpu_marks, 5.0f);
    return saltol::InitSaltoL();
}

// Keys held before the next frame, chosen from what the event shows now.
void drive_live() {
    ++g_drive.frame;
    plat::input_reset();
    const bool in_event = g_screen_loop == attempt_loop && g_scene.athlete;
    g_flow.in_event = in_event;
    iControl = 1;
    cfg_keys_one[2] = kRunA;
    cfg_keys_one[3] = kRunB;
    cfg_keys_one[4] = kAngle;
    if (g_screen_loop == Loop_ResSaltos) {
        if (!g_screen_ready) return;  // the page's curtain
        ++g_flow.results_frames;
        if (g_flow.results_frames == 3) plat::input_on_key(88, true);  // F12: the page's screenshot
        if (g_flow.results_frames == 8) plat::input_on_key(0x1C, true);  // Enter
        return;
    }
    if (!in_event) {
        // the podium: a fresh Esc now and then
        if (g_drive.frame % 4 == 0) plat::input_on_key(kEsc, true);
        return;
    }
    if (g_attempt != g_drive.prev_attempt) {
        g_drive.prev_attempt = g_attempt;
        g_drive.angle_hold = -1;
        g_drive.angle_done = false;
        g_drive.taps = 0;
    }
    const int s = g_attempt_state;
    const float x = g_scene.athlete->x;
    g_flow.states |= 1 << s;
    if (s >= 3 && s <= 6) {
        const int limit = g_attempt == 3 ? 4 : 1000;
        if (g_drive.taps < limit) {
            plat::input_on_key(g_drive.frame % 2 ? kRunA : kRunB, true);
            ++g_drive.taps;
        }
    }
    if (s == 6 && g_attempt != 2 && !g_drive.angle_done && x > 1180.0f) {
        if (++g_drive.angle_hold <= 20)
            plat::input_on_key(kAngle, true);
        else
            g_drive.angle_done = true;
    }
    if (g_attempt == 1 && s == 8 && static_cast<int>(g_scene.athlete->frame) == 60 && g_flow.shots_requested == 0) {
        plat::input_on_key(kF12, true);
        ++g_flow.shots_requested;
    }
    if (g_attempt == 1 && s == 9 && g_flow.shots_requested == 1) {
        plat::input_on_key(kF12, true);  // the standings, before the attempt is closed
        ++g_flow.shots_requested;
        return;
    }
    if ((s == 9 || s == 11) && g_drive.frame % 2 == 0) plat::input_on_key(kRunA, true);
}

// What the frame just run shows.
void observe_live() {
    if (g_screen_loop == Loop_ResSaltos) {
        g_flow.results_seen = true;
        std::memcpy(g_flow.rows, field_results_widgets().rows, sizeof g_flow.rows);
    }
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    const int a = g_attempt;
    const int s = g_attempt_state;
    if (a >= 1 && a <= 3) {
        if (s == 8 && static_cast<int>(g_scene.athlete->frame) == 50 && !g_flow.landed[a]) {
            g_flow.landed[a] = true;
            g_flow.x_at_landing[a] = g_scene.athlete->x;
        }
        if ((s == 7 || s == 8 || s == 10) && g_flow.power_at_takeoff[a] == 0) g_flow.power_at_takeoff[a] = g_fuerza;
        if (s == 10) g_flow.reached_foul_fall[a] = true;
        if (s == 9 && g_scene.spr_standings >= 0) g_flow.standings_after[a] = true;
        if (s == 11) g_flow.reaction = true;
        if (a == 1 && s == 9 && g_flow.frames_after_first == 0) {
            g_flow.frames_after_first = g_num_frames;
            g_flow.buffer_after_first.assign(g_frame_buffer.begin(),
                                             g_frame_buffer.begin() + static_cast<long>(g_num_frames) * 36);
        }
    }
}

void observe_replay() {
    const int c = attempt_flow::viewer_record();
    if (c < 0) return;
    ++g_flow.viewer_frames;
    if (c < g_flow.last_cnt || c > g_flow.last_cnt + 1) g_flow.viewer_in_order = false;
    g_flow.last_cnt = c;
    const saltol::SaltoL_frame r = saltol::read_frame(g_frame_buffer.data() + static_cast<size_t>(c) * 36);
    const complex2& a = *g_scene.athlete;
    const bool same = a.current_anim == r.anim && static_cast<int>(a.frame) == r.frame && a.x == r.x && a.z == r.z &&
                      (saltol::g_splash->visible != 0) == (r.splash_visible != 0) &&
                      (saltol::g_trough->visible != 0) == (r.mark_visible != 0) &&
                      (!r.mark_visible || saltol::g_trough->x == r.mark_x);
    if (!same) g_flow.viewer_matches = false;
}

// A kept screenshot (24-bit, bottom row first) read back for pixel checks.
struct shot {
    int width = 0, height = 0;
    std::vector<uint8_t> file;
    explicit shot(const std::string& path) : file(testutil::read_host(path)) {
        if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return;
        int32_t w, h;
        std::memcpy(&w, file.data() + 18, 4);
        std::memcpy(&h, file.data() + 22, 4);
        if (w > 0 && h > 0 && file.size() >= 54 + static_cast<size_t>(w) * h * 3) width = w, height = h;
    }
    // The pixel as r, g, b.
    void at(int x, int y, int rgb[3]) const {
        const uint8_t* p = file.data() + 54 + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
    }
    int brightness(int x, int y) const {
        int c[3];
        at(x, y, c);
        return c[0] + c[1] + c[2];
    }
    bool sand(int x, int y) const {
        int c[3];
        at(x, y, c);
        return c[0] > 150 && c[0] >= c[1] && c[1] > c[2] + 20 && c[0] > c[2] + 50;
    }
};

// The HUD's bands darken the scene behind them: a point on each band is at
// most two thirds as bright as the scene just above and below it. The power bar and the angle
// panel are drawn where they belong.
void expect_hud(const shot& s) {
    struct probe {
        int x, y, above, below;
    } bands[] = {{230, 28, 8, 46}, {100, 457, 441, 475}, {630, 28, 6, 46}, {630, 78, 56, 100}};
    for (const probe& b : bands) {
        const int band = s.brightness(b.x, b.y);
        EXPECT_LT(3 * band, 2 * s.brightness(b.x, b.above)) << "band at " << b.x << ", " << b.y;
        EXPECT_LT(3 * band, 2 * s.brightness(b.x, b.below)) << "band at " << b.x << ", " << b.y;
    }
    int c[3];
    s.at(612, 395, c);  // the power bar's green foot
    EXPECT_GT(c[1], 150);
    EXPECT_LT(c[0], 100);
    s.at(612, 270, c);  // and its red head
    EXPECT_GT(c[0], 150);
    EXPECT_LT(c[1], 100);
    s.at(560, 410, c);  // the angle panel
    EXPECT_LT(c[0], 80);
    EXPECT_GT(c[2], c[0]);
}

class LongJumpFlow : public attempt_flow::AttemptFlow {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        g_flow = flow_seen{};
        g_drive = driver{};
        start_competition(5, init_with_known_marks);
    }
    int run(int budget, void (*before)(), void (*after)()) {
        return attempt_flow::run_to_final(&g_flow.final_reached, budget, before, after);
    }
};

TEST_F(LongJumpFlow, CompetitionThreeAttemptsThenItsReplay) {
    game_mode = 0;
    event_mode = 1;
    current_event = 5;
    team_sex = 0;
    world_records_men[5] = 9.50f;
    ASSERT_LT(run(6000, drive_live, observe_live), 6000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_flow.final_reached);
    const team_record& me = MiVPartida.e[0];
    // attempt 1: a good jump from behind the line
    ASSERT_TRUE(g_flow.landed[1]);
    EXPECT_NEAR(me.results[1], (g_flow.x_at_landing[1] - 2014.0f) * 0.01f, 0.02f);
    EXPECT_GT(me.results[1], 7.7f);
    EXPECT_LT(me.results[1], 8.8f);
    // attempt 2: the overrun
    EXPECT_EQ(me.results[2], 0.0f);
    EXPECT_TRUE(g_flow.reached_foul_fall[2]);
    // attempt 3: few taps, a weak jump below every computer mark
    EXPECT_GT(me.results[3], 0.0f);
    EXPECT_LT(me.results[3], 6.8f);
    EXPECT_LT(g_flow.power_at_takeoff[3], g_flow.power_at_takeoff[1]);
    std::printf("marks %.2f %.2f %.2f power %.2f %.2f\n", me.results[1], me.results[2], me.results[3],
                g_flow.power_at_takeoff[1], g_flow.power_at_takeoff[3]);
    EXPECT_TRUE(g_flow.standings_after[1]);
    EXPECT_TRUE(g_flow.standings_after[2]);
    EXPECT_TRUE(g_flow.reaction);
    EXPECT_NE(log().find("vale nuevo mivpart:"), std::string::npos);
    EXPECT_NE(log().find("ganar1b.o3d"), std::string::npos);

    // places by best attempt
    EXPECT_EQ(me.place, 1);
    bool seen[9] = {};
    for (int i = 0; i < 8; ++i) {
        const int p = MiVPartida.e[i].place;
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 8);
        EXPECT_FALSE(seen[p]);
        seen[p] = true;
    }
    EXPECT_EQ(MiVPartida.e[1].place, 2);  // 7.60
    EXPECT_EQ(MiVPartida.e[7].place, 3);  // 7.50
    EXPECT_LT(MiVPartida.e[2].place, MiVPartida.e[5].place);  // equal 7.10: the lower index first

    // the leading attempt's replay, and only that one
    const std::vector<uint8_t> f = testutil::read_host(replay_file(0));
    ASSERT_GE(f.size(), kReplayFramesOffset);
    EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
    char title[53] = {};
    std::memcpy(title, f.data(), 52);
    char expected[160];
    std::snprintf(expected, sizeof expected, "SALTO DE LONGITUD/%s/%.2fm", me.name, static_cast<double>(me.results[1]));
    expected[51] = 0;
    EXPECT_STREQ(title, expected);
    int32_t event, count, venue;
    std::memcpy(&event, f.data() + 52, 4);
    std::memcpy(&count, f.data() + 56, 4);
    std::memcpy(&venue, f.data() + 60, 4);
    EXPECT_EQ(event, 5);
    EXPECT_EQ(count, g_flow.frames_after_first);
    ASSERT_EQ(f.size(), kReplayFramesOffset + static_cast<size_t>(count) * 36);
    EXPECT_EQ(std::memcmp(f.data() + kReplayFramesOffset, g_flow.buffer_after_first.data(),
                          g_flow.buffer_after_first.size()),
              0);

    // the results screen: eight rows by place, the player's green with the foul word
    ASSERT_TRUE(g_flow.results_seen);
    bool placed[8] = {};
    for (int i = 0; i < 8; ++i) {
        const res_row& r = g_flow.rows[i];
        ASSERT_TRUE(r.used) << i;
        EXPECT_EQ(std::atoi(r.place), i + 1);
        ASSERT_GE(r.competitor, 0);
        EXPECT_FALSE(placed[r.competitor]);
        placed[r.competitor] = true;
        EXPECT_EQ(r.green, r.competitor == 0 ? 1 : 0);
        EXPECT_EQ(MiVPartida.e[r.competitor].place, i + 1);
    }
    EXPECT_EQ(g_flow.rows[0].competitor, 0);
    EXPECT_STREQ(g_flow.rows[0].marks[1], "NULO");
    char m1[16];
    std::snprintf(m1, sizeof m1, "%.2f", static_cast<double>(me.results[1]));
    EXPECT_STREQ(g_flow.rows[0].marks[0], m1);
    EXPECT_STREQ(g_flow.rows[1].marks[1], "7.60");

    // the replay in the viewer: nothing is booked, every frame shows its record
    const competition_state before = MiVPartida;
    const float best_before = MiVPartida.best_marks[5];
    g_flow = flow_seen{};
    g_drive = driver{};
    const int n = run_viewer(&g_flow.final_reached, count + 400, observe_replay);
    EXPECT_LT(n, count + 400);
    EXPECT_TRUE(g_flow.final_reached);
    EXPECT_TRUE(g_flow.viewer_in_order);
    EXPECT_TRUE(g_flow.viewer_matches);
    EXPECT_EQ(g_flow.last_cnt, count - 1);
    EXPECT_GE(g_flow.viewer_frames, count);
    EXPECT_LT(attempt_flow::g_viewer_drive.pump_calls, 100);
    EXPECT_FLOAT_EQ(MiVPartida.best_marks[5], best_before);
    EXPECT_EQ(std::memcmp(before.medals, MiVPartida.medals, sizeof before.medals), 0);
    EXPECT_FALSE(std::filesystem::exists(replay_file(1)));
    replay_mode = 0;

    ASSERT_NO_FATAL_FAILURE(keep_shots("long_jump", {"landing.bmp", "standings.bmp", "results.bmp"}));
    // The landing as camera 15 shows it, looking back from beyond the
    // athlete: the HUD over the scene, and the sand of the pit below the
    // centre, round the athlete's legs.
    const shot landing(user_dir + "/SHOOT0.BMP");
    ASSERT_EQ(landing.width, 640);
    ASSERT_EQ(landing.height, 480);
    expect_hud(landing);
    int sand = 0, all = 0;
    for (int y = 300; y < 390; ++y)
        for (int x = 220; x < 420; ++x, ++all) sand += landing.sand(x, y);
    EXPECT_GT(sand * 10, all * 7) << sand << " of " << all << " pixels below the centre are sand";
    expect_hud(shot(user_dir + "/SHOOT1.BMP"));  // the standings
}

}  // namespace

namespace {

void nothing() {}

// Esc now and then once the replay's viewer runs.
void esc_in_viewer() {
    plat::input_reset();
    if (g_screen_loop == attempt_loop && !g_live && g_frame_count % 4 == 0) plat::input_on_key(kEsc, true);
}

void put_float(std::vector<uint8_t>& frames, size_t at, float v) { std::memcpy(frames.data() + at, &v, 4); }

TEST_F(LongJumpFlow, ReplaysThatCannotBePlayedAreRefused) {
    std::vector<uint8_t> frames(36 * 10, 0);
    const int other_event = write_replay("LANZAMIENTO DE PESO/X/1.00m", 9, 1, frames.data(), 10, 36);
    const int empty = write_replay("SALTO DE LONGITUD/X/1.00m", 5, 1, frames.data(), 0, 36);
    const int hall = write_replay("SALTO DE LONGITUD/X/1.00m", 5, 11, frames.data(), 10, 36);
    std::vector<uint8_t> bad = frames;
    put_float(bad, 36 * 3 + 4, std::nanf(""));  // record 3's x
    const int nan_x = write_replay("SALTO DE LONGITUD/X/1.00m", 5, 1, bad.data(), 10, 36);
    bad = frames;
    put_float(bad, 36 * 5 + 32, 1e30f);  // record 5's mark z
    const int far_mark = write_replay("SALTO DE LONGITUD/X/1.00m", 5, 1, bad.data(), 10, 36);
    // Replays whose jumper names a model and a skin that exist nowhere, or a
    // model that is no archive: the athlete check puts the first model or
    // the country's skin in their place and the replay plays.
    const competition_state kept = MiVPartida;
    auto name_all = [](const char* model, const char* skin) {
        for (team_record& t : MiVPartida.e)
            for (athlete_record& a : t.p) {
                std::snprintf(a.model, sizeof a.model, "%s", model);
                std::snprintf(a.skin, sizeof a.skin, "%s", skin);
            }
    };
    name_all("models\\nadie9.dat", "h99_9.bmp");
    const int nowhere = write_replay("SALTO DE LONGITUD/X/1.00m", 5, 1, frames.data(), 10, 36);
    std::ofstream(user_dir + "/setup.ini") << "[GLOBAL]\r\nCONTROL=1\r\n";
    name_all("setup.ini", "h01_1.bmp");
    const int not_archive = write_replay("SALTO DE LONGITUD/X/1.00m", 5, 1, frames.data(), 10, 36);
    MiVPartida = kept;
    for (int n : {other_event, empty, hall, nan_x, far_mark, nowhere, not_archive}) ASSERT_GE(n, 0);
    struct c {
        const char* name;
        int number;
        bool plays;
        const char* logged;
    } cases[] = {{"another event's replay", other_event, false, "no valida para"},
                 {"no frames", empty, false, "no valida para"},
                 {"a missing file", 77, false, "no valida para"},
                 {"the weightlifting hall", hall, false, "no valida para"},
                 {"a NaN position", nan_x, false, "la imagen 3 no es valida"},
                 {"a mark 1e30 away", far_mark, false, "la imagen 5 no es valida"},
                 {"a model and a skin that exist nowhere", nowhere, true, "la piel \"h99_9.bmp\" no existe"},
                 {"a model that is no archive", not_archive, true, "el modelo \"setup.ini\" no existe"}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        debug_log_restart();
        MiVPartida.best_marks[5] = 0;
        game_mode = 7;
        current_event = 5;
        replay_mode = 1;
        replay_number = k.number;
        g_flow = flow_seen{};
        ASSERT_LT(run(300, k.plays ? esc_in_viewer : nothing, nothing), 300);
        EXPECT_NE(log().find(k.logged), std::string::npos) << log();
        EXPECT_TRUE(g_flow.final_reached);
        EXPECT_EQ(MiVPartida.best_marks[5], 0.0f);
        if (k.plays) {
            EXPECT_NE(log().find("InitSaltoL P15"), std::string::npos) << "the replay was not played";
            EXPECT_NE(log().find("no existe: se toma"), std::string::npos);
        } else {
            EXPECT_NE(log().find("no valida para"), std::string::npos) << "the long jump never saw the replay";
            EXPECT_EQ(log().find("InitSaltoL P15"), std::string::npos) << "a replay that cannot be played was played";
        }
    }
    replay_mode = 0;
}


// A world record on the third attempt, after the reaction, with marks
// 7.00, 7.00 and 8.95 against a record of 8.80.
struct record_run {
    int angle_hold[4] = {};
    bool reaction = false;
    bool viewer = false;
    bool viewer_pictures = false;
    int viewer_frames = 0;
    bool esc_sent = false;
} g_rec;

const float k_record_marks[4] = {0, 7.00f, 7.00f, 8.95f};

bool shown(int sprite) {
    return sprite >= 0 && sprite < sys->MAX_SPRITES && (sys->sprites[sprite].state & 3) == 3;
}

void drive_record() {
    drive_live();
    if (g_screen_loop != attempt_loop || !g_scene.athlete) return;
    const int s = g_attempt_state;
    // attempt 2 takes off too, instead of running through the board
    if (g_live && s == 6 && g_attempt == 2 && g_scene.athlete->x > 1180.0f && ++g_rec.angle_hold[2] <= 20)
        plat::input_on_key(kAngle, true);
    // the marks of the row, once each jump has landed
    if (g_live && s == 8 && g_scene.athlete->frame > 55 && g_attempt >= 1 && g_attempt <= 3)
        MiVPartida.e[0].results[g_attempt] = k_record_marks[g_attempt];
    if (!g_live && g_record_view && g_rec.viewer_frames >= 10 && !g_rec.esc_sent) {
        plat::input_reset();
        plat::input_on_key(kEsc, true);
        g_rec.esc_sent = true;
    }
}

void observe_record() {
    if (g_screen_loop != attempt_loop) return;
    if (g_attempt_state == 11 && g_live) g_rec.reaction = true;
    if (!g_live && g_record_view) {
        g_rec.viewer = true;
        ++g_rec.viewer_frames;
        g_rec.viewer_pictures = shown(g_viewer.bar_sprite) && shown(g_viewer.cursor_sprite) &&
                                shown(g_viewer.pause_sprite) && g_viewer.banner_item >= 0;
    }
}

TEST_F(LongJumpFlow, RecordOnTheThirdAttemptAfterTheReactionSurvivesEsc) {
    game_mode = 0;
    event_mode = 1;
    current_event = 5;
    team_sex = 0;
    world_records_men[5] = 8.80f;
    MiVPartida.best_marks[5] = 0;
    for (int& m : MiVPartida.medals[5]) m = 0;
    g_rec = record_run{};
    ASSERT_LT(run(8000, drive_record, observe_record), 8000) << "the event waited for a frame that never came";
    ASSERT_TRUE(g_flow.final_reached);
    EXPECT_TRUE(g_rec.reaction) << "the third attempt had no reaction";
    ASSERT_TRUE(g_rec.viewer) << "no record viewer after the third attempt";
    EXPECT_TRUE(g_rec.viewer_pictures) << "the record viewer opened without its bar, cursor, pause sign or banner";
    EXPECT_TRUE(g_rec.esc_sent);
    EXPECT_EQ(MiVPartida.e[0].results[3], 8.95f);
    // Esc in the record viewer leaves with the attempts booked
    EXPECT_EQ(world_records_men[5], 8.95f) << "the record was lost";
    EXPECT_EQ(MiVPartida.best_marks[5], 8.95f) << "the best mark was lost";
    EXPECT_EQ(MiVPartida.medals[5][0], 1) << "the gold was lost";
    EXPECT_NE(log().find("salida del visor del record"), std::string::npos);
}

}  // namespace
