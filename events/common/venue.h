// The venue of an event (stadium, pool, hall or range: sky dome, scenery,
// shadow layer, scoreboard archive, TV cameras) and who takes part: the
// competitor count and the athlete each competitor uses. Also the career's
// dressing of the rival teams before a career competition.
#pragma once
#include <cstdint>

struct athlete_record;
class complex2;
class map2d;
class pack;

inline constexpr int kVenues = 15;

extern int32_t g_estadio;                     // venue number 0..14
extern const char* const venue_files[kVenues];
extern complex2* sky_dome;
extern map2d* venue_map;
extern map2d* venue_shadows;
extern pack* scoreboard_pack;                 // "marcador.dat", open during the event
extern athlete_record* competitor_athletes[8];
extern int32_t competition_extras;

// Which of a team's 14 athletes takes part in an event.
int event_kit_group(int event);

void choose_venue();
void set_venue(int venue);
void load_venue();
void free_venue();
// 0 local competition, 1 national, anything else training.
void pon_equipamiento(int kind);
