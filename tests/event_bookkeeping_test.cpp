// The event framework's launch and return: the bookkeeping of RetornaPrueba
// (best marks, qualification, medals, opened events, records, the next
// screen), the ranking, and what pon_prueba prepares before the event's Init.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/renderer.h"
#include "event_fixture.h"
#include "events/attempts/attempt_state.h"
#include "events/common/catalogue.h"
#include "events/common/event_launch.h"
#include "events/common/menu_session.h"
#include "game/config.h"
#include "frontend/generation.h"
#include "frontend/results_screens.h"
#include "frontend/startup.h"
#include "platform/display.h"

namespace {

// Checks how an event is launched and how its result is booked, with global state as both input
// and output. The tests fill MiVPartida and the mode flags, call RetornaPrueba,
// rank_attempt_competitors or pon_prueba, and read the same globals back; the last test reads the
// event catalogue instead. The chosen screen is recognised by comparing function pointers, so the
// two stubs only need distinct addresses, and no test here runs the main loop. A launch needs
// GOpenMenu first, and after a successful one the test unloads fonts 0 to 5 itself.
int back_screen() { return 0; }
int fake_event_init() { return 0; }

enum class next { results, podium, record, back };

// Podium and record are looked for directly in g_screen_init; otherwise the screen that follows
// the menu decides. Results is the fallback, so a screen that is none of the other three counts as
// results.
next next_screen() {
    if (g_screen_init == Initpodium) return next::podium;
    if (g_screen_init == Init_Record) return next::record;
    const screen_init_fn after = screen_after_menu();
    if (after == back_screen) return next::back;
    return next::results;
}

// One row of the table: the state before RetornaPrueba, then what it must leave behind. The unit
// of mark, min_mark and wr follows the event: milliseconds for a race, where lower is better, and
// the plain mark for an attempt event, where higher is better. In a race, place is given by the
// row; in an attempt event it has to follow from the marks.
struct book_case {
    const char* name;
    int event, game_mode, event_mode, split, aborted;
    float mark;   // the player's race time (ms) or attempt mark
    float rival;  // competitor 1's best attempt (competitor 2 has 0.5)
    int place;    // the race's place of the player
    float min_mark, wr;
    int medals_before[3];
    // expected
    bool booked;
    float best;
    int qualified;
    int medals_after[3];
    int code;
    int opened[2];  // events newly opened (-1: none)
    next screen;
};

class Bookkeeping : public event_test::EventFramework {};

TEST_F(Bookkeeping, RetornaPruebaTable) {
    // The rows sit on the edges of the rules. A race time equal to the minimum qualifies, and an
    // attempt may fall 0.001 short: 7.999 passes against 8.0, 7.998 does not. A race time equal to
    // the record counts as a record, an equal attempt does not. A first gold gives code 5 when it
    // opens events and 1 when none are left, a first silver gives 2, and a medal already held
    // gives 0. When a first gold is also a record, the record screen comes before the podium.
    const book_case cases[] = {
        {"race time equal to the minimum qualifies", 0, 0, 0, 0, 0, 10000, 0, 1, 10000, 9000, {0, 0, 0},
         true, 10000, 1, {0, 0, 0}, 0, {-1, -1}, next::results},
        {"attempt 0.001 below the minimum qualifies", 5, 0, 0, 0, 0, 7.999f, 0, 0, 8.0f, 9.0f, {0, 0, 0},
         true, 7.999f, 1, {0, 0, 0}, 0, {-1, -1}, next::results},
        {"attempt 0.002 below does not", 5, 0, 0, 0, 0, 7.998f, 0, 0, 8.0f, 9.0f, {0, 0, 0},
         true, 7.998f, 0, {0, 0, 0}, 0, {-1, -1}, next::results},
        {"race time equal to the record is a record", 0, 0, 1, 0, 0, 9840, 0, 1, 10000, 9840, {0, 0, 0},
         true, 9840, 0, {1, 0, 0}, 5, {1, 2}, next::record},
        {"attempt equal to the record is not", 5, 0, 1, 0, 0, 8.8f, 1.0f, 0, 8.0f, 8.8f, {0, 0, 0},
         true, 8.8f, 0, {1, 0, 0}, 5, {6, 7}, next::podium},
        {"first gold with nothing left to open", 27, 0, 1, 0, 0, 250, 100, 0, 100, 300, {0, 0, 0},
         true, 250, 0, {1, 0, 0}, 1, {-1, -1}, next::podium},
        {"a silver after a bronze opens nothing", 5, 0, 1, 0, 0, 8.0f, 9.0f, 0, 7.0f, 9.5f, {0, 0, 1},
         true, 8.0f, 0, {0, 1, 1}, 2, {-1, -1}, next::results},
        {"a second gold gives no podium", 5, 0, 1, 0, 0, 8.0f, 1.0f, 0, 7.0f, 9.5f, {1, 0, 0},
         true, 8.0f, 0, {1, 0, 0}, 0, {-1, -1}, next::results},
        {"the women's 3000 m books under 15", 32, 0, 0, 0, 0, 500000, 0, 1, 510000, 480000, {0, 0, 0},
         true, 500000, 1, {0, 0, 0}, 0, {-1, -1}, next::results},
        {"tutorial books nothing", 5, 4, 1, 0, 0, 8.0f, 1.0f, 0, 7.0f, 9.5f, {0, 0, 0},
         false, 0, 0, {0, 0, 0}, 0, {-1, -1}, next::back},
        {"a watched replay books nothing", 5, 7, 1, 0, 0, 8.0f, 1.0f, 0, 7.0f, 9.5f, {0, 0, 0},
         false, 0, 0, {0, 0, 0}, 0, {-1, -1}, next::back},
        {"Esc in a race is not booked", 0, 0, 1, 0, 1, 9900, 0, 1, 10000, 9000, {0, 0, 0},
         false, 0, 0, {0, 0, 0}, 0, {-1, -1}, next::back},
        {"Esc in a split-screen race is not booked", 0, 0, 1, 1, 1, 9900, 0, 1, 10000, 9000, {0, 0, 0},
         false, 0, 0, {0, 0, 0}, 0, {-1, -1}, next::back},
        {"Esc in an attempt event is not booked", 5, 0, 1, 0, 1, 8.0f, 1.0f, 0, 7.0f, 9.5f, {0, 0, 0},
         false, 0, 0, {0, 0, 0}, 0, {-1, -1}, next::back},
        {"Esc in a split-screen attempt event is booked", 5, 0, 1, 1, 1, 8.0f, 1.0f, 0, 7.0f, 9.5f, {0, 0, 0},
         true, 8.0f, 0, {1, 0, 0}, 5, {6, 7}, next::podium},
        {"an event outside the table is refused", 40, 0, 1, 0, 0, 8.0f, 1.0f, 0, 7.0f, 9.5f, {0, 0, 0},
         false, 0, 0, {0, 0, 0}, 0, {-1, -1}, next::back},
    };
    for (const book_case& c : cases) {
        SCOPED_TRACE(c.name);
        MiVPartida = {};
        // Event 32 keeps its books in slot 15, so that is the slot to prepare and inspect. A
        // number outside the table, such as 40, has no slot of its own; slot 0 stands in for it,
        // which keeps the indexing in range and gives the refusal row something that must stay
        // unchanged.
        const int booked_event = c.event == 32 ? 15 : (c.event >= 0 && c.event <= 30 ? c.event : 0);
        MiVPartida.event_open[booked_event] = 1;
        MiVPartida.min_marks[booked_event] = c.min_mark;
        for (int k = 0; k < 3; ++k) MiVPartida.medals[booked_event][k] = c.medals_before[k];
        world_records_men[booked_event] = c.wr;
        game_mode = c.game_mode;
        event_mode = c.event_mode;
        split_mode = c.split;
        event_aborted = c.aborted;
        current_event = c.event;
        return_screen = back_screen;
        // Cleared because the code is a global: a 5 left by one row would otherwise show up in the
        // next row that earns no medal.
        medal_code = 0;
        n_play = 3;
        team_record* e = MiVPartida.e;
        if (event_is_race(c.event)) {
            // A 10000 ms race goes in as 100000, the unit used while the race runs. RetornaPrueba
            // must divide by ten before it compares with the minimum and the record, which are in
            // milliseconds.
            e[0].results[0] = c.mark * 10.0f;  // ten-thousandths while the race runs
            e[0].place = c.place;
        } else {
            // Attempts use results 1 to 3, while index 0 holds a race time. The player's mark and
            // the rival's are put in different attempts on purpose, so the places come out right
            // only if each competitor's best attempt is taken.
            e[0].results[1] = c.mark;
            e[1].results[2] = c.rival;
            e[2].results[1] = 0.5f;
        }
        RetornaPrueba();
        EXPECT_EQ(next_screen(), c.screen);
        if (!c.booked) {
            EXPECT_EQ(MiVPartida.best_marks[booked_event], 0.0f);
            EXPECT_EQ(MiVPartida.event_qualified[booked_event], 0);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(MiVPartida.medals[booked_event][k], c.medals_before[k]);
            // Exactly the one slot opened in the set-up may be open; the comparison with a bool
            // works because an open event is stored as 1.
            for (int ev = 0; ev < kEventCount; ++ev) EXPECT_EQ(MiVPartida.event_open[ev], ev == booked_event);
            continue;
        }
        EXPECT_FLOAT_EQ(MiVPartida.best_marks[booked_event], c.best);
        EXPECT_EQ(MiVPartida.event_qualified[booked_event], c.qualified);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(MiVPartida.medals[booked_event][k], c.medals_after[k]) << k;
        EXPECT_EQ(medal_code, c.code);
        for (int ev = 0; ev < kEventCount; ++ev) {
            // The event itself was open before the call, and a first gold may add up to two more.
            // Gold in event 5 opens 6 and 7, so 5, 6 and 7 must read 1 and the other slots 0. A
            // row with -1 matches no event number.
            const bool expect_open = ev == booked_event || ev == c.opened[0] || ev == c.opened[1];
            EXPECT_EQ(MiVPartida.event_open[ev], expect_open ? 1 : 0) << "event " << ev;
        }
        if (c.screen == next::record) {
            EXPECT_FLOAT_EQ(world_records_men[booked_event], c.mark);
        }
        if (c.screen == next::podium) {
            // The podium list holds zero-based competitor indexes, not places: 0 in its first
            // entry means the player won.
            EXPECT_EQ(podium_places[0], 0);
        }
        if (event_is_race(c.event)) {
            EXPECT_FLOAT_EQ(e[0].results[0], c.mark);  // back in milliseconds
        }
        // The launch number 32 is folded back to 15 in the global as well, so code that runs after
        // the return sees the number the books use.
        EXPECT_EQ(current_event, c.event == 32 ? 15 : c.event);
    }
}

// A higher best mark ranks first and equal marks go to the lower index: 8.0, 8.0, 8.5 gives places
// 2, 3, 1. A competitor with no valid mark has 0 and ends behind those with one, still with a
// place of its own, as in 0, 6, 0, 5, 6, which gives 4, 1, 5, 3, 2.
TEST_F(Bookkeeping, RankingByBestThenLowerIndex) {
    struct rank_case {
        float best[5];
        int n;
        int places[5];
    } cases[] = {
        {{8.0f, 8.0f, 8.5f}, 3, {2, 3, 1}},
        {{7.0f, 7.0f, 7.0f, 7.0f}, 4, {1, 2, 3, 4}},
        {{0, 6.0f, 0, 5.0f, 6.0f}, 5, {4, 1, 5, 3, 2}},
        {{2e9f, 2e9f, 1.0f}, 3, {1, 2, 3}},  // large marks end too
    };
    for (const rank_case& c : cases) {
        MiVPartida = {};
        for (int i = 0; i < c.n; ++i) MiVPartida.e[i].results[2] = c.best[i];
        rank_attempt_competitors(c.n);
        // Indexed by place, which starts at 1, so five competitors need six entries. The range
        // assertions below come before the first use as an index, because a place outside 1 to n
        // would read and write past the array.
        bool seen[6] = {};
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(MiVPartida.e[i].place, c.places[i]) << i;
            ASSERT_GE(MiVPartida.e[i].place, 1);
            ASSERT_LE(MiVPartida.e[i].place, c.n);
            EXPECT_FALSE(seen[MiVPartida.e[i].place]);
            seen[MiVPartida.e[i].place] = true;
        }
    }
}

TEST_F(Bookkeeping, PodiumPlacesNobodyHoldsAreEmpty) {
    MiVPartida = {};
    MiVPartida.event_open[0] = 1;
    game_mode = 0;
    event_mode = 1;
    current_event = 0;
    n_play = 2;
    podium_places[2] = 7;  // stale from an earlier event
    MiVPartida.e[0].place = 1;
    // This is 10000 ms in the running unit, slower than the 9000 record, so the win leads to the
    // podium and not to the record screen. With two competitors nobody is third, and the stale 7
    // must become -1.
    MiVPartida.e[0].results[0] = 100000.0f;
    MiVPartida.e[1].place = 2;
    world_records_men[0] = 9000.0f;
    RetornaPrueba();
    ASSERT_EQ(g_screen_init, Initpodium);
    EXPECT_EQ(podium_places[0], 0);
    EXPECT_EQ(podium_places[1], 1);
    EXPECT_EQ(podium_places[2], -1);
}

// Launches each event with a stub as its Init and checks the number it runs under, its loading
// picture and the screen installed. Event 15 with sex 1 runs as 32, while 32 asked for directly
// stays 32. Numbers without an Init, 31, -1 and the emptied entry 12, must lead back to the return
// screen.
TEST_F(Bookkeeping, PonPruebaInitAndPicture) {
    struct launch_case {
        int event, sex;
        int runs_as;  // current_event afterwards
        const char* picture;
        bool installed;
    } cases[] = {
        {0, 0, 0, "pant100.bmp", true},     {3, 0, 3, "pant110v.bmp", true},  {3, 1, 3, "pant100v.bmp", true},
        {15, 0, 15, "pant30-O.bmp", true},  {15, 1, 32, "pant3000.bmp", true}, {32, 0, 32, "pant3000.bmp", true},
        {27, 0, 27, "panthalt.bmp", true},  {30, 1, 30, "pantprec.bmp", true}, {31, 0, 31, nullptr, false},
        {-1, 0, -1, nullptr, false},        {12, 0, 12, "pantmart.bmp", false},  // an empty entry
    };
    auto fnv1a = [](const plat::Surface* s) {
        uint64_t h = 1469598103934665603ull;
        const uint16_t* p = s->pixels();
        for (size_t i = 0, n = static_cast<size_t>(s->width()) * s->height(); i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
        return h;
    };
    std::vector<std::pair<std::string, uint64_t>> digests;  // the pictures seen, to tell them apart
    for (const launch_case& c : cases) {
        SCOPED_TRACE(c.event);
        // The whole table is refilled for each row, so the entry emptied for event 12 does not
        // carry over, and reaching the stub shows that the launch went through this table.
        for (auto& init : event_inits) init = fake_event_init;
        if (!c.installed && c.event == 12) event_inits[12] = nullptr;
        current_event = c.event;
        team_sex = c.sex;
        event_mode = 0;
        split_mode = 1;  // keep the simulations out of this table
        bTurno = 1;
        g_screen_init = nullptr;
        GOpenMenu();  // pon_prueba runs inside a menu screen
        // Taken before the launch so that the later comparison proves a frame was really shown;
        // the picture alone could be left from the previous row.
        const uint64_t frames = plat::frames_shown();
        pon_prueba(back_screen);
        EXPECT_EQ(current_event, c.runs_as);
        EXPECT_EQ(return_screen, back_screen);
        if (c.installed) {
            // The loading page shows the event's own picture, as the archive holds it.
            EXPECT_GT(plat::frames_shown(), frames);
            const plat::Surface* shown = plat::shown_picture();
            ASSERT_NE(shown, nullptr);
            const int bmp = sys->load_bmp(c.picture, language_pack, 0);
            ASSERT_GE(bmp, 0) << c.picture;
            const plat::Surface* picture = sys->rend->bitmap(bmp);
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->width(), shown->width());
            ASSERT_EQ(picture->height(), shown->height());
            // Two bytes per pixel, matching the 16-bit pixels hashed above. The sizes are asserted
            // first, since the comparison would otherwise read past the smaller picture.
            EXPECT_EQ(std::memcmp(picture->pixels(), shown->pixels(),
                                  static_cast<size_t>(picture->width()) * picture->height() * 2),
                      0)
                << "the loading page does not show " << c.picture;
            const uint64_t digest = fnv1a(shown);
            // The comparison above would still pass if every name loaded the same image, so
            // pictures with different names must also have different digests. Equal names are
            // skipped because pant3000.bmp is used by two rows.
            for (const auto& [name, other] : digests)
                if (name != c.picture) EXPECT_NE(other, digest) << c.picture << " looks like " << name;
            digests.emplace_back(c.picture, digest);
            sys->unload_bmp(bmp);
        }
        if (c.installed) {
            EXPECT_EQ(g_screen_init, fake_event_init);
            // Integer division makes this 33, the pace of an installed event. A refused launch
            // must stay at the menu's 1000 / 60, which is 16.
            EXPECT_EQ(sys->frame_time, 1000 / 30);
            for (int f = 0; f < 6; ++f) EXPECT_NE(sys->rend->font_at(f), nullptr) << f;
            for (int f = 5; f >= 0; --f) sys->unload_font(f);
        } else {
            EXPECT_EQ(screen_after_menu(), back_screen);
            EXPECT_EQ(sys->frame_time, 1000 / 60);
        }
    }
}

TEST_F(Bookkeeping, BarHeightsStartWeightsAndSecondTurn) {
    for (auto& init : event_inits) init = fake_event_init;
    participants = 4;
    split_mode = 1;
    bTurno = 1;  // player two's turn: the first turn's computer marks stay
    event_mode = 1;
    MiVPartida = {};
    // The best marks are spread over different attempts, so the launch has to look at all three to
    // find them.
    MiVPartida.e[1].results[3] = 2.30f;
    MiVPartida.e[2].results[2] = 2.30f;
    MiVPartida.e[3].results[1] = 2.25f;
    current_event = 7;
    GOpenMenu();  // pon_prueba runs inside a menu screen
        pon_prueba(back_screen);
    // Heights are in centimetres, one above a rival's best: 2.25 gives 226 and the two marks of
    // 2.30 give 231 each. The tolerance allows for the float conversion from metres.
    EXPECT_NEAR(bar_heights[0], 226, 0.01);
    EXPECT_NEAR(bar_heights[1], 231, 0.01);
    EXPECT_NEAR(bar_heights[2], 231, 0.01);
    EXPECT_FLOAT_EQ(MiVPartida.e[1].results[3], 2.30f);
    EXPECT_EQ(n_play, 4);
    for (int f = 5; f >= 0; --f) sys->unload_font(f);

    MiVPartida = {};
    MiVPartida.e[1].results[1] = 120.4f;
    MiVPartida.e[2].results[3] = 120.9f;
    MiVPartida.e[3].results[2] = 110.0f;
    current_event = 27;
    GOpenMenu();  // pon_prueba runs inside a menu screen
        pon_prueba(back_screen);
    // Each weight lies about two above a rival's best: 110.0 gives 112, while 120.4 and 120.9 give
    // 122 and 123. The 123 stands before the 122, so the list must not be taken as sorted.
    EXPECT_EQ(start_weights[0], 112);
    EXPECT_EQ(start_weights[1], 123);
    EXPECT_EQ(start_weights[2], 122);
    for (int f = 5; f >= 0; --f) sys->unload_font(f);

    // qualification: all three from the minimum mark
    event_mode = 0;
    MiVPartida.min_marks[8] = 5.45f;
    MiVPartida.min_marks[27] = 150.7f;
    current_event = 8;
    GOpenMenu();  // pon_prueba runs inside a menu screen
        pon_prueba(back_screen);
    // In qualification the minimum is used with nothing added: 5.45 gives 545 here, and below the
    // weight 150.7 loses its fraction and gives 150.
    for (float h : bar_heights) EXPECT_NEAR(h, 545, 0.01);
    for (int f = 5; f >= 0; --f) sys->unload_font(f);
    current_event = 27;
    GOpenMenu();  // pon_prueba runs inside a menu screen
        pon_prueba(back_screen);
    for (int32_t w : start_weights) EXPECT_EQ(w, 150);
    for (int f = 5; f >= 0; --f) sys->unload_font(f);
}

TEST_F(Bookkeeping, PonPruebaClearsThePlayersRecordAfterTheSimulation) {
    for (auto& init : event_inits) init = fake_event_init;
    Arcade_Genera_Partida();
    event_mode = 1;
    current_event = 11;
    // Both flags are set beforehand so that the zeros checked below prove that the launch clears
    // them.
    event_aborted = 1;
    g_cpu_plays = 1;
    GOpenMenu();  // pon_prueba runs inside a menu screen
        pon_prueba(back_screen);
    EXPECT_EQ(event_aborted, 0);
    EXPECT_EQ(g_cpu_plays, 0);
    // The player must start with four empty results, while the rivals keep the three attempts
    // simulated during the same launch. Clearing everybody would fail the next check, and clearing
    // nobody could leave the player with marks never made.
    for (float r : MiVPartida.e[0].results) EXPECT_EQ(r, 0.0f);
    for (int k = 1; k <= 3; ++k) EXPECT_GT(MiVPartida.e[1].results[k], 0.0f);
    for (int f = 5; f >= 0; --f) sys->unload_font(f);
}

TEST_F(Bookkeeping, CatalogueTables) {
    EXPECT_EQ(split_event_count(), 30);
    int races = 0;
    bool has16 = false;
    for (int i = 0; i < split_event_count(); ++i) {
        races += split_event_is_race(i);
        // Collected over the whole list, so a single appearance of event 16 is enough to fail.
        has16 |= split_event_number(i) == 16;
    }
    EXPECT_EQ(races, 18);
    EXPECT_FALSE(has16);
    EXPECT_EQ(split_event_number(10), 11);
    // The turns boxes 10..17 as the setup pages paint them.
    const int turns[8] = {11, 10, 9, 12, 7, 5, 6, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(split_event_number(10 + i), turns[i]) << "box " << 10 + i;
    EXPECT_EQ(split_event_number(15), 5) << "the long jump";
    // Index 30 is one past the last entry and must answer false instead of reading beyond the
    // table.
    EXPECT_FALSE(split_event_is_race(30));
    const std::string n31(31, 'a'), n40(40, 'b');
    // A name keeps at most 31 characters: 31 survive whole and 40 are cut to 31. Names for sex 1
    // that differ have their own slots, so event 3 is read from slot 31 and event 15 from slot 32.
    set_event_name(n31.c_str(), 4);
    EXPECT_EQ(std::string(event_name(4, 0)), n31);
    set_event_name(n40.c_str(), 31);
    EXPECT_EQ(std::string(event_name(3, 1)), std::string(31, 'b'));
    set_event_name("W3000", 32);
    EXPECT_STREQ(event_name(15, 1), "W3000");
}

}  // namespace
