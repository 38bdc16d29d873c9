// The tutorial box: timed texts over an event started from the tutorial,
// pausing the event for each new one.
#pragma once
#include <cstdint>

inline constexpr int kTutorialTexts = 10;
inline constexpr int kTutorialTextChars = 1023;
inline constexpr int kTutorialTitleChars = 31;

extern int32_t tutorial_font;
extern int32_t tutorial_box_back;
extern int32_t tutorial_box_bmp;
extern int32_t tutorial_box_sprite;
extern int32_t tutorial_text_count;
extern char tutorial_title[kTutorialTitleChars + 1];
extern char tutorial_texts[kTutorialTexts][kTutorialTextChars + 1];
extern int32_t tutorial_text_pos[kTutorialTexts][2];
extern float tutorial_text_times[kTutorialTexts];
extern float tutorial_clock;       // ms of tutorial time
extern float tutorial_pause_time;  // ms of the current pause (the event advances it)
extern int32_t tutorial_last_shown;

// Loads the box and the texts of one section of "spatut.ini".
void prepara_cuadro_texto(const char* section);
void update_tutorial_box();
void reset_tutorial_clock();
// The event Loop's part while paused for a text: after 3 s the pause lifts.
void advance_tutorial_pause();
