// The arcade competition's pages on the generated data set: the team menu
// (countries, handicap, sex, bars, the new competition on the way out and
// the kept one after a load), the event menu (stepping over open events,
// mark texts, the closed marker, the hidden content, the dialogs, the
// medal message and table) and the pre-event summary's launch.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/files/pack.h"
#include "engine/menu/window.h"
#include "events/common/catalogue.h"
#include "freeplay_fixture.h"
#include "frontend/event_menu.h"
#include "frontend/options.h"
#include "frontend/team_menu.h"

namespace {

using test::FreePlayFixture;

// The fixture for the arcade pages. Tests and pages talk through globals (team_sex, team_country,
// current_event, event_mode, MiVPartida): a test sets them before the page's Init reads them, then
// checks them after clicks and keys.
class Arcade : public FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        // The bonuses and the event names the main menu's first visit reads.
        pack base("manager\\base.dat");
        read_menu_base_data(base);
        // These globals outlive a page, so they are put back to zero here; otherwise a load flag
        // or medal code left by one test would steer the pages of the next.
        game_mode = 0;
        bCargado = 0;
        medal_code = 0;
        event_mode_reset = 0;
        handicap = 0;
    }
    // Clears the load flag and the medal code before the base class takes the engine down,
    // whatever state the test stopped in.
    void TearDown() override {
        bCargado = 0;
        medal_code = 0;
        FreePlayFixture::TearDown();
    }
    // Opens the menu window, runs the page's Init and waits for it to settle. A failed ASSERT
    // leaves just this helper and not the test, which is why callers check g_screen_loop
    // themselves.
    void open_page(screen_init_fn init) {
        GOpenMenu();
        open(init);
        ASSERT_TRUE(settle());
    }
    // Ends whichever screen is running by now, not necessarily the one opened, then closes the
    // menu window. Each GOpenMenu needs this partner before the next page is opened.
    void close_page() {
        end_running_screen();
        GEndMenu();
    }
    // Gives the index of the selected button when exactly one is selected. Otherwise the result is
    // -1 - count: -1 for none, -3 for two, so a wrong selection can't equal a valid index. Null
    // entries are skipped.
    static int selected(button* const* list, int n) {
        int shown = -1, count = 0;
        for (int i = 0; i < n; ++i)
            if (list[i] && list[i]->get_state() == ST_SELECTED) shown = i, ++count;
        return count == 1 ? shown : -1 - count;
    }
    static int shown_event() { return selected(event_menu_widgets().picture, EVENT_MENU_EVENTS); }
    // A fresh competition of the page's sex and country, on the event menu.
    void open_events(int sex = 0) {
        // Sex and country come first because the new competition is built from them. The call
        // replaces what MiVPartida held, so marks or flags a test wants on the page must be
        // written after it.
        team_sex = sex;
        team_country = 0;
        Arcade_Genera_Partida();
        current_event = 0;
        open_page(Init_PruebaMenu);
        ASSERT_EQ(g_screen_loop, Loop_PruebaMenu);
    }
};

// ---- team menu --------------------------------------------------------------------

TEST_F(Arcade, TeamMenuCountriesWrapAndOnlyTheCurrentPairIsSelected) {
    // Ten countries, 0 to 9: the first two cases cross the ends (0 back to 9, 9 on to 0), the
    // other two are plain steps in the middle.
    struct step_case {
        int from;
        bool next;
        int to;
    } cases[] = {{0, false, 9}, {9, true, 0}, {4, true, 5}, {5, false, 4}};
    for (const step_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.next ? " next" : " previous"));
        team_country = c.from;
        open_page(Init_TeamMenu);
        ASSERT_EQ(g_screen_loop, Loop_TeamMenu);
        EXPECT_EQ(selected(team_menu_widgets().flag, TEAM_MENU_COUNTRIES), c.from);
        click_widget(c.next ? team_menu_widgets().next_country : team_menu_widgets().previous_country);
        settle();
        EXPECT_EQ(team_country, c.to);
        EXPECT_EQ(selected(team_menu_widgets().flag, TEAM_MENU_COUNTRIES), c.to);
        EXPECT_EQ(selected(team_menu_widgets().name, TEAM_MENU_COUNTRIES), c.to);
        for (int i = 0; i < TEAM_MENU_BARS; ++i) {
            int v = country_bonus[c.to][i];
            // The same limits the bars keep: a bonus below 0 shows as 0 and one above 100 as 100.
            v = v < 0 ? 0 : v > 100 ? 100 : v;
            EXPECT_EQ(team_menu_widgets().bars[i]->value(), v) << "bar " << i;
        }
        close_page();
        // Leaving the team menu leaves this flag raised, and the event menu's Init takes it as the
        // order to start in qualification. It is cleared by hand so that the next round has to
        // raise it again.
        EXPECT_EQ(event_mode_reset, 1);
        event_mode_reset = 0;
    }
}

TEST_F(Arcade, TeamMenuHandicapHoldsAtItsEndsAndTheSexButtonsSet) {
    struct hcase {
        int from, start_sex;
        // A pointer to member and not a button address: the widgets are built anew at each
        // opening, so the button is looked up in the current view at the click.
        button* team_menu_view::*b;
        int handicap, sex;
        const char* handicap_text;
        const char* members_text;
    } cases[] = {
        {0, 0, &team_menu_view::handicap_down, 0, 0, "BAJO", "HOMBRES"},
        {2, 1, &team_menu_view::handicap_up, 2, 1, "ALTO", "MUJERES"},
        {0, 0, &team_menu_view::handicap_up, 1, 0, "MEDIO", "HOMBRES"},
        {1, 0, &team_menu_view::women, 1, 1, "MEDIO", "MUJERES"},
        {1, 1, &team_menu_view::men, 1, 0, "MEDIO", "HOMBRES"},
    };
    for (const hcase& c : cases) {
        handicap = c.from;
        team_sex = c.start_sex;
        // Any event but the first would do here; it makes the Init's return to event 0 visible.
        current_event = 7;
        open_page(Init_TeamMenu);
        EXPECT_EQ(current_event, 0) << "every entry starts on the first event";
        EXPECT_EQ(options_slot_buttons, 1);
        EXPECT_EQ(save_kind, 2);
        click_widget(team_menu_widgets().*c.b);
        EXPECT_EQ(handicap, c.handicap);
        EXPECT_EQ(team_sex, c.sex);
        EXPECT_STREQ(team_menu_handicap_text(), c.handicap_text);
        EXPECT_STREQ(team_menu_members_text(), c.members_text);
        close_page();
    }
}

TEST_F(Arcade, TeamMenuBarsAreClampedAndALongWordIsCut) {
    const int kept = country_bonus[3][0];
    // 130 lies above the bars' range, so bar 0 of country 3 must read 100. The old bonus is put
    // back below because the table is shared.
    country_bonus[3][0] = 130;
    team_country = 3;
    handicap = 1;
    open_page(Init_TeamMenu);
    EXPECT_EQ(team_menu_widgets().bars[0]->value(), 100);
    // Handicap 1 reads "MEDIO", five letters, so an ordinary word comes through whole.
    EXPECT_EQ(std::strlen(team_menu_handicap_text()), 5u);
    close_page();
    country_bonus[3][0] = kept;
    // With no buffer and size 0 nothing can be written, not even a terminator, and the count is 0.
    EXPECT_EQ(copy_page_text(nullptr, 0, "x", "t"), 0u);
    char small[16];
    // Sixteen bytes hold 15 characters and the terminator, so 40 letters are cut to 15 and 15 is
    // returned. The last argument is the name the log line uses for the text that was too long.
    EXPECT_EQ(copy_page_text(small, sizeof small, std::string(40, 'M').c_str(), "MEDIO"), 15u);
    EXPECT_EQ(std::string(small), std::string(15, 'M'));
    EXPECT_NE(log().find("MEDIO demasiado largo"), std::string::npos);
    // A null source counts as an empty text: the buffer still gets its terminator, which
    // overwrites the letters of the call before.
    EXPECT_EQ(copy_page_text(small, sizeof small, nullptr, "NADA"), 0u);
    EXPECT_STREQ(small, "");
}

TEST_F(Arcade, TeamMenuNextPageBuildsACompetitionAndReloadsTheRecords) {
    for (int sex = 0; sex < 2; ++sex) {
        SCOPED_TRACE(sex);
        team_sex = sex;
        team_country = 6;
        const float record = world_records_men[0];
        // Two planted values: the record must be replaced by the table read again, and the mark of
        // 999 must be gone once the new competition is built.
        world_records_men[0] = 1.0f;
        MiVPartida.best_marks[0] = 999.0f;
        open_page(Init_TeamMenu);
        click_widget(team_menu_widgets().next_page);
        EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
        EXPECT_EQ(MiVPartida.best_marks[0], 0.0f);
        // The competition numbers its countries from 1 and the menu from 0, so menu country 6 is
        // stored as 7.
        EXPECT_EQ(MiVPartida.e[0].p[0].nPais, 7);
        EXPECT_EQ(world_records_men[0], record) << "the record table is read again";
        EXPECT_EQ(event_mode, 0) << "the event menu starts in qualification";
        // Already 0 here because the event menu's Init has run and used up the flag the team menu
        // left.
        EXPECT_EQ(event_mode_reset, 0);
        close_page();
    }
}

TEST_F(Arcade, TeamMenuExitAndEscLeaveTheCompetitionAlone) {
    for (int by_key = 0; by_key < 2; ++by_key) {
        team_sex = 0;
        Arcade_Genera_Partida();
        // A mark that a newly built competition wouldn't have, so the byte comparison below fails
        // if either way out rebuilds it.
        MiVPartida.best_marks[4] = 4321.0f;
        auto before = std::make_unique<competition_state>(MiVPartida);
        open_page(Init_TeamMenu);
        if (by_key)
            key(KEY_ESC);
        else
            click_widget(team_menu_widgets().exit);
        EXPECT_EQ(std::memcmp(before.get(), &MiVPartida, sizeof MiVPartida), 0);
        close_page();
    }
}

TEST_F(Arcade, TeamMenuWithALoadedGameGoesStraightOnAndKeepsIt) {
    team_sex = 0;
    Arcade_Genera_Partida();
    MiVPartida.best_marks[5] = 7.77f;
    MiVPartida.event_open[6] = 1;
    world_records_men[1] = 2.0f;  // not reloaded
    auto before = std::make_unique<competition_state>(MiVPartida);
    GOpenMenu();
    // The flag has to be up before the Init runs. The screen is opened directly, for two frames,
    // because the team menu passes control on to the event menu and doesn't stay.
    bCargado = 1;
    open(Init_TeamMenu, 2);
    EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
    EXPECT_EQ(bCargado, 0);
    // The whole state is compared, so the planted mark and the opened event 6 must both survive,
    // along with everything the page might have touched.
    EXPECT_EQ(std::memcmp(before.get(), &MiVPartida, sizeof MiVPartida), 0);
    EXPECT_EQ(world_records_men[1], 2.0f);
    close_page();
}

TEST_F(Arcade, TeamMenuHelpComesBackToARebuiltPage) {
    for (int by_key = 0; by_key < 2; ++by_key) {
        open_page(Init_TeamMenu);
        if (by_key)
            key(KEY_F1);
        else
            click_widget(team_menu_widgets().help);
        settle();
        EXPECT_EQ(g_screen_loop, Loop_TeamMenuHelp);
        EXPECT_NE(std::string(help_popup_text()), "");
        key(KEY_ESC);
        settle();
        EXPECT_EQ(g_screen_loop, Loop_TeamMenu);
        // The page was built again on the way back, so the view is asked afresh; a widget pointer
        // kept from before the help would be stale.
        EXPECT_NE(team_menu_widgets().help, nullptr);
        close_page();
    }
}

// ---- event menu -------------------------------------------------------------------

TEST_F(Arcade, EventMenuStepsOverTheOpenEventsBothWays) {
    open_events();
    // The events open in a fresh men's competition, starting from 0. The last click wraps from 28
    // to 0, and the first one backwards wraps from 0 to 28.
    const int forwards[] = {5, 9, 13, 19, 27, 28, 0};
    for (int e : forwards) {
        click_widget(event_menu_widgets().next_event);
        settle();
        EXPECT_EQ(current_event, e);
        EXPECT_EQ(shown_event(), e);
    }
    const int backwards[] = {28, 27, 19, 13, 9, 5, 0};
    for (int e : backwards) {
        click_widget(event_menu_widgets().previous_event);
        settle();
        EXPECT_EQ(current_event, e);
    }
    close_page();
}

TEST_F(Arcade, EventMenuWithNoOpenEventKeepsTheShownOne) {
    team_sex = 0;
    Arcade_Genera_Partida();
    // With nothing open, the search for the next event must give up after going round instead of
    // running on. The page still shows event 9, although it is closed too.
    for (int32_t& o : MiVPartida.event_open) o = 0;
    current_event = 9;
    open_page(Init_PruebaMenu);
    click_widget(event_menu_widgets().next_event);
    click_widget(event_menu_widgets().previous_event);
    EXPECT_EQ(current_event, 9);
    EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
    EXPECT_NE(log().find("ninguna prueba abierta"), std::string::npos);
    close_page();
}

TEST_F(Arcade, MarkTexts) {
    // Timed events hold milliseconds: 125340 is 2 x 60000 + 5340, so "02:05.34". Distances show
    // two decimals and "m". Kilos and points drop the fraction, not round it: 95.9 gives "95
    // Puntos" and 234.7 gives "234 Kg".
    struct mark_case {
        int event;
        float value;
        const char* text;
    } cases[] = {
        {0, 10500.0f, "10.50"},     {14, 125340.0f, "02:05.34"}, {5, 7.5f, "7.50 m"},
        {27, 180.0f, "180 Kg"},     {28, 95.0f, "95 Puntos"},    {0, 0.0f, "00.00"},
        {5, 0.0f, "0.00 m"},        {30, 95.9f, "95 Puntos"},    {32, 61234.0f, "01:01.23"},
        {27, 234.7f, "234 Kg"},
    };
    for (const mark_case& c : cases) {
        char out[MARK_TEXT_SIZE];
        format_mark(c.event, c.value, out, sizeof out);
        EXPECT_STREQ(out, c.text) << "event " << c.event << " value " << c.value;
    }
}

TEST_F(Arcade, EventMenuClosedMarkerAndNextPageIcon) {
    struct closed_case {
        int mode, qualified;
        bool closed;
    } cases[] = {{0, 0, false}, {0, 1, false}, {1, 1, false}, {1, 0, true}};
    // All four pairs of mode and qualification. Just one closes the event: competition mode (1)
    // without having qualified. Qualification mode (0) is open either way.
    for (const closed_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " qualified " << c.qualified);
        team_sex = 0;
        Arcade_Genera_Partida();
        MiVPartida.event_qualified[0] = c.qualified;
        current_event = 0;
        event_mode = c.mode;
        open_page(Init_PruebaMenu);
        EXPECT_EQ(event_menu_closed_shown(), c.closed);
        EXPECT_EQ(event_menu_widgets().closed->get_state(), c.closed ? ST_SELECTED : ST_NORMAL);
        // When the event is closed the icon is inactive, so the click below has no effect and the
        // event menu stays; otherwise it leads to the summary.
        EXPECT_EQ(event_menu_widgets().next_page->active, c.closed ? 0 : 1);
        click_widget(event_menu_widgets().next_page);
        EXPECT_EQ(g_screen_loop, c.closed ? Loop_PruebaMenu : Loop_Correct);
        close_page();
    }
}

TEST_F(Arcade, EventMenuModeResetGivesQualification) {
    team_sex = 0;
    Arcade_Genera_Partida();
    event_mode = 1;
    // The flag beats the mode: event_mode is 1 on entry, yet the Init sets it to 0 and lowers the
    // flag, so a later entry keeps the mode chosen.
    event_mode_reset = 1;
    open_page(Init_PruebaMenu);
    EXPECT_EQ(event_mode, 0);
    EXPECT_EQ(event_mode_reset, 0);
    EXPECT_STREQ(event_mode_text, "CLASIFICAR");
    click_widget(event_menu_widgets().compete);
    EXPECT_EQ(event_mode, 1);
    EXPECT_STREQ(event_mode_text, "COMPETIR");
    close_page();
}

TEST_F(Arcade, MedalMessageWaitsForTheWipeAndShowsOnce) {
    // Curtains on.
    cfg_curtains = 1;
    team_sex = 0;
    Arcade_Genera_Partida();
    medal_code = 5;
    GOpenMenu();
    // One frame and no settling, as open_page would do: settling could run past the wipe this test
    // has to watch.
    open(Init_PruebaMenu, 1);
    ASSERT_EQ(g_screen_loop, Loop_PruebaMenu);
    ASSERT_NE(g_window->curtain_x, static_cast<int>(window::PAGE_IDLE)) << "the wipe is running";
    int frames = 0;
    // The code must stay 5 for as long as the event menu is running, which shows that it is used
    // up by the popup's opening and not earlier. The limit of 200 frames ends the loop if no popup
    // comes.
    while (g_screen_loop == Loop_PruebaMenu && frames < 200) {
        EXPECT_EQ(medal_code, 5);
        // The wipe's last step and the Loop that sees it are one frame.
        const bool wiping = g_window->curtain_x < window::PAGE_IDLE - window::STRIP;
        step();
        ++frames;
        if (wiping && g_screen_loop != Loop_PruebaMenu) ADD_FAILURE() << "popup during the wipe";
    }
    ASSERT_EQ(g_screen_loop, Loop_PruebaMenuHelp);
    // Cleared as the popup opens. That is what keeps the message from coming up again when the
    // event menu is entered anew after the click.
    EXPECT_EQ(medal_code, 0);
    EXPECT_STREQ(medal_message_text(), "Oro: se abren pruebas nuevas.");
    settle(300);
    press();
    release();
    settle(300);
    EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
    step(100);
    EXPECT_EQ(g_screen_loop, Loop_PruebaMenu) << "the popup does not return";
    close_page();
    cfg_curtains = 0;
}

TEST_F(Arcade, MedalTableLabels) {
    team_sex = 0;
    Arcade_Genera_Partida();
    MiVPartida.medals[18][2] = 1;
    MiVPartida.medals[19][0] = 1;
    open_events();
    // Written after open_events, which builds a new competition, and before the click that opens
    // the table and makes its texts.
    MiVPartida.medals[18][2] = 1;
    MiVPartida.medals[19][0] = 1;
    click_widget(event_menu_widgets().medal_table);
    settle();
    ASSERT_EQ(g_screen_loop, Loop_PruebaMenuHelp);
    const label* l18 = medal_table_widgets().count[18][2];
    const label* l19 = medal_table_widgets().count[19][0];
    ASSERT_NE(l18, nullptr);
    // Events 18 and 19 pin the table's column break: 18 stands low at y 404, and 19 starts again
    // at y 116 further to the right.
    EXPECT_EQ(l18->y, 404);
    EXPECT_EQ(l18->x, 317);
    EXPECT_EQ(l19->x, 444);
    EXPECT_EQ(l19->y, 116);
    EXPECT_STREQ(medal_table_text(18, 2), "01");
    EXPECT_STREQ(medal_table_text(19, 0), "01");
    EXPECT_STREQ(medal_table_text(0, 0), "00");
    key(KEY_ESC);
    settle();
    EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
    close_page();
}

TEST_F(Arcade, HiddenContent) {
    // The places in a team whose models the hidden flags change. The other nine of the fourteen
    // must keep theirs.
    const int athletes[5] = {0, 1, 2, 4, 6};
    // True for the exact path of one of the seven animal models. Which animal an athlete gets is
    // left open, so the test accepts any of them.
    auto is_animal = [](const char* m) {
        for (const char* a : {"cerdo", "conejo", "gallina", "hipopota", "loro", "oveja", "vaca"})
            if (std::string(m) == std::string("models\\") + a + ".dat") return true;
        return false;
    };
    // Flag 4: everything open and qualified on every entry.
    hidden_flags[4] = 1;
    // Two rounds, because open_events builds a new competition each time: the second passes only
    // if the flag is applied again on entry.
    for (int round = 0; round < 2; ++round) {
        open_events();
        for (int e = 0; e < kEventCount; ++e) {
            EXPECT_EQ(MiVPartida.event_open[e], 1);
            EXPECT_EQ(MiVPartida.event_qualified[e], 1);
        }
        close_page();
    }
    hidden_flags[4] = 0;
    // Flag 7: pigs for the five athletes of every team, the others untouched.
    hidden_flags[7] = 3;
    team_sex = 0;
    Arcade_Genera_Partida();
    // Taken after the competition is built and before the page's Init changes the models, so it
    // holds the original model of each athlete.
    auto before = std::make_unique<competition_state>(MiVPartida);
    current_event = 0;
    open_page(Init_PruebaMenu);
    for (int t = 0; t < kTeamCount; ++t) {
        for (int i : athletes) EXPECT_STREQ(MiVPartida.e[t].p[i].model, "models\\cerdo.dat");
        for (int i : {3, 5, 7, 8, 9, 10, 11, 12, 13})
            EXPECT_STREQ(MiVPartida.e[t].p[i].model, before->e[t].p[i].model) << "team " << t << " athlete " << i;
    }
    close_page();
    hidden_flags[7] = 0;
    // Flag 1 on twelve countries touches the ten teams only.
    const int32_t kept = country_count;
    hidden_flags[1] = 1;
    team_sex = 0;
    Arcade_Genera_Partida();
    // Raised after the competition is built and put back right after the Init. If the Init took it
    // as the number of teams, it would run to 12, past the ten in the array.
    country_count = 12;
    current_event = 0;
    open_page(Init_PruebaMenu);
    country_count = kept;
    for (int t = 0; t < kTeamCount; ++t)
        for (int i : athletes) EXPECT_TRUE(is_animal(MiVPartida.e[t].p[i].model)) << MiVPartida.e[t].p[i].model;
    close_page();
    hidden_flags[1] = 0;
}

TEST_F(Arcade, EventMenuDialogs) {
    struct dialog_case {
        const char* name;
        // A null icon means the dialog is opened with key_scan instead. The checks are lambdas
        // without captures, so they fit a plain function pointer.
        button* event_menu_view::*icon;
        int key_scan;
        bool yes;
        void (*check)();
    } cases[] = {
        {"exit yes", &event_menu_view::exit, 0, true, [] { EXPECT_EQ(g_screen_loop, Loop_MainMenu); }},
        {"exit no", &event_menu_view::exit, 0, false, [] { EXPECT_EQ(g_screen_loop, Loop_PruebaMenu); }},
        {"Esc yes", nullptr, KEY_ESC, true, [] { EXPECT_EQ(g_screen_loop, Loop_MainMenu); }},
        {"previous no", &event_menu_view::previous_page, 0, false,
         [] {
             EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
             EXPECT_EQ(event_mode, 0);
         }},
        {"previous yes", &event_menu_view::previous_page, 0, true, [] { EXPECT_EQ(g_screen_loop, Loop_TeamMenu); }},
    };
    for (const dialog_case& c : cases) {
        SCOPED_TRACE(c.name);
        open_events();
        // Set after the page is open, so that "previous no" can show the event menu coming back in
        // qualification, mode 0.
        event_mode = 1;
        if (c.icon)
            click_widget(event_menu_widgets().*c.icon);
        else
            key(c.key_scan);
        settle();
        ASSERT_EQ(g_screen_loop, Loop_Abort);
        // In the dialog Enter answers yes and Esc answers no.
        key(c.yes ? KEY_ENTER : KEY_ESC);
        settle();
        c.check();
        close_page();
    }
}

TEST_F(Arcade, EventMenuOptionsAndALeftLoadFlag) {
    open_events();
    bCargado = 1;
    click_widget(event_menu_widgets().options);
    // Checked right at the click, before settling: the flag has to be down before the options
    // panel opens, since the panel may lead to a load that raises it.
    EXPECT_EQ(bCargado, 0);
    EXPECT_EQ(options_return_screen, Init_PruebaMenu);
    settle();
    EXPECT_EQ(g_screen_loop, Loop_MConfiguracion) << "the icon opens the panel";
    close_page();
    bCargado = 1;
    open_events();
    EXPECT_EQ(bCargado, 0) << "the Init clears a load flag left set";
    // The event menu asks for 3 where the team menu asks for 1, so each Init must set its own
    // value.
    EXPECT_EQ(options_slot_buttons, 3);
    close_page();
}

// ---- pre-event summary ------------------------------------------------------------

struct launch_seen {
    int count = 0;
    screen_init_fn back = nullptr;
    // -1 stands for "no launch seen", as real modes and events start at 0.
    int mode = -1, event = -1;
};
// A global because the screen functions are plain pointers without arguments and have nowhere else
// to leave what they saw.
launch_seen g_seen;

void no_end() {}
// Stands in for an event: on its first frame it marks the event as aborted and hands control back
// through RetornaPrueba, so no race has to be run.
int test_event_loop() {
    event_aborted = 1;
    RetornaPrueba();
    return 0;
}
// Notes the globals as they are at the moment of launch, then installs its own loop and end as a
// screen's Init does. The end does nothing because nothing was built.
int test_event_init() {
    ++g_seen.count;
    g_seen.back = return_screen;
    g_seen.mode = event_mode;
    g_seen.event = current_event;
    g_screen_loop = test_event_loop;
    g_screen_end = no_end;
    return 1;
}

TEST_F(Arcade, SummaryLaunchesOrGoesBack) {
    struct sum_case {
        const char* name;
        int key_scan;
        button* summary_view::*icon;
        bool launch;
    } cases[] = {
        {"Enter", KEY_ENTER, nullptr, true},
        {"next page", 0, &summary_view::next_page, true},
        {"Esc", KEY_ESC, nullptr, false},
        {"previous page", 0, &summary_view::previous_page, false},
    };
    // The real Init of event 0 is kept and put back at the end, as the table is shared with the
    // other tests.
    const screen_init_fn kept = event_inits[0];
    for (const sum_case& c : cases) {
        SCOPED_TRACE(c.name);
        event_inits[0] = test_event_init;
        g_seen = launch_seen{};
        open_events();
        event_mode = 1;
        // Needed in competition mode: an event not qualified for has an inactive next page icon,
        // and the summary would not open.
        MiVPartida.event_qualified[0] = 1;
        key(KEY_F1);  // the event menu's help, then back
        settle();
        key(KEY_ESC);
        settle();
        click_widget(event_menu_widgets().next_page);
        settle();
        ASSERT_EQ(g_screen_loop, Loop_Correct);
        EXPECT_STREQ(summary_text(0), "COMPETIR") << "after the event menu's End";
        EXPECT_STREQ(summary_text(1), country_names[0]);
        EXPECT_STREQ(summary_text(2), event_name(0, 0));
        EXPECT_STREQ(summary_text(3), min_mark_text);
        EXPECT_NE(std::string(summary_text(3)), "");
        if (c.icon)
            click_widget(summary_widgets().*c.icon);
        else
            key(c.key_scan);
        step(3);
        settle();
        EXPECT_EQ(g_seen.count, c.launch ? 1 : 0);
        if (c.launch) {
            EXPECT_EQ(g_seen.back, Init_PruebaMenu);
            EXPECT_EQ(g_seen.mode, 1);
            EXPECT_EQ(g_seen.event, 0);
        }
        // Launching and going back both end on the event menu, so it is the launch count above
        // that tells them apart.
        EXPECT_EQ(g_screen_loop, Loop_PruebaMenu);
        close_page();
    }
    event_inits[0] = kept;
}

TEST_F(Arcade, SummaryHelpAndOptionsComeBackWithoutLaunching) {
    const screen_init_fn kept = event_inits[0];
    event_inits[0] = test_event_init;
    g_seen = launch_seen{};
    open_events();
    click_widget(event_menu_widgets().next_page);
    settle();
    ASSERT_EQ(g_screen_loop, Loop_Correct);
    // Mode, event name and minimum mark, kept as a copy to show that neither the help nor the
    // options icon changes them.
    const std::string texts = std::string(summary_text(0)) + summary_text(2) + summary_text(3);
    click_widget(summary_widgets().help);
    settle();
    EXPECT_EQ(g_screen_loop, Loop_CorrectHelp);
    key(KEY_ESC);
    settle();
    EXPECT_EQ(g_screen_loop, Loop_Correct);
    click_widget(summary_widgets().options);
    EXPECT_EQ(options_return_screen, Init_Correct);
    EXPECT_EQ(std::string(summary_text(0)) + summary_text(2) + summary_text(3), texts);
    // Both detours leave the summary's loop, and neither may be taken for the "go" that starts the
    // event.
    EXPECT_EQ(g_seen.count, 0);
    close_page();
    event_inits[0] = kept;
}

TEST_F(Arcade, SummaryForAWomensTeamNamesTheWomensHurdles) {
    team_sex = 1;
    Arcade_Genera_Partida();
    // Opened by hand, so that the hurdles can be chosen whatever a new competition opens.
    MiVPartida.event_open[3] = 1;
    current_event = 3;
    open_page(Init_PruebaMenu);
    // The women's team gets picture 32 in the place of event 3; the event's own number stays 3,
    // and the summary takes the women's name for it.
    EXPECT_EQ(event_menu_widgets().picture_number[3], 32);
    click_widget(event_menu_widgets().next_page);
    settle();
    ASSERT_EQ(g_screen_loop, Loop_Correct);
    EXPECT_STREQ(summary_text(2), "100 m vallas");
    close_page();
}

}  // namespace
