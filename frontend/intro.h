// The two screens of start-up: the intro video (init_animacion, declared in
// frontend/startup.h) and the camera flight over the stadium under four
// title cards, which leads to the main menu. A key (Esc, Space, Enter)
// pressed in the screen or a held mouse button skips each.
#pragma once
#include <cstdint>

int loop_animacion();
void end_animacion();

int Init_Exterior();
int Loop_Exterior();
void End_Exterior();

enum : int { INTRO_CARDS = 4, FLYOVER_FRAMES = 640 };
enum : uint32_t { INTRO_VIDEO_MS = 39500 };

// For tests: the flyover's frame counter, the card shown (0..3, -1 none)
// and the video screen's elapsed time.
int32_t flyover_frame();
int flyover_card();
uint32_t intro_elapsed_ms();
