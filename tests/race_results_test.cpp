// The race results screen on a competition prepared by hand: rows in place
// order whatever the competitor index, the player's row in green, times and
// reactions as shown, the events without a reaction column, places held by
// none or twice, the ways out, and the network game's host and client.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/sys.h"
#include "engine/net/network.h"
#include "events/common/net_events.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "freeplay_fixture.h"
#include "platform/input_scancodes.h"

namespace {

using test::FreePlayFixture;

bool g_back = false;
int back_loop() { return 1; }
int back_init() {
    g_back = true;
    g_screen_loop = back_loop;
    g_screen_end = no_op;
    return 1;
}

int open_results() {
    GOpenMenu();
    return Init_ResCarreras();
}

struct runner {
    int place;
    float ms;
    float reaction;
};
// Eight runners, places shuffled: the winner is competitor 5.
const runner k_field[8] = {{3, 10120.0f, 150.0f}, {7, 10650.0f, 1200.0f}, {2, 10050.5f, 240.0f},
                           {8, 61230.0f, -50.0f}, {5, 10380.0f, 0.0f},   {1, 9870.0f, 900.0f},
                           {6, 10400.0f, 320.0f}, {4, 9999.9f, 410.0f}};

class RaceResults : public FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        Arcade_Genera_Partida();
        prepare(0, 8);
        return_screen = back_init;
        g_back = false;
    }
    void TearDown() override {
        network_game = 0;
        juego_abortado = 0;
        net_results_closed = 0;
        if (g_network) g_network->host = 0;
        FreePlayFixture::TearDown();
    }
    static void prepare(int event, int n) {
        current_event = event;
        n_play = n;
        for (int i = 0; i < 8; ++i) {
            team_record& t = MiVPartida.e[i];
            t.place = k_field[i].place;
            t.results[0] = k_field[i].ms;
            t.start_reaction = k_field[i].reaction;
            t.lane = 0;
        }
    }
    void show() {
        open(open_results);
        ASSERT_EQ(g_screen_loop, Loop_ResCarreras);
        ASSERT_TRUE(settle());
    }
    static const race_result_row& row(int i) { return race_results_widgets().rows[i]; }
    static int row_of(int competitor) {
        for (int i = 0; i < race_results_widgets().row_count; ++i)
            if (row(i).competitor == competitor) return i;
        return -1;
    }
};

TEST_F(RaceResults, RowsInPlaceOrderWithThePlayerInGreen) {
    show();
    const race_results_view& v = race_results_widgets();
    ASSERT_EQ(v.row_count, 8);
    const int group = 0;  // the sprints' athlete
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const race_result_row& r = row(i);
        ASSERT_GE(r.competitor, 0);
        const team_record& t = MiVPartida.e[r.competitor];
        EXPECT_EQ(t.place, i + 1);
        EXPECT_EQ(std::atoi(r.place_text), i + 1);
        // Competitor j always shows lane entry j.
        EXPECT_EQ(t.lane, lane_order[r.competitor]);
        EXPECT_EQ(std::atoi(r.lane_text), lane_order[r.competitor]);
        EXPECT_STREQ(r.name_text, t.p[group].name);
        EXPECT_STREQ(r.country_text, t.p[group].initials);
        EXPECT_EQ(r.colour, r.competitor == 0 ? 0x00FF00 : 0xFFFFFF);
        EXPECT_NE(r.time, nullptr);
    }
    EXPECT_EQ(row(0).competitor, 5) << "row 1 is the winner, whatever its index";
    EXPECT_EQ(row_of(0), 2) << "the player came third";
    // The player's row is drawn green on the page, the others white.
    auto lit = [](const label* l, bool green) {
        int n = 0;
        for (int y = l->y0; y < l->y1; ++y)
            for (int x = l->x0; x < l->x1; ++x) {
                const uint16_t p = test::page_px(x, y);
                const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
                n += green ? (g > 60 && r < 4 && b < 4) : (r > 29 && g > 60 && b > 29);
            }
        return n;
    };
    EXPECT_GT(lit(row(2).name, true), 20);
    EXPECT_EQ(lit(row(2).name, false), 0);
    EXPECT_GT(lit(row(0).name, false), 20);
    EXPECT_EQ(lit(row(0).name, true), 0);
    key(plat::KEY_F12);
    ASSERT_TRUE(std::filesystem::exists(user_dir + "/SHOOT0.BMP"));
    keep_screenshots("race_results");
}

TEST_F(RaceResults, TimesAndReactions) {
    struct text_case {
        int competitor;
        const char* time;
        const char* reaction;
        int bar;
    } cases[] = {
        {3, "01:01.23", "105%", 100},  // 61,230 ms; a start before the gun
        {5, "09.87", "10%", 10},       // 9,870 ms; reaction 900
        {7, "09.99", "59%", 59},       // 9,999.9 ms is cut to 9,999
        {0, "10.12", "85%", 85},       // reaction 150
        {1, "10.65", "-20%", 0},       // reaction 1,200: the bar clamps
        {4, "10.38", "100%", 100},
    };
    show();
    for (const text_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "competitor " << c.competitor);
        const int i = row_of(c.competitor);
        ASSERT_GE(i, 0);
        EXPECT_STREQ(row(i).time_text, c.time);
        EXPECT_STREQ(row(i).reaction_text, c.reaction);
        ASSERT_NE(row(i).reaction_bar, nullptr);
        EXPECT_EQ(row(i).reaction_bar->value(), c.bar);
        ASSERT_NE(row(i).reaction, nullptr);
    }
    // The helpers on their own.
    char buf[16];
    race_time_text(0.0f, buf, sizeof buf);
    EXPECT_STREQ(buf, "00.00");
    race_time_text(-5.0f, buf, sizeof buf);
    EXPECT_STREQ(buf, "00.00") << "a negative time shows as nothing run";
    race_time_text(600000.0f, buf, sizeof buf);
    EXPECT_STREQ(buf, "10:00.00");
    EXPECT_EQ(reaction_percent(900.0f), 10);
    EXPECT_EQ(reaction_percent(-55.0f), 105) << "cut toward zero";
}

TEST_F(RaceResults, ReactionColumnOnlyForBlocksAndThePool) {
    struct event_case {
        int event;
        bool reaction;
    } cases[] = {{0, true}, {4, true}, {13, false}, {15, false}, {17, false}, {18, false}, {19, true}, {26, true}};
    for (const event_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        EXPECT_EQ(race_shows_reaction(c.event), c.reaction);
        prepare(c.event, 8);
        show();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(row(i).reaction != nullptr, c.reaction);
            EXPECT_EQ(row(i).reaction_bar != nullptr, c.reaction);
            EXPECT_EQ(row(i).reaction_text[0] != 0, c.reaction);
        }
        // The event's own athlete of each team.
        const int j = row(0).competitor;
        EXPECT_STREQ(row(0).name_text, MiVPartida.e[j].p[event_kit_group(c.event)].name);
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(RaceResults, APlaceHeldByNoneOrTwice) {
    MiVPartida.e[3].place = 2;  // 2 held by competitors 2 and 3, nobody is 8th
    show();
    EXPECT_EQ(row(1).competitor, 2) << "the first holder";
    EXPECT_EQ(row(7).competitor, -1);
    EXPECT_EQ(row(7).name, nullptr) << "the row stays empty";
    EXPECT_EQ(row_of(3), -1);
    // A count beyond the board shows eight rows; none shows no row.
    end_running_screen();
    GEndMenu();
    n_play = 12;
    show();
    EXPECT_EQ(race_results_widgets().row_count, 8);
    end_running_screen();
    GEndMenu();
    n_play = 0;
    show();
    EXPECT_EQ(race_results_widgets().row_count, 0);
}

TEST_F(RaceResults, TheWaysOutGoBackToTheLaunchingScreen) {
    struct way_case {
        const char* name;
        int key;  // or the next-page icon
    } cases[] = {{"Enter", KEY_ENTER}, {"Esc", KEY_ESC}, {"next-page icon", 0}};
    for (const way_case& c : cases) {
        SCOPED_TRACE(c.name);
        g_back = false;
        show();
        if (c.key)
            key(c.key);
        else
            click_widget(race_results_widgets().next);
        EXPECT_TRUE(g_back);
        EXPECT_EQ(race_results_widgets().row_count, 0) << "the End ran";
        end_running_screen();
        GEndMenu();
    }
    // Help and back: the screen is rebuilt from the competition.
    g_back = false;
    show();
    key(KEY_F1);
    EXPECT_EQ(g_screen_loop, Loop_ResCarrerasHelp);
    EXPECT_GT(std::strlen(help_popup_text()), 40u);
    ASSERT_TRUE(settle());
    click_at(200, 200);
    EXPECT_EQ(g_screen_loop, Loop_ResCarreras);
    EXPECT_EQ(race_results_widgets().row_count, 8);
    EXPECT_FALSE(g_back);
}

TEST_F(RaceResults, NetworkGame) {
    ASSERT_NE(g_network, nullptr);
    // Abandoned: gone on the first frame.
    network_game = 1;
    juego_abortado = 1;
    open(open_results, 1);
    EXPECT_TRUE(g_back);
    end_running_screen();
    GEndMenu();

    // A client: Enter and Esc do nothing; the host's word closes the screen.
    juego_abortado = 0;
    g_back = false;
    g_network->host = 0;
    show();
    key(KEY_ENTER);
    key(KEY_ESC);
    key(KEY_F1);
    step(5);
    EXPECT_FALSE(g_back);
    EXPECT_EQ(g_screen_loop, Loop_ResCarreras);
    const int32_t arrivals = net_arrivals;
    net_results_closed = 1;
    step();
    EXPECT_TRUE(g_back);
    EXPECT_EQ(net_results_closed, 0);
    EXPECT_EQ(net_arrivals, arrivals + 1);
    end_running_screen();
    GEndMenu();

    // The host closes it with Enter.
    g_back = false;
    g_network->host = 1;
    show();
    key(KEY_ESC);
    EXPECT_FALSE(g_back) << "Esc is not the host's way out";
    const int32_t host_arrivals = net_arrivals;
    key(KEY_ENTER);
    EXPECT_TRUE(g_back);
    EXPECT_EQ(net_arrivals, host_arrivals + 1);
}

}  // namespace
