// The career's combined-events competition: the decathlon (men) or the
// heptathlon (women), one event after another through pon_prueba, each
// scored on the standings page, with the medal rewards between them.
#pragma once
#include <cstdint>

#include "engine/core/shell.h"

class button;
class label;

inline constexpr int kDecathlonEvents = 10;
inline constexpr int kHeptathlonEvents = 7;
extern const int decathlon_order[kDecathlonEvents];
extern const int heptathlon_order[kHeptathlonEvents];

// The step of the event order under way; -1 between competitions.
extern int32_t competition_step;

// The points of one event's results (race time in ms in entry 0, the three
// attempts in metres in entries 1..3) for a sex, by the combined-events
// formula; 0 for an event without coefficients, no mark or a base not above 0.
int32_t combined_points(int event, int sex, const float results[4]);
// The medal code paid into the care and planning pools (capped by their
// caps when `capped`), the code cleared. Returns the reward factor k: 2 for
// a gold, 1 for another medal, 0 for none.
int pay_medal_code(bool capped);
// The effectiveness of the group of an event raised by k.
void raise_effectiveness(int event, int k);

int Init_Competicion();
int Loop_Competicion();

int Init_ResDecathlon();
int Loop_ResDecathlon();
void End_ResDecathlon();

// The standings as built: the rows' texts in board order.
struct standings_row {
    char place[8], name[64], country[8], points[16], total[16];
};
enum : int { STANDINGS_ROWS = 10 };
struct standings_view {
    int row_count = 0;
    standings_row rows[STANDINGS_ROWS] = {};
    button* next = nullptr;
};
const standings_view& standings_widgets();
