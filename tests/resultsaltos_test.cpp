// The field-event results screen: mark texts by event and game, the
// split-screen turns and the network table, with a stub return screen.
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>

#include "engine/core/shell.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/window.h"
#include "engine/net/network.h"
#include "frontend/menu_page.h"
#include "platform/input.h"
#include "event_fixture.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "events/common/net_events.h"
#include "events/races/race_state.h"
#include "frontend/generation.h"
#include "frontend/results_saltos.h"

namespace {

// A mark of 0 reads differently by event. In the long jump (5) it is a foul, locally and over the
// network; in weightlifting (27) it is a failure locally but "0" over the network; in archery (28)
// it is a plain score of "0". Long jump marks keep two decimals, while weightlifting drops the
// fraction without rounding, so 182.7 gives "182".
TEST(ResSaltosTexts, MarkTextsByEventAndGame) {
    struct c {
        const char* name;
        int event;
        float mark;
        bool network;
        // Null means that only the length is checked. 1e30 has far more digits than the 12-byte
        // buffer holds, so the text must fill 11 characters and still end in a terminator.
        const char* text;
    } cases[] = {
        {"long jump", 5, 7.31f, false, "7.31"},     {"long jump foul", 5, 0.0f, false, "NULO"},
        {"long jump", 5, 7.02f, false, "7.02"},     {"weightlifting failed", 27, 0.0f, false, "NULO"},
        {"weightlifting failed, network", 27, 0.0f, true, "0"},
        {"weightlifting", 27, 182.7f, false, "182"}, {"archery 0", 28, 0.0f, false, "0"},
        {"network foul", 5, 0.0f, true, "NULO"},     {"a huge mark is cut", 5, 1e30f, false, nullptr},
    };
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        char out[12];
        res_mark_text(out, sizeof out, k.event, k.mark, k.network, "NULO");
        if (k.text)
            EXPECT_STREQ(out, k.text);
        else
            EXPECT_EQ(std::strlen(out), sizeof out - 1);
    }
}

// Counts how often the results screen handed control back; the fixtures set it to 0 before a run.
int g_returned = 0;
int stub_loop() { return 1; }
// Stands in for the screen that follows the results. It installs its own loop and end functions,
// so the main loop has valid callbacks to run after the results screen has left.
int stub_return() {
    ++g_returned;
    g_screen_loop = stub_loop;
    g_screen_end = no_op;
    return 1;
}

// Starts each test with a new competition in event 5 and the stub as return screen. The turn,
// split-screen and network globals are cleared before the base teardown, because they choose which
// path the results screen takes.
class ResSaltos : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        Arcade_Genera_Partida();
        return_screen = stub_return;
        g_returned = 0;
        current_event = 5;
    }
    void TearDown() override {
        split_mode = bTurno = network_game = 0;
        EventFramework::TearDown();
    }
    // Init, then Loops until the screen leaves (at most `budget`).
    int show(int budget) {
        // The screen functions are called directly here, without the main loop. The result counts
        // the loops that kept the screen open, so 0 means that the first one already left.
        g_screen_init = nullptr;
        Init_ResSaltos();
        int n = 0;
        while (n < budget && g_screen_loop()) ++n;
        g_screen_end();
        return n;
    }
    // The three attempts live in results[1] to results[3]; results[0] is left alone.
    static void marks(int team, float a, float b, float c) {
        MiVPartida.e[team].results[1] = a;
        MiVPartida.e[team].results[2] = b;
        MiVPartida.e[team].results[3] = c;
    }
};

TEST_F(ResSaltos, SplitScreenTurnsMergeAndRank) {
    split_mode = 1;
    n_play = 3;
    bTurno = 0;
    marks(0, 6.5f, 0, 0);  // player one's turn
    marks(2, 6.8f, 0, 0);
    // In the first turn the marks are put aside, bTurno moves to 1 and no row is filled, because
    // the table needs both players.
    EXPECT_EQ(show(5), 0) << "player one's turn goes back at once";
    EXPECT_EQ(bTurno, 1);
    EXPECT_EQ(field_results_widgets().rows[0].used, 0);
    marks(0, 0, 6.5f, 0);  // player two's turn, in slot 0 again
    show(3);
    EXPECT_EQ(bTurno, 0);
    // The second turn's marks move from slot 0 to slot 1 and player one's return to slot 0.
    // Competitor 2 leads with 6.8; competitors 0 and 1 tie at 6.5, so the lower index takes place
    // 2 and the other place 3.
    EXPECT_EQ(MiVPartida.e[0].place, 2);
    EXPECT_EQ(MiVPartida.e[1].place, 3);
    EXPECT_EQ(MiVPartida.e[2].place, 1);
    EXPECT_FLOAT_EQ(MiVPartida.e[0].results[1], 6.5f);  // player one's marks back in place
    EXPECT_FLOAT_EQ(MiVPartida.e[1].results[2], 6.5f);
    // Rows follow places and not competitor numbers: row 0 is the winner, competitor 2, and row 2
    // is competitor 1 in third place.
    EXPECT_EQ(field_results_widgets().rows[0].competitor, 2);
    EXPECT_EQ(field_results_widgets().rows[2].competitor, 1);
}

TEST_F(ResSaltos, LocalRowsByPlaceNoneForAnEmptyPlace) {
    n_play = 3;
    marks(0, 7.31f, 0, 7.02f);
    MiVPartida.e[0].place = 1;
    MiVPartida.e[1].place = 3;
    MiVPartida.e[2].place = 3;  // nobody holds place 2
    show(2);
    EXPECT_TRUE(field_results_widgets().rows[0].used);
    EXPECT_EQ(field_results_widgets().rows[0].green, 1);
    EXPECT_STREQ(field_results_widgets().rows[0].marks[0], "7.31");
    EXPECT_STREQ(field_results_widgets().rows[0].marks[1], "NULO");
    EXPECT_STREQ(field_results_widgets().rows[0].marks[2], "7.02");
    // A row's index is its place minus one. Places 1, 3 and 3 therefore fill rows 0 and 2, and row
    // 1 stays unused instead of the later row moving up.
    EXPECT_FALSE(field_results_widgets().rows[1].used);
    EXPECT_TRUE(field_results_widgets().rows[2].used);
    EXPECT_EQ(field_results_widgets().rows[2].green, 0);
}

TEST_F(ResSaltos, NetworkRankingCountsEachCompetitorOnce) {
    n_play = 4;
    num_hum = 2;
    // -1 stands for marks that have not arrived. It has to differ from 0, which is a real result,
    // a foul.
    for (auto& r : net_player_results) r[0] = r[1] = r[2] = -1.0f;
    net_player_results[0][0] = 7.0f, net_player_results[0][1] = 0, net_player_results[0][2] = 0;
    net_player_results[1][0] = 7.0f, net_player_results[1][1] = 0, net_player_results[1][2] = 0;
    net_player_results[2][0] = 6.0f, net_player_results[2][1] = 0, net_player_results[2][2] = 0;
    // The counter exceeds the four competitors, so the ranking must go by the marks present and
    // not by the number of messages.
    net_results_received = 5;  // a repeated message counted again
    coloca_tabla_res();
    EXPECT_EQ(MiVPartida.e[0].place, 1);
    EXPECT_EQ(MiVPartida.e[1].place, 2);  // equal best: the higher index after
    EXPECT_EQ(MiVPartida.e[2].place, 3);
    int used = 0;
    for (const res_row& r : field_results_widgets().rows) used += r.used;
    EXPECT_EQ(used, 3);  // competitor 3's marks never arrived: no row
    // These globals are not reset by ResSaltos::TearDown, so the test puts them back itself.
    net_results_received = 0;
    num_hum = 1;
}


// The page as a player sees it, inside a menu session: the rows in the
// page font, the player's team in green, the help popup and back, and the
// keys that leave.
class ResSaltosPage : public ResSaltos {
protected:
    void SetUp() override {
        ResSaltos::SetUp();
        GOpenMenu();
        n_play = 3;
        marks(0, 7.31f, 0, 7.02f);
        marks(1, 7.50f, 7.60f, 0);
        marks(2, 6.10f, 0, 0);
        // The places are booked by hand to match the best marks of 7.31, 7.60 and 6.10, since a
        // local page shows the places it finds and does not rank them.
        MiVPartida.e[0].place = 2;
        MiVPartida.e[1].place = 1;
        MiVPartida.e[2].place = 3;
    }
    void TearDown() override {
        // The screen ends before the menu session it runs in. The pointer is then cleared so that
        // the end function cannot run a second time.
        if (g_screen_end) g_screen_end();
        g_screen_end = nullptr;
        GEndMenu();
        ResSaltos::TearDown();
    }
    // One frame of the screens; a press is a key down in this frame only.
    void frame(int scan = -1) {
        plat::input_reset();
        if (scan >= 0) plat::input_on_key(scan, true);
        main_loop_iteration();
    }
    // Runs frames until the screen reports ready and returns how many it took. A result equal to
    // the budget means the limit was reached.
    int frames_until_ready(int budget) {
        int n = 0;
        while (n < budget && !g_screen_ready) frame(), ++n;
        return n;
    }
    // Pixels of one colour in the rectangle (x, y, w, h) of the page.
    static int count_colour(int x, int y, int w, int h, uint16_t colour) {
        const plat::Surface& page = g_window->page();
        int n = 0;
        // Page rows are 640 pixels wide, so (i, j) lies at j * 640 + i. Only exact colour matches
        // count; blended pixels at the edge of a letter do not.
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += page.pixels()[j * 640 + i] == colour;
        return n;
    }
    // Enters the results as the program's first screen, with no earlier loop or end function left
    // to run, and waits for the opening curtain. The ASSERT ends this helper alone, not the test
    // that called it.
    void start() {
        g_quit = 0;
        g_active = 1;
        g_screen_init = Init_ResSaltos;
        g_screen_loop = nullptr;
        g_screen_end = nullptr;
        run_first_screen();
        ASSERT_LT(frames_until_ready(200), 200) << "the curtain never finished";
    }
};

TEST_F(ResSaltosPage, RowsInThePageFontThePlayerInGreen) {
    start();
    // 16-bit colours with 5, 6 and 5 bits for red, green and blue: 0x07E0 sets just the green
    // bits, 0xFFFF sets them all.
    constexpr uint16_t green = 0x07E0, white = 0xFFFF;
    // place 1 is competitor 1 (white), place 2 the player's team (green)
    EXPECT_EQ(field_results_widgets().rows[1].competitor, 0);
    // Table rows are 36 pixels apart from y = 104, so place 2 starts at 140. Names are looked for
    // from x = 100 and the first mark from x = 378.
    EXPECT_GT(count_colour(100, 104 + 36, 200, 25, green), 20) << "the player's name in green";
    EXPECT_EQ(count_colour(100, 104, 200, 25, green), 0);
    EXPECT_GT(count_colour(100, 104, 200, 25, white), 20) << "the leader's name in white";
    EXPECT_GT(count_colour(378, 104 + 36, 60, 25, green), 10) << "the player's first mark";
    // The fourth row would start at 104 + 108 = 212; with three competitors nothing may be drawn
    // there.
    EXPECT_EQ(count_colour(100, 104 + 36 * 3, 200, 25, white), 0) << "no fourth row";
    frame(88);  // F12: the page's screenshot
    frame();
    const std::filesystem::path out = std::filesystem::path(VELMORA_DATA_DIR).parent_path() / "test-output" / "frontend";
    std::filesystem::create_directories(out);
    // copy_file without an error code throws if SHOOT0.BMP is absent, so this copy also checks
    // that the screenshot was written.
    std::filesystem::copy_file(user_dir + "/SHOOT0.BMP", out / "field_results.bmp",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ResSaltosPage, HelpPopupAndBackThenEnterLeaves) {
    start();
    frame(KEY_F1);
    frame();
    ASSERT_EQ(g_screen_loop, help_popup_loop) << "F1 opens the help popup";
    EXPECT_NE(std::strstr(help_popup_text(), "mejor intento"), nullptr) << help_popup_text();
    // Esc is sent once the popup is ready, so the key is not pressed during its opening.
    frames_until_ready(200);
    frame(KEY_ESC);
    frame();
    ASSERT_EQ(g_screen_loop, Loop_ResSaltos) << "Esc goes back to the results";
    EXPECT_EQ(g_returned, 0);
    // Row 0 is place 1, competitor 1, whose second mark is 7.60. Finding it again shows that the
    // trip through the help kept the order.
    EXPECT_STREQ(field_results_widgets().rows[0].marks[1], "7.60") << "the rows rebuilt from the booked places";
    frames_until_ready(200);
    // a fresh Enter leaves
    plat::input_reset();
    plat::input_on_key(KEY_ENTER, true);
    main_loop_iteration();
    // Stops at the first return, within three more frames, so the count of 1 is checked as soon as
    // the screen has left.
    for (int f = 0; f < 3 && !g_returned; ++f) main_loop_iteration();
    EXPECT_EQ(g_returned, 1);
}

TEST_F(ResSaltosPage, SplitScreenPlayerOnesTurnShowsNothing) {
    split_mode = 1;
    bTurno = 0;
    // The steps of start() are repeated without its wait for the curtain, because in this turn the
    // screen goes straight back and is not expected to become ready.
    g_quit = 0;
    g_active = 1;
    g_screen_init = Init_ResSaltos;
    g_screen_loop = nullptr;
    g_screen_end = nullptr;
    run_first_screen();
    EXPECT_EQ(bTurno, 1);
    frame();
    EXPECT_EQ(g_returned, 1) << "straight back to the series";
}


TEST_F(ResSaltosPage, SplitScreenHelpRoundTripKeepsTheMergedTable) {
    split_mode = 1;
    bTurno = 1;  // player two's turn has ended: the merged table shows
    // Player one's turn is not played here, so its stored marks are set directly, as the first
    // turn would have left them.
    res_player_one_marks[0] = 7.31f, res_player_one_marks[1] = 0, res_player_one_marks[2] = 7.02f;
    marks(0, 6.0f, 0, 0);  // player two's marks, in slot 0
    start();
    // 2 means the merge is done and the table is showing. The step matters for the way back from
    // the help: a second merge would take slot 0, by then player one's marks, for player two's.
    ASSERT_EQ(bTurno, 2);
    // Taken after the merge, so the comparison below catches any change to marks or places made by
    // the round trip.
    const competition_state before = MiVPartida;
    frame(KEY_F1);
    frame();
    ASSERT_EQ(g_screen_loop, help_popup_loop);
    EXPECT_EQ(bTurno, 2) << "the popup is no end of the table";
    frames_until_ready(200);
    frame(KEY_ESC);
    frame();
    ASSERT_EQ(g_screen_loop, Loop_ResSaltos);
    EXPECT_EQ(g_returned, 0) << "not back to the series";
    EXPECT_EQ(bTurno, 2);
    EXPECT_EQ(std::memcmp(&before, &MiVPartida, sizeof before), 0) << "marks and places as they were";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(field_results_widgets().rows[i].used) << i;
    frames_until_ready(200);
    frame(KEY_ENTER);
    for (int f = 0; f < 3 && !g_returned; ++f) frame();
    EXPECT_EQ(g_returned, 1);
    EXPECT_EQ(bTurno, 0) << "leaving for the series ends the turns";
}

}  // namespace

namespace {

// Network: the table waits for every human's marks (the receiver fills
// them in while the page runs), ranks them once, equal bests by the lower
// index, a repeated message adds no row; the host closes on Enter, a
// client follows the host's close.
TEST_F(ResSaltosPage, NetworkTableWaitsForEveryHumanThenTheHostCloses) {
    struct c {
        const char* name;
        int host;
    } cases[] = {{"the host", 1}, {"a client", 0}};
    network* const the_programs = g_network;  // the engine's own, freed with it
    for (const c& k : cases) {
        SCOPED_TRACE(k.name);
        // Lives for one pass only, so g_network must point back at the engine's object before the
        // pass ends.
        network net;
        net.host = k.host;
        g_network = &net;
        network_game = 1;
        num_hum = 2;
        // The host plays competitor 0 and the client competitor 1; the marks that arrive later
        // belong to the other one.
        pla_one = k.host ? 0 : 1;
        for (auto& r : net_player_results) r[0] = r[1] = r[2] = -1.0f;
        net_results_received = 0;
        net_results_closed = 0;
        net_arrivals = 0;
        g_returned = 0;
        marks(0, 7.31f, 0, 7.02f);
        marks(1, 7.31f, 0, 0);
        marks(2, 6.10f, 0, 0);
        if (!k.host)  // the computer's marks come from the host
            net_player_results[2][0] = 6.10f, net_player_results[2][1] = 0, net_player_results[2][2] = 0;
        start();
        frame();
        // Marks for one human are still at -1, so the table must stay unfilled, and the Enter that
        // follows must not close it.
        EXPECT_EQ(field_results_widgets().filled, 0) << "the other human's marks are not in";
        frame(KEY_ENTER);
        frame();
        EXPECT_EQ(g_returned, 0) << "Enter before the table is filled";
        // the other machine's marks arrive, twice
        const int other = k.host ? 1 : 0;
        // The second round writes the same marks and raises the counter again, as a repeated
        // message would. The table must still have three rows.
        for (int repeat = 0; repeat < 2; ++repeat) {
            net_player_results[other][0] = 7.31f, net_player_results[other][1] = 0, net_player_results[other][2] = 0;
            if (!k.host) net_player_results[other][2] = 7.02f;
            ++net_results_received;
        }
        frame();
        EXPECT_EQ(field_results_widgets().filled, 1);
        // Competitors 0 and 1 both have a best of 7.31, so index 0 takes place 1 and index 1 place
        // 2; 6.10 comes third on either machine.
        EXPECT_EQ(MiVPartida.e[0].place, 1);
        EXPECT_EQ(MiVPartida.e[1].place, 2) << "equal bests: the lower index first";
        EXPECT_EQ(MiVPartida.e[2].place, 3);
        int used = 0;
        for (const res_row& r : field_results_widgets().rows) used += r.used;
        EXPECT_EQ(used, 3) << "a repeated message adds no row";
        EXPECT_EQ(field_results_widgets().rows[2].competitor, 2);
        frames_until_ready(200);
        frame(KEY_ENTER);
        for (int f = 0; f < 3; ++f) frame();
        if (k.host) {
            EXPECT_EQ(g_returned, 1) << "the host closes";
        } else {
            EXPECT_EQ(g_returned, 0) << "Enter does nothing on a client";
            // Setting the flag plays the part of the host's close. The client must then leave and
            // put the flag back to 0, or the next table would close at once.
            net_results_closed = 1;
            for (int f = 0; f < 3 && !g_returned; ++f) frame();
            EXPECT_EQ(g_returned, 1) << "the client follows the host";
            EXPECT_EQ(net_results_closed, 0);
        }
        EXPECT_EQ(net_arrivals, 1) << "its own arrival at the barrier";
        EXPECT_EQ(net_results_received, 0);
        // The running screen ends while net is still in place; only then is the engine's own
        // network put back.
        if (g_screen_end) g_screen_end();
        g_screen_end = nullptr;
        network_game = 0;
        g_network = the_programs;
    }
    num_hum = 1;
    pla_one = 0;
}

}  // namespace
