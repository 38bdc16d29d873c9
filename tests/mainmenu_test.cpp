// The main menu on the generated data set: hover zones, the carousel, the
// ball on a mode whose page is not in the game, the hidden words, the exit
// dialog, and the data read at the first visit.
#include <gtest/gtest.h>

#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "events/common/catalogue.h"
#include "mainmenu_fixture.h"

namespace {

using test::MenuPages;

TEST(MainMenuZones, FromTheCursorNotThePictures) {
    struct Case {
        int x, y;
        carousel_zone want;
    };
    const Case cases[] = {
        {431, 251, carousel_zone::ball},   // dx 103
        {432, 251, carousel_zone::right},  // dx 104 is not below 104
        {486, 251, carousel_zone::right},
        {487, 251, carousel_zone::none},   // 25,281 is not below
        {204, 311, carousel_zone::left},   // dy 60 -> 99: 25,177 (100 would be outside)
        {328, 347, carousel_zone::ball},   // dy 96: the circle wins
        {328, 355, carousel_zone::none},   // dy 104 -> 173
        {328, 148, carousel_zone::ball},   // dy -103
        {328, 251, carousel_zone::ball},
        {170, 251, carousel_zone::left},
    };
    for (const Case& c : cases) EXPECT_EQ(carousel_zone_at(c.x, c.y), c.want) << c.x << ", " << c.y;
}

class MainMenu : public MenuPages {
protected:
    static int lit(const button* b) { return b && b->get_state() == ST_SELECTED; }
    static int shown_mode() {
        int shown = -1, count = 0;
        for (int n = 0; n < GAME_MODES; ++n) {
            const button* c = main_menu_widgets().caption[n];
            const button* p = main_menu_widgets().picture[n];
            EXPECT_EQ(c->get_state(), p->get_state()) << "caption and picture of mode " << n;
            if (c->get_state() == ST_HOVER) shown = n, ++count;
        }
        EXPECT_EQ(count, 1);
        return shown;
    }
};

TEST_F(MainMenu, OpensTheSessionWithItsMusicAndLightsTheZoneUnderTheCursor) {
    open(Init_MainMenu);
    ASSERT_EQ(g_screen_loop, Loop_MainMenu);
    EXPECT_EQ(g_menu_open, 1);
    EXPECT_STREQ(g_window->track_name(), "musica\\menus.mp3");
    EXPECT_EQ(split_mode, 0);
    EXPECT_EQ(shown_mode(), 0);
    // The cursor starts at (320, 240), on the ball.
    EXPECT_TRUE(lit(main_menu_widgets().ball));
    move_to(460, 251);
    EXPECT_TRUE(lit(main_menu_widgets().right));
    EXPECT_FALSE(lit(main_menu_widgets().ball));
    move_to(196, 251);
    EXPECT_TRUE(lit(main_menu_widgets().left));
    EXPECT_FALSE(lit(main_menu_widgets().right));
    move_to(600, 60);
    EXPECT_FALSE(lit(main_menu_widgets().left));
    EXPECT_EQ(audio.count("sample boton.wav"), 3) << "once per zone entered";
    step(10);
    EXPECT_EQ(audio.count("sample boton.wav"), 3);
}

TEST_F(MainMenu, TurnsBothWaysAndWraps) {
    open(Init_MainMenu);
    move_to(196, 251);
    click();
    EXPECT_EQ(game_mode, 7) << "left from 0";
    EXPECT_EQ(shown_mode(), 7);
    move_to(460, 251);
    click();
    EXPECT_EQ(game_mode, 0) << "right from 7";
    click();
    EXPECT_EQ(game_mode, 1);
    EXPECT_EQ(shown_mode(), 1);
    EXPECT_EQ(audio.count("sample beep.wav"), 3);
    // Enter and the arrow keys do nothing here.
    for (int k : {28, 0xCB, 0xCD}) key(k);
    EXPECT_EQ(game_mode, 1);
    EXPECT_EQ(g_screen_loop, Loop_MainMenu);
}

TEST_F(MainMenu, PressesThatDoNotTurn) {
    // The press below starts over the ball: the ball's page stays out of it.
    main_menu_pages[0] = nullptr;
    // Held while the page appears: nothing until released and pressed again.
    plat::input_on_mouse_button(0, true);
    open(Init_MainMenu);
    move_to(460, 251);
    ASSERT_EQ(g_mouse_x, 460);
    step(10);
    EXPECT_EQ(game_mode, 0);
    release();
    press();
    EXPECT_EQ(game_mode, 1);
    ASSERT_TRUE(settle());
    step(10);
    EXPECT_EQ(game_mode, 1) << "a press held down turns once";
    release();
    click();
    EXPECT_EQ(game_mode, 2);
}

TEST_F(MainMenu, NoTurnDuringTheCurtainOrTheFade) {
    TearDown();
    boot(1);
    open(Init_MainMenu, 1);
    // The curtain: the page takes neither the mouse nor its buttons.
    ASSERT_FALSE(g_screen_ready);
    plat::input_on_mouse_motion(140, 11);
    press();
    release();
    EXPECT_EQ(game_mode, 0);
    ASSERT_TRUE(settle());
    step();
    move_to(460, 251);
    press();
    ASSERT_EQ(game_mode, 1);
    release();
    // During the cross-fade that follows.
    ASSERT_FALSE(g_screen_ready);
    for (int i = 0; i < 3; ++i) {
        press();
        release();
    }
    EXPECT_EQ(game_mode, 1);
    ASSERT_TRUE(settle());
    step();
    click();
    EXPECT_EQ(game_mode, 2) << "the page takes input once the fade has ended";
}

int g_fake_page_inits = 0;
int fake_page_loop() { return 1; }
int fake_page_init() {
    ++g_fake_page_inits;
    g_screen_loop = fake_page_loop;
    g_screen_end = [] { GEndScreen(); };
    GBeginScreen();
    GShowScreen();
    return 1;
}

TEST_F(MainMenu, TheBallOnAModeNotInTheGameStays) {
    main_menu_pages[1] = nullptr;  // mode 1 as a mode not in the game
    open(Init_MainMenu);
    move_to(460, 251);
    click();
    ASSERT_EQ(game_mode, 1);
    const button* ball = main_menu_widgets().ball;
    move_to(330, 250);
    click();
    EXPECT_EQ(game_mode, 1);
    EXPECT_EQ(g_screen_loop, Loop_MainMenu);
    EXPECT_EQ(main_menu_widgets().ball, ball) << "no screen change";
    move_to(460, 251);
    click();
    EXPECT_EQ(game_mode, 2) << "the carousel still turns";
    // With its page in the table the ball enters the mode.
    main_menu_pages[2] = fake_page_init;
    g_fake_page_inits = 0;
    click_at(330, 250);
    EXPECT_EQ(g_fake_page_inits, 1);
    EXPECT_EQ(g_screen_loop, fake_page_loop);
    EXPECT_EQ(main_menu_widgets().ball, nullptr) << "the main menu's End ran";
    EXPECT_EQ(game_mode, 2);
}

// After a turn, once the fade has ended, the picture and the caption on the
// page are the new mode's (pixels away from the blended outline).
void expect_mode_on_page(int mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    for (const button* b : {main_menu_widgets().caption[mode], main_menu_widgets().picture[mode]}) {
        const image16* img = b->image(ST_HOVER);
        ASSERT_NE(img, nullptr);
        int checked = 0, wrong = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 1; x + 1 < img->width; ++x) {
                const uint16_t* row = img->row(y);
                if (!row[x] || !row[x - 1] || !row[x + 1]) continue;
                ++checked;
                wrong += test::page_px(b->x + x, b->y + y) != row[x];
            }
        EXPECT_GT(checked, 200);
        EXPECT_EQ(wrong, 0) << "of " << checked;
    }
}

TEST_F(MainMenu, AFadeEndsOnTheNewModeBothWays) {
    TearDown();
    boot(1);
    open(Init_MainMenu, 1);
    ASSERT_TRUE(settle());
    move_to(196, 251);
    click();
    ASSERT_EQ(game_mode, 7);
    ASSERT_TRUE(settle());
    step(2);
    expect_mode_on_page(7);
    move_to(460, 251);
    click();
    ASSERT_EQ(game_mode, 0);
    ASSERT_TRUE(settle());
    step(2);
    expect_mode_on_page(0);
    click();
    ASSERT_TRUE(settle());
    step(2);
    expect_mode_on_page(1);
}

TEST_F(MainMenu, HiddenWords) {
    open(Init_MainMenu);
    struct Case {
        const char* word;
        int portrait, flag;
    };
    const Case cases[] = {
        {"PRADUN", 0, 0}, {"VELKTRIS", 1, 1}, {"TOMSIL", 2, 2}, {"UFE", 3, 3},
        {"KUVA", 4, 4},   {"NIRBOKE", 5, 5},  {"WIKS", 6, -1},  {"FELUM", 7, 7},
    };
    auto portrait_shown = [](int i) { return main_menu_widgets().portrait[i]->get_state() == ST_SELECTED; };
    // Not there: a pause of 600 ms inside, a letter before.
    type("KU");
    step(40);
    type("VA");
    type("XKUVA");
    EXPECT_FALSE(portrait_shown(4));
    EXPECT_EQ(hidden_flags[4], 0);
    // All eight portraits, no flag.
    step(40);
    type("GASPILO");
    for (int i = 0; i < PORTRAITS; ++i) EXPECT_TRUE(portrait_shown(i)) << i;
    for (int f = 0; f < 8; ++f) EXPECT_EQ(hidden_flags[f], 0) << f;
    // Back on the main menu the portraits hide again.
    key(1);
    ASSERT_EQ(g_screen_loop, Loop_Abort);
    key(1);
    ASSERT_EQ(g_screen_loop, Loop_MainMenu);
    for (int i = 0; i < PORTRAITS; ++i) EXPECT_FALSE(portrait_shown(i)) << i;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        step(40);
        type(c.word);
        EXPECT_TRUE(portrait_shown(c.portrait));
        if (c.flag >= 0) EXPECT_EQ(hidden_flags[c.flag], 1);
    }
    EXPECT_EQ(hidden_flags[6], 0);
    for (int n = 1; n <= 5; ++n) {
        hidden_flags[4] = 0;
        step(40);
        type("V" + std::to_string(n));
        EXPECT_EQ(hidden_flags[7], n);
        EXPECT_EQ(hidden_flags[4], 1);
    }
    // A shown portrait gives its tooltip when the mouse rests on it.
    const button* p = main_menu_widgets().portrait[3];
    move_to(p->x + 20, p->y + 20);
    step(40);
    EXPECT_TRUE(g_tooltip->shown());

    // Leave and come back: hidden again, flags kept, all on the page.
    key(1);
    key(1);
    ASSERT_EQ(g_screen_loop, Loop_MainMenu);
    for (int i = 0; i < PORTRAITS; ++i) {
        const button* b = main_menu_widgets().portrait[i];
        EXPECT_FALSE(portrait_shown(i)) << i;
        const image16* img = b->image(ST_SELECTED);
        ASSERT_NE(img, nullptr);
        EXPECT_GE(b->x, 0);
        EXPECT_GE(b->y, 0);
        EXPECT_LE(b->x + img->width, 640) << i;
        EXPECT_LE(b->y + img->height, 480) << i;
    }
    EXPECT_EQ(hidden_flags[0], 1);
    EXPECT_EQ(hidden_flags[7], 5);
    // A hidden portrait gives no tooltip.
    const button* h = main_menu_widgets().portrait[0];
    if (carousel_zone_at(h->x + 10, h->y + 10) == carousel_zone::none) {
        move_to(h->x + 10, h->y + 10);
        step(40);
        EXPECT_FALSE(g_tooltip->shown() && g_tooltip->text() == h->help_text);
    }
}

// ---- the exit dialog and the abandon dialog ------------------------------------------------

int g_yes_inits = 0, g_no_inits = 0;
int yes_init() {
    ++g_yes_inits;
    return fake_page_init();
}
int no_init() {
    ++g_no_inits;
    return fake_page_init();
}

TEST_F(MainMenu, Dialogs) {
    enum class Answer { enter, click_yes, esc, click_no };
    struct Case {
        bool exit;
        Answer answer;
        bool yes;
    };
    const Case cases[] = {
        {true, Answer::enter, true},   {true, Answer::click_yes, true},   {true, Answer::esc, false},
        {true, Answer::click_no, false}, {false, Answer::enter, true},  {false, Answer::click_yes, true},
        {false, Answer::esc, false},   {false, Answer::click_no, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.exit ? "exit " : "abort ") << static_cast<int>(c.answer));
        g_yes_inits = g_no_inits = 0;
        if (c.exit) {
            open(Init_MainMenu);
            // Esc opens the dialog; held on, it does not answer it.
            plat::input_on_key(1, true);
            step(6);
            ASSERT_EQ(g_screen_loop, Loop_Abort);
            plat::input_on_key(1, false);
            step();
            ASSERT_EQ(g_screen_loop, Loop_Abort);
        } else {
            load_menu_base_data();
            dialog_yes_screen = yes_init;
            dialog_no_screen = no_init;
            open(Init_Abort);
            ASSERT_EQ(g_screen_loop, Loop_Abort);
        }
        // The cursor stays in the dialog's box.
        move_to(0, 0);
        EXPECT_EQ(g_mouse_x, 186);
        EXPECT_EQ(g_mouse_y, 183);
        move_to(639, 479);
        EXPECT_EQ(g_mouse_x, 444);
        EXPECT_EQ(g_mouse_y, 283);
        const int yes_x = c.exit ? 242 : 240, no_x = c.exit ? 360 : 358, y = c.exit ? 259 : 258;
        switch (c.answer) {
        case Answer::enter: key(28); break;
        case Answer::esc: key(1); break;
        case Answer::click_yes: click_at(yes_x + 40, y + 12); break;
        case Answer::click_no: click_at(no_x + 40, y + 12); break;
        }
        if (c.exit && c.yes) {
            EXPECT_EQ(g_quit, 1) << "a null next Init ends the loop";
            EXPECT_EQ(g_menu_open, 0) << "the session is closed";
        } else if (c.exit) {
            EXPECT_EQ(g_screen_loop, Loop_MainMenu);
        } else {
            EXPECT_EQ(g_yes_inits, c.yes ? 1 : 0);
            EXPECT_EQ(g_no_inits, c.yes ? 0 : 1);
            EXPECT_EQ(g_menu_open, 1);
        }
        end_running_screen();
        GEndMenu();
        menu_data_loaded = 0;
    }
}

// ---- the data of the first visit ------------------------------------------------------------

TEST_F(MainMenu, BaseDataOnTheFirstVisitOnly) {
    load_menu_base_data();
    EXPECT_EQ(g_menu_open, 1);
    {
        pack base("manager\\base.dat");
        inifile ini("manager.ini", &base);
        EXPECT_EQ(country_bonus[7][3], ini.get_int("PAIS7", "RESISTENCIA"));
        EXPECT_EQ(country_bonus[0][0], ini.get_int("PAIS0", "FUERZA"));
    }
    for (int c = 0; c < 10; ++c)
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(country_bonus[c][k], 50);
            EXPECT_LE(country_bonus[c][k], 95);
            if (c != 7 && k == 3) EXPECT_LT(country_bonus[c][3], country_bonus[7][3]) << "Kenya's endurance";
        }
    EXPECT_STREQ(event_name(3, 1), "100 m vallas") << "PRUEBA32: the women's hurdles";
    EXPECT_STREQ(event_name(3, 0), "110 m vallas");
    EXPECT_STREQ(event_name(15, 1), "3000 m");
    EXPECT_STREQ(event_name(15, 0), "3000 m obst\xE1" "culos");
    // The second call reads nothing and opens nothing.
    GEndMenu();
    set_event_name("otra", 0);
    country_bonus[0][0] = -5;
    load_menu_base_data();
    EXPECT_EQ(g_menu_open, 0);
    EXPECT_STREQ(event_name(0, 0), "otra");
    EXPECT_EQ(country_bonus[0][0], -5);
    // Init_MainMenu after the first visit opens no session either.
    menu_data_loaded = 0;
    open(Init_MainMenu);
    EXPECT_EQ(g_menu_open, 1);
}

TEST_F(MainMenu, AMissingEventNameKeepsTheOldOne) {
    put_user_file("manager/fixture/pruebas.ini", "[GLOBAL]\r\nPRUEBA1=Cien\r\nPRUEBA32=Vallas cortas\r\n");
    put_user_file("manager/fixture/manager.ini", "[PAIS0]\r\nFUERZA=60\r\n");
    set_event_name("Quinta", 4);
    pack fixture("manager\\fixture.dat");
    read_menu_base_data(fixture);
    EXPECT_STREQ(event_name(4, 0), "Quinta");
    EXPECT_STREQ(event_name(0, 1), "Cien");
    EXPECT_STREQ(event_name(3, 1), "Vallas cortas");
    EXPECT_EQ(country_bonus[0][0], 60);
    EXPECT_EQ(country_bonus[0][1], -1) << "a missing key reads -1";
}

}  // namespace
