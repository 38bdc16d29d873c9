// The combined-events series on a stand-in event that books known results:
// the order and the events stepped over, the standings and their sort, the
// totals and career points, Esc in an event, and the medal rewards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "freeplay_fixture.h"
#include "frontend/career.h"
#include "frontend/career_pages.h"
#include "frontend/combined_events.h"
#include "frontend/race_results.h"
#include "frontend/results_saltos.h"
#include "game/career.h"
#include "platform/input_scancodes.h"

namespace {

// ---- the stand-in event: eight competitors, results known in advance ----
std::vector<int> g_launched;
int g_abort_in = -1;  // the launch (0-based) in which the player presses Esc
int g_frames = 0;

// Race times in ms and attempts in metres by competitor, made so that some
// totals tie: competitors 2 and 3 get the same results. The player is the
// slowest and shortest, so no podium ceremony runs.
float race_ms(int event, int i) {
    const float base = event == 2 ? 60000.0f : (event == 14 ? 280000.0f : (event == 13 ? 150000.0f : 13000.0f));
    const int k = i == 3 ? 2 : i;
    return base + 400.0f * (7 - k);
}
float mark(int event, int i) {
    const float base = event == 7 ? 1.9f : (event == 8 ? 4.0f : (event == 5 ? 6.5f : 14.0f));
    const int k = i == 3 ? 2 : i;
    return base - 0.1f * (7 - k);
}

int stand_in_loop() {
    if (++g_frames < 2) return 1;
    if (static_cast<int>(g_launched.size()) - 1 == g_abort_in) {
        event_aborted = 1;
        RetornaPrueba();
        return 0;
    }
    for (int i = 0; i < n_play; ++i) {
        team_record& t = MiVPartida.e[i];
        if (event_is_race(current_event)) {
            t.results[0] = race_ms(current_event, i) * 10.0f;  // ten-thousandths, as the races book them
        } else {
            t.results[1] = mark(current_event, i);
            t.results[2] = 0;
            t.results[3] = mark(current_event, i) - 0.2f;
        }
        t.place = 8 - i;
    }
    RetornaPrueba();
    return 0;
}
int stand_in_init() {
    g_launched.push_back(current_event);
    g_frames = 0;
    n_play = 8;
    g_screen_loop = stand_in_loop;
    g_screen_end = no_op;
    return 1;
}

class Series : public test::FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        g_launched.clear();
        g_abort_in = -1;
        for (screen_init_fn& f : event_inits) f = nullptr;
        game_mode = 1;
        competition_step = -1;
        career = career_block{};
        career.fatigue = 10;
        career.fatigue_step[FATIGUE_COMPETITION] = 3;
        Arcade_Genera_Partida();
        for (team_record& t : MiVPartida.e) t.points = 100, t.total = 0;
        medal_code = 0;
    }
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
        FreePlayFixture::TearDown();
    }
    // Runs the series from a test screen standing for the manager page;
    // Enter closes each results and standings screen. Returns the standings
    // seen, one vector of rows per event.
    std::vector<std::vector<standings_row>> run_series(int budget = 3000) {
        std::vector<std::vector<standings_row>> seen;
        GOpenMenu();
        open(Init_Competicion, 1);
        int n = 0;
        for (; n < budget && count_in_log("Init_Atletas") == 0; ++n) {
            if (g_screen_loop == Loop_ResDecathlon && !event_aborted && g_screen_ready && !g_window->in_transition()) {
                const standings_view& v = standings_widgets();
                seen.emplace_back(v.rows, v.rows + v.row_count);
                if (seen.size() == 1) key(plat::KEY_F12);
                key(KEY_ENTER);
                continue;
            }
            if ((g_screen_loop == Loop_ResCarreras || g_screen_loop == Loop_ResSaltos) && g_screen_ready &&
                !g_window->in_transition()) {
                key(KEY_ENTER);
                continue;
            }
            step();
        }
        EXPECT_LT(n, budget) << "the series never came back to the athletes page";
        return seen;
    }
    void keep_shots(const std::string& prefix) const {
        const std::string out = VELMORA_BINARY_DIR "/test-output/career";
        std::filesystem::create_directories(out);
        for (int i = 0; i < 10; ++i) {
            const std::string name = "SHOOT" + std::to_string(i) + ".BMP";
            if (std::filesystem::exists(user_dir + "/" + name))
                std::filesystem::copy_file(user_dir + "/" + name, out + "/" + prefix + "_" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
};

TEST_F(Series, MenRunTheEventsInTheGameInOrderAndScoreThem) {
    for (int e : {0, 5, 2}) event_inits[e] = stand_in_init;
    team_sex = 0;
    const auto seen = run_series();
    EXPECT_EQ(g_launched, (std::vector<int>{0, 5, 2}));
    EXPECT_EQ(competition_step, -1);
    EXPECT_EQ(event_mode, 1);
    EXPECT_FLOAT_EQ(career.fatigue, 10.0f + 3 * 3);
    for (int e : {9, 7, 3, 11, 8, 10, 14})
        EXPECT_NE(log().find("Competicion: la prueba " + std::to_string(e) + " no esta en el juego"), std::string::npos);
    EXPECT_NE(log().find("Competicion: fin"), std::string::npos);
    ASSERT_EQ(seen.size(), 3u);

    // The totals and career points add up over the three events.
    for (int i = 0; i < 8; ++i) {
        int total = 0;
        for (int e : {0, 5, 2}) {
            float r[4] = {0, 0, 0, 0};
            if (event_is_race(e)) r[0] = race_ms(e, i);
            else r[1] = mark(e, i), r[3] = mark(e, i) - 0.2f;
            total += combined_points(e, 0, r);
        }
        EXPECT_EQ(MiVPartida.e[i].total, total) << i;
        EXPECT_EQ(MiVPartida.e[i].points, 100 + total) << i;
    }
    // The last standings: sorted by total, ties in competitor order, texts as shown.
    const auto& rows = seen.back();
    ASSERT_EQ(rows.size(), 8u);
    int previous = 1 << 30;
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].place, std::to_string(r + 1));
        const int total = std::atoi(rows[r].total);
        EXPECT_LE(total, previous);
        previous = total;
    }
    // Competitors 2 and 3 tie: 2 first.
    const std::string name2 = MiVPartida.e[2].p[0].name, name3 = MiVPartida.e[3].p[0].name;
    int at2 = -1, at3 = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].name == name2 && at2 < 0) at2 = static_cast<int>(r);
        else if (rows[r].name == name3) at3 = static_cast<int>(r);
    }
    EXPECT_EQ(at3, at2 + 1);
    EXPECT_STREQ(rows[0].name, MiVPartida.e[7].p[0].name) << "the best of the stand-in's eight";
    EXPECT_STREQ(rows[0].country, MiVPartida.e[7].p[0].initials);
    EXPECT_STREQ(rows[7].name, MiVPartida.e[0].p[0].name);
    char want[96];
    std::snprintf(want, sizeof want, "Decathlon 1: %s %s %d %d", rows[0].name, rows[0].country,
                  static_cast<int>(MiVPartida.e[7].event_points), static_cast<int>(MiVPartida.e[7].total));
    EXPECT_NE(log().find(want), std::string::npos);
    keep_shots("standings");
}

TEST_F(Series, WomenRunAllSevenEvents) {
    for (int e : heptathlon_order) event_inits[e] = stand_in_init;
    team_sex = 1;
    Arcade_Genera_Partida();
    const auto seen = run_series(8000);
    EXPECT_EQ(g_launched, (std::vector<int>{3, 7, 9, 1, 5, 10, 13}));
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(competition_step, -1);
    EXPECT_LT(log().rfind("Init_ResDecathlon"), log().find("Init_Atletas"));
}

TEST_F(Series, EscInAnEventEndsTheSeriesAndKeepsThePoints) {
    for (int e : {0, 5, 2}) event_inits[e] = stand_in_init;
    team_sex = 0;
    g_abort_in = 1;
    const auto seen = run_series();
    EXPECT_EQ(g_launched, (std::vector<int>{0, 5}));
    ASSERT_EQ(seen.size(), 1u) << "no standings after the event left";
    EXPECT_EQ(competition_step, -1);
    EXPECT_EQ(event_aborted, 0);
    const float r[4] = {race_ms(0, 0), 0, 0, 0};
    EXPECT_EQ(MiVPartida.e[0].points, 100 + combined_points(0, 0, r));
}

TEST_F(Series, NoEventInTheGameEndsAtOnce) {
    team_sex = 0;
    const auto seen = run_series(100);
    EXPECT_TRUE(g_launched.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(competition_step, -1);
}

TEST_F(Series, MedalRewards) {
    struct row {
        int code, event;
        float care, plan;        // pools after, capped at 40
        float groups[5];         // effectiveness after (start 50 each)
    } rows[] = {
        // A gold in the 1500 m: speed and endurance by (2 * 0.1 + 1); pools +5 capped.
        {1, 14, 40, 25, {50, 60, 50, 50, 60}},
        // A silver in the long jump: jump by (0.1 + 1), +2.
        {2, 5, 38, 22, {50, 50, 50, 55, 50}},
        {5, 9, 40, 25, {60, 50, 50, 50, 50}},
        {4, 0, 38, 22, {50, 50, 55, 50, 50}},
        {0, 5, 36, 20, {50, 50, 50, 50, 50}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << " event " << r.event);
        for (float& g : career.effectiveness) g = 50;
        for (float& f : career.plan_factor) f = 0.1f;
        career.points[POOL_CARE] = 36, career.points[CAP_CARE] = 40;
        career.points[POOL_PLAN] = 20, career.points[CAP_PLAN] = 40;
        career.bonus[BONUS_MEDALLAORO] = 5, career.bonus[BONUS_MEDALLAOTRAS] = 2;
        medal_code = r.code;
        current_event = r.event;
        ASSERT_EQ(Init_Competicion(), 1);
        EXPECT_EQ(g_screen_loop, Loop_Competicion);
        EXPECT_EQ(medal_code, 0);
        EXPECT_FLOAT_EQ(career.points[POOL_CARE], r.care);
        EXPECT_FLOAT_EQ(career.points[POOL_PLAN], r.plan);
        for (int g = 0; g < 5; ++g) EXPECT_NEAR(career.effectiveness[g], r.groups[g], 1e-4) << g;
    }
    // The athletes page's payment has no caps.
    career.points[POOL_CARE] = 39;
    medal_code = 1;
    EXPECT_EQ(pay_medal_code(false), 2);
    EXPECT_FLOAT_EQ(career.points[POOL_CARE], 44);
}

}  // namespace
