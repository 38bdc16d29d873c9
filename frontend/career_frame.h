// The frame every career page wears: the advisers' tabs with their message
// counters, today's date and the next competition, the clock's speed
// buttons, the options icon, F1 and Esc. A page builds it from its own
// archive and runs its steps in the page's own order each frame; each step
// that leaves the page stores the next Init and returns true.
//
// The advisers' message popups are here too: each pops its page's newest
// code and shows the text of "mensajes.ini" in a speech bubble.
#pragma once
#include "engine/core/shell.h"

class page_archive;
class button;
class label;

namespace career_frame {

// The tabs, in their order on the strip.
enum : int { TAB_ATHLETES = 0, TAB_DOCTORS, TAB_TRAINER, TAB_MANAGER, TAB_COUNT };

struct view {
    button* options = nullptr;
    button* speed[3] = {};
    button* tabs[TAB_COUNT] = {};  // the page's own tab stays null
    label* counters[4] = {};
    label* today[3] = {};
    label* next[3] = {};
    label* next_name = nullptr;
};
const view& widgets();

// Builds the frame on the page (after its background) from the page's
// archive; own_tab is the page's tab, which is neither made nor shown.
void build(page_archive& page, int own_tab);
// Frees the frame's widgets and font (the page's End, after end_page).
void release();

// Step 2 of the athletes, doctors and trainer pages: a competition day
// leads to the manager page.
bool competition_day();
// Step 3: a serious injury leads to the doctors page.
bool to_doctors();
// Step 4: the page's message popup, while its stack holds codes and the
// curtain wipe is over.
bool message(int stack, screen_init_fn popup);
// Step 5: the speed buttons.
void speed_buttons();
// Step 6: the tabs.
bool tabs();
// Step 7: the options icon.
bool options(screen_init_fn page);
// Step 8: F1 for the page's help, Esc for the "abandon the mode?" dialog.
bool keys(screen_init_fn help_init, screen_init_fn page);

// Whether a message stack holds anything (a size outside its range too:
// the popup then shows an empty bubble and empties it).
bool stack_waiting(int stack);
// The message popup of an adviser's page: pops the newest code and shows
// section "M<code>" of the archive's "mensajes.ini"; closing it goes back
// to page_init.
int message_popup(const char* archive, int stack, screen_init_fn page_init);

}  // namespace career_frame
