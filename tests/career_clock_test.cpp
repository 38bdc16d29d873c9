// The career's day clock on the block alone: dates and days, the competition
// day, one day's training, fatigue and wear, the check-ups, the peak window,
// the message stacks and the promotions.
#include <gtest/gtest.h>

#include <cmath>

#include "career_fixture.h"

namespace {

using test::CareerModel;

// Adds nothing to the fixture; it only names the suite.
class CareerClock : public CareerModel {};

// ---- dates and the clock ------------------------------------------------------------

TEST_F(CareerClock, DoubleSpeedGathersTwiceTheFrameTimeAndCarriesTheRest) {
    running_clock(1, 3, 0);
    career.clock_speed = 2;
    int first = 0;
    for (int f = 1; f <= 40 && !first; ++f) {
        frame(33);
        if (career.today[0] == 2) first = f;
    }
    // Each frame adds 66 ms. After 30 frames the sum is 1980, the 31st makes 2046, and the 46 ms
    // beyond the 2000 ms day are carried over.
    EXPECT_EQ(first, 31);
    EXPECT_EQ(career.day_ms, 46);
}

TEST_F(CareerClock, AFrameOfThreeDaysMovesTheCountersAndTheBodyOnce) {
    running_clock(5, 3, 0);
    career.plan[PLAN_STRENGTH] = 10;
    career.plan_factor[PLAN_STRENGTH] = 0.1f;
    // 6000 ms make three days. The date moves by all three, but the check-up counters, the
    // training and the wear move by a single step.
    frame(6000);
    EXPECT_EQ(career.today[0], 8);
    EXPECT_EQ(career.days_since_checkup, 1);
    EXPECT_EQ(career.checkup_countdown, 29);
    // One training step: 50 + 10 * 0.1 * 0.01 * (50 - 10).
    EXPECT_NEAR(career.strength, 50.4f, 1e-4);
    // The elbow loses 100 * 10 * 0.05 * 0.01 = 0.5 and ends at 99.5.
    EXPECT_NEAR(career.joints[0], 100.0f - 100.0f * 10 * 0.05f * 0.01f, 1e-4);
    EXPECT_NE(log().find("Dia 08/03/00\r\n"), std::string::npos);
}

TEST_F(CareerClock, MonthsAndYearsRollOver) {
    struct row {
        int day, month, year, days;
        // Year 99 is followed by 0. In the last row 30 + 3 = 33 runs past January, and the date
        // becomes day 1 of February: the days beyond the month's end are not carried into the
        // next.
        int want_day, want_month, want_year;
    } rows[] = {{31, 1, 0, 1, 1, 2, 0}, {31, 12, 5, 1, 1, 1, 6}, {31, 12, 99, 1, 1, 1, 0}, {30, 1, 0, 3, 1, 2, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.day << "/" << r.month << "/" << r.year << " + " << r.days);
        running_clock(r.day, r.month, r.year);
        // Only the two months a row can land in need names.
        std::snprintf(career.month_names[1], sizeof career.month_names[1], "FEBRERO");
        std::snprintf(career.month_names[0], sizeof career.month_names[0], "ENERO");
        frame(2000 * r.days);
        EXPECT_EQ(career.today[0], r.want_day);
        EXPECT_EQ(career.today[1], r.want_month);
        EXPECT_EQ(career.today[2], r.want_year);
        EXPECT_STREQ(career.month_name, r.want_month == 2 ? "FEBRERO" : "ENERO");
    }
}

TEST_F(CareerClock, DaysBetweenCountsAcrossMonthsAndTheCentury) {
    const int32_t jan30[3] = {30, 1, 0}, feb2[3] = {2, 2, 0};
    const int32_t dec20_99[3] = {20, 12, 99}, jan15_0[3] = {15, 1, 0};
    EXPECT_EQ(days_between(jan30, feb2), 3);
    EXPECT_EQ(days_between(feb2, jan30), -3);
    // Year 0 counts as the one after 99: 11 days left in December and 15 in January make 26.
    // Swapping the dates changes only the sign.
    EXPECT_EQ(days_between(dec20_99, jan15_0), 26);
    EXPECT_EQ(days_between(jan15_0, dec20_99), -26);
}

TEST_F(CareerClock, APausedClockGathersNothing) {
    running_clock(5, 3, 0);
    career.clock_speed = 0;
    // 50000 ms go by, which would be 25 days on a running clock. day_ms must stay 0 as well, or
    // the paused time would come due at once when the clock starts again.
    for (int i = 0; i < 100; ++i) frame(500);
    EXPECT_EQ(career.day_ms, 0);
    EXPECT_EQ(career.today[0], 5);
}

TEST_F(CareerClock, ALongFrameStopsOnTheCompetitionInsteadOfSkippingIt) {
    running_clock(9, 3, 0);
    enter(10, 3, 0);
    frame(0);  // Seek_Manager finds it
    ASSERT_EQ(career.next_date[0], 10);
    career.clock_speed = 1;
    // Five days are due but the competition is one day away. The clock stops on the 10th and drops
    // the rest, so day_ms is 0; the following frame then deals with the competition and frees its
    // slot.
    frame(5 * 2000);
    EXPECT_EQ(career.today[0], 10);
    EXPECT_EQ(career.day_ms, 0);
    frame(16);
    EXPECT_EQ(career.competition_day, 1);
    EXPECT_EQ(career.month_slots[2][0], -1);
}

TEST_F(CareerClock, ACompetitionAfterTheYearWrapsIsReached) {
    running_clock(30, 12, 99);
    enter(15, 1, 0);
    frame(0);
    ASSERT_EQ(career.next_date[0], 15);
    ASSERT_EQ(career.days_to_next, 16);
    // 16 days are needed and 20 passes allowed. The speed is set in each pass because a warning on
    // the way may stop the clock.
    for (int i = 0; i < 20 && !career.competition_day; ++i) {
        career.clock_speed = 1;
        frame(2000);
    }
    EXPECT_EQ(career.competition_day, 1);
    EXPECT_EQ(career.today[0], 15);
    EXPECT_EQ(career.today[1], 1);
    EXPECT_EQ(career.today[2], 0);
}

// ---- competition day ----------------------------------------------------------------------

TEST_F(CareerClock, CompetitionDayOutcomes) {
    // Covers who may compete. A region in state 3 or too few qualified events keeps the athlete
    // out with manager code 6 or 2. State 4 alone does not: the competition goes ahead with code
    // 1, and the athlete is sent to the doctors as well.
    struct row {
        const char* name;
        int region, state;   // a region put in a state (-1 none)
        int min_events;      // the competition's requirement
        int code, day, to_doctors, doctor_code;
    } rows[] = {
        {"fit and qualified", -1, 0, 0, 1, 1, 0, 2},
        {"a region in state 3", 2, 3, 0, 6, 0, 0, 3},
        {"too few qualified", -1, 0, 1, 2, 0, 0, 2},
        {"a region in state 4 only", 5, 4, 0, 1, 1, 1, 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        career = career_block{};
        manager_msgs_top = doctor_msgs_top = 0;
        running_clock(12, 4, 1);
        // The last two arguments are the month's slot and the entry's index, which is why
        // month_slots[3][0] and entered[3][3] are checked below.
        enter(12, 4, 1, r.min_events, 0, 3);
        enter(20, 5, 1, 0, 0, 1);  // the next one entered
        // Sets the next date by hand, so the first frame already finds today to be the
        // competition, without an earlier search.
        career.next_date[0] = 12, career.next_date[1] = 4, career.next_date[2] = 1;
        career.next_min = r.min_events;
        if (r.region >= 0) {
            career.region_state[r.region] = r.state;
            // The condition is chosen to agree with the state, 20 for state 3 and 2 for state 4,
            // so working the state out from the condition gives the same answer.
            career.joints[r.region] = r.state == 3 ? 20.0f : 2.0f;
        }
        for (int t = 0; t < kTeamCount; ++t) MiVPartida.e[t].total = 100 + t;
        // With nothing qualified, a requirement of 0 is still met and a requirement of 1 is not.
        for (float& m : MiVPartida.min_marks) m = 1.0f;  // nothing qualified
        career.clock_speed = 1;
        // No time passes, so the outcome depends on the date alone and not on a day ending.
        frame(0);
        EXPECT_EQ(manager_msgs_top, 1);
        EXPECT_EQ(manager_msgs[0], r.code);
        EXPECT_EQ(career.competition_day, r.day);
        EXPECT_EQ(career.to_doctors, r.to_doctors);
        EXPECT_EQ(doctor_msgs_top, 1);
        EXPECT_EQ(doctor_msgs[0], r.doctor_code);
        // Checked for each row: the entry is used up and becomes the last competition even when
        // the athlete was not allowed to take part.
        EXPECT_EQ(career.month_slots[3][0], -1);
        EXPECT_EQ(career.month_count[3], 0);
        EXPECT_EQ(career.entered[3][3], 0);
        EXPECT_EQ(career.last_date[0], 12);
        EXPECT_EQ(career.last_date[1], 4);
        EXPECT_EQ(career.clock_speed, 0);
        // The first eight totals are cleared for the new competition; the ninth keeps its 108.
        for (int t = 0; t < 8; ++t) EXPECT_EQ(MiVPartida.e[t].total, 0);
        EXPECT_EQ(MiVPartida.e[8].total, 108);
        // This frame's Seek_Manager already looked past today.
        EXPECT_EQ(career.next_date[0], 20);
        EXPECT_EQ(career.next_date[1], 5);
    }
}

TEST_F(CareerClock, AnUnenteredEntryOfTheSameDayIsConsumedToo) {
    running_clock(12, 4, 1);
    std::memset(career.entered, 0, sizeof career.entered);
    enter(12, 4, 1, 0, 0, 0);
    enter(12, 4, 1, 0, 1, 1);
    // Takes back the entry for the second competition while its slot stays filled. Both slots are
    // due today, so both must be freed.
    career.entered[3][1] = 0;
    career.next_date[0] = 12, career.next_date[1] = 4, career.next_date[2] = 1;
    frame(0);
    EXPECT_EQ(career.month_slots[3][0], -1);
    EXPECT_EQ(career.month_slots[3][1], -1);
    EXPECT_EQ(career.month_count[3], 0);
    // Nothing left: no next competition, the class's own.
    EXPECT_EQ(career.next_date[0], 0);
    EXPECT_EQ(career.next_date[1], 0);
    EXPECT_EQ(career.next_class, career.athlete_class);
    EXPECT_EQ(career.next_min, 0);
    EXPECT_STREQ(career.next_name, "");
}

// ---- one day of the body --------------------------------------------------------------------

TEST_F(CareerClock, OneDayOfTrainingFatigueAndWear) {
    // The expected values follow a + (p + s) * f * k * 0.01 * (a - fatigue), kept between 10 and
    // 100. The base row gives 50 + 15 * 0.1 * 0.01 * 30 = 50.45. Fatigue above the attribute turns
    // the gain into a loss, and with p at 0 the shared bar s does nothing by itself. A shoulder in
    // state 3 blocks the training, but state 4 does not.
    struct row {
        const char* name;
        float a, fatigue, p, s, f;
        int k;
        int blocking_state;  // shoulder state for strength
        float want;
    } rows[] = {
        {"base", 50, 20, 10, 5, 0.1f, 1, 0, 50.45f},
        {"k 4", 50, 20, 10, 5, 0.1f, 4, 0, 51.8f},
        {"above the attribute", 50, 60, 10, 5, 0.1f, 1, 0, 49.85f},
        {"the seventh bar alone", 50, 20, 0, 20, 0.1f, 1, 0, 50.0f},
        {"shoulder in state 3", 50, 20, 10, 5, 0.1f, 1, 3, 50.0f},
        {"shoulder in state 4", 50, 20, 10, 5, 0.1f, 1, 4, 50.45f},
        {"huge gain", 90, 5, 20, 20, 5.0f, 4, 0, 100.0f},
        {"huge loss", 20, 100, 20, 20, 5.0f, 4, 0, 10.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        career = career_block{};
        career.strength = r.a;
        career.fatigue = r.fatigue;
        career.plan[PLAN_STRENGTH] = r.p;
        career.plan[PLAN_ALL] = r.s;
        career.plan_factor[PLAN_STRENGTH] = r.f;
        for (float& j : career.joints) j = 100.0f;
        // Region 1 is the shoulder, the one that can hold back strength.
        career.region_state[1] = r.blocking_state;
        career_day_body(r.k);
        EXPECT_NEAR(career.strength, r.want, 1e-3);
    }
}

TEST_F(CareerClock, FatigueFollowsThePeakAndItsClamps) {
    struct row {
        float fatigue;
        int k;
        float want;
    } rows[] = {{20, 1, 19.5f}, {20, 4, 20.5f}, {5.2f, 1, 5.0f}, {99.8f, 4, 100.0f}};
    for (const row& r : rows) {
        career = career_block{};
        career.fatigue = r.fatigue;
        career.plan_factor[PLAN_ALL] = 0.5f;
        for (float& j : career.joints) j = 100.0f;
        career_day_body(r.k);
        EXPECT_NEAR(career.fatigue, r.want, 1e-4) << r.fatigue << " k " << r.k;
    }
    // Training reads the fatigue from before its step.
    career = career_block{};
    career.strength = 50, career.fatigue = 20;
    career.plan[PLAN_STRENGTH] = 10, career.plan[PLAN_ALL] = 5, career.plan_factor[PLAN_STRENGTH] = 0.1f;
    career.plan_factor[PLAN_ALL] = 0.5f;
    // If fatigue moved first, to 20.5, strength would gain 15 * 0.1 * 0.04 * 29.5 = 1.77 and not
    // 1.8; the tolerance is fine enough to tell them apart.
    career_day_body(4);
    EXPECT_NEAR(career.strength, 51.8f, 1e-3);
    EXPECT_NEAR(career.fatigue, 20.5f, 1e-4);
}

// The expected values fit a change of j * (plans - care - s) * k * 0.05 * 0.01. The first row
// gives 100 * (20 - 5 - 5) * 0.0005 = 0.5 of wear, and k 4 makes it 2. When care outweighs the
// plans the sign turns and the region recovers: 80 * 10 * 0.0005 = 0.4, up to a limit of 100.
TEST_F(CareerClock, WearAndRecoveryOfTheRegions) {
    struct row {
        const char* name;
        int region;
        float j;
        float plan0, plan1, plan2, care, s;
        int k;
        float want;
    } rows[] = {
        {"elbow, k 1", 0, 100, 20, 0, 0, 5, 5, 1, 99.5f},
        {"elbow, k 4", 0, 100, 20, 0, 0, 5, 5, 4, 98.0f},
        {"foot, speed and acceleration", 5, 100, 0, 10, 10, 0, 0, 1, 99.0f},
        {"recovery", 0, 80, 0, 0, 0, 10, 0, 1, 80.4f},
        {"recovery capped", 0, 99.9f, 0, 0, 0, 10, 0, 1, 100.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        career = career_block{};
        career.fatigue = 10;
        for (float& j : career.joints) j = 100.0f;
        career.joints[r.region] = r.j;
        career.plan[0] = r.plan0, career.plan[1] = r.plan1, career.plan[2] = r.plan2, career.plan[PLAN_ALL] = r.s;
        career.care[r.region] = r.care;
        career.wear_ratio[GROUP_FUERZA] = 0.05f;
        // Were this ratio used, the foot row would lose 100 * 20 * 0.9 * 0.01 = 18 and not 1.
        career.wear_ratio[GROUP_VELOCIDAD] = 0.9f;  // only stored: no effect
        career_day_body(r.k);
        EXPECT_NEAR(career.joints[r.region], r.want, 1e-3);
    }
    // Each limit belongs to the worse state: 75.01 is still 0 but 75 is 1, and 5 is already 4.
    // Values below zero stay in state 4.
    const float conditions[] = {75.01f, 75, 50.01f, 50, 25, 5.01f, 5, -3};
    const int states[] = {0, 1, 1, 2, 3, 3, 4, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(region_state_for(conditions[i]), states[i]) << conditions[i];
}

TEST_F(CareerClock, DoctorCheckupVerdicts) {
    struct row {
        const char* name;
        int region, state, prev;
        float fatigue;
        // stored is the state kept for the next check-up. State 4 is kept as 3, which lets a later
        // return to 3 pass as an injury already known.
        int code, status, injured, to_doctors, stored;
    } rows[] = {
        {"all sound", -1, 0, 0, 10, 2, 1, 0, 0, 0},
        {"one injured", 3, 3, 0, 10, 3, 2, 1, 0, 3},
        {"injured twice running", 3, 3, 3, 10, 4, 2, 1, 0, 3},
        {"the worst state", 4, 4, 0, 10, 5, 9, 0, 1, 3},
        {"tired", -1, 0, 0, 80, 2, 3, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        career = career_block{};
        doctor_msgs_top = 0;
        fatigue_warning = 0;
        // 9 is a marker: it survives only in the worst-state row, which shows that no status is
        // written there.
        career.doctor_status = 9;
        career.fatigue = r.fatigue;
        if (r.region >= 0) career.region_state[r.region] = r.state, career.region_prev[r.region] = r.prev;
        doctor_checkup();
        ASSERT_EQ(doctor_msgs_top, 1);
        EXPECT_EQ(doctor_msgs[0], r.code);
        EXPECT_EQ(career.doctor_status, r.status);
        EXPECT_EQ(career.injured, r.injured);
        EXPECT_EQ(career.to_doctors, r.to_doctors);
        // Fatigue of 75 or more raises the warning and changes the status, but the message stays
        // the one for a sound athlete, code 2.
        EXPECT_EQ(fatigue_warning, r.fatigue >= 75 ? 1 : 0);
        if (r.region >= 0) EXPECT_EQ(career.region_prev[r.region], r.stored);
    }
}

TEST_F(CareerClock, ANewInjuryStartsOneCheckupAndARecoveryFromTheWorstNone) {
    running_clock(5, 3, 0);
    // The clock is stopped, so the check-up has to come from the new state and not from a day
    // passing. The first frame records the injury, and the second finds it known and pushes
    // nothing.
    career.clock_speed = 0;
    career.region_state[2] = 3;
    career.joints[2] = 20;
    frame(0);
    EXPECT_EQ(doctor_msgs_top, 1);
    frame(0);
    EXPECT_EQ(doctor_msgs_top, 1);
    // Stored as 3 after a state 4, now back at 3: no new check-up.
    career.region_state[4] = 3;
    // The previous state already reads 3, so the current 3 is nothing new.
    career.region_prev[4] = 3;
    frame(0);
    EXPECT_EQ(doctor_msgs_top, 1);
}

TEST_F(CareerClock, TheFifteenDayWarnings) {
    running_clock(5, 3, 0);
    career.checkup_countdown = 15;
    frame(2000);
    EXPECT_EQ(doctor_msgs_top, 1);
    EXPECT_EQ(doctor_msgs[0], 1);
    EXPECT_EQ(career.clock_speed, 0);
    // 15 days ahead with too few events qualified.
    for (float& m : MiVPartida.min_marks) m = 1.0f;
    // Two events are required and none is qualified. On 1 March the competition is 19 days off.
    running_clock(1, 3, 0);
    enter(20, 3, 0, 2);
    frame(0);
    career.clock_speed = 1;
    for (int i = 0; i < 10 && trainer_msgs_top == 0; ++i) {
        // Starts the clock again, since any message stops it.
        career.clock_speed = 1;
        frame(2000);
    }
    ASSERT_EQ(trainer_msgs_top, 1);
    EXPECT_EQ(trainer_msgs[0], 1);
    EXPECT_EQ(career.today[0], 6);  // it pushed on the day after days_to_next read 15
}

// ---- peak window, stacks, promotion -------------------------------------------------------------

TEST_F(CareerClock, ThePeakWindow) {
    // A narrow window: k 4 without a word. Span 75 days, today 2/1: pos 5.
    running_clock(1, 1, 0);
    enter(17, 3, 0);
    frame(0);
    // One day after the last competition, on a span of 75 days scaled to 375, the position is 1 *
    // 375 / 75 = 5.
    career.clock_speed = 1;
    career.plan[PLAN_STRENGTH] = 10, career.plan_factor[PLAN_STRENGTH] = 0.1f;
    frame(2000);
    EXPECT_EQ(career.in_peak, 1);
    EXPECT_EQ(trainer_msgs_top, 0);
    // k 4 shows in the gain: 10 * 0.1 * 0.01 * 4 * 40 = 1.6, where k 1 would give 0.4.
    EXPECT_NEAR(career.strength, 51.6f, 1e-3);

    // Wide window 100..200: code 3 on entering, 4 on leaving, once each.
    career = career_block{};
    trainer_msgs_top = 0;
    running_clock(1, 1, 0);
    enter(31, 1, 0);
    // The span is 30 days, so each day moves the position by 12.5. Day 9 reaches exactly 100 and
    // is in; day 17 reaches exactly 200 and is not yet out, so both ends belong to the window.
    career.peak_low = 100, career.peak_high = 200;
    frame(0);
    int entered_at = 0, left_at = 0;
    for (int d = 2; d <= 30; ++d) {
        career.clock_speed = 1;
        frame(2000);
        if (trainer_msgs_top == 1 && !entered_at) entered_at = career.today[0];
        if (trainer_msgs_top == 2 && !left_at) left_at = career.today[0];
    }
    EXPECT_EQ(trainer_msgs[0], 3);
    EXPECT_EQ(trainer_msgs[1], 4);
    EXPECT_EQ(trainer_msgs_top, 2);
    EXPECT_EQ(entered_at, 9);   // pos = 8 * 375 / 30 = 100
    EXPECT_EQ(left_at, 18);     // pos = 17 * 375 / 30 = 212

    // A push earlier in the frame: in_peak changes silently.
    career = career_block{};
    running_clock(8, 1, 0);
    trainer_msgs_top = 0;
    enter(31, 1, 0);
    career.peak_low = 100, career.peak_high = 200;
    career.in_peak = 0;
    frame(0);
    career.clock_speed = 1;
    // The position reaches 100 on this frame as well, but the doctor's message has already stopped
    // the clock, so the trainer's code 3 is not pushed although in_peak is set.
    career.checkup_countdown = 15;  // the doctor's warning stops the clock first
    frame(2000);
    EXPECT_EQ(career.in_peak, 1);
    EXPECT_EQ(trainer_msgs_top, 0);
}

TEST_F(CareerClock, PeakPositionAndAnEmptySpan) {
    running_clock(24, 1, 0);
    enter(31, 1, 0);
    frame(0);
    // A window of a single value still counts when hit exactly. The rise in fatigue from 10 to
    // 10.5 shows that k 4 was used.
    career.peak_low = 300, career.peak_high = 300;
    career.plan_factor[PLAN_ALL] = 0.5f;
    career.clock_speed = 1;
    frame(2000);  // today 25/1: 24 * 375 / 30 = 300
    EXPECT_EQ(career.in_peak, 1);
    EXPECT_NEAR(career.fatigue, 10.5f, 1e-4);
    // Span 0 (the last competition on the next one's date): k 1, fatigue falls.
    running_clock(5, 3, 0);
    frame(0);
    // Equal dates leave a span of 0, by which the position cannot be divided. The window is opened
    // to 0..375, so k 1 must come from the empty span and not from missing the window.
    std::memcpy(career.last_date, career.next_date, sizeof career.last_date);
    career.plan_factor[PLAN_ALL] = 0.5f;
    career.peak_low = 0, career.peak_high = 375;
    career.fatigue = 20;
    career.clock_speed = 1;
    frame(2000);
    EXPECT_NEAR(career.fatigue, 19.5f, 1e-4);
}

TEST_F(CareerClock, StacksSaturateAndTheManagerStackRefusesDuplicates) {
    // Pushes 0 to 98 advance the top to 99. After that the top stays put, so 99 and then 100 are
    // written to the last slot, and the sound plays only for the 99 pushes that advanced.
    for (int i = 0; i < 101; ++i) push_doctor_msg(i);
    EXPECT_EQ(doctor_msgs_top, kStackLast);
    EXPECT_EQ(doctor_msgs[98], 98);
    EXPECT_EQ(doctor_msgs[99], 100);
    EXPECT_EQ(sounds(), 99);

    career.clock_speed = 2;
    // -1 means the message was pushed. A repeated code returns 0, adds nothing and plays no sound,
    // but it still stops the clock.
    EXPECT_EQ(push_manager_msg(4), -1);
    EXPECT_EQ(push_manager_msg(6), -1);
    const int before = sounds();
    career.clock_speed = 1;
    EXPECT_EQ(push_manager_msg(4), 0);
    EXPECT_EQ(career.clock_speed, 0);
    EXPECT_EQ(manager_msgs_top, 2);
    EXPECT_EQ(sounds(), before);
    // Popped and pushed again: shown again, the stale slot is no duplicate.
    EXPECT_EQ(pop_message(MSG_MANAGER), 6);
    // The popped 6 is still in the array above the top; the search for duplicates covers only the
    // messages below it.
    EXPECT_EQ(push_manager_msg(6), -1);
    EXPECT_EQ(manager_msgs_top, 2);

    trainer_msgs_top = 0;
    for (int c : {1, 2, 3}) push_trainer_msg(c);
    EXPECT_EQ(pop_message(MSG_TRAINER), 3);
    EXPECT_EQ(pop_message(MSG_TRAINER), 2);
    EXPECT_EQ(pop_message(MSG_TRAINER), 1);
    // An empty stack gives -1 and can be popped without harm to its top.
    EXPECT_EQ(pop_message(MSG_TRAINER), -1);
}

TEST_F(CareerClock, Promotions) {
    put("compet.ini", test::ini_text({"[3]", "NUMERO=2", "NOMBRE1=Uno", "DIA1=10", "CLASE1=1", "NOMBRE2=Dos",
                                      "DIA2=11", "CLASE2=2"}));
    // 2999 points fall one short for men, while women move up with 2000. 9000 points pass two
    // classes in a single frame, pushing codes 4 and 5 in that order.
    struct row {
        int points, sex;
        int codes, klass;
    } rows[] = {{2999, 0, 0, 0}, {3000, 0, 1, 1}, {9000, 0, 2, 2}, {2000, 1, 1, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.points << " sex " << r.sex);
        career = career_block{};
        manager_msgs_top = 0;
        team_sex = r.sex;
        running_clock(5, 2, 0);
        // Emptying the block also wiped the points each class needs, so they are read again before
        // the frame compares them.
        read_class_points();
        // Promotion has to work on a stopped clock, since it follows from the points and not from
        // a new day.
        career.clock_speed = 0;
        career.entered[4][0] = 1;
        MiVPartida.e[0].points = r.points;
        frame(0);
        EXPECT_EQ(manager_msgs_top, r.codes);
        EXPECT_EQ(career.athlete_class, r.klass);
        if (r.codes >= 1) EXPECT_EQ(manager_msgs[0], 4);
        if (r.codes >= 2) EXPECT_EQ(manager_msgs[1], 5);
        if (r.codes) {
            // Entries made for the old class are cancelled by the promotion.
            EXPECT_EQ(career.entered[4][0], 0);
            // The minimums of the new class and sex.
            EXPECT_FLOAT_EQ(MiVPartida.min_marks[5], static_cast<float>((r.sex ? 20 : 10) + r.klass));
            // The calendar is rebuilt for the new class: March's first slot holds index 0, Uno,
            // for class 1 and index 1, Dos, for class 2.
            EXPECT_EQ(career.month_slots[2][0], r.klass == 1 ? 0 : 1);
        }
    }
}

}  // namespace
