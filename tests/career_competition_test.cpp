// A career competition with the real events: a women's career made on the
// creator page, an entered class-0 competition reached by the day clock at
// double speed, then the heptathlon from a test screen standing for the
// manager page. The 200 m and the long jump run with eight competitors; the
// other five events are taken out of the game for the run, so the series
// steps over them, and after each event the standings carry the formula's
// points. The events draw through a device that discards the triangles. Frame budget; screenshots in
// build/test-output/career/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <fstream>
#include <vector>

#include "event_fixture.h"
#include "engine/core/sys.h"
#include "engine/render/renderer.h"
#include "engine/scene/complex2.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_state.h"
#include "events/races/race_state.h"
#include "events/races/sprint.h"
#include "freeplay_fixture.h"
#include "frontend/career.h"
#include "frontend/career_creator.h"
#include "frontend/combined_events.h"
#include "frontend/race_results.h"
#include "frontend/results_saltos.h"
#include "events/common/ceremony.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "game/career.h"
#include "platform/input.h"
#include "platform/input_scancodes.h"

namespace {

constexpr int kEsc = 0x01, kF12 = 0x58;

class CareerCompetition : public test::FreePlayFixture {
protected:
    void TearDown() override {
        game_mode = 0;
        event_mode = 0;
        current_event = 0;
        team_sex = 0;
        medal_code = 0;
        fatigue_warning = 0;
        for (int32_t& f : hidden_flags) f = 0;
        career = career_block{};
        competition_step = -1;
        creator_keep = bCargado = 0;
        FreePlayFixture::TearDown();
    }
};

// Leaves in `event_inits` only the given events for the life of the guard.
struct only_events_in_game {
    screen_init_fn held[kEventTableSize];
    explicit only_events_in_game(std::initializer_list<int> keep) {
        std::copy(std::begin(event_inits), std::end(event_inits), std::begin(held));
        for (int e = 0; e < kEventTableSize; ++e)
            if (std::find(keep.begin(), keep.end(), e) == keep.end()) event_inits[e] = nullptr;
    }
    ~only_events_in_game() { std::copy(std::begin(held), std::end(held), std::begin(event_inits)); }
};

struct standings_seen {
    int event;
    std::vector<standings_row> rows;
    int points[kTeamCount], totals[kTeamCount], expected[kTeamCount];
};

// The driver presses the keys of the settings as they stand on each frame:
// every event's End reads the saved configuration again, so keys set only in
// memory before the first event are gone in the second.
TEST_F(CareerCompetition, AWomensCompetitionDayRunsTheEventsInTheGame) {
    game_mode = 1;
    creator_keep = bCargado = 0;
    career = career_block{};
    GOpenMenu();
    open(Init_Creador);
    ASSERT_TRUE(settle());
    click_widget(creator_widgets().women);
    click_widget(creator_widgets().go);
    for (int i = 0; i < 30 && count_in_log("Init_Atletas") == 0; ++i) step();
    ASSERT_EQ(count_in_log("Init_Atletas"), 1);
    ASSERT_EQ(team_sex, 1);
    end_running_screen();
    GEndMenu();

    // Enter the class-0 competition of 15 January and run the clock to it.
    int slot_index = -1;
    for (int s = 0; s < kMonthSlots && slot_index < 0; ++s) {
        const int c = career.month_slots[0][s];
        if (c >= 0 && career.calendar[0][c].day == 15) slot_index = c;
    }
    ASSERT_GE(slot_index, 0);
    career.entered[0][slot_index] = 1;
    SuperManagerLoop();
    ASSERT_EQ(career.next_date[0], 15);
    manager_msgs_top = doctor_msgs_top = trainer_msgs_top = 0;
    int frames = 0;
    for (; frames < 5000 && !career.competition_day; ++frames) {
        if (career.clock_speed == 0) career.clock_speed = 2;  // the pages' speed button after a message
        g_frame_delta = 33;
        SuperManagerLoop();
    }
    ASSERT_EQ(career.competition_day, 1);
    EXPECT_EQ(career.today[0], 15);
    ASSERT_GE(manager_msgs_top, 1);
    EXPECT_EQ(manager_msgs[manager_msgs_top - 1], 1);

    // The heptathlon, with the 200 m and the long jump as the only events in
    // the game: the other five are stepped over as events not in the game.
    const only_events_in_game only_two({1, 5});
    for (team_record& t : MiVPartida.e) t.points = 0;
    // The keys are read from the settings each frame: every event's End
    // reads the saved configuration again.
    iControl = 1;
    GOpenMenu();
    open(Init_Competicion, 1);
    std::vector<standings_seen> seen;
    std::vector<int> launched;
    int n = 0, last_attempt = 0, angle_hold = 0, results_frames = 0;
    bool shot = false;
    const int kBudget = 6000;
    // The events run through a device that throws the triangles away; the
    // rasterizer is back on every other screen (the standings' shot).
    // (the log is read only between the events: it is long by then)
    for (bool back = false; n < kBudget && !back; ++n) {
        const bool in_event = g_screen_loop == Loopvelocidad || g_screen_loop == attempt_loop;
        if (!in_event && count_in_log("Init_Atletas") != 1) {
            back = true;
            continue;
        }
        event_test::draw_3d(!in_event);
        plat::input_reset();
        if (g_screen_loop == Loop_ResDecathlon && g_screen_ready && !g_window->in_transition()) {
            standings_seen s{current_event, {}, {}, {}, {}};
            const standings_view& v = standings_widgets();
            s.rows.assign(v.rows, v.rows + v.row_count);
            for (int i = 0; i < kTeamCount; ++i) {
                s.points[i] = MiVPartida.e[i].event_points;
                s.totals[i] = MiVPartida.e[i].total;
                s.expected[i] = combined_points(current_event, 1, MiVPartida.e[i].results);
            }
            seen.push_back(s);
            if (!shot) key(kF12), shot = true;
            key(KEY_ENTER);
            continue;
        }
        if ((g_screen_loop == Loop_ResCarreras || g_screen_loop == Loop_ResSaltos) && g_screen_ready) {
            if (++results_frames % 8 == 0) plat::input_on_key(KEY_ENTER, true);
        } else if (g_screen_loop == Loopvelocidad) {
            if (launched.empty() || launched.back() != current_event) launched.push_back(current_event);
            if (velocidad.race_phase == PH_PRESENTATION && n % 10 == 5) plat::input_on_key(static_cast<uint8_t>(cfg_keys_one[4]), true);
            // Only after the gun: two false starts would disqualify the player.
            if (velocidad.race_phase == PH_RUNNING)
                plat::input_on_key(static_cast<uint8_t>(n % 2 ? cfg_keys_one[2] : cfg_keys_one[3]), true);
            if (race_state.photo_finish_shown && n % 10 == 0) plat::input_on_key(plat::KEY_SPACE, true);
        } else if (g_screen_loop == attempt_loop && g_scene.athlete) {
            if (launched.empty() || launched.back() != current_event) launched.push_back(current_event);
            if (g_attempt != last_attempt) last_attempt = g_attempt, angle_hold = 0;
            const int s = g_attempt_state;
            if (s >= 3 && s <= 6) plat::input_on_key(static_cast<uint8_t>(n % 2 ? cfg_keys_one[2] : cfg_keys_one[3]), true);
            if (s == 6 && g_scene.athlete->x > 1180.0f && angle_hold < 20) {
                ++angle_hold;
                plat::input_on_key(static_cast<uint8_t>(cfg_keys_one[4]), true);
            }
            if ((s == 9 || s == 11) && n % 2 == 0) plat::input_on_key(static_cast<uint8_t>(cfg_keys_one[2]), true);
        } else if ((g_screen_loop == Looppodium || g_screen_loop == Loop_Record) && n % 4 == 0) {
            plat::input_on_key(kEsc, true);
        }
        main_loop_iteration();
    }
    plat::input_reset();
    event_test::draw_3d(true);
    ASSERT_LT(n, kBudget) << "the competition never came back to the athletes page";
    EXPECT_EQ(launched, (std::vector<int>{1, 5}));
    for (int e : {3, 7, 9, 10, 13})
        EXPECT_NE(log().find("Competicion: la prueba " + std::to_string(e) + " no esta en el juego"), std::string::npos) << e;
    EXPECT_EQ(competition_step, -1);
    ASSERT_EQ(seen.size(), 2u);
    int sum[kTeamCount] = {};
    for (const standings_seen& s : seen) {
        SCOPED_TRACE(s.event);
        ASSERT_EQ(s.rows.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(s.points[i], s.expected[i]) << i;
            sum[i] += s.points[i];
            EXPECT_EQ(s.totals[i], sum[i]) << i;
        }
        int previous = 1 << 30;
        for (const standings_row& r : s.rows) {
            EXPECT_LE(std::atoi(r.total), previous);
            previous = std::atoi(r.total);
        }
    }
    EXPECT_GT(sum[0] + sum[1] + sum[2], 0) << "someone scored";
    EXPECT_EQ(MiVPartida.e[0].points, sum[0]);
    const std::string out = VELMORA_BINARY_DIR "/test-output/career";
    std::filesystem::create_directories(out);
    if (std::filesystem::exists(user_dir + "/SHOOT0.BMP"))
        std::filesystem::copy_file(user_dir + "/SHOOT0.BMP", out + "/competition_standings.BMP",
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
