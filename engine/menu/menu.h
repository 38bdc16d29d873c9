// The menu session: the 640 x 480 page the menu screens draw with the kit's
// widgets, the mouse cursor, the tooltip, the interface sounds and the dirty
// rectangles of the frame.
//
// A menu screen's Init: install Loop and End, g_window->begin_transition()
// (and set_music), GBeginScreen(), create and add the widgets, GShowScreen().
// Its Loop calls gloopmenu() first; its End calls GEndScreen() first, then
// destroys its widgets.
#pragma once
#include <cstdint>

#include "engine/menu/menu_audio.h"

class window;
class button;
class tooltip;

struct dirty_rect {
    int32_t x0, y0, x1, y1;  // x1, y1 exclusive
};

enum : int { MAX_DIRTY = 64, PAGE_WIDTH = 640, PAGE_HEIGHT = 480 };

extern int32_t g_menu_open;  // 1 while a session is open
extern window* g_window;     // the page window, null when closed
extern button* g_cursor;
extern tooltip* g_tooltip;
// Sample slots of the interface sounds (-1 when not loaded).
extern int g_snd_pasapan, g_snd_boton, g_snd_beep, g_snd_bsimple, g_snd_bdoble;
extern int32_t g_mouse_x, g_mouse_y;
extern int32_t g_mouse_xmin, g_mouse_ymin, g_mouse_xmax, g_mouse_ymax;
extern int32_t g_mouse_buttons, g_mouse_buttons_prev;  // bit 0 left, bit 1 right
extern dirty_rect g_dirty[MAX_DIRTY];
extern int32_t g_ndirty;
// 1 when the page takes input; 0 while a transition or a label edit runs.
extern int32_t g_screen_ready;

// Entry [k][p]: pixel p weighted by level k (0..15). Two pixels a, b blend
// with weights ka + kb = 15 as blend_table[ka][a] + blend_table[kb][b].
// The start-up fills it from "shad16.dat" (or "shad15.dat" on 15 bits).
extern uint16_t blend_table[16][65536];

void GOpenMenu();
void GEndMenu();  // returns at once when no session is open
void GBeginScreen();
void GShowScreen();
void gloopmenu();
int GEndScreen();
void GClipCursor(int x0, int y0, int x1, int y1);
// Adds a rectangle to redraw this frame, clipped to the page and merged into
// the first listed one it touches. Past 64 rectangles the list becomes one
// rectangle of the whole page.
void GAddDirtyRect(int x0, int y0, int x1, int y1);

// Plays or stops the open window's track by cfg_music (nothing without a
// session); what the configuration store calls when the music switch changes.
void menu_apply_music();
