// The athlete creator on the generated data set, driven by scripted clicks:
// the rows and their limits, the specialty and country arrows, the help
// popup and back, the go button starting a career, Esc, the hidden flag, a
// second career and a loaded one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/menu/widgets.h"
#include "freeplay_fixture.h"
#include "frontend/career.h"
#include "frontend/career_creator.h"
#include "frontend/career_pages.h"
#include "game/career.h"
#include "platform/input_scancodes.h"

namespace {

// Every test here starts from a zeroed career, opens the page through open_creator and then works
// by clicks. The results are read partly from the widgets and partly from the globals behind them.
// Until go is clicked, spent points sit in creator_spent and the career attributes keep their base
// values, so many checks compare a bar, which includes the spending, with an attribute, which does
// not.
class Creator : public test::FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        game_mode = 1;
        creator_keep = 0;
        bCargado = 0;
        career = career_block{};
        MiVPartida = competition_state{};
    }
    // These globals outlive the fixture, so a test that picks women or sets a hidden flag would
    // change the start of the next one if they were not reset here.
    void TearDown() override {
        game_mode = 0;
        event_mode = 0;
        current_event = 0;
        team_sex = 0;
        medal_code = 0;
        fatigue_warning = 0;
        for (int32_t& f : hidden_flags) f = 0;
        creator_keep = bCargado = 0;
        career = career_block{};
        FreePlayFixture::TearDown();
    }
    // A failed ASSERT in here returns from this helper only; the calling test is marked failed but
    // carries on with its next line.
    void open_creator() {
        GOpenMenu();
        open(Init_Creador);
        ASSERT_EQ(g_screen_loop, Loop_Creador);
        ASSERT_TRUE(settle());
    }
    static int bar_value(int row) { return creator_widgets().bars[row]->value(); }
    // The same button pointer serves all n clicks, so this suits only buttons whose click leaves
    // the page standing.
    static void click_n(const button* b, int n) {
        for (int i = 0; i < n; ++i) click_widget(b);
    }
    // Frames until the stand-in athletes page has run (at most `budget`).
    bool reached_athletes(int budget = 30) {
        // The log is checked before each frame, so a page already entered costs no frames, and
        // once more after the loop to catch an entry made by the last step.
        for (int i = 0; i < budget; ++i) {
            if (count_in_log("Init_Atletas") > 0) return true;
            step();
        }
        return count_in_log("Init_Atletas") > 0;
    }
    // Numbers without a screenshot are skipped, and overwriting lets a second run replace the
    // files of the first.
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

TEST_F(Creator, RowsStopAtTwentyAndAtTheCap) {
    open_creator();
    const creator_view& v = creator_widgets();
    // Read after opening, because SetUp zeroed the career and the opening fills in its figures.
    const float cap = career.points[CAP_CREATOR];
    EXPECT_FLOAT_EQ(creator_points_left, career.points[POOL_CREATOR]);
    creator_points_left = 20;  // twenty points to spread
    // One click more than there are points: twenty clicks take the pool from 20 to 0, and the 21st
    // must change neither the pool nor the row.
    click_n(v.plus[PLAN_ENDURANCE], 21);
    EXPECT_FLOAT_EQ(creator_spent[PLAN_ENDURANCE], 20.0f);
    EXPECT_FLOAT_EQ(creator_points_left, 0.0f);
    // A bar shows twice the attribute with its spent points, cut to a whole number. Endurance gets
    // no specialty bonus here because the specialty is still 0.
    EXPECT_EQ(bar_value(PLAN_ENDURANCE), static_cast<int>(2 * (career.endurance + 20)));
    click_widget(v.minus[PLAN_ENDURANCE]);
    EXPECT_FLOAT_EQ(creator_spent[PLAN_ENDURANCE], 19.0f);
    // With the points left at the cap, minus is refused.
    creator_points_left = cap;
    // The row is given points to hand back, so a refusal can only come from the pool being at its
    // cap and not from an empty row.
    creator_spent[PLAN_REFLEXES] = 3;
    click_widget(v.minus[PLAN_REFLEXES]);
    EXPECT_FLOAT_EQ(creator_spent[PLAN_REFLEXES], 3.0f);
    EXPECT_FLOAT_EQ(creator_points_left, cap);
}

TEST_F(Creator, SpecialtyAndCountryArrows) {
    open_creator();
    const creator_view& v = creator_widgets();
    // Taken at specialty 0, whose bonus goes to acceleration, so both bars are free of any bonus.
    const int base_strength = bar_value(PLAN_STRENGTH), base_jump = bar_value(PLAN_JUMP);
    EXPECT_EQ(career.specialty, 0);
    EXPECT_EQ(bar_value(PLAN_ACCELERATION), static_cast<int>(2 * (career.acceleration + career.bonus[BONUS_VELOCIDAD])));
    click_widget(v.specialty_previous);
    EXPECT_EQ(career.specialty, 0) << "no wrap below 0";
    // Two steps pass through 1 and land on 2. The bonus must move with the specialty: strength
    // gains its own and acceleration drops back to its plain value.
    click_n(v.specialty_next, 2);
    EXPECT_EQ(career.specialty, 2);
    EXPECT_EQ(bar_value(PLAN_STRENGTH), static_cast<int>(2 * (career.strength + career.bonus[BONUS_LANZAMIENTO])));
    EXPECT_EQ(bar_value(PLAN_ACCELERATION), static_cast<int>(2 * career.acceleration));
    click_widget(v.specialty_next);
    EXPECT_EQ(career.specialty, 3);
    EXPECT_EQ(bar_value(PLAN_STRENGTH), base_strength);
    EXPECT_EQ(bar_value(PLAN_JUMP), static_cast<int>(2 * (career.jump + career.bonus[BONUS_SALTO])));
    // Guards the check above, which would also hold with a bonus of zero.
    EXPECT_NE(bar_value(PLAN_JUMP), base_jump);
    click_widget(v.specialty_next);
    EXPECT_EQ(career.specialty, 3) << "no wrap above 3";

    // Unlike the specialty, the country wraps both ways: back from 0 gives 9, and forward from 9
    // gives 0.
    team_country = 0;
    click_widget(v.country_previous);
    ASSERT_TRUE(settle());
    EXPECT_EQ(team_country, 9);
    EXPECT_EQ(v.picture_a[9]->get_state(), ST_SELECTED);
    EXPECT_EQ(v.picture_a[0]->get_state(), ST_NORMAL);
    click_widget(v.country_next);
    ASSERT_TRUE(settle());
    EXPECT_EQ(team_country, 0);
    click_widget(v.women);
    EXPECT_EQ(team_sex, 1);
    click_widget(v.men);
    EXPECT_EQ(team_sex, 0);
}

TEST_F(Creator, HelpAndBackKeepEverythingAndGoAddsOnce) {
    open_creator();
    click_n(creator_widgets().plus[PLAN_ACCELERATION], 4);
    click_widget(creator_widgets().specialty_next);  // endurance
    key(plat::KEY_F12);
    const float left = creator_points_left;
    // Still the base values, although four points are already spent on acceleration.
    const float base_acc = career.acceleration, base_end = career.endurance;
    int bars[kCreatorRows];
    for (int r = 0; r < kCreatorRows; ++r) bars[r] = bar_value(r);
    key(KEY_F1);
    step(2);
    ASSERT_EQ(g_screen_loop, Loop_CreadorHelp);
    ASSERT_TRUE(settle());
    EXPECT_EQ(creator_keep, 1);
    key(plat::KEY_F12);
    click();
    step(2);
    ASSERT_EQ(g_screen_loop, Loop_Creador);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(creator_points_left, left);
    EXPECT_FLOAT_EQ(creator_spent[PLAN_ACCELERATION], 4.0f);
    EXPECT_EQ(career.specialty, 1);
    for (int r = 0; r < kCreatorRows; ++r) EXPECT_EQ(bar_value(r), bars[r]) << r;
    key(plat::KEY_F12);
    click_widget(creator_widgets().go);
    ASSERT_TRUE(reached_athletes());
    // Coming back from the help must not apply the points a second time, which would give base
    // plus 8.
    EXPECT_FLOAT_EQ(career.acceleration, base_acc + 4);
    EXPECT_FLOAT_EQ(career.endurance, base_end + career.bonus[BONUS_FONDO]);
    EXPECT_EQ(creator_keep, 0);
    keep_shots("creator");
}

TEST_F(Creator, GoStartsACareer) {
    for (team_record& t : MiVPartida.e) t.points = 5000;  // a previous career's
    medal_code = 1;
    MiVPartida.best_marks[0] = 1234;
    open_creator();
    // The order matters to the checks below: index 0 is strength, 1 speed, 2 acceleration and 6
    // fatigue.
    const float base[7] = {career.strength, career.speed, career.acceleration, career.jump,
                           career.endurance, career.reflexes, career.fatigue};
    EXPECT_EQ(MiVPartida.e[0].points, 0) << "the old points are gone before the clock runs";
    EXPECT_EQ(medal_code, 0);
    click_n(creator_widgets().plus[PLAN_SPEED], 3);
    click_n(creator_widgets().plus[6], 2);  // fatigue
    click_n(creator_widgets().specialty_next, 2);  // strength
    // The name, typed.
    const label* name = creator_widgets().name;
    click_at((name->x0 + name->x1) / 2, (name->y0 + name->y1) / 2);
    // The field is emptied before typing, with separate frames for the character and the key
    // release; the \r at the end of the typed name closes the entry.
    for (int i = 0; i < 40; ++i) {
        plat::input_on_char(8);
        step();
        plat::input_on_key(0x0E, false);
        step();
    }
    type("Ana Ruiz\r");
    step(2);
    EXPECT_STREQ(manager_name, "Ana Ruiz");
    click_widget(creator_widgets().go);
    ASSERT_TRUE(reached_athletes());
    EXPECT_FLOAT_EQ(career.strength, base[0] + career.bonus[BONUS_LANZAMIENTO]);
    EXPECT_FLOAT_EQ(career.speed, base[1] + 3);
    // The bonus of the starting specialty was only on show and must not stay in the attribute
    // after the change to 2.
    EXPECT_FLOAT_EQ(career.acceleration, base[2]);
    EXPECT_FLOAT_EQ(career.fatigue, base[6] + 2);
    EXPECT_EQ(MiVPartida.best_marks[0], 0.0f) << "a fresh competition";
    for (const team_record& t : MiVPartida.e) EXPECT_EQ(t.points, 0);
    EXPECT_STREQ(MiVPartida.e[0].p[0].name, "Ana Ruiz");
    EXPECT_EQ(career.athlete_class, 0);
    int slots = 0;
    for (int m = 0; m < kMonths; ++m) slots += career.month_count[m];
    EXPECT_GT(slots, 0) << "the class-0 calendar";
    EXPECT_GT(MiVPartida.min_marks[0], 0.0f);
    EXPECT_NE(log().find("Carrera nueva: sexo 0 pais 0 especialidad 2"), std::string::npos);
    // The clock on the athletes page: no promotion.
    SuperManagerLoop();
    EXPECT_EQ(career.athlete_class, 0);
}

TEST_F(Creator, EscLeavesWithNothingAdded) {
    open_creator();
    const float acc = career.acceleration;
    click_n(creator_widgets().plus[PLAN_ACCELERATION], 2);
    // Set by hand so that the zero expected after Esc proves a reset, and not just the value left
    // by SetUp.
    creator_keep = 1;
    key(KEY_ESC);
    step(3);
    EXPECT_EQ(g_screen_loop, Loop_MainMenu);
    EXPECT_EQ(creator_keep, 0);
    EXPECT_FLOAT_EQ(career.acceleration, acc);
    EXPECT_EQ(count_in_log("Init_Atletas"), 0);
}

TEST_F(Creator, TheHiddenFlagMakesAChampion) {
    open_creator();
    click_widget(creator_widgets().women);
    // Set with the page already open, so the flag has to take effect when go is clicked.
    hidden_flags[5] = 1;
    click_widget(creator_widgets().go);
    ASSERT_TRUE(reached_athletes());
    for (float a : {career.strength, career.speed, career.acceleration, career.jump, career.endurance, career.reflexes})
        EXPECT_FLOAT_EQ(a, 100.0f);
    for (const team_record& t : MiVPartida.e) EXPECT_EQ(t.points, 90000);
    EXPECT_EQ(count_qualified_events(), 7);
    // The athletes page's day clock promotes at once; without it, this call does.
    if (career.athlete_class != 2) SuperManagerLoop();
    EXPECT_EQ(career.athlete_class, 2);
    // The climb from class 0 to 2 leaves one message per step, 4 and then 5; the exact count also
    // keeps the two reads below in range.
    ASSERT_EQ(manager_msgs_top, 2);
    EXPECT_EQ(manager_msgs[0], 4);
    EXPECT_EQ(manager_msgs[1], 5);
    hidden_flags[5] = 0;
}

TEST_F(Creator, AWomanIsPromotedAtTheWomensThreshold) {
    // Starts as men, so the threshold has to follow the click on women.
    team_sex = 0;
    open_creator();
    click_widget(creator_widgets().women);
    click_widget(creator_widgets().go);
    ASSERT_TRUE(reached_athletes());
    EXPECT_EQ(career.class_points[0], 2000);
    // Exactly the threshold, which shows that reaching 2000 is enough and that it lifts the class
    // by one step only.
    MiVPartida.e[0].points = 2000;
    SuperManagerLoop();
    EXPECT_EQ(career.athlete_class, 1);
}

TEST_F(Creator, ALoadedCareerGoesStraightToTheAthletes) {
    open_creator();
    // A mid-season body as a slot load leaves it.
    career.today[0] = 14, career.today[1] = 6, career.today[2] = 2;
    career.athlete_class = 1;
    career.plan[PLAN_JUMP] = 7;
    MiVPartida.e[0].points = 4321;
    MiVPartida.best_marks[5] = 6.25f;
    career.strength = 61;
    career_check_loaded();
    // Raised last, once the loaded values are in place; the page picks it up in the following
    // frames without a click on go.
    bCargado = 1;
    ASSERT_TRUE(reached_athletes(10));
    EXPECT_EQ(MiVPartida.e[0].points, 4321);
    EXPECT_FLOAT_EQ(MiVPartida.best_marks[5], 6.25f);
    EXPECT_EQ(career.today[1], 6);
    EXPECT_EQ(career.athlete_class, 1);
    EXPECT_FLOAT_EQ(career.plan[PLAN_JUMP], 7.0f);
    EXPECT_FLOAT_EQ(career.strength, 61.0f) << "no creator points added to a loaded career";
    EXPECT_EQ(bCargado, 0);
    // The calendar rebuilt for the class: months before June are next year's.
    EXPECT_EQ(career.calendar[0][0].year, 3);
    // With today in month 6 of year 2, month 6 stays in year 2, while month 0 has already passed
    // and falls in year 3.
    EXPECT_EQ(career.calendar[6][0].year, 2);
}

}  // namespace
