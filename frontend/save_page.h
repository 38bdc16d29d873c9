// The save/load page, opened from the options panel: eight slot rows of the
// current kind; in save mode the chosen row's title is typed and the game is
// written there, in load mode the chosen slot is read back (bCargado set).
// Either way the options panel comes next.
#pragma once

int Init_Grabar();
int Loop_Grabar();
void End_Grabar();

// For tests: the widgets of the open page (null while closed) and its state.
class button;
class label;
struct save_page_view {
    button* action = nullptr;
    button* exit = nullptr;
    button* row[8] = {};
    label* title[8] = {};
    int selected = -1;
    bool editing = false;
    bool edit_pending = false;  // an empty slot's title is cleared first
};
const save_page_view& save_page_widgets();
