// The season's calendar and the minimum marks from fixture files, the
// qualified-events count, the combined-events points formula, and the check
// of a loaded career body.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "career_fixture.h"
#include "frontend/combined_events.h"

namespace {

using test::CareerModel;
using test::ini_text;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class CareerCalendar : public CareerModel {};

// Builds one month's section of compet.ini. Entry i falls on day days_from + i and has class 0
// when of_class_every divides i, otherwise class 1, so 1 makes every entry class 0 and 0 is not
// allowed. The two minimums, i and 100 + i, are far enough apart to tell from a result which key
// was read.
std::string month_with(int month, int count, int of_class_every, int days_from = 1) {
    std::vector<std::string> lines = {"[" + std::to_string(month) + "]", "NUMERO=" + std::to_string(count)};
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        lines.push_back("NOMBRE" + n + "=Prueba " + n);
        lines.push_back("DIA" + n + "=" + std::to_string(days_from + i));
        lines.push_back("CLASE" + n + "=" + std::to_string(i % of_class_every == 0 ? 0 : 1));
        lines.push_back("MINIMOH" + n + "=" + std::to_string(i));
        lines.push_back("MINIMOM" + n + "=" + std::to_string(100 + i));
    }
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

TEST_F(CareerCalendar, EntryYearsAndPastDays) {
    std::string all;
    for (int m = 1; m <= 12; ++m) all += month_with(m, 2, 1, 5);  // every entry class 0, days 6 and 7
    put("compet.ini", all);
    // Dates are kept as day, month, year. Here it is 20 May of year 3, so January to April can
    // only mean year 4.
    career.today[0] = 20, career.today[1] = 5, career.today[2] = 3;
    PonCompeticiones();
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(career.calendar[m - 1][0].year, m < 5 ? 4 : 3) << m;
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(career.calendar[m - 1][1].month, m);
    // Month 5's days are past: the next entered one is June's.
    career.entered[4][0] = career.entered[5][1] = 1;
    // The May entry on day 6 is entered but lies before the 20th, so the search has to pass over
    // it and stop at the second June entry, on day 7.
    Seek_Manager();
    EXPECT_EQ(career.next_date[0], 7);
    EXPECT_EQ(career.next_date[1], 6);
    EXPECT_EQ(career.next_date[2], 3);
    // 2 is MINIMOH2; reading MINIMOM2 would have given 102.
    EXPECT_EQ(career.next_min, 2);
    EXPECT_STREQ(career.next_name, "Prueba 2");
}

TEST_F(CareerCalendar, CountsAreClampedAndSlotsFilledInIndexOrder) {
    // 14 entries are asked for and 12 are kept. Month 4 states a count of zero and month 5 has no
    // count at all; both must end up empty.
    put("compet.ini", month_with(3, 14, 2) + ini_text({"[4]", "NUMERO=0", "[5]"}));
    career.today[1] = 1;
    PonCompeticiones();
    EXPECT_EQ(career.month_entries[2], 12);
    // Entries 2, 4, 6, 8, 10 and 12 are of class 0, but a month has only four slots, so the first
    // four by index win.
    EXPECT_EQ(career.month_count[2], 4);
    // Class 0 at indices 1, 3, 5, 7 (entries 2, 4, 6, 8); 10 and 12 left out.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(career.month_slots[2][s], 2 * s + 1);
    EXPECT_EQ(career.month_entries[3], 0);
    EXPECT_EQ(career.month_entries[4], 0);
    EXPECT_EQ(career.month_count[4], 0);
    // -1 marks a free slot.
    EXPECT_EQ(career.month_slots[4][0], -1);
    // The rollover of that month keeps within the twelve entries too.
    career.today[0] = 31, career.today[1] = 3, career.today[2] = 0;
    // A count of 40 is forced in to show that the rollover does not trust month_entries: walking
    // that many would leave the month's twelve entries.
    career.month_entries[2] = 40;
    month_rollover();
    EXPECT_EQ(career.month_count[2], 4);
    // March has just ended, so its entries are refilled for the year after, from 0 to 1.
    EXPECT_EQ(career.calendar[2][1].year, 1);
    EXPECT_EQ(career.today[1], 4);
    EXPECT_EQ(career.today[0], 1);
}

TEST_F(CareerCalendar, LongNamesAreCut) {
    const std::string long_name(80, 'x');
    put("compet.ini", ini_text({"[2]", "NUMERO=1", "NOMBRE1=" + long_name, "DIA1=10", "CLASE1=0"}));
    career.today[0] = 1, career.today[1] = 2;
    PonCompeticiones();
    // The name is cut twice: 80 characters become 67 in the calendar and then 64 when Seek_Manager
    // copies it to next_name.
    EXPECT_EQ(std::strlen(career.calendar[1][0].name), 67u);
    career.entered[1][0] = 1;
    Seek_Manager();
    EXPECT_EQ(std::strlen(career.next_name), 64u);
}

TEST_F(CareerCalendar, MinimumMarksByClassAndSex) {
    put("marcad1.ini", ini_text({"[100M]", "MIN=0", "SEG=12", "DEC=34", "[400M]", "MIN=0", "SEG=49", "DEC=20",
                                 "[1500M]", "MIN=4", "SEG=5", "DEC=0", "[110MV]", "MIN=0", "SEG=15", "DEC=0",
                                 "[LONGITUD]", "DIS=6.5", "[ALTURA]", "DIS=1.8", "[PERTIGA]", "DIS=4", "[PESO]",
                                 "DIS=12", "[JAVALINA]", "DIS=50", "[DISCO]", "DIS=40"}));
    // -7 cannot come from the file, so any event still holding it afterwards was not written.
    for (float& m : MiVPartida.min_marks) m = -7.0f;
    career.athlete_class = 1;
    team_sex = 0;
    PonCompeticiones();
    // Points into the live array, so the same pointer shows the women's marks after the second
    // load.
    const float* m = MiVPartida.min_marks;
    // Times are milliseconds, with DEC counted in hundredths: 12 * 1000 + 34 * 10 = 12340. The
    // 1500 m adds its minutes: 4 * 60000 + 5 * 1000 = 245000. Field events keep the DIS value in
    // metres as it stands.
    EXPECT_FLOAT_EQ(m[0], 12340.0f);
    EXPECT_FLOAT_EQ(m[2], 49200.0f);
    EXPECT_FLOAT_EQ(m[14], 245000.0f);
    EXPECT_FLOAT_EQ(m[3], 15000.0f);
    EXPECT_FLOAT_EQ(m[5], 6.5f);
    EXPECT_FLOAT_EQ(m[11], 40.0f);
    EXPECT_FLOAT_EQ(m[1], -7.0f);
    EXPECT_FLOAT_EQ(m[13], -7.0f);
    for (int e : {4, 6, 12}) EXPECT_FLOAT_EQ(m[e], -7.0f) << e;

    // Women, class 0: "400M" is the 200 m, "1500M" the 800 m.
    for (float& v : MiVPartida.min_marks) v = -7.0f;
    career.athlete_class = 0;
    team_sex = 1;
    PonCompeticiones();
    EXPECT_FLOAT_EQ(m[1], 60000.0f + 20000.0f);
    EXPECT_FLOAT_EQ(m[13], 80000.0f);
    // Slots 2 and 14, which the same sections fill for men, must stay untouched: the marks are
    // moved to the women's events, not copied to both.
    EXPECT_FLOAT_EQ(m[2], -7.0f);
    EXPECT_FLOAT_EQ(m[14], -7.0f);
    EXPECT_FLOAT_EQ(m[8], 20.0f);   // the pole vault and the discus too
    EXPECT_FLOAT_EQ(m[11], 20.0f);
    for (int e : {4, 6, 12}) EXPECT_FLOAT_EQ(m[e], -7.0f) << e;
}

TEST_F(CareerCalendar, QualifiedFlagsAndTheHiddenFlag) {
    for (int32_t& q : MiVPartida.event_qualified) q = 1;
    for (int sex = 0; sex < 2; ++sex) {
        team_sex = sex;
        // With this flag set, PonCompeticiones is expected to make each best mark equal to its
        // minimum, which is why the best marks are zeroed first.
        hidden_flags[5] = 1;
        for (float& b : MiVPartida.best_marks) b = 0;
        PonCompeticiones();
        for (int32_t q : MiVPartida.event_qualified) EXPECT_EQ(q, 0);
        for (int e = 0; e < kEventCount; ++e) EXPECT_EQ(MiVPartida.best_marks[e], MiVPartida.min_marks[e]);
        // A mark equal to its minimum qualifies, so the count is the full programme: seven events
        // for women, ten for men.
        EXPECT_EQ(count_qualified_events(), sex ? 7 : 10);
    }
}

TEST_F(CareerCalendar, SeekCoversThirteenMonthsAndTheRolloverRefillsForNextYear) {
    put("compet.ini", ini_text({"[3]", "NUMERO=3", "NOMBRE1=A", "DIA1=2", "CLASE1=0", "NOMBRE2=B", "DIA2=5",
                                "CLASE2=1", "NOMBRE3=C", "DIA3=9", "CLASE3=0"}));
    career.today[0] = 10, career.today[1] = 3, career.today[2] = 7;
    PonCompeticiones();
    career.entered[2][0] = 1;
    Seek_Manager();
    EXPECT_EQ(career.next_date[0], 0) << "a past day of this month is never next";
    // At the end of March the month comes back for next year, class 0 only.
    career.today[0] = 31;
    // The last day of March turns into 1 April, and the finished month is filled again for year 8.
    // B has class 1 and is skipped, so the slots hold indices 0 and 2. The entered flag set above
    // outlives the refill, and the next search finds that entry.
    month_rollover();
    EXPECT_EQ(career.month_count[2], 2);
    EXPECT_EQ(career.month_slots[2][0], 0);
    EXPECT_EQ(career.month_slots[2][1], 2);
    EXPECT_EQ(career.month_slots[2][2], -1);
    EXPECT_EQ(career.calendar[2][0].year, 8);
    Seek_Manager();  // April of year 7: March of year 8 is within 13 months
    EXPECT_EQ(career.next_date[0], 2);
    EXPECT_EQ(career.next_date[1], 3);
    EXPECT_EQ(career.next_date[2], 8);
}

TEST_F(CareerCalendar, QualifiedEventsCount) {
    struct row {
        const char* name;
        int sex, event;
        float best, min;
        int want;
    } rows[] = {
        {"race without a mark", 0, 0, 0, 18000, 0},
        {"race at the minimum", 0, 0, 18000, 18000, 1},
        {"race slower", 0, 2, 91000, 90000, 0},
        {"women's long jump is a field event", 1, 5, 6.0f, 5.5f, 1},
        {"a jump just under by rounding", 0, 5, 6.9999995f, 7.0f, 1},
        {"a jump short", 0, 5, 6.9f, 7.0f, 0},
        {"women's 200 m", 1, 1, 30000, 38000, 1},
        {"women's 100 m is not theirs", 1, 0, 10000, 18000, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts each row from an empty state, so marks of the row before cannot add to the count.
        MiVPartida = competition_state{};
        // Every other event out of reach.
        for (int e = 0; e < kEventCount; ++e) MiVPartida.min_marks[e] = event_is_race(e) ? 1.0f : 1000.0f;
        // The other events are given minimums nobody meets: 1 ms for races and 1000 m for field
        // events. Their best marks stay 0, which in a race means no mark and not a winning time.
        // 6.9999995 is one float step below 7 and still counts, so the comparison must allow for
        // rounding.
        team_sex = r.sex;
        MiVPartida.best_marks[r.event] = r.best;
        MiVPartida.min_marks[r.event] = r.min;
        EXPECT_EQ(count_qualified_events(), r.want);
    }
}

// The zero rows cover the edges. 18.00 and 19.00 in event 0 are at and past the point where the
// score runs out, a time of 0 means no result, and 2.19 in event 5 is too short to score. Where
// several attempts are given the best one counts, whether it comes first (7.50 before 7.1) or
// second (6.00 after 5.0).
TEST(CombinedPoints, TheFormulaByEventAndSex) {
    struct row {
        int sex, event;
        float time_s;     // races
        float a1, a2, a3; // attempts
        int want;
    } rows[] = {
        {0, 0, 10.50f, 0, 0, 0, 975},  {0, 0, 18.00f, 0, 0, 0, 0},    {0, 0, 19.00f, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},          {0, 2, 51.23f, 0, 0, 0, 755},  {0, 3, 14.00f, 0, 0, 0, 974},
        {0, 14, 245.0f, 0, 0, 0, 730},  {0, 5, 0, 7.50f, 7.1f, 0, 912}, {0, 5, 0, 0, 0, 0, 0},
        {0, 5, 0, 2.19f, 0, 0, 0},      {0, 7, 0, 2.10f, 0, 0, 889},   {0, 8, 0, 5.00f, 0, 0, 879},
        {0, 9, 0, 15.00f, 0, 0, 790},   {0, 10, 0, 60.00f, 0, 0, 738}, {0, 11, 0, 45.00f, 0, 0, 767},
        {1, 1, 24.00f, 0, 0, 0, 981},   {1, 3, 13.50f, 0, 0, 0, 1037}, {1, 5, 0, 5.0f, 6.00f, 0, 810},
        {1, 7, 0, 1.80f, 0, 0, 940},    {1, 9, 0, 14.00f, 0, 0, 794},  {1, 10, 0, 45.00f, 0, 0, 763},
        {1, 13, 130.0f, 0, 0, 0, 948},
    };
    for (const row& r : rows) {
        // Element 0 is the time in milliseconds, 10.50 s becoming 10500, and elements 1 to 3 are
        // the attempts; a row fills only the part its event uses.
        const float results[4] = {r.time_s * 1000.0f, r.a1, r.a2, r.a3};
        EXPECT_EQ(combined_points(r.event, r.sex, results), r.want) << "sex " << r.sex << " event " << r.event;
    }
    const float nan_results[4] = {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    // Each ordered comparison with NaN is false, so a plain limit check can let it through; the
    // answer must still be 0 points.
    EXPECT_EQ(combined_points(0, 0, nan_results), 0);
    const float any[4] = {10000, 5, 5, 5};
    EXPECT_EQ(combined_points(20, 0, any), 0) << "an event outside the combined events";
}

// Puts values outside their ranges into a career as if they had come from a save, and expects
// career_check_loaded to make each one usable. Counters and enumerations go to the nearest valid
// value, slots that index no entry become -1, and a date with an invalid part is dropped as a
// whole.
TEST_F(CareerCalendar, AHostileLoadedBodyIsBroughtToSoundValues) {
    athlete_msgs_count = 500;
    doctor_msgs_top = -3;
    trainer_msgs_top = 100;
    manager_msgs_top = 99;
    career.month_slots[0][0] = 40;
    career.month_slots[1][2] = -5;
    career.today[0] = 12, career.today[1] = 13, career.today[2] = 4;
    career.next_date[0] = 40, career.next_date[1] = 1, career.next_date[2] = 1;
    career.last_date[0] = 1, career.last_date[1] = 1, career.last_date[2] = 0;
    career.shown_month = 12;
    career.athlete_class = 7;
    career.next_class = -1;
    career.specialty = 9;
    career.skin_number = 0;
    career.doctor_status = 8;
    career.region_state[3] = 9;
    career.day_length = 0;
    career.checkup_days = 0.2f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    career.strength = nan;
    career.speed = 500;
    career.fatigue = -4;
    career.plan[2] = 90;
    career.care[1] = nan;
    career.plan_factor[0] = std::numeric_limits<float>::infinity();
    // Fills both names to their last byte without a terminator, so strlen would run past them
    // unless the check puts one in.
    std::memset(career.next_name, 'x', sizeof career.next_name);
    std::memset(manager_name, 'y', sizeof manager_name);
    career_check_loaded();
    EXPECT_EQ(athlete_msgs_count, 99);
    EXPECT_EQ(doctor_msgs_top, 0);
    EXPECT_EQ(trainer_msgs_top, 99);
    EXPECT_EQ(manager_msgs_top, 99);
    EXPECT_EQ(career.month_slots[0][0], -1);
    EXPECT_EQ(career.month_slots[1][2], -1);
    // Only month 13 was wrong, yet day 12 and year 4 go too: the date becomes 1/1/0.
    EXPECT_EQ(career.today[0], 1);
    EXPECT_EQ(career.today[1], 1);
    EXPECT_EQ(career.today[2], 0);
    EXPECT_EQ(career.next_date[0], 0);
    // shown_month counts from 0, so 12 is one too many.
    EXPECT_EQ(career.shown_month, 11);
    EXPECT_EQ(career.athlete_class, 2);
    EXPECT_EQ(career.next_class, 0);
    EXPECT_EQ(career.specialty, 3);
    EXPECT_EQ(career.skin_number, 1);
    EXPECT_EQ(career.doctor_status, 3);
    EXPECT_EQ(career.region_state[3], 4);
    EXPECT_FLOAT_EQ(career.day_length, 2000.0f);
    EXPECT_FLOAT_EQ(career.checkup_days, 30.0f);
    // NaN has no nearest limit, so strength gets a default of 30, whereas 500 and -4 below are
    // clamped to the ends of the range, 100 and 5.
    EXPECT_FLOAT_EQ(career.strength, 30.0f);
    EXPECT_FLOAT_EQ(career.speed, 100.0f);
    EXPECT_FLOAT_EQ(career.fatigue, 5.0f);
    EXPECT_FLOAT_EQ(career.plan[2], 20.0f);
    EXPECT_FLOAT_EQ(career.care[1], 0.0f);
    EXPECT_FLOAT_EQ(career.plan_factor[0], 0.1f);
    EXPECT_EQ(std::strlen(career.next_name), sizeof career.next_name - 1);
    EXPECT_EQ(std::strlen(manager_name), sizeof manager_name - 1);
    // The clock then runs, pushes and rolls without leaving its arrays.
    PonCompeticiones();
    enter(20, 3, 0);
    Seek_Manager();
    ASSERT_EQ(career.next_date[1], 3);
    // 1000 ms at double speed is one 2000 ms day per pass. The speed is set again each time
    // because a pushed message can stop the clock.
    for (int i = 0; i < 400; ++i) {
        career.clock_speed = 2;
        frame(1000);
    }
    EXPECT_GE(career.today[1], 1);
    EXPECT_LE(career.today[1], 12);
    EXPECT_LE(doctor_msgs_top, 99);
    EXPECT_EQ(career.last_date[1], 3) << "the competition was reached";
}

}  // namespace
