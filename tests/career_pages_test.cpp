// The career pages on the generated data set: a career made on the creator
// page, then the athletes hub, the manager's calendar, the doctors and the
// trainer, driven by scripted clicks and keys; the frame's steps, the
// advisers' popups and the roads between the pages. Frame budgets
// everywhere; screenshots in build/test-output/career/.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "events/common/event_launch.h"
#include "freeplay_fixture.h"
#include "frontend/career.h"
#include "frontend/career_creator.h"
#include "frontend/career_frame.h"
#include "frontend/career_pages.h"
#include "frontend/combined_events.h"
#include "frontend/main_menu.h"
#include "frontend/menu_page.h"
#include "game/career.h"
#include "game/config.h"
#include "platform/input.h"

namespace {

namespace cf = career_frame;
constexpr int kEsc = 0x01, kEnter = 0x1C, kF1 = 0x3B, kF12 = 0x58;

// A stand-in event: it ends at once and goes back where a training goes.
int stub_event_loop() {
    // Asks for the athletes page on its first frame, the page a real training returns to, so a
    // test can follow the whole road without playing an event.
    reopen_menu_then(Init_Atletas);
    return 0;
}
int stub_event_init() {
    // The line lets a test see in the log that the event was launched. The loop and end functions
    // are then installed as a real event's init would do it.
    debug_log("Prueba de ensayo");
    g_screen_loop = stub_event_loop;
    g_screen_end = no_op;
    return 1;
}

class CareerPages : public test::FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        // Saved after the base's SetUp and put back first in TearDown, since several tests here
        // switch the curtains on and off.
        saved_curtains_ = cfg_curtains;
    }
    void TearDown() override {
        cfg_curtains = saved_curtains_;
        game_mode = 0;
        event_mode = 0;
        current_event = 0;
        team_sex = 0;
        medal_code = 0;
        fatigue_warning = 0;
        training_chosen = 0;
        today_marker_pos = 0;
        for (int32_t& f : hidden_flags) f = 0;
        FreePlayFixture::TearDown();
        career = career_block{};
        MiVPartida = competition_state{};
        athlete_msgs_count = doctor_msgs_top = trainer_msgs_top = manager_msgs_top = 0;
        // -1 means that no competition is under way. A step left from one test would make the next
        // look as if it were in the middle of a competition.
        competition_step = -1;
        creator_keep = bCargado = 0;
        options_return_screen = dialog_yes_screen = dialog_no_screen = nullptr;
    }
    // A career made on the creator page; the athletes page up and taking input.
    void start_career(int sex) {
        // The career must be blank and the keep flags off before the creator opens, so that the
        // page starts a new career. The sex is chosen by a real click and checked at the end,
        // which proves the click reached the button. An ASSERT that fails here leaves only this
        // helper; the calling test goes on.
        game_mode = 1;
        creator_keep = bCargado = 0;
        career = career_block{};
        GOpenMenu();
        open(Init_Creador);
        ASSERT_TRUE(settle());
        click_widget(sex ? creator_widgets().women : creator_widgets().men);
        click_widget(creator_widgets().go);
        ASSERT_TRUE(reach(Loop_Atletas));
        ASSERT_EQ(team_sex, sex);
    }
    // Steps until the page's Loop runs (and the page takes input), at most budget frames.
    static bool reach(screen_loop_fn loop, int budget = 120) {
        for (int i = 0; i < budget && !g_quit; ++i) {
            // The loop function alone is not enough: a page is installed before it takes input,
            // and a click during its transition could be lost. The test comes before the step, so
            // a page that is already up costs no frame.
            if (g_screen_loop == loop && g_screen_ready && g_window && !g_window->in_transition()) return true;
            step();
        }
        return g_screen_loop == loop;
    }
    static bool reach_end(screen_end_fn end, int budget = 120) {
        for (int i = 0; i < budget && !g_quit; ++i) {
            // A popup is told by its End function instead of its loop; the other conditions are
            // those of reach().
            if (g_screen_end == end && g_screen_ready && g_window && !g_window->in_transition()) return true;
            step();
        }
        return g_screen_end == end;
    }
    // The page rebuilt from the career state: Esc, then No.
    void rebuild(screen_loop_fn loop) {
        key(kEsc);
        ASSERT_TRUE(reach(Loop_Abort));
        // On the abandon dialog Esc means no, and the page that opened it is built anew. Anything
        // its Init derives from the career is worked out again, which is what the callers want to
        // see.
        key(kEsc);
        ASSERT_TRUE(reach(loop));
    }
    void tab(int t, screen_loop_fn loop) {
        // A page makes no button for its own tab, so asking for the page already shown stops here
        // instead of clicking through a null pointer.
        ASSERT_NE(cf::widgets().tabs[t], nullptr);
        click_widget(cf::widgets().tabs[t]);
        ASSERT_TRUE(reach(loop));
    }
    // The codes of the "Mensaje <adviser> <code>" lines, in log order.
    std::vector<int> messages(const std::string& adviser) const {
        std::vector<int> codes;
        const std::string l = log(), key = "Mensaje " + adviser + " ";
        // Each search starts one character after the last match, so repeated messages are all
        // found. atoi reads the digits that follow the key: "Mensaje doctor 2" gives 2.
        for (size_t at = l.find(key); at != std::string::npos; at = l.find(key, at + 1))
            codes.push_back(std::atoi(l.c_str() + at + key.size()));
        return codes;
    }
    void shoot(const std::string& name) {
        key(kF12);
        const std::string out = VELMORA_BINARY_DIR "/test-output/career";
        std::filesystem::create_directories(out);
        // Goes from the highest number down and takes the first shot that exists. The shot is
        // removed after the copy, so the next call does not pick up an old one.
        for (int i = 9; i >= 0; --i) {
            const std::string shot = user_dir + "/SHOOT" + std::to_string(i) + ".BMP";
            if (!std::filesystem::exists(shot)) continue;
            std::filesystem::copy_file(shot, out + "/pages_" + name + ".bmp",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove(shot);
            break;
        }
    }
    // Months count from 0 here and from 1 in the entry itself: month 2 is written as 3. The entry
    // is ticked at once; a test that wants it unticked clears entered afterwards.
    static void enter_competition(int month, int slot, int index, int day, int klass, int min_events, const char* name) {
        calendar_entry& e = career.calendar[month][index];
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.day = day, e.month = month + 1, e.year = 0, e.klass = klass, e.min_events = min_events;
        career.month_slots[month][slot] = index;
        career.entered[month][index] = 1;
        // Raised to cover the slot instead of counted up, so filling the same slot twice leaves
        // the count right.
        if (career.month_count[month] < slot + 1) career.month_count[month] = slot + 1;
    }

private:
    int saved_curtains_ = 0;
};

// ---- the frame, the popups and the roads --------------------------------------------------

TEST_F(CareerPages, TheAthletesPageAfterTheCreatorWearsTheFrame) {
    start_career(0);
    EXPECT_STREQ(athletes_widgets().background, "base.bmp");
    EXPECT_EQ(cf::widgets().tabs[cf::TAB_ATHLETES], nullptr) << "the own tab is never made";
    for (int t : {cf::TAB_DOCTORS, cf::TAB_TRAINER, cf::TAB_MANAGER}) EXPECT_NE(cf::widgets().tabs[t], nullptr);
    // A new career starts on day 1, shown with two digits, and its last counter still reads zero.
    EXPECT_STREQ(career.today_text[0], "01");
    EXPECT_STREQ(career.count_text[3], "00");
    // The pictures fit their places.
    EXPECT_LE(cf::widgets().options->y1, 452);
    // The bars must stop by x 214 to leave the ticks clear, yet be more than 40 pixels wide to
    // show a value at all.
    EXPECT_LE(athletes_widgets().bars[0]->x1, 214) << "the bars end before the ticks";
    EXPECT_GT(athletes_widgets().bars[0]->x1 - athletes_widgets().bars[0]->x0, 40);
    EXPECT_EQ(count_in_log("Falta el texto"), 0);
    shoot("athletes");
    // The own tab's place does nothing.
    click_at(120, 465);
    step(3);
    EXPECT_EQ(g_screen_loop, Loop_Atletas);
}

TEST_F(CareerPages, TheTabsLeadToTheirPagesAndNoneShowsItsOwn) {
    start_career(0);
    struct road {
        int tab;
        screen_loop_fn loop;
        int own;
        const char* shot;
    };
    // The order matters: each tab is clicked on the page reached just before, and the last row
    // comes back to the athletes page, whose tab did not exist at the start.
    for (const road& r : {road{cf::TAB_DOCTORS, Loop_Medicos, cf::TAB_DOCTORS, "doctors"},
                          road{cf::TAB_TRAINER, Loop_Entrenador, cf::TAB_TRAINER, "trainer"},
                          road{cf::TAB_MANAGER, Loop_Manager, cf::TAB_MANAGER, "manager"},
                          road{cf::TAB_ATHLETES, Loop_Atletas, cf::TAB_ATHLETES, "athletes_again"}}) {
        SCOPED_TRACE(r.shot);
        tab(r.tab, r.loop);
        EXPECT_EQ(cf::widgets().tabs[r.own], nullptr);
        EXPECT_LE(cf::widgets().options->y1, 452);
        shoot(r.shot);
    }
    EXPECT_EQ(count_in_log("Falta el texto"), 0);
}

TEST_F(CareerPages, SpeedWithNothingEnteredQueuesOneManagerCodeAndTheManagerShowsIt) {
    start_career(0);
    click_widget(cf::widgets().speed[1]);
    click_widget(cf::widgets().speed[2]);
    // Both clicks are refused for the same reason, with no competition entered. The second finds
    // code 3 already waiting and does not stack it again, and the clock stays stopped.
    EXPECT_EQ(manager_msgs_top, 1) << "code 3 only once";
    EXPECT_EQ(manager_msgs[0], 3);
    EXPECT_EQ(career.clock_speed, 0);
    click_widget(cf::widgets().tabs[cf::TAB_MANAGER]);
    ASSERT_TRUE(reach_end(End_ManagerMsg));
    EXPECT_EQ(messages("manager"), std::vector<int>{3});
    // Looks for the start of the word only, so it matches singular and plural and does not depend
    // on how the accented letter is stored.
    EXPECT_NE(std::string(help_popup_text()).find("competici"), std::string::npos) << help_popup_text();
    shoot("popup");
    click_at(320, 200);
    ASSERT_TRUE(reach(Loop_Manager));
    EXPECT_EQ(manager_msgs_top, 0);
}

TEST_F(CareerPages, ThreeManagerCodesPopNewestFirstEachBackOnThePage) {
    start_career(0);
    // The newest code is the one at the highest index, so these must come out as 3, 2, 1.
    manager_msgs[0] = 1, manager_msgs[1] = 2, manager_msgs[2] = 3;
    manager_msgs_top = 3;
    click_widget(cf::widgets().tabs[cf::TAB_MANAGER]);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(reach_end(End_ManagerMsg)) << n;
        click_at(100, 100);
    }
    ASSERT_TRUE(reach(Loop_Manager));
    EXPECT_EQ(messages("manager"), (std::vector<int>{3, 2, 1}));
    // One build when the tab is clicked and one after each of the three popups: 1 + 3 = 4. The
    // steps that follow show that the empty stack opens no fifth page.
    EXPECT_EQ(count_in_log("Init_Manager"), 4) << "the page rebuilt after each popup";
    step(5);
    EXPECT_EQ(g_screen_loop, Loop_Manager);
}

TEST_F(CareerPages, AMissingSectionOrABadStackSizeShowsOneEmptyBubble) {
    start_career(0);
    athlete_msgs[0] = 9;  // no "M9" in the athletes' messages
    athlete_msgs_count = 1;
    ASSERT_TRUE(reach_end(End_AtletasMsg));
    EXPECT_STREQ(help_popup_text(), "");
    click_at(200, 330);  // inside the bubble
    ASSERT_TRUE(reach(Loop_Atletas));
    EXPECT_EQ(athlete_msgs_count, 0);
    // A loaded body's size beyond any stack: one empty bubble, the stack emptied.
    athlete_msgs_count = 150;
    // The size is reset as soon as the popup shows, before the click. Otherwise the rebuilt page
    // would find the bad size again and open bubbles without end.
    ASSERT_TRUE(reach_end(End_AtletasMsg));
    EXPECT_STREQ(help_popup_text(), "");
    EXPECT_EQ(athlete_msgs_count, 0);
    click_at(600, 100);
    ASSERT_TRUE(reach(Loop_Atletas));
    step(5);
    EXPECT_EQ(g_screen_loop, Loop_Atletas);
    // An athlete code of a loaded body shows its text.
    athlete_msgs[0] = 2;
    athlete_msgs_count = 1;
    ASSERT_TRUE(reach_end(End_AtletasMsg));
    EXPECT_NE(std::string(help_popup_text()), "");
}

TEST_F(CareerPages, OptionsHelpAndTheAbandonDialog) {
    start_career(0);
    // Set by hand so that the check below can see the options button clear it.
    bCargado = 1;
    click_widget(cf::widgets().options);
    EXPECT_EQ(options_return_screen, Init_Atletas);
    EXPECT_EQ(bCargado, 0);
    step(3);
    EXPECT_NE(g_screen_loop, Loop_Atletas);
    // Leaves the options by force and opens the menu again, so the second half starts on the
    // trainer page without the options' own way back.
    end_running_screen();
    GEndMenu();
    GOpenMenu();
    open(Init_Entrenador);
    ASSERT_TRUE(reach(Loop_Entrenador));
    key(kF1);
    ASSERT_TRUE(reach_end(End_EntrenadorHelp));
    EXPECT_NE(std::string(help_popup_text()), "");
    click_at(300, 200);
    ASSERT_TRUE(reach(Loop_Entrenador));
    key(kEsc);
    ASSERT_TRUE(reach(Loop_Abort));
    key(kEsc);  // no
    ASSERT_TRUE(reach(Loop_Entrenador));
    key(kEsc);
    ASSERT_TRUE(reach(Loop_Abort));
    key(kEnter);  // yes
    // Waits on the log line, as the main menu replaces the career page and reach() would need that
    // page's loop.
    for (int i = 0; i < 60 && count_in_log("Init_MainMenu") == 0; ++i) step();
    EXPECT_EQ(count_in_log("Init_MainMenu"), 1);
}

TEST_F(CareerPages, ASeriousInjuryShowsTheDoctorsMessagesThenEndsTheCareer) {
    struct from {
        int tab;
        screen_loop_fn loop;
    };
    // The same injury from three pages. -1 stands for the page start_career already ends on.
    for (const from& f : {from{-1, Loop_Atletas}, from{cf::TAB_MANAGER, Loop_Manager}, from{cf::TAB_TRAINER, Loop_Entrenador}}) {
        SCOPED_TRACE(f.tab);
        cfg_curtains = 0;
        start_career(0);
        if (f.tab >= 0) tab(f.tab, f.loop);
        cfg_curtains = 1;  // the players' default: the wipe runs on the page's first frames
        // The log goes on across the three passes, so the main menu's line is compared with the
        // count taken before the injury.
        const int before = count_in_log("Init_MainMenu");
        // Two codes on the doctors' stack: 5 is the newer, so it shows first, then 2. Only after
        // both does the career end.
        doctor_msgs[0] = 2, doctor_msgs[1] = 5;
        doctor_msgs_top = 2;
        career.to_doctors = 1;
        for (int i = 0; i < 600 && count_in_log("Init_MainMenu") == before; ++i) {
            step();
            // Clicks only when the doctors' popup is ready and its transition is over, so each
            // message is closed once and no click lands on a page in between.
            if (g_screen_end == End_MedicosMsg && g_screen_ready && !g_window->in_transition()) click();
        }
        EXPECT_EQ(count_in_log("Init_MainMenu"), before + 1);
        const std::vector<int> shown = messages("doctor");
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2], 5) << "newest first";
        EXPECT_EQ(shown.back(), 2);
        EXPECT_EQ(career.to_doctors, 0);
        end_running_screen();
        GEndMenu();
        cfg_curtains = 0;
    }
}

TEST_F(CareerPages, WithCurtainsThePopupWaitsForTheWipe) {
    start_career(0);
    // Switched on after the career is made, so the wipe affects only the road under test.
    cfg_curtains = 1;
    trainer_msgs[0] = 3;
    trainer_msgs_top = 1;
    click_widget(cf::widgets().tabs[cf::TAB_TRAINER]);
    for (int i = 0; i < 200 && g_screen_end != End_EntrenadorMsg; ++i) {
        // As long as the page is still being wiped in, the code must stay on the stack. Taking it
        // then would open the popup over a page that is half drawn.
        if (g_screen_loop == Loop_Entrenador && g_window->in_transition()) EXPECT_EQ(trainer_msgs_top, 1);
        step();
    }
    EXPECT_EQ(g_screen_end, End_EntrenadorMsg);
    EXPECT_EQ(messages("trainer"), std::vector<int>{3});
}

// A competition day reached on the trainer page: the manager page on the
// next frame, its popup, then the competition as a local or a national one.
TEST_F(CareerPages, ACompetitionDayOnTheTrainerPageStartsTheCompetitionFromTheManager) {
    struct day_case {
        int next_class;
        const char* kind;
    };
    // No event launches: the competition steps over them all and ends.
    for (screen_init_fn& init : event_inits) init = nullptr;
    for (const day_case& c : {day_case{0, "Competicion Local!!!"}, day_case{2, "Competicion Nacional!!!"}}) {
        SCOPED_TRACE(c.next_class);
        start_career(0);
        tab(cf::TAB_TRAINER, Loop_Entrenador);
        career.athlete_class = c.next_class;  // the slot is gone: the next class falls back to the athlete's
        career.competition_day = 1;
        manager_msgs[0] = 1;
        manager_msgs_top = 1;
        // Kept to show that the competition adds its fatigue step exactly once, even though none
        // of its events can be launched.
        const float fatigue = career.fatigue;
        // Two frames are enough for the page to give way to the manager. Either the manager page
        // or its popup may be up by then, so both are accepted.
        step(2);
        EXPECT_TRUE(g_screen_loop == Loop_Manager || g_screen_end == End_ManagerMsg);
        ASSERT_TRUE(reach_end(End_ManagerMsg));
        EXPECT_EQ(messages("manager").back(), 1);
        click_at(300, 200);
        // Closing the popup is what lets the competition begin; its Init line must come within 30
        // frames.
        for (int i = 0; i < 30 && count_in_log("Init_Competicion") == 0; ++i) step();
        EXPECT_EQ(count_in_log("Init_Competicion"), 1);
        EXPECT_EQ(count_in_log(c.kind), 1);
        EXPECT_EQ(count_in_log("Competicion: la prueba 0 no esta en el juego"), 1);
        EXPECT_FLOAT_EQ(career.fatigue, fatigue + career.fatigue_step[FATIGUE_COMPETITION]);
        EXPECT_EQ(career.competition_day, 0);
        end_running_screen();
        GEndMenu();
        competition_step = -1;
        // The counts above are compared with 1, so the second case needs a log of its own.
        debug_log_restart();
    }
}

// ---- the athletes page ---------------------------------------------------------------

TEST(CareerMarks, RaceMarksShowMinutesFromAMinuteOn) {
    struct mark {
        int32_t ms;
        bool long_race;
        const char* text;
    };
    // 242500 ms is 4 minutes and 2.5 seconds, shown as 04:02 with the fraction cut off. 59990 and
    // 60000 sit on both sides of the change to minutes, and zero or a negative time reads 00.00.
    for (const mark& m : {mark{51230, false, "51.23"}, mark{242500, true, "04:02"}, mark{87500, false, "01:27"},
                          mark{59990, false, "59.99"}, mark{60000, false, "01:00"}, mark{0, false, "00.00"},
                          mark{-5, false, "00.00"}}) {
        char out[12];
        race_mark_text(m.ms, m.long_race, out, sizeof out);
        EXPECT_STREQ(out, m.text) << m.ms;
    }
}

TEST_F(CareerPages, TheTableShowsTheMarksTicksAndPaysEachNewHighOnce) {
    start_career(0);
    MiVPartida.best_marks[2] = 51230.0f;   // 400 m, row 1
    MiVPartida.best_marks[5] = 7.5f;       // long jump, row 4
    MiVPartida.best_marks[0] = 0.0f;       // 100 m: no mark
    MiVPartida.min_marks[5] = 8.0f;
    // The table is refreshed within 90 frames, so 91 steps are sure to contain one refresh. The
    // same number is used after each change below.
    step(91);
    const athletes_view& v = athletes_widgets();
    EXPECT_STREQ(v.best_text[1], "51.23");
    EXPECT_STREQ(v.best_text[4], "7.50");
    EXPECT_EQ(v.ticks[0]->get_state(), ST_NORMAL) << "a race without a mark is not qualified";
    EXPECT_EQ(v.ticks[4]->get_state(), ST_NORMAL);
    // A new 1500 m best under the minimum: the tick within 90 frames, the bonus once, uncapped.
    career.points[POOL_PLAN] = career.points[CAP_PLAN];
    career.points[POOL_CARE] = career.points[CAP_CARE];
    const float plan = career.points[POOL_PLAN], care = career.points[POOL_CARE];
    const int before = career.best_qualified;
    // One second under the minimum, since a race qualifies with a smaller time. The 1500 m is row
    // 2 of the table.
    MiVPartida.best_marks[14] = MiVPartida.min_marks[14] - 1000.0f;
    step(91);
    EXPECT_EQ(v.ticks[2]->get_state(), ST_SELECTED);
    EXPECT_EQ(career.best_qualified, before + 1);
    EXPECT_FLOAT_EQ(career.points[POOL_PLAN], plan + career.bonus[BONUS_ABRIRPRUEBA]);
    EXPECT_FLOAT_EQ(career.points[POOL_CARE], care + career.bonus[BONUS_ABRIRPRUEBA]);
    step(91);
    EXPECT_FLOAT_EQ(career.points[POOL_PLAN], plan + career.bonus[BONUS_ABRIRPRUEBA]) << "once per new high";
    // All ten at once: one payment.
    const int men[10] = {0, 2, 14, 3, 5, 8, 7, 9, 10, 11};
    for (int r = 0; r < 10; ++r) {
        const int e = men[r];
        MiVPartida.best_marks[e] = r < 4 ? MiVPartida.min_marks[e] - 10.0f : MiVPartida.min_marks[e] + 1.0f;
    }
    step(91);
    EXPECT_EQ(career.best_qualified, 10);
    // Two payments in all: one when the count first reached 1 and one when it jumped from 1 to 10.
    // The bonus goes with a new high of the count, not with the number of events gained.
    EXPECT_FLOAT_EQ(career.points[POOL_PLAN], plan + 2 * career.bonus[BONUS_ABRIRPRUEBA]);
    shoot("athletes_marks");
}

TEST_F(CareerPages, AWomensTableHasSevenRows) {
    start_career(1);
    const athletes_view& v = athletes_widgets();
    EXPECT_STREQ(v.background, "base2.bmp");
    int rows = 0;
    for (int r = 0; r < ATHLETE_ROWS; ++r) {
        // Rows 0, 5 and 9 belong to no women's event here. They keep their place with empty texts
        // and an unmarked tick, which leaves 10 - 3 = 7 rows in use.
        const bool empty = r == 0 || r == 5 || r == 9;
        EXPECT_EQ(v.best_text[r][0] == 0, empty) << r;
        EXPECT_EQ(v.min_text[r][0] == 0, empty) << r;
        EXPECT_EQ(v.ticks[r]->get_state(), ST_NORMAL);
        rows += empty ? 0 : 1;
    }
    EXPECT_EQ(rows, 7);
    shoot("athletes_women");
}

TEST_F(CareerPages, ATrainingWithEnoughQualifiedQueuesTrainerCodeTwoOnce) {
    start_career(0);
    MiVPartida.best_marks[14] = MiVPartida.min_marks[14] - 1000.0f;  // one qualified event
    // The training is over and one event is required, which matches the one qualified event set
    // above.
    career.next_min = 1;
    career.trained = 1;
    // The clock's Seek would clear next_min with nothing entered: enter a competition.
    for (auto& m : career.month_slots)
        for (int32_t& s : m) s = -1;
    enter_competition(2, 0, 0, 15, 0, 1, "Prueba");
    // The check runs as the page is built. It clears trained, which is why the second rebuild adds
    // no further code.
    rebuild(Loop_Atletas);
    EXPECT_EQ(career.trained, 0);
    EXPECT_EQ(trainer_msgs_top, 1);
    EXPECT_EQ(trainer_msgs[0], 2);
    rebuild(Loop_Atletas);
    EXPECT_EQ(trainer_msgs_top, 1) << "the rebuilt page does not push it again";
    // Without a requirement, nothing.
    trainer_msgs_top = 0;
    career.trained = 1;
    // With the entry unticked nothing lies ahead, so the search for the next competition puts
    // next_min back to 0. A requirement of 0 must not earn the trainer's message.
    career.entered[2][0] = 0;
    rebuild(Loop_Atletas);
    EXPECT_EQ(career.next_min, 0);
    EXPECT_EQ(trainer_msgs_top, 0);
}

TEST_F(CareerPages, APendingMedalIsPaidUncappedAndOthersChangeNothing) {
    start_career(0);
    career.points[POOL_PLAN] = career.points[CAP_PLAN];
    career.points[POOL_CARE] = career.points[CAP_CARE];
    const float plan = career.points[POOL_PLAN], care = career.points[POOL_CARE];
    const float accel = career.effectiveness[GROUP_ACELERACION];
    current_event = 0;  // the 100 m: the acceleration group
    // A code that stands for no medal has to be left alone: it is neither paid nor cleared. Code
    // 1, the gold medal, is paid once and then set to 0.
    medal_code = 7;
    step(2);
    EXPECT_EQ(medal_code, 7);
    EXPECT_FLOAT_EQ(career.points[POOL_PLAN], plan);
    medal_code = 1;
    step(2);
    EXPECT_EQ(medal_code, 0);
    EXPECT_FLOAT_EQ(career.points[POOL_PLAN], plan + career.bonus[BONUS_MEDALLAORO]);
    EXPECT_FLOAT_EQ(career.points[POOL_CARE], care + career.bonus[BONUS_MEDALLAORO]);
    // The medal also raises the effectiveness of the event's group. With a factor of 0.1 the
    // multiplier is 2 * 0.1 + 1 = 1.2, so 50 becomes 60.
    EXPECT_FLOAT_EQ(career.effectiveness[GROUP_ACELERACION],
                    accel * (2.0f * career.plan_factor[PLAN_ACCELERATION] + 1.0f));
}

TEST_F(CareerPages, TheMedalCountsSumTheEvents) {
    start_career(0);
    // The first index is the event and the second the kind of medal. Two events with the first
    // kind give 02, and one with the second gives 01.
    MiVPartida.medals[0][0] = 1;
    MiVPartida.medals[5][0] = 1;
    MiVPartida.medals[3][1] = 1;
    rebuild(Loop_Atletas);
    EXPECT_STREQ(athletes_widgets().medal_text[0], "02");
    EXPECT_STREQ(athletes_widgets().medal_text[1], "01");
    EXPECT_STREQ(athletes_widgets().medal_text[2], "00");
}

// ---- the manager page -----------------------------------------------------------------

TEST(CareerAdvice, TheFormatTakesOnlyItsThreeFields) {
    struct advice {
        int q, r, days;
        const char* format;
        const char* text;
    };
    // The first %d takes the number required and the second the number the athlete has, so 4 of 7
    // reads "Necesitas 7 y tienes 4". With three missing, 20 days still bring the "NO" and 21 do
    // not. A requirement of 0 gives no text.
    const char* const f = "Necesitas %d y tienes %d. %s";
    for (const advice& a : {advice{4, 7, 20, f, "Necesitas 7 y tienes 4. NO"},
                            advice{4, 7, 21, f, "Necesitas 7 y tienes 4. "},
                            advice{7, 7, 0, f, "Necesitas 7 y tienes 7. "},
                            advice{3, 0, 0, f, ""},
                            advice{4, 7, 20, "%s%s%n", "NO%s%n"},
                            advice{4, 7, 20, "%d%d%d%d", "74%d%d"},
                            advice{4, 7, 20, "100%%", "100%"},
                            advice{4, 7, 20, "%", "%"}}) {
        char out[64];
        manager_advice(a.q, a.r, a.days, a.format, "NO", out, sizeof out);
        EXPECT_STREQ(out, a.text) << a.format << " " << a.days;
    }
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut at "Necesit".
    fill_advice("Necesitas %d", 7, 4, "", small, sizeof small);
    EXPECT_STREQ(small, "Necesit");
}

TEST_F(CareerPages, TheCalendarMonthsRowsAndToggles) {
    start_career(0);
    for (auto& m : career.month_slots)
        for (int32_t& s : m) s = -1;
    for (int32_t& c : career.month_count) c = 0;
    std::memset(career.entered, 0, sizeof career.entered);
    // March: four competitions, one with a long name; April: one; the rest empty.
    for (int s = 0; s < 4; ++s) {
        enter_competition(2, s, s, 5 + s, s % 3, 0, s == 1 ? "Gran Premio Internacional de la Ciudad 40" : "Trofeo");
        // enter_competition ticks what it adds. The ticks are cleared so that March starts with
        // competitions but none entered.
        career.entered[2][s] = 0;
    }
    enter_competition(3, 0, 0, 12, 0, 0, "Abril");
    career.entered[3][0] = 0;
    career.month_count[0] = 1;  // January keeps one (its slot empty): shown, state 0
    career.shown_month = 0;
    tab(cf::TAB_MANAGER, Loop_Manager);
    const manager_view& v = manager_widgets();
    // The states as the checks show them: 0 is the month on show, 2 a month without competitions,
    // 3 a month with competitions but no entry, and 1 one with an entry, which March becomes
    // further down.
    EXPECT_EQ(v.month_state[0], 0);
    EXPECT_EQ(v.month_state[1], 2);
    EXPECT_EQ(v.month_state[2], 3);
    EXPECT_LE(v.months[0][0]->x1 - v.months[0][0]->x0, 36);
    // A month in state 2 refuses a click; one in state 3 (no picture) takes it.
    click_at(170, 135);
    EXPECT_EQ(career.shown_month, 0);
    click_at(210, 135);
    EXPECT_EQ(career.shown_month, 2);
    step();
    for (int s = 0; s < 4; ++s) EXPECT_NE(v.date_text[s][0], 0) << s;
    // The day is not padded but the month and year are. The second name has 41 characters and is
    // cut to 31.
    EXPECT_STREQ(v.date_text[0], "5/03/00");
    EXPECT_EQ(std::strlen(v.name_text[1]), 31u);
    EXPECT_STREQ(v.level_text[2], "A");
    // A toggle: the entry and the next competition in the same frame.
    click_widget(v.toggles[0]);
    // No step is needed before these checks: the click's own frame must both tick the entry and
    // find 5 March as the next date.
    EXPECT_EQ(career.entered[2][0], 1);
    EXPECT_EQ(career.next_date[0], 5);
    EXPECT_EQ(career.next_date[1], 3);
    shoot("manager_entered");
    click_at(247, 135);  // April
    EXPECT_EQ(career.shown_month, 3);
    EXPECT_EQ(v.month_state[2], 1);
    EXPECT_EQ(v.date_text[1][0], 0) << "an empty slot has empty texts";
    // The shown month emptied moves on to the next month with competitions.
    career.month_count[3] = 0;
    step(2);
    EXPECT_EQ(career.shown_month, 0);
}

// ---- the doctors page -----------------------------------------------------------------

TEST_F(CareerPages, CarePointsFollowTheirLimits) {
    start_career(0);
    tab(cf::TAB_DOCTORS, Loop_Medicos);
    struct care_case {
        float care, pool;
        bool plus;
        float care_after, pool_after;
    };
    const float cap = career.points[CAP_CARE];
    // Plus moves one point from the pool to the region and minus moves it back. Plus is refused at
    // 20 or with an empty pool, minus at 0 or with the pool at its cap, so 3 and 5 become 4 and 4
    // or 2 and 6.
    for (const care_case& c : {care_case{20, 5, true, 20, 5}, care_case{3, 0, true, 3, 0}, care_case{3, 5, true, 4, 4},
                               care_case{3, cap, false, 3, cap}, care_case{3, 5, false, 2, 6},
                               care_case{0, 5, false, 0, 5}}) {
        // Both values are written directly before each click, so no case depends on the outcome of
        // the one before.
        career.care[1] = c.care;
        career.points[POOL_CARE] = c.pool;
        click_widget(c.plus ? doctors_widgets().plus[1] : doctors_widgets().minus[1]);
        EXPECT_FLOAT_EQ(career.care[1], c.care_after) << c.care << " " << c.pool << " " << c.plus;
        EXPECT_FLOAT_EQ(career.points[POOL_CARE], c.pool_after);
    }
    EXPECT_LE(doctors_widgets().care[0]->x1, 553);
}

TEST_F(CareerPages, TheDoctorsShowTheLastCheckUpAndTheDiagnosis) {
    start_career(0);
    pack a("manager\\mmedico.dat");
    inifile texts("spanish.ini", &a);
    // Reads the expected text with the page's own loader, so the test holds when the wording of
    // the data set changes. A later check makes sure that the text is not empty.
    auto diagnosis = [&](int n) {
        char out[HELP_TEXT_SIZE];
        load_level_text(n, texts, out, sizeof out);
        return std::string(out);
    };
    struct status_case {
        int status;
        std::string text;
    };
    for (const status_case& c : {status_case{1, diagnosis(1)}, status_case{2, diagnosis(2)}, status_case{0, ""}}) {
        // Set before the page opens. The pass ends on the athletes page, where the doctors tab
        // exists again.
        career.doctor_status = c.status;
        tab(cf::TAB_DOCTORS, Loop_Medicos);
        EXPECT_EQ(doctors_widgets().diagnosis, c.text) << c.status;
        tab(cf::TAB_ATHLETES, Loop_Atletas);
    }
    EXPECT_NE(diagnosis(1), "");
    // A region falling to state 3: the old level until the check-up it triggers.
    career.region_prev[4] = 0;
    tab(cf::TAB_DOCTORS, Loop_Medicos);
    EXPECT_STREQ(doctors_widgets().level_text[4], "Perfecto");
    // The page shows region_prev, the level at the last check-up, so it still says "Perfecto"
    // here. The injury brings on a check-up of its own, and the page rebuilt after its message
    // shows the new level.
    career.region_state[4] = 3;
    ASSERT_TRUE(reach_end(End_MedicosMsg));
    EXPECT_EQ(messages("doctor").back(), 3) << "the injury's own check-up";
    click_at(300, 200);
    ASSERT_TRUE(reach(Loop_Medicos));
    EXPECT_STREQ(doctors_widgets().level_text[4], "Lesionado");
    // Tired: "E3" once after the check-up, status 3 on every such frame.
    career.fatigue = 80.0f;
    fatigue_warning = 1;
    step();
    EXPECT_EQ(doctors_widgets().diagnosis, diagnosis(3));
    EXPECT_EQ(fatigue_warning, 0);
    for (int i = 0; i < 3; ++i) {
        // Forced back to 1 before each frame to show that tiredness sets status 3 afresh on each
        // one, while the warning itself was used up by the first.
        career.doctor_status = 1;
        step();
        EXPECT_EQ(career.doctor_status, 3);
    }
    shoot("doctors");
}

// ---- the trainer page -----------------------------------------------------------------

TEST_F(CareerPages, ThePeakWindowMarkersAreDraggedWithinTheirLimits) {
    start_career(0);
    // Puts the start marker at x 54 and the end marker at 154, as a marker's place is its value
    // plus 54.
    career.peak_low = 0;
    career.peak_high = 100;
    tab(cf::TAB_TRAINER, Loop_Entrenador);
    const trainer_view& v = trainer_widgets();
    struct drag_case {
        bool start;
        int to_x;
        int expected_x;
    };
    // The cases build on one another. Start is pulled towards 300 but stops 11 short of the end
    // marker, at 143; then it stops at the left limit, 54. End stops at the right limit, 430, and
    // then 11 past the start marker, at 65.
    for (const drag_case& d : {drag_case{true, 300, 154 - 11}, drag_case{true, 10, 54}, drag_case{false, 600, 430},
                               drag_case{false, 20, 54 + 11}}) {
        button* m = d.start ? v.start : v.end;
        const int y = (m->y0 + m->y1) / 2;
        move_to(m->x + 5, y);
        press();
        // The cursor is also moved 40 down, to show that a drag keeps it at the marker's height.
        move_to(d.to_x, y + 40);
        EXPECT_EQ(g_mouse_y, y) << "the cursor's height is held";
        EXPECT_EQ(m->x, d.expected_x) << d.start << " " << d.to_x;
        release();
        EXPECT_FALSE(v.drag_start || v.drag_end);
        // The places are turned back into the window's values by taking off 54, so the range runs
        // from 0 to 376 (430 - 54).
        EXPECT_EQ(career.peak_low, v.start->x - 54);
        EXPECT_EQ(career.peak_high, v.end->x - 54);
        if (d.start && d.expected_x == 54) EXPECT_EQ(v.window->left_value(), 1);
        if (!d.start && d.expected_x == 430) EXPECT_EQ(v.window->right_value(), 2);
    }
    shoot("trainer");
}

TEST_F(CareerPages, TheTodayMarkerIsSmoothedBetweenTheCompetitions) {
    start_career(0);
    for (auto& m : career.month_slots)
        for (int32_t& s : m) s = -1;
    enter_competition(0, 0, 0, 31, 0, 0, "Fin de mes");
    tab(cf::TAB_TRAINER, Loop_Entrenador);
    // Opening the page may already have moved the marker, so it is put back to 0 to make the
    // numbers below exact.
    today_marker_pos = 0;
    // These fit a marker that goes a quarter of the way to its date on each frame. With 30 days
    // over 376 pixels, 2 January lies at 12 and 12 / 4 = 3; 3 January lies at 25 and 3 + 22 / 4 =
    // 8, in whole numbers.
    const int expected[4] = {3, 8, 15, 23};
    for (int d = 0; d < 4; ++d) {
        career.today[0] = 2 + d;
        step();
        EXPECT_EQ(today_marker_pos, expected[d]) << d;
        EXPECT_EQ(trainer_widgets().today->x, 54 + expected[d]);
    }
    // Without a competition ahead there is no span to place the day in, so the marker goes back to
    // the left end.
    career.entered[0][0] = 0;  // nothing ahead
    step(2);
    EXPECT_EQ(trainer_widgets().today->x, 54);
}

TEST_F(CareerPages, ThePlanRowsAndTheEventButtons) {
    start_career(0);
    tab(cf::TAB_TRAINER, Loop_Entrenador);
    EXPECT_EQ(trainer_widgets().event_count, 10);
    EXPECT_STREQ(trainer_widgets().background, "base.bmp");
    career.plan[2] = 20;
    career.points[POOL_PLAN] = 5;
    click_widget(trainer_widgets().plus[2]);
    EXPECT_FLOAT_EQ(career.plan[2], 20) << "an entry at 20 refuses plus";
    career.plan[2] = 3;
    // At the cap, a point taken from the plan would have no room in the pool, so the click changes
    // nothing.
    career.points[POOL_PLAN] = career.points[CAP_PLAN];
    click_widget(trainer_widgets().minus[2]);
    EXPECT_FLOAT_EQ(career.plan[2], 3) << "the pool at its cap refuses minus";
    click_widget(trainer_widgets().plus[2]);
    EXPECT_FLOAT_EQ(career.plan[2], 4);
    // An event not in the game: nothing changes and the page comes back.
    event_inits[8] = nullptr;
    const float fatigue = career.fatigue;
    // The buttons have their own order, unlike the event numbers or the table's rows: button 9
    // starts event 8 and button 4 starts event 10.
    click_widget(trainer_widgets().events[9]);  // the pole vault
    ASSERT_TRUE(reach(Loop_Entrenador));
    EXPECT_EQ(count_in_log("Entrenamiento: la prueba 8 no esta en el juego"), 1);
    EXPECT_FLOAT_EQ(career.fatigue, fatigue);
    EXPECT_EQ(career.trained, 0);
    // The javelin (a stand-in event): a training attempt and back on the athletes page.
    event_inits[10] = stub_event_init;
    for (auto& m : career.month_slots)
        for (int32_t& s : m) s = -1;
    enter_competition(2, 0, 0, 15, 0, 1, "Prueba");
    MiVPartida.best_marks[14] = MiVPartida.min_marks[14] - 1000.0f;
    // Set to 1 so that the check after the launch can see that a training puts it back to 0.
    event_mode = 1;
    click_widget(trainer_widgets().events[4]);
    for (int i = 0; i < 60 && count_in_log("Prueba de ensayo") == 0; ++i) step();
    EXPECT_EQ(count_in_log("Prueba de ensayo"), 1);
    EXPECT_EQ(event_mode, 0);
    EXPECT_EQ(current_event, 10);
    // Compared with the fatigue from before both clicks, so it also shows that the event which was
    // absent cost nothing.
    EXPECT_FLOAT_EQ(career.fatigue, fatigue + career.fatigue_step[FATIGUE_TRAINING]);
    EXPECT_EQ(count_in_log("pon_equipamiento INIT"), 1);
    EXPECT_EQ(count_in_log("Competicion Local!!!") + count_in_log("Competicion Nacional!!!"), 0);
    ASSERT_TRUE(reach(Loop_Atletas, 200));
    EXPECT_EQ(career.trained, 0);
    EXPECT_EQ(trainer_msgs_top, 1) << "the qualification count checked on the way back";
}

TEST_F(CareerPages, AWomensTrainerHasSevenButtons) {
    start_career(1);
    tab(cf::TAB_TRAINER, Loop_Entrenador);
    EXPECT_EQ(trainer_widgets().event_count, 7);
    EXPECT_STREQ(trainer_widgets().background, "base2.bmp");
}

// ---- the data set ----------------------------------------------------------------------

TEST_F(CareerPages, EveryAdviserHasItsMessagesAndTheBubbleHoldsThePanel) {
    struct archive_case {
        const char* name;
        int messages;
    };
    for (const archive_case& c : {archive_case{"manager\\matleta.dat", 3}, archive_case{"manager\\mmanager.dat", 6},
                                  archive_case{"manager\\mmedico.dat", 5}, archive_case{"manager\\mentrena.dat", 4}}) {
        SCOPED_TRACE(c.name);
        pack a(c.name);
        inifile msgs("mensajes.ini", &a);
        for (int m = 1; m <= c.messages; ++m) {
            const std::string section = "M" + std::to_string(m);
            const int lines = msgs.get_int(section.c_str(), "LINEAS");
            EXPECT_GT(lines, 0) << section;
            for (int l = 1; l <= lines; ++l)
                EXPECT_NE(msgs.get_string(section.c_str(), ("L" + std::to_string(l)).c_str()), nullptr);
        }
        // Placed at 4, 280, the bubble has to cover the text panel from 9, 285 to 443, 373 on all
        // four sides, or lines of text would run over its edge.
        button bubble(0, 4, 280, ST_NORMAL, "bocata.bmp", &a);
        EXPECT_LE(bubble.x0, 9);
        EXPECT_LE(bubble.y0, 285);
        EXPECT_GE(bubble.x1, 443);
        EXPECT_GE(bubble.y1, 373);
    }
}

// Every text the tooltip font draws (tooltips, help, bubbles, advice and
// diagnoses) uses only its table; the doctors' levels fit their labels.
TEST_F(CareerPages, ThePagesTextsReadAndUseTheTooltipFontsTable) {
    // The space is added because the texts contain it and the table need not.
    const std::string table = std::string(k_font_table_tooltip) + " ";
    auto drawable = [&](const char* text) {
        for (const char* p = text; *p; ++p)
            if (table.find(*p) == std::string::npos) return false;
        return true;
    };
    struct archive_case {
        const char* name;
        std::vector<const char*> global;
        std::vector<const char*> sections;  // joined like the help
        int messages;
    };
    const std::vector<const char*> frame = {"OPC_AYUDA", "OPC_ATLETA", "OPC_MEDICO", "OPC_ENTRENADOR", "OPC_MANAGER"};
    const archive_case cases[] = {
        {"manager\\matleta.dat", {"OPC_CARACTER", "OPC_EFECTIVI", "OPC_CLASIFICADO", "OPC_MMINIMA", "OPC_MMAXIMA"},
         {"AYUDA"}, 3},
        {"manager\\mmanager.dat", {"OPC_MES", "OPC_FECHA", "OPC_NOMBRE", "OPC_NIVEL", "OPC_PRESENTAR", "NEGACION"},
         {"AYUDA", "E1"}, 6},
        {"manager\\mmedico.dat",
         {"OPC_NLESION", "OPC_NCUIDADOS", "OPC_BCUIDADOS", "OPC_SCUIDADOS", "OPC_PCUIDADOS", "OPC_DPASADOS", "OPC_DQUEDAN"},
         {"AYUDA", "E1", "E2", "E3"}, 5},
        {"manager\\mentrena.dat",
         {"OPC_NPLANIFICA", "OPC_BPLANIFICA", "OPC_SPLANIFICA", "OPC_PPLANIFICA", "OPC_DPASADOS", "OPC_DQUEDAN",
          "OPC_VARIAI", "OPC_VARIAF", "OPC_COMPETIR"},
         {"AYUDA"}, 4},
    };
    for (const archive_case& c : cases) {
        SCOPED_TRACE(c.name);
        pack a(c.name);
        inifile texts("spanish.ini", &a);
        // The frame's five tooltips are wanted from all four archives, so they are put before the
        // page's own keys.
        std::vector<const char*> keys = frame;
        keys.insert(keys.end(), c.global.begin(), c.global.end());
        for (const char* k : keys) {
            const char* t = texts.get_string("GLOBAL", k);
            ASSERT_NE(t, nullptr) << k;
            EXPECT_TRUE(drawable(t)) << k << ": " << t;
            EXPECT_LT(std::strlen(t), 64u) << k;
        }
        // One buffer serves all the sections and messages of an archive, each overwriting the
        // last, so it is checked right after it is filled.
        char joined[HELP_TEXT_SIZE];
        for (const char* section : c.sections) {
            EXPECT_GT(join_ini_lines(texts, section, joined, sizeof joined), 0u) << section;
            EXPECT_TRUE(drawable(joined)) << section << ": " << joined;
        }
        inifile msgs("mensajes.ini", &a);
        for (int m = 1; m <= c.messages; ++m) {
            const std::string section = "M" + std::to_string(m);
            join_ini_lines(msgs, section.c_str(), joined, sizeof joined);
            EXPECT_TRUE(drawable(joined)) << section << ": " << joined;
        }
    }
    pack doctors("manager\\mmedico.dat");
    inifile levels("spanish.ini", &doctors);
    // Five levels, L0 to L4, of at most 11 characters each. The ASSERT keeps strlen from a null
    // pointer.
    for (int n = 0; n < 5; ++n) {
        const char* t = levels.get_string("NIVELES", ("L" + std::to_string(n)).c_str());
        ASSERT_NE(t, nullptr) << n;
        EXPECT_LE(std::strlen(t), 11u);
    }
}

}  // namespace
