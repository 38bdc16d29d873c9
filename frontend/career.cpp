/*
 * Runs the athlete's career from one frame to the next: time passes, training and fatigue change
 * the body, and competitions, checkups and promotions come due. SuperManagerLoop drives it and
 * relies on its order: today's competition is handled before the next one is sought, then the date
 * advances and career_day_body works out the new condition. The parts share the career record, and
 * the advisers speak through message stacks that also stop the clock when something is pushed.
 * Dates of 0/0/0 stand for no competition.
 */
#include "frontend/career.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_audio.h"
#include "events/common/event_launch.h"
#include "game/competition.h"
#include "game/game_state.h"

// Raised by doctor_checkup when fatigue is 75 or more; nothing here lowers it again.
int32_t fatigue_warning = 0;

namespace {

const char* const kCareerArchive = "manager\\mcreador.dat";

// The combined events over ten positions, the first four races. The women's
// list skips positions 0, 5 and 9.
constexpr int k_events_men[10] = {0, 2, 14, 3, 5, 8, 7, 9, 10, 11};
constexpr int k_events_women[10] = {0, 1, 13, 3, 5, 8, 7, 9, 10, 11};
constexpr bool k_women_skip[10] = {true, false, false, false, false, true, false, false, false, true};

// The plan entry that loads each region, and a second one (-1 none).
constexpr int k_region_load[kRegions][2] = {
    {PLAN_STRENGTH, -1}, {PLAN_STRENGTH, -1}, {PLAN_JUMP, -1}, {PLAN_JUMP, -1},
    {PLAN_SPEED, PLAN_ACCELERATION}, {PLAN_SPEED, PLAN_ACCELERATION}, {PLAN_SPEED, PLAN_ACCELERATION}};

// Never null: rows without a case of their own give reflexes, so callers keep to the rows from
// strength to reflexes.
float* attribute(int row) {
    switch (row) {
        case PLAN_STRENGTH: return &career.strength;
        case PLAN_SPEED: return &career.speed;
        case PLAN_ACCELERATION: return &career.acceleration;
        case PLAN_JUMP: return &career.jump;
        case PLAN_ENDURANCE: return &career.endurance;
        default: return &career.reflexes;
    }
}

// Whether a region in state 3 blocks the training of an attribute row.
bool training_blocked(int row) {
    // The groups mirror k_region_load: one region in state 3 is enough to block the attributes
    // that load it. Endurance and reflexes are never blocked.
    auto hurt = [](int r) { return career.region_state[r] == 3; };
    switch (row) {
        case PLAN_STRENGTH: return hurt(0) || hurt(1);
        case PLAN_JUMP: return hurt(2) || hurt(3);
        case PLAN_SPEED:
        case PLAN_ACCELERATION: return hurt(4) || hurt(5) || hurt(6);
        default: return false;
    }
}

// Stops the clock even when the code is not added. With unique set, a code already waiting is left
// alone and its index returned; otherwise the result is -1. At kStackLast the code is written
// without moving the top or playing the sound.
int32_t push(int32_t* stack, int32_t& top, int32_t code, bool unique) {
    career.clock_speed = 0;
    if (top < 0 || top > kStackLast) top = top < 0 ? 0 : kStackLast;  // never index outside
    if (unique)
        for (int32_t i = 0; i < top; ++i)
            if (stack[i] == code) return i;
    stack[top] = code;
    if (top != kStackLast) {
        ++top;
        menu_audio_out().play_sample(g_snd_bsimple);
    }
    return -1;
}

void date_text(char out[3][3], const int32_t d[3]) {
    for (int i = 0; i < 3; ++i) std::snprintf(out[i], sizeof out[i], "%02d", static_cast<int>(d[i] % 100));
}

bool same_date(const int32_t a[3], const int32_t b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool no_date(const int32_t d[3]) { return d[0] == 0 && d[1] == 0 && d[2] == 0; }

void set_date(int32_t d[3], int32_t day, int32_t month, int32_t year) {
    d[DATE_DAY] = day;
    d[DATE_MONTH] = month;
    d[DATE_YEAR] = year;
}

// Falls back to the first month if the date is out of range, so the result can index the calendar.
int month_index() {
    const int m = career.today[DATE_MONTH] - 1;
    return m >= 0 && m < kMonths ? m : 0;
}

// Step 1: today is the competition found by the previous frame.
void competition_date() {
    if (!same_date(career.next_date, career.today)) {
        // With no competition ahead, time stands still until one is entered.
        if (no_date(career.next_date)) career.clock_speed = 0;
        return;
    }
    const int m = month_index();
    for (int s = 0; s < kMonthSlots; ++s) {
        const int32_t c = career.month_slots[m][s];
        if (c < 0 || c >= kMonthEntries || career.calendar[m][c].day != career.today[DATE_DAY]) continue;
        career.competition_day = 1;
        for (int t = 0; t < 8; ++t) MiVPartida.e[t].total = 0;
        // Must come before the test below, as the checkup is what sets career.injured.
        doctor_checkup();
        // Code 1 lets the athlete compete. An injury (6) is tested before too few qualified events
        // (2), and both take the competition day back.
        int32_t code = 1;
        if (career.injured) {
            code = 6;
            career.competition_day = 0;
        } else if (count_qualified_events() < career.next_min) {
            code = 2;
            career.competition_day = 0;
        }
        push_manager_msg(code);
        debug_log("Competicion %02d/%02d/%02d clase %d: codigo %d", career.today[0], career.today[1],
                  career.today[2], career.calendar[m][c].klass, code);
        career.clock_speed = 0;
        --career.month_count[m];
        // Emptying the slot keeps the same competition from being announced again in the next
        // frame. Its date becomes the start of the span that peak_factor measures.
        career.month_slots[m][s] = -1;
        std::memcpy(career.last_date, career.next_date, sizeof career.last_date);
        career.entered[m][c] = 0;
    }
}

// Step 7.1: whether today lies in the peak window; the training factor.
int peak_factor() {
    // Places today on a scale of 0 to 375 between the last and the next competition: day 30 of 40
    // gives 30 * 375 / 40 = 281. Inside the window the factor is 4, otherwise 1. Without a next
    // date or a positive span it is 1 and in_peak stays as it was.
    const int32_t span = days_between(career.last_date, career.next_date);
    if (span <= 0 || no_date(career.next_date)) return 1;
    const int64_t pos = static_cast<int64_t>(days_between(career.last_date, career.today)) * 375 / span;
    const bool wide = career.peak_high - career.peak_low > 11;
    if (career.peak_low <= pos && pos <= career.peak_high) {
        // The trainer speaks on the change alone, with the clock running and a window wider than
        // 11.
        if (career.in_peak == 0 && career.clock_speed != 0 && wide) push_trainer_msg(3);
        career.in_peak = 1;
        return 4;
    }
    if (career.in_peak == 1 && career.clock_speed != 0 && wide) push_trainer_msg(4);
    career.in_peak = 0;
    return 1;
}

// The points needed for class n are at index n - 1. An athlete already in that class or above is
// left alone; a promotion clears every entry made so far.
void promote(int to, int32_t code) {
    if (career.athlete_class >= to || MiVPartida.e[0].points < career.class_points[to - 1]) return;
    push_manager_msg(code);
    career.athlete_class = to;
    debug_log("Ascenso a la clase %d", to);
    PonCompeticiones();
    std::memset(career.entered, 0, sizeof career.entered);
}

}  // namespace

// The bounds belong to the lower band: 75.0 gives state 1, and 5.0 gives 4.
int32_t region_state_for(float j) {
    if (j > 75.0f) return 0;
    if (j > 50.0f) return 1;
    if (j > 25.0f) return 2;
    if (j > 5.0f) return 3;
    return 4;
}

// Applies one step of training, fatigue and wear. k is the factor from peak_factor, 4 in the peak
// window and 1 outside it, and scales both gains and wear.
void career_day_body(int k) {
    const float s = career.plan[PLAN_ALL];
    const float fatigue = career.fatigue;
    for (int row = PLAN_STRENGTH; row <= PLAN_REFLEXES; ++row) {
        const float p = career.plan[row];
        if (p == 0.0f || training_blocked(row)) continue;
        float& a = *attribute(row);
        // The gain follows the distance to fatigue and turns into a loss when fatigue is higher.
        // With p 10, s 0, plan factor 1 and k 4, an attribute of 50 rises by 8 at fatigue 30 but
        // drops by 4 at fatigue 60.
        a = a + (p + s) * career.plan_factor[row] * k * 0.01f * (a - fatigue);
    }
    const bool rising = k == 4;
    // Fatigue climbs in the peak window and falls outside it by the same amount, then is held
    // between 5 and 100.
    career.fatigue += rising ? career.plan_factor[PLAN_ALL] : -career.plan_factor[PLAN_ALL];
    for (int row = PLAN_STRENGTH; row <= PLAN_REFLEXES; ++row) {
        float& a = *attribute(row);
        if (a > 100.0f) a = 100.0f;
        if (a < 10.0f) a = 10.0f;
    }
    if (career.fatigue > 100.0f) career.fatigue = 100.0f;
    if (career.fatigue < 5.0f) career.fatigue = 5.0f;
    const float w = career.wear_ratio[GROUP_FUERZA];
    for (int r = 0; r < kRegions; ++r) {
        float load = career.plan[k_region_load[r][0]];
        if (k_region_load[r][1] >= 0) load += career.plan[k_region_load[r][1]];
        float& j = career.joints[r];
        // A joint wears when its load exceeds care plus s, and recovers when it is below. With
        // load 30, care 10, s 0, w 1 and k 1, a joint at 80 loses 16 and ends at 64, moving from
        // state 0 to 1.
        j = j - j * (load - (career.care[r] + s)) * w * k * 0.01f;
        if (j > 100.0f) j = 100.0f;
        career.region_state[r] = region_state_for(j);
    }
}

// Trainer and doctor may repeat a code; the manager's stack refuses one that is still waiting.
void push_trainer_msg(int32_t code) { push(trainer_msgs, trainer_msgs_top, code, false); }
void push_doctor_msg(int32_t code) { push(doctor_msgs, doctor_msgs_top, code, false); }
int32_t push_manager_msg(int32_t code) { return push(manager_msgs, manager_msgs_top, code, true); }

// Takes the newest message first. An unknown stack, an empty one or a count out of range gives -1
// and changes nothing.
int32_t pop_message(int stack) {
    int32_t* codes = nullptr;
    int32_t* top = nullptr;
    switch (stack) {
        case MSG_ATHLETE: codes = athlete_msgs, top = &athlete_msgs_count; break;
        case MSG_DOCTOR: codes = doctor_msgs, top = &doctor_msgs_top; break;
        case MSG_TRAINER: codes = trainer_msgs, top = &trainer_msgs_top; break;
        case MSG_MANAGER: codes = manager_msgs, top = &manager_msgs_top; break;
        default: return -1;
    }
    if (*top <= 0 || *top > kStackSize) return -1;
    return codes[--*top];
}

// In a race less is better, and 0 means no mark yet. Elsewhere a margin of 0.001 absorbs rounding,
// so 7.9995 still meets 8.0.
bool meets_minimum(int event, float best, float minimum) {
    if (event_is_race(event)) return best != 0.0f && best <= minimum;
    return best + 0.001f >= minimum;
}

// The position in the list decides how a mark is compared, while the event number stored there
// picks the mark. Skipped positions leave women at most seven events against ten for men.
int count_qualified_events() {
    const bool women = team_sex == 1;
    const int* list = women ? k_events_women : k_events_men;
    int n = 0;
    for (int p = 0; p < 10; ++p) {
        if (women && k_women_skip[p]) continue;
        const int e = list[p];
        const bool race = p < 4;
        const float best = MiVPartida.best_marks[e], min = MiVPartida.min_marks[e];
        if (race ? (best != 0.0f && best <= min) : meets_minimum(e, best, min)) ++n;
    }
    return n;
}

void doctor_checkup() {
    bool twice = false, worst = false, hurt = false;
    for (int r = 0; r < kRegions; ++r) {
        const int32_t st = career.region_state[r];
        // Compares with the previous checkup, so it has to run before region_prev is overwritten
        // on the next line.
        if (career.region_prev[r] == 3 && st == 3) twice = true;
        // State 4 is remembered as 3, so a region that has eased to 3 by the next checkup counts
        // as hurt twice.
        career.region_prev[r] = st == 4 ? 3 : st;
        if (st == 4) worst = true;
        if (st == 3) hurt = true;
    }
    // The gravest finding wins, so each checkup gives exactly one doctor's message.
    if (worst) {
        push_doctor_msg(5);
        career.to_doctors = 1;
    } else if (twice) {
        career.doctor_status = 2;
        push_doctor_msg(4);
    } else if (hurt) {
        career.doctor_status = 2;
        push_doctor_msg(3);
    } else {
        career.doctor_status = 1;
        push_doctor_msg(2);
    }
    career.injured = hurt ? 1 : 0;
    // Comes last so that heavy fatigue replaces the status chosen above.
    if (career.fatigue >= 75.0f) {
        career.doctor_status = 3;
        fatigue_warning = 1;
    }
}

void Seek_Manager() {
    const int first = month_index();
    // Thirteen steps visit the current month twice, the second time for dates a year ahead.
    for (int i = 0; i < 13; ++i) {
        const int m = (first + i) % kMonths;
        for (int s = 0; s < kMonthSlots; ++s) {
            const int32_t c = career.month_slots[m][s];
            if (c < 0 || c >= kMonthEntries || !career.entered[m][c]) continue;
            const calendar_entry& e = career.calendar[m][c];
            const int32_t d[3] = {e.day, e.month, e.year};
            // Today and earlier dates don't count, which is why competition_date must run before
            // this.
            if (days_between(career.today, d) <= 0) continue;
            std::snprintf(career.next_name, sizeof career.next_name, "%.64s", e.name);
            set_date(career.next_date, e.day, e.month, e.year);
            career.next_class = e.klass;
            career.next_min = e.min_events;
            return;
        }
    }
    // Clears the target; no_date recognises the zeros and the clock is then stopped.
    set_date(career.next_date, 0, 0, 0);
    career.next_name[0] = 0;
    career.next_class = career.athlete_class;
    career.next_min = 0;
}

// Refills the month just ending for its return next year with entries of the athlete's class, then
// moves the date on. The slots come first because month_index still has to give the old month.
void month_rollover() {
    const int m = month_index();
    career.month_count[m] = 0;
    for (int32_t& s : career.month_slots[m]) s = -1;
    const int entries = career.month_entries[m] < 0 ? 0 : (career.month_entries[m] > kMonthEntries ? kMonthEntries : career.month_entries[m]);
    int filled = 0;
    for (int i = 0; i < entries && filled < kMonthSlots; ++i) {
        calendar_entry& e = career.calendar[m][i];
        if (e.klass != career.athlete_class) continue;
        career.month_slots[m][filled++] = i;
        ++career.month_count[m];
        e.year = next_year(career.today[DATE_YEAR]);
    }
    ++career.today[DATE_MONTH];
    career.today[DATE_DAY] = 1;
    if (career.today[DATE_MONTH] > kMonths) {
        career.today[DATE_MONTH] = 1;
        career.today[DATE_YEAR] = next_year(career.today[DATE_YEAR]);
    }
    std::memcpy(career.month_name, career.month_names[career.today[DATE_MONTH] - 1], sizeof career.month_name);
    career.month_name[sizeof career.month_name - 1] = 0;
}

void SuperManagerLoop() {
    competition_date();
    Seek_Manager();

    int32_t n = 0;
    // A day length under 1 stops the calendar, which also keeps the division below from meeting
    // zero.
    if (career.clock_speed != 0 && career.day_length >= 1.0f) {
        career.day_ms += static_cast<int32_t>(career.clock_speed == 2 ? 2 * g_frame_delta : g_frame_delta);
        if (career.day_ms >= career.day_length) {
            // Whole days alone are taken: 2500 with a day length of 1000 gives 2, and 500 stays
            // for later frames.
            n = static_cast<int32_t>(career.day_ms / career.day_length);
            bool capped = false;
            if (!no_date(career.next_date)) {
                // Never beyond the next competition: a long frame must not skip it.
                const int32_t ahead = days_between(career.today, career.next_date);
                if (ahead >= 1 && n > ahead) {
                    n = ahead;
                    capped = true;
                }
            }
            career.today[DATE_DAY] += n;
            if (career.days_to_next == 15 && count_qualified_events() < career.next_min) push_trainer_msg(1);
            if (career.checkup_countdown == 15) push_doctor_msg(1);
            career.day_ms -= static_cast<int32_t>(n * career.day_length);
            if (capped) career.day_ms = 0;  // the surplus is dropped
            ++career.days_since_checkup;
            if (career.checkup_countdown != 0) --career.checkup_countdown;
        }
    }

    // The month is tested before it is used as an index into month_lengths.
    while (career.today[DATE_MONTH] >= 1 && career.today[DATE_MONTH] <= kMonths &&
           career.today[DATE_DAY] > month_lengths[career.today[DATE_MONTH] - 1])
        month_rollover();

    const int32_t to_next = no_date(career.next_date) ? 0 : days_between(career.today, career.next_date);
    career.days_to_next = to_next < 0 ? 0 : to_next;

    date_text(career.today_text, career.today);
    date_text(career.next_text, career.next_date);
    const int32_t sizes[4] = {athlete_msgs_count, doctor_msgs_top, trainer_msgs_top, manager_msgs_top};
    for (int i = 0; i < 4; ++i) std::snprintf(career.count_text[i], sizeof career.count_text[i], "%02d", static_cast<int>(sizes[i] % 100));

    if (n >= 1) {
        debug_log("Dia %02d/%02d/%02d", career.today[0], career.today[1], career.today[2]);
        // Runs after the date has moved, so the peak factor belongs to the new day.
        career_day_body(peak_factor());
    }

    // Class 1 before class 2, so enough points can raise the athlete twice in one frame.
    promote(1, 4);
    promote(2, 5);

    if (career.checkup_countdown == 0) {
        doctor_checkup();
        career.days_since_checkup = 0;
        career.checkup_countdown = static_cast<int32_t>(career.checkup_days);
    }

    for (int r = 0; r < kRegions; ++r)
        if (career.region_state[r] == 3 && career.region_prev[r] != 3) {
            doctor_checkup();
            break;
        }
}
