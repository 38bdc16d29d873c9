// Free play on the generated data set: the athlete page's twenty pictures
// and their hover margins, the event page's stepping, pictures and launch,
// the help popups, and the whole road from the main menu through a 100 m to
// the results screen and back to the event page.
#include <gtest/gtest.h>

#include "frontend/options.h"

#include <cstring>
#include <vector>

#include "events/common/catalogue.h"
#include "events/common/menu_session.h"
#include "events/races/race_state.h"
#include "freeplay_fixture.h"
#include "platform/input_scancodes.h"

namespace {

using test::FreePlayFixture;

// Both upper bounds are exclusive, so a box from 10 to 20 holds 10 up to 19; the scans in
// lone_point rely on this when they widen or shrink a box by one pixel.
struct rect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    bool has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Takes the hover margin off all four sides of the button's box. What is left is the part these
// tests expect to light up and to accept a click.
rect active_rect(const button* b) {
    return {b->x0 + ATHLETE_MARGIN_X, b->y0 + ATHLETE_MARGIN_Y, b->x1 - ATHLETE_MARGIN_X, b->y1 - ATHLETE_MARGIN_Y};
}
rect picture_rect(const button* b) { return {b->x0, b->y0, b->x1, b->y1}; }

// Reads the widgets of the page on every call, in the order man, woman for each country. The
// pointers belong to the page now open, so fetch them again once the page has been closed and
// reopened.
std::vector<const button*> athletes() {
    std::vector<const button*> v;
    for (int i = 0; i < FREE_PLAY_COUNTRIES; ++i) {
        v.push_back(free_play_widgets().man[i]);
        v.push_back(free_play_widgets().woman[i]);
    }
    return v;
}

// A point of `inside` (shrunk by one pixel) that no other athlete's active
// rectangle holds; false when there is none.
bool lone_point(const rect& inside, const button* self, int& px, int& py, const rect* outside = nullptr) {
    // The scan goes row by row, so the topmost free point wins, then the leftmost in that row. A
    // side from 10 to 20 is searched from 11 to 18, and a box less than three pixels wide or high
    // gives no point at all.
    for (int y = inside.y0 + 1; y < inside.y1 - 1; ++y)
        for (int x = inside.x0 + 1; x < inside.x1 - 1; ++x) {
            // The forbidden box is widened by one pixel on each side: with x0 = 10 and x1 = 20 the
            // columns 9 to 20 are refused. This keeps the point clear of the border, where an
            // off-by-one in the hit test could go either way.
            if (outside && outside->x0 - 1 <= x && x <= outside->x1 && outside->y0 - 1 <= y && y <= outside->y1) continue;
            bool taken = false;
            for (const button* b : athletes()) {
                if (b == self) continue;
                const rect r = active_rect(b);
                // Neighbours get the same one-pixel guard as `outside`. The result is gathered
                // over all the other figures, as several may overlap here.
                taken |= x >= r.x0 - 1 && x <= r.x1 && y >= r.y0 - 1 && y <= r.y1;
            }
            if (!taken) {
                // The outputs are written just on success; on a false return the caller's px and
                // py keep their old values.
                px = x, py = y;
                return true;
            }
        }
    return false;
}

class FreePlay : public FreePlayFixture {
protected:
    // The athlete page up and taking input.
    void open_athletes() {
        // The menu has to be open before the page's init runs. A test that opens a page several
        // times closes each one with end_running_screen and then GEndMenu. A failed ASSERT in this
        // helper leaves only the helper, and the calling test goes on.
        GOpenMenu();
        open(Init_FreePlay);
        ASSERT_EQ(g_screen_loop, Loop_FreePlay);
        ASSERT_TRUE(settle());
    }
    // The event page for a sex and an event.
    void open_events(int sex, int event) {
        // Sex and country are set before the competition is generated, and the event is chosen
        // after that but before the page's init, so the page starts on the event asked for.
        team_sex = sex;
        team_country = 3;
        Arcade_Genera_Partida();
        current_event = event;
        GOpenMenu();
        open(Init_FreePlay2);
        ASSERT_EQ(g_screen_loop, Loop_FreePlay2);
        ASSERT_TRUE(settle());
    }
    // Looks at every picture and not just at current_event, so a picture left selected by an
    // earlier step is noticed. With none selected it returns -1, with several the last one, and
    // the count check records a failure in both cases.
    static int selected_event() {
        int shown = -1, count = 0;
        for (int e = 0; e < FREE_PLAY_EVENTS; ++e)
            if (free_play2_widgets().picture[e]->get_state() == ST_SELECTED) shown = e, ++count;
        EXPECT_EQ(count, 1) << "one picture in the selected state";
        return shown;
    }
};

TEST_F(FreePlay, EachAthletePicksItsCountryAndSexAndANewCompetition) {
    for (int sex = 0; sex < 2; ++sex)
        for (int c = 0; c < FREE_PLAY_COUNTRIES; ++c) {
            SCOPED_TRACE(testing::Message() << "country " << c << " sex " << sex);
            // The globals start with values the click must change. Sex is flipped, and 9 - c never
            // equals c because 9 is odd: country 3 starts as 6. A click that wrote nothing would
            // therefore fail below.
            team_sex = 1 - sex;
            team_country = 9 - c;
            // A mark no fresh competition has; finding 0 after the click shows that the
            // competition was generated anew and not carried over.
            MiVPartida.best_marks[0] = 1234.0f;
            open_athletes();
            EXPECT_EQ(current_event, 0);
            EXPECT_EQ(event_mode, 0);
            const button* b = sex ? free_play_widgets().woman[c] : free_play_widgets().man[c];
            ASSERT_NE(b, nullptr);
            int x = 0, y = 0;
            // The centre of a picture may lie inside a neighbour's active box, so the click goes
            // to a point that belongs to this athlete alone. Points shared by several figures are
            // covered by the next test.
            ASSERT_TRUE(lone_point(active_rect(b), b, x, y)) << "no point of this athlete alone";
            click_at(x, y);
            EXPECT_EQ(g_screen_loop, Loop_FreePlay2);
            EXPECT_EQ(team_sex, sex);
            EXPECT_EQ(team_country, c);
            // A fresh competition, the player's team of the chosen country.
            EXPECT_EQ(MiVPartida.best_marks[0], 0.0f);
            // nPais counts from 1 while team_country and the initials table count from 0, so
            // country 0 is stored as 1.
            EXPECT_EQ(MiVPartida.e[0].p[0].nPais, c + 1);
            EXPECT_STREQ(MiVPartida.e[0].initials, country_initials[c]);
            end_running_screen();
            GEndMenu();
        }
}

// The figures overlap: a point picks the figure drawn there, the nearer
// (lower) one where both are, and only that one lights up. Points on each
// figure's head and chest, then on the parts the overlaps leave in sight or
// cover. Every picture lies on the page.
TEST_F(FreePlay, APointPicksTheFigureDrawnThere) {
    struct point_case {
        int x, y, country, sex;
        const char* what;
    };
    // The hand-picked points sit where two boxes overlap, and the expected figure is the one drawn
    // on top or the one showing through. Heads and chests of all the figures are added to the same
    // list below, so the hover and click passes run over identical points.
    std::vector<point_case> cases = {
        {516, 137, 4, 0, "the USA man's head over the Spanish man's legs"},
        {508, 139, 0, 0, "the Spanish man's leg beside the USA man's head"},
        {596, 199, 3, 0, "a leg in sight inside the next man's box"},
        {587, 251, 7, 0, "a leg in sight inside the next man's box"},
        {131, 394, 7, 1, "shorts in sight inside the next woman's box"},
        {127, 413, 7, 1, "a leg in sight inside the next woman's box"},
        {556, 167, 5, 0, "a leg covered by the nearer man's head"},
        {512, 194, 6, 0, "a leg covered by the nearer man's head"},
        {52, 302, 4, 1, "a leg covered by the nearer woman's head"},
        {95, 332, 5, 1, "a leg covered by the nearer woman's head"},
        {91, 384, 8, 1, "a leg covered by the nearer woman's head"},
    };
    // Heads and chests: (x + 32 + lean, y + 16) and (x + 32, y + 44) of each
    // picture, the lean -1.5, 0 or 1.5 by country.
    const int heads[2][FREE_PLAY_COUNTRIES][2] = {
        {{511, 80}, {585, 80}, {561, 108}, {599, 140}, {516, 135}, {556, 164}, {508, 187}, {591, 192}, {550, 215}, {599, 245}},
        {{55, 243}, {124, 240}, {100, 273}, {140, 302}, {56, 294}, {96, 325}, {48, 347}, {131, 354}, {89, 373}, {143, 400}}};
    for (int sex = 0; sex < 2; ++sex)
        for (int c = 0; c < FREE_PLAY_COUNTRIES; ++c) {
            // The chest follows the page's own position table, whereas the heads are literal page
            // coordinates. If the table is shifted far enough, the head points stop matching even
            // though the chest points move along with it.
            const free_play_spot s = sex ? free_play_women[c] : free_play_men[c];
            cases.push_back({heads[sex][c][0], heads[sex][c][1], c, sex, "head"});
            cases.push_back({s.x + 32, s.y + 44, c, sex, "chest"});
        }
    // One opening serves the whole hover pass, as moving the mouse never leaves the page. The
    // click pass has to open the page again after each case.
    open_athletes();
    for (const button* b : athletes()) {
        EXPECT_GE(b->x0, 0);
        EXPECT_GE(b->y0, 0);
        EXPECT_LE(b->x1, 640) << "the picture runs off the page";
        EXPECT_LE(b->y1, 480) << "the picture runs off the page";
    }
    // Hovering: the one figure lit.
    for (const point_case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.what << " at " << k.x << ", " << k.y);
        // The mouse is moved first and a frame is run after it, so the button states read below
        // belong to the new position.
        move_to(k.x, k.y);
        step();
        const button* want = k.sex ? free_play_widgets().woman[k.country] : free_play_widgets().man[k.country];
        int lit = 0;
        for (const button* b : athletes()) {
            // The count and the check of the wanted figure work together: the right one must be
            // lit, and with a count of 1 no covered neighbour can be lit as well.
            if (b->get_state() == ST_HOVER) ++lit;
            if (b == want) EXPECT_EQ(b->get_state(), ST_HOVER) << "the figure drawn there lights up";
        }
        EXPECT_EQ(lit, 1) << "one figure lit";
    }
    // Clicking: that figure's country and sex, also when the mouse comes
    // there in the frame of the press.
    for (const point_case& k : cases)
        for (bool same_frame : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.what << " at " << k.x << ", " << k.y << (same_frame ? ", moved and pressed at once" : ""));
            // Both globals start wrong on purpose, so the checks after the click cannot pass on
            // values left by the case before.
            team_sex = 1 - k.sex;
            team_country = 9 - k.country;
            if (same_frame) {
                // Mouse input is relative, so the distance from the present position is sent: from
                // 500, 100 to 516, 137 that is 16, 37. No frame runs before the press, so the page
                // must pick by the new position and not by the figure lit in the last frame.
                plat::input_on_mouse_motion(k.x - g_mouse_x, k.y - g_mouse_y);
                click();
            } else {
                click_at(k.x, k.y);
            }
            EXPECT_EQ(g_screen_loop, Loop_FreePlay2);
            EXPECT_EQ(team_country, k.country);
            EXPECT_EQ(team_sex, k.sex);
            end_running_screen();
            GEndMenu();
            // The click went on to the event page, so the athlete page is opened afresh for the
            // next case. The loop also ends with it open.
            open_athletes();
        }
}

TEST_F(FreePlay, AClickInAPicturesHoverMarginDoesNothing) {
    open_athletes();
    int tried = 0;
    for (const button* b : athletes()) {
        const rect pic = picture_rect(b);
        const rect act = active_rect(b);
        // The left margin band, then the top one.
        int x = 0, y = 0;
        // Each band runs from the picture's outer edge to the active box. lone_point trims a pixel
        // from both sides of a band, so a margin must be at least three pixels deep to offer a
        // point.
        const rect bands[2] = {{pic.x0, pic.y0, act.x0, pic.y1}, {pic.x0, pic.y0, pic.x1, act.y0}};
        bool found = false;
        for (const rect& band : bands)
            if (!found && lone_point(band, b, x, y, &act)) found = true;
        // Where neighbours cover both bands there is no point that tests this margin alone, and
        // the athlete is left out.
        if (!found) continue;
        ++tried;
        // Saved before each click, as the values need not be those of the figure under test; they
        // must just stay as they were.
        const int32_t sex = team_sex, country = team_country;
        click_at(x, y);
        EXPECT_EQ(g_screen_loop, Loop_FreePlay) << "at " << x << ", " << y;
        EXPECT_EQ(team_sex, sex);
        EXPECT_EQ(team_country, country);
    }
    // Guards against an empty pass: were the margins to vanish or be covered, the loop would skip
    // its cases and check nothing.
    EXPECT_GE(tried, 10);
}

TEST_F(FreePlay, LeavingTheAthletePage) {
    struct leave_case {
        const char* name;
        int key;           // or the exit icon when 0
        screen_init_fn to;
        const char* init;  // logged by the screen entered
    } cases[] = {
        {"Esc", KEY_ESC, Init_MainMenu, "Init_MainMenu"},
        {"exit icon", 0, Init_MainMenu, "Init_MainMenu"},
        {"Enter enters the page again", KEY_ENTER, Init_FreePlay, "Init_FreePlay"},
    };
    for (const leave_case& c : cases) {
        SCOPED_TRACE(c.name);
        open_athletes();
        // The log keeps growing over the cases, so the test compares counts and does not just
        // search for the name.
        const int before = count_in_log(c.init);
        // 77 marks the competition now in memory. Leaving the page must not generate another one,
        // which would lose the mark.
        const int32_t generated = MiVPartida.e[0].points = 77;
        if (c.key)
            key(c.key);
        else
            click_widget(free_play_widgets().exit);
        // For Enter the target is the page already open, so this check alone would hold even if
        // nothing had happened. The log count below is what shows that the init ran a second time.
        EXPECT_EQ(g_screen_init, c.to);
        EXPECT_EQ(count_in_log(c.init), before + 1);
        EXPECT_EQ(MiVPartida.e[0].points, generated) << "no new competition";
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(FreePlay, EventArrowsWrapAndShowEveryEvent) {
    open_events(0, 0);
    EXPECT_EQ(selected_event(), 0);
    click_widget(free_play2_widgets().left);
    // Each step waits for the page to settle before the next click, so that the click reaches a
    // page that takes input and the picture states are final.
    ASSERT_TRUE(settle());
    EXPECT_EQ(current_event, 30) << "previous on event 0";
    EXPECT_EQ(selected_event(), 30);
    click_widget(free_play2_widgets().right);
    ASSERT_TRUE(settle());
    EXPECT_EQ(current_event, 0) << "next on event 30";
    // Starts from event 0, reached by the wrap just above, and ends on the last event, whose
    // picture is then compared with the page.
    for (int e = 1; e < FREE_PLAY_EVENTS; ++e) {
        click_widget(free_play2_widgets().right);
        ASSERT_TRUE(settle());
        ASSERT_EQ(current_event, e);
        ASSERT_EQ(selected_event(), e);
    }
    EXPECT_EQ(g_screen_loop, Loop_FreePlay2);
    // The shown picture is on the page once the fade has ended.
    const button* b = free_play2_widgets().picture[30];
    const image16* img = b->image(ST_SELECTED);
    ASSERT_NE(img, nullptr);
    int wrong = 0;
    // Pixels of value 0 in the picture are left out, since the page may show something else there.
    // Mismatches are summed, so a bad picture gives one failure with a total and not one for each
    // pixel.
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (img->row(y)[x]) wrong += test::page_px(b->x + x, b->y + y) != img->row(y)[x];
    EXPECT_EQ(wrong, 0);
}

TEST_F(FreePlay, WomensPicturesForTheHurdlesAndTheSteeple) {
    struct picture_case {
        // The picture number is normally the event plus one: event 3 gives 4 and event 30 gives
        // 31. For women events 3 and 15 give 32 and 33 instead, while event 0 keeps 1 for both
        // sexes.
        int sex, event, number;
    } cases[] = {{1, 3, 32}, {1, 15, 33}, {0, 3, 4}, {0, 15, 16}, {1, 0, 1}, {1, 30, 31}};
    for (const picture_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sex " << c.sex << " event " << c.event);
        EXPECT_EQ(free_play_picture_number(c.event, c.sex), c.number);
        open_events(c.sex, c.event);
        EXPECT_EQ(selected_event(), c.event);
        // The rule was checked as a bare function above; here the number the opened page really
        // used is compared with it.
        EXPECT_EQ(free_play2_widgets().picture_number[c.event], c.number);
        end_running_screen();
        GEndMenu();
    }
}

// ---- launching --------------------------------------------------------------------

struct launch_seen {
    // Filled by fake_event_init with the globals as they stand at the moment of the launch. The -1
    // values match no expected mode or event, so a launch that never came cannot look like a good
    // one.
    int count = 0;
    screen_init_fn back = nullptr;
    int mode = -1, event = -1;
};
launch_seen g_launch;

// Ends the event in its first frame. event_aborted has to be set before RetornaPrueba, which acts
// on it when it takes the program back to the return screen.
int fake_event_loop() {
    event_aborted = 1;  // back without bookkeeping
    RetornaPrueba();
    return 0;
}
// Stands in for a real event in the event_inits table. It records what the launch prepared and
// then installs its own loop and an empty end function, so the screen machinery can run and close
// it like any other screen.
int fake_event_init() {
    ++g_launch.count;
    g_launch.back = return_screen;
    g_launch.mode = event_mode;
    g_launch.event = current_event;
    g_screen_loop = fake_event_loop;
    g_screen_end = no_op;
    return 1;
}

TEST_F(FreePlay, EnterAndTheNextPageIconLaunchTheShownEvent) {
    for (int by_icon = 0; by_icon < 2; ++by_icon) {
        SCOPED_TRACE(by_icon ? "next-page icon" : "Enter");
        event_inits[1] = fake_event_init;
        // Cleared on each pass, so the count of 1 below belongs to this way of launching alone.
        g_launch = launch_seen{};
        open_events(0, 1);
        event_mode = 1;  // the launch puts qualification back
        if (by_icon)
            click_widget(free_play2_widgets().next_page);
        else
            key(KEY_ENTER);
        // The launch is checked before any further step, because the fake event returns on its
        // first frame and the event page then takes over again.
        EXPECT_EQ(g_launch.count, 1);
        EXPECT_EQ(g_launch.back, Init_FreePlay2);
        EXPECT_EQ(g_launch.mode, 0);
        EXPECT_EQ(g_launch.event, 1);
        step(3);
        EXPECT_EQ(g_screen_loop, Loop_FreePlay2) << "the event comes back to the event page";
        EXPECT_EQ(current_event, 1);
        // A flag still set here would mean that the page, once back, is waiting to launch again.
        EXPECT_EQ(free_play_launch_flag(), 0);
        EXPECT_EQ(selected_event(), 1);
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(FreePlay, AnEventNotInTheGameComesStraightBack) {
    struct missing_case {
        int sex, event;
    } cases[] = {{0, 12}, {1, 15}, {0, 30}};
    for (const missing_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sex " << c.sex << " event " << c.event);
        // The real entry is put back before the checks run. A failed ASSERT inside open_events
        // leaves just that helper, so the restoring line is still reached.
        const screen_init_fn kept = event_inits[c.event];
        event_inits[c.event] = nullptr;  // the table decides
        open_events(c.sex, c.event);
        // Counted after the page has been opened, so the one further entry expected below is the
        // return from the failed launch.
        const int pages = count_in_log("Init_FreePlay2");
        const int results = count_in_log("Init_ResCarreras") + count_in_log("Init_ResSaltos");
        key(KEY_ENTER);
        step(3);
        event_inits[c.event] = kept;
        EXPECT_EQ(g_screen_loop, Loop_FreePlay2);
        EXPECT_EQ(count_in_log("Init_FreePlay2"), pages + 1);
        EXPECT_EQ(count_in_log("Init_ResCarreras") + count_in_log("Init_ResSaltos"), results) << "nothing else started";
        EXPECT_EQ(current_event, c.event);
        EXPECT_EQ(selected_event(), c.event);
        EXPECT_NE(log().find("no existe"), std::string::npos);
        EXPECT_EQ(g_menu_open, 1);
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(FreePlay, LeavingTheEventPage) {
    struct leave_case {
        const char* name;
        int key;
        // A pointer to a member, as the buttons exist only while the page is open: the table names
        // the icon, and the button itself is looked up after open_events.
        button* free_play2_view::*icon;
        screen_init_fn to;
    } cases[] = {
        {"Esc", KEY_ESC, nullptr, Init_FreePlay},
        {"exit icon", 0, &free_play2_view::exit, Init_MainMenu},
        {"previous-page icon", 0, &free_play2_view::previous_page, Init_FreePlay},
    };
    for (const leave_case& c : cases) {
        SCOPED_TRACE(c.name);
        open_events(1, 7);
        // 55 marks the present competition; a new one or an event being run could change the
        // points, so they must survive the way out.
        const int32_t points = MiVPartida.e[0].points = 55;
        if (c.key)
            key(c.key);
        else
            click_widget(free_play2_widgets().*c.icon);
        EXPECT_EQ(g_screen_init, c.to);
        EXPECT_EQ(MiVPartida.e[0].points, points) << "no new competition, no launch";
        EXPECT_EQ(team_sex, 1);
        end_running_screen();
        GEndMenu();
    }
}

// The options icons open the options panel, which goes back to their page.
TEST_F(FreePlay, TheOptionsIconsOpenTheOptionsPanel) {
    // Cleared first, so a return screen left by earlier use of the panel cannot satisfy the check
    // below.
    options_return_screen = nullptr;
    open_athletes();
    click_widget(free_play_widgets().options);
    ASSERT_TRUE(settle());
    EXPECT_EQ(g_screen_loop, Loop_MConfiguracion);
    EXPECT_EQ(options_return_screen, Init_FreePlay);
    key(KEY_ESC);
    ASSERT_TRUE(settle());
    EXPECT_EQ(g_screen_loop, Loop_FreePlay);
    end_running_screen();
    GEndMenu();
    open_events(0, 2);
    click_widget(free_play2_widgets().options);
    ASSERT_TRUE(settle());
    EXPECT_EQ(g_screen_loop, Loop_MConfiguracion);
    EXPECT_EQ(options_return_screen, Init_FreePlay2);
    // Opening the options must not be taken for a launch of the shown event.
    EXPECT_EQ(free_play_launch_flag(), 0);
}

TEST_F(FreePlay, HelpPopupsComeBackToARebuiltPage) {
    struct help_case {
        const char* name;
        bool events;
        bool by_key;
        screen_init_fn help_loop;
        screen_init_fn page_loop;
    } cases[] = {
        {"athlete page, icon", false, false, Loop_FreePlayHelp, Loop_FreePlay},
        {"athlete page, F1", false, true, Loop_FreePlayHelp, Loop_FreePlay},
        {"event page, icon", true, false, Loop_FreePlay2Help, Loop_FreePlay2},
        {"event page, F1", true, true, Loop_FreePlay2Help, Loop_FreePlay2},
    };
    for (const help_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.events)
            open_events(0, 5);
        else
            open_athletes();
        // Fetched while the page is open and used just for the click. The popup's return builds
        // the page again, so this pointer must not be used after that.
        const button* before = c.events ? free_play2_widgets().help : free_play_widgets().help;
        if (c.by_key)
            key(KEY_F1);
        else
            click_widget(before);
        EXPECT_EQ(g_screen_loop, c.help_loop);
        EXPECT_GT(std::strlen(help_popup_text()), 40u) << "the page's help text";
        // The popup has to settle before the click that closes it, or the click could fall in a
        // time when no input is taken.
        ASSERT_TRUE(settle());
        click_at(300, 300);
        EXPECT_EQ(g_screen_loop, c.page_loop);
        if (c.events) {
            EXPECT_EQ(current_event, 5);
            EXPECT_EQ(selected_event(), 5);
        }
        end_running_screen();
        GEndMenu();
    }
}

// ---- the whole road ------------------------------------------------------------------

TEST_F(FreePlay, FromTheMainMenuThroughA100mAndBack) {
    // Known starting mode: the two clicks on the right arrow below take it from 0 to 2, which is
    // free play.
    game_mode = 0;
    open(Init_MainMenu);
    ASSERT_TRUE(settle());
    // The right arrow twice: free play; then the ball.
    click_at(460, 251);
    ASSERT_TRUE(settle());
    click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(game_mode, 2);
    click_at(330, 250);
    ASSERT_EQ(g_screen_loop, Loop_FreePlay);
    ASSERT_TRUE(settle());
    EXPECT_STREQ(g_window->track_name(), "musica\\freeplay.mp3");
    // The man of country 0, lit under the cursor in the screenshot.
    const button* man = free_play_widgets().man[0];
    int x = 0, y = 0;
    ASSERT_TRUE(lone_point(active_rect(man), man, x, y));
    move_to(x, y);
    step(2);
    EXPECT_EQ(man->get_state(), ST_HOVER);
    key(plat::KEY_F12);
    click();
    ASSERT_EQ(g_screen_loop, Loop_FreePlay2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(team_country, 0);
    EXPECT_EQ(current_event, 0);
    centre_of(free_play2_widgets().next_page, x, y);
    move_to(x, y);
    step(2);
    key(plat::KEY_F12);

    // Enter: the 100 m in qualification, the player tapping the run keys.
    plat::input_on_key(KEY_ENTER, true);
    step();
    plat::input_on_key(KEY_ENTER, false);
    // An upper bound in frames, so a race that never finishes fails the test and does not hang it.
    const int kBudget = 4000;
    int n = 0, up = -1;
    bool raced = false, shot = false;
    for (; n < kBudget && g_screen_loop != Loop_ResCarreras; ++n) {
        // Lifts the key pressed in the previous pass, so each key is down for exactly one
        // main-loop iteration. `up` holds the one key now down, or -1.
        if (up >= 0) plat::input_on_key(static_cast<uint8_t>(up), false), up = -1;
        if (g_screen_loop == Loopvelocidad) {
            raced = true;
            EXPECT_EQ(n_play, 1) << "one runner";
            const int phase = velocidad.race_phase;
            if (phase == PH_RUNNING && n % 2 == 0) {
                // Runs on even frames and alternates two configured keys: frame 0 uses entry 2,
                // frame 2 entry 3 and frame 4 entry 2 again. The odd frames between them leave the
                // keys released.
                up = cfg_keys_one[2 + (n / 2) % 2];
                plat::input_on_key(static_cast<uint8_t>(up), true);
            } else if (phase == PH_RUNNING && !shot && race_state.step_count == 0 && n % 2 == 1) {
                // Taken on an odd frame, when no run key is due, because `up` can track just one
                // key at a time. `shot` limits it to one picture.
                up = plat::KEY_F12;  // mid-race
                plat::input_on_key(static_cast<uint8_t>(up), true);
                shot = true;
            } else if (race_state.photo_finish_shown && n % 10 == 0) {
                // Pressed every tenth frame while the photo finish is shown, to move on to the
                // results; the release follows in the next pass.
                up = plat::KEY_SPACE;
                plat::input_on_key(static_cast<uint8_t>(up), true);
            }
        }
        main_loop_iteration();
    }
    // The loop can end with a key still down, which would otherwise carry over into the results
    // screen.
    if (up >= 0) plat::input_on_key(static_cast<uint8_t>(up), false);
    ASSERT_LT(n, kBudget) << "the race never reached the results screen";
    EXPECT_TRUE(raced);
    EXPECT_EQ(event_mode, 0);
    // Compares positions in the log, so the event must have finished returning before the results
    // start. A missing first text gives npos, the largest value, and fails as well.
    EXPECT_LT(log().find("RetornaPrueba END"), log().find("Init_ResCarreras"));

    // The results screen: the player's one row.
    ASSERT_TRUE(settle());
    EXPECT_STREQ(g_window->track_name(), "musica\\freeplay.mp3");
    const race_results_view& v = race_results_widgets();
    // An ASSERT, because the row read next is meaningful only if exactly one exists.
    ASSERT_EQ(v.row_count, 1);
    const race_result_row& r = v.rows[0];
    EXPECT_EQ(r.competitor, 0);
    EXPECT_STREQ(r.place_text, "1");
    EXPECT_STREQ(r.lane_text, "4");
    EXPECT_STREQ(r.name_text, MiVPartida.e[0].p[0].name);
    EXPECT_STREQ(r.country_text, country_initials[0]);
    EXPECT_EQ(r.colour, 0x00FF00);
    const float ms = MiVPartida.e[0].results[0];
    // The mark is in milliseconds, so the bounds are 9 and 25 seconds: wide enough for the tapping
    // above, yet they catch a zero or a runaway time.
    EXPECT_GT(ms, 9000.0f);
    EXPECT_LT(ms, 25000.0f);
    char want[16];
    race_time_text(ms, want, sizeof want);
    // The expected text comes from the game's own formatter, so this checks that the row shows the
    // stored mark, not how a time is written.
    EXPECT_STREQ(r.time_text, want);
    EXPECT_NE(r.reaction, nullptr);
    EXPECT_EQ(MiVPartida.best_marks[0], ms);
    key(plat::KEY_F12);

    // Enter: the event page with the same event, ready to go again.
    key(KEY_ENTER);
    step(3);
    ASSERT_EQ(g_screen_loop, Loop_FreePlay2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(current_event, 0);
    EXPECT_EQ(selected_event(), 0);
    EXPECT_EQ(free_play_launch_flag(), 0);
    key(plat::KEY_F12);
    // The log must hold no message about something left undeleted, over the whole road from the
    // menu to the event page.
    EXPECT_EQ(log().find("se ha quedado algo sin borrar"), std::string::npos);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(user_dir + "/SHOOT" + std::to_string(i) + ".BMP")) << "screenshot " << i;
    keep_screenshots("road");
}

}  // namespace
