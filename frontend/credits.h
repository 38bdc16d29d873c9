// Main-menu mode 5: the credits, one tall picture that scrolls up over the
// page and can be dragged with the mouse. The scroll speed a visit leaves
// holds into the next.
#pragma once
#include <cstdint>

int Init_Creditos();
int Loop_Creditos();
void End_Creditos();

// For tests: the scroll position, the speed and the picture's widget.
class button;
int32_t credits_y();
int32_t credits_speed();
button* credits_picture();
button* credits_exit();
