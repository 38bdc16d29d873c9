// The replay browser (main-menu mode 7): the replays the events saved
// ("rep\rep00000.sav" on, numbered without gaps), twelve a page with the
// file name and the title. The chosen one plays in its event's viewer and
// comes back here; a deleted one closes the gap by renumbering the later
// files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

int Init_Replays();
int Loop_Replays();
void End_Replays();
int Init_ReplaysHelp();
int Loop_ReplaysHelp();
void End_ReplaysHelp();

enum : int { REPLAY_ROWS = 12, MAX_REPLAYS = 15000 };

struct replay_entry {
    char file[50];         // "rep%05d.sav"
    char title[52];        // the header's title, terminated ("" when too short)
    int32_t event = -1;    // the header's event; -1 when the file has no header
};

// The scan: from 0 up to the first missing number, at most MAX_REPLAYS.
std::vector<replay_entry> scan_replays();
// Deletes replay n and renumbers the later ones down; stops at the first
// rename that fails (nothing is replaced). False when n could not be removed.
bool delete_replay(int n);
void refresh_replay_list();

// For tests: the open page.
class button;
class label;
struct replays_view {
    button* help = nullptr;
    button* options = nullptr;
    button* exit = nullptr;
    button* previous_page = nullptr;
    button* next_page = nullptr;  // plays the selected replay
    button* erase = nullptr;
    button* page_up = nullptr;
    button* page_down = nullptr;
    label* name[REPLAY_ROWS] = {};
    label* description[REPLAY_ROWS] = {};
};
const replays_view& replays_widgets();
const std::vector<replay_entry>& replay_list();
int replays_first_shown();
int replays_selected_row();
const char* replay_row_text(int row, bool description);
