// The key page, reached from the options panel: it takes the five keys of
// player one and then the five of player two (right, left, action 1, 2, 3),
// each as the lowest key held, at least 500 ms apart, and goes back to the
// panel after the tenth. Every key counts, Esc included.
#pragma once
#include <cstdint>

int Init_Redefine();
int Loop_Redefine();
void End_Redefine();

// For tests: the page's three texts (two headings and the prompt) and where
// it stands.
struct keys_page_view {
    const char* heading1;
    const char* heading2;
    const char* prompt;
    int32_t phase;  // 0 player one, 1 player two
    int32_t index;  // the key taken next, 0..4
    int32_t done;
};
keys_page_view keys_page_state();
