// The career state block: the athlete, the day clock, the calendar choices,
// the four advisers' message stacks. The events read the attributes; the
// save slots carry the whole block. All zero until a career is started.
#pragma once
#include <cstdint>

inline constexpr int kCareerStack = 100;  // entries of each message stack

struct career_block {
    float care[7];             // care points per body region, 0..20
    float plan[7];             // training points, 0..20
    int32_t today[3];          // day, month, year
    int32_t next_date[3];      // the next competition entered; 0, 0, 0 none
    int32_t next_class;
    int32_t next_min;
    int32_t last_date[3];
    int32_t athlete_msgs_count;
    int32_t athlete_msgs[kCareerStack];
    int32_t doctor_msgs_top;
    int32_t doctor_msgs[kCareerStack];
    int32_t trainer_msgs_top;
    int32_t trainer_msgs[kCareerStack];
    int32_t manager_msgs_top;
    int32_t manager_msgs[kCareerStack];
    char manager_name[64];
    char next_name[65];
    int32_t specialty;         // 0..3
    float strength;            // FUERZA, 10..100
    float speed;
    float acceleration;        // ACELERACION, 10..100
    float jump;                // SALTO, 10..100
    float endurance;
    float reflexes;
    float fatigue;
    float effectiveness[5];
    float points[6];           // pool and cap pairs: creator, planning, care
    float day_length;
    float plan_factor[7];
    float checkup_days;
    float joints[7];           // condition of each body region, by region
    float wear_ratio[5];
    float bonus[7];
    uint8_t spare_a[40];
    uint8_t spare_b[40];
    int32_t region_state[7];   // 0..4
    int32_t region_prev[7];
    uint8_t spare_c[28];
    int32_t days_since_checkup;
    int32_t checkup_countdown;
    int32_t month_count[12];
    int32_t month_slots[12][4];  // calendar indices, -1 empty
    int32_t shown_month;
    int32_t entered[12][16];
    int32_t peak_low;
    int32_t peak_high;
    int32_t career_class;      // 0..2 ("C", "B", "A"); class is a keyword
    int32_t best_qualified;
    int32_t injured;
    int32_t doctor_status;     // 1 fit, 2 injured, 3 tired
    int32_t skin_number;       // 1 or 2: the player's own skin file
};

extern career_block career;

// A loaded career brought into range (stack counts, calendar indices, class,
// specialty, skin, region states; the two names terminated), logged.
void career_check_loaded();
// Rebuilds the career calendar after a load.
void PonCompeticiones();
