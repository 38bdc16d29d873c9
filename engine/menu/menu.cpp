/*
 * Runs a menu session from opening to closing, with its state held in globals. GOpenMenu creates
 * the window, cursor and tooltip and loads the interface sounds, and GEndMenu takes them down
 * again. In between, gloopmenu makes one frame: it reads the mouse, lets the widgets update and
 * list what changed through GAddDirtyRect, repaints those rectangles, then lays the tooltip and
 * the cursor on top and presents the page. The list is emptied at the start of the frame, so a
 * rectangle has to be added between that point and the repaint to have an effect.
 */
#include "engine/menu/menu.h"

#include <algorithm>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/widgets.h"
#include "engine/menu/window.h"
#include "engine/render/renderer.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "platform/clock.h"

int32_t g_menu_open = 0;
window* g_window = nullptr;
button* g_cursor = nullptr;
tooltip* g_tooltip = nullptr;
int g_snd_pasapan = -1, g_snd_boton = -1, g_snd_beep = -1, g_snd_bsimple = -1, g_snd_bdoble = -1;
int32_t g_mouse_x = 320, g_mouse_y = 240;
// Both ends are inclusive: 639 and 479 are the last column and row of the page.
int32_t g_mouse_xmin = 0, g_mouse_ymin = 0, g_mouse_xmax = 639, g_mouse_ymax = 479;
int32_t g_mouse_buttons = 0, g_mouse_buttons_prev = 0;
dirty_rect g_dirty[MAX_DIRTY];
int32_t g_ndirty = 0;
int32_t g_screen_ready = 1;
uint16_t blend_table[16][65536];

// ---- the sound output ---------------------------------------------------------

int menu_audio::load_sample(const char* file, pack* archive) { return g_sound ? g_sound->load(file, archive) : -1; }
void menu_audio::unload_sample(int slot) {
    // A slot of -1, left by a sample that did not load, is passed over here and in play_sample.
    if (g_sound && slot >= 0) g_sound->unload(slot);
}
void menu_audio::play_sample(int slot) {
    if (g_sound && slot >= 0) g_sound->play(slot, 0);
}
void menu_audio::play_music(const char* file) {
    if (g_music) g_music->play_file(file);
}
void menu_audio::stop_music() {
    if (g_music) g_music->stop();
}
void menu_audio::set_music_volume(int volume) {
    if (g_music) g_music->set_volume(volume < 0 ? 0 : (volume > 100 ? 100 : volume));
}

namespace {

menu_audio g_default_audio;
menu_audio* g_audio = &g_default_audio;

struct sound_slot {
    int* slot;
    const char* file;
};
// Loading and unloading both walk this table, so a sound added here is also released when the
// session ends.
const sound_slot k_sounds[] = {
    {&g_snd_pasapan, "pasapan.wav"}, {&g_snd_boton, "boton.wav"},     {&g_snd_beep, "beep.wav"},
    {&g_snd_bsimple, "bsimple.wav"}, {&g_snd_bdoble, "bdoble.wav"},
};

void redraw_dirty() {
    for (int i = 0; i < g_ndirty; ++i) {
        // Taken by value, so a merge into the list during the draw cannot change the rectangle in
        // use.
        const dirty_rect d = g_dirty[i];
        g_window->draw_rect(d.x0, d.y0, d.x1, d.y1);
    }
}

}  // namespace

menu_audio& menu_audio_out() { return *g_audio; }
void set_menu_audio(menu_audio* out) { g_audio = out ? out : &g_default_audio; }

// ---- dirty rectangles -----------------------------------------------------------

void GAddDirtyRect(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int>(PAGE_WIDTH));
    y1 = std::min(y1, static_cast<int>(PAGE_HEIGHT));
    if (x1 <= x0 || y1 <= y0) return;  // nothing of it on the page
    for (int i = 0; i < g_ndirty; ++i) {
        dirty_rect& d = g_dirty[i];
        // Shared edges count as touching: columns 0..10 and 10..20 on the same rows merge into
        // 0..20. The grown entry is not compared with the others, so entries may overlap.
        const bool apart = d.x1 < x0 || x1 < d.x0 || d.y1 < y0 || y1 < d.y0;
        if (apart) continue;
        d.x0 = std::min(d.x0, x0);
        d.y0 = std::min(d.y0, y0);
        d.x1 = std::max(d.x1, x1);
        d.y1 = std::max(d.y1, y1);
        return;
    }
    if (g_ndirty >= MAX_DIRTY) {
        // No room: the whole page is redrawn this frame.
        g_dirty[0] = {0, 0, PAGE_WIDTH, PAGE_HEIGHT};
        // Entry 0 now touches whatever is added later in the frame, so the list stays at one.
        g_ndirty = 1;
        return;
    }
    g_dirty[g_ndirty++] = {x0, y0, x1, y1};
}

// ---- the session ------------------------------------------------------------------

void GOpenMenu() {
    if (g_menu_open) GEndMenu();
    add_shutdown_hook(GEndMenu);  // a session left open closes at shutdown
    debug_log("<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<GOpenMenu INIT>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    if (sys) {
        sys->change_res(PAGE_WIDTH, PAGE_HEIGHT);
        sys->menu_page_mode = 1;
    }
    g_window = new window(0, 0, PAGE_WIDTH, PAGE_HEIGHT);
    g_mouse_x = 320;
    g_mouse_y = 240;
    g_mouse_buttons = g_mouse_buttons_prev = 0;
    g_ndirty = 0;
    {
        pack base("manager\\base.dat");
        g_cursor = new button(1, 320, 240, 0, "cursor.bmp", &base);
        g_cursor->make_outline(0);
        // With the page as its rectangle, the cursor's first move() marks all of it dirty, so the
        // first gloopmenu() repaints the whole page. That same move() then shrinks the rectangle
        // to the image.
        g_cursor->set_rect(0, 0, PAGE_WIDTH, PAGE_HEIGHT);
        g_tooltip = new tooltip();
    }
    if (sys && sys->rend) sys->rend->zbuffer_clearing = 0;
    debug_log("GOpenMenu END");
    {
        pack sounds("manager\\sonidos.dat");
        // Slots belong to the output that gave them, and GEndMenu unloads through the one
        // installed at that time, so change the output only between sessions.
        for (const sound_slot& s : k_sounds) *s.slot = g_audio->load_sample(s.file, &sounds);
    }
    g_menu_open = 1;
}

void GEndMenu() {
    if (!g_menu_open || !g_window) return;
    // Fade the music out, one step every 35 ms, pumping messages meanwhile.
    uint32_t sum = 0;
    // The count bounds the wait should the fade never report silence.
    for (int guard = 0; guard < 100000; ++guard) {
        const uint32_t now = get_time_ms();
        g_frame_delta = now - g_last_time;
        g_last_time = now;
        sum += g_frame_delta;
        bool silent = false;
        if (sum > 34) {
            silent = g_window->fade_out_music() == 0;
            sum = 0;
        }
        poll_messages();
        if (silent) break;
        plat::wait_until(get_time_ms() + 1);
    }
    debug_log("<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<GEndMenu INIT>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
    g_audio->stop_music();
    for (const sound_slot& s : k_sounds) {
        g_audio->unload_sample(*s.slot);
        *s.slot = -1;
    }
    delete g_tooltip;
    g_tooltip = nullptr;
    delete g_cursor;
    g_cursor = nullptr;
    // The window goes after the cursor because a widget's destructor looks at g_window to unlink
    // itself.
    delete g_window;
    g_window = nullptr;
    g_ndirty = 0;
    if (sys) {
        sys->menu_page_mode = 0;
        sys->change_res(-1, -1);
        if (sys->rend) sys->rend->set_texture_divisor(cfg_lod + 1);
    }
    debug_log("GEndMenu END");
    g_menu_open = 0;
    if (sys && sys->rend) sys->rend->zbuffer_clearing = 1;
}

void menu_apply_music() {
    if (g_window) g_window->apply_music();
}

void GClipCursor(int x0, int y0, int x1, int y1) {
    g_mouse_xmin = x0;
    g_mouse_ymin = y0;
    g_mouse_xmax = x1;
    g_mouse_ymax = y1;
}

// ---- pages --------------------------------------------------------------------------

void GBeginScreen() {
    // A button still held from the click that left the previous page stays recorded here, so the
    // new page does not take it for a fresh press.
    g_mouse_buttons_prev = g_mouse_buttons;
    g_mouse_buttons = g_input ? g_input->mouse_buttons : 0;
    GClipCursor(0, 0, PAGE_WIDTH - 1, PAGE_HEIGHT - 1);
    if (g_window) g_window->clear();
}

void GShowScreen() {
    if (g_window) g_window->draw();
    reset_frame_timer();
}

void gloopmenu() {
    if (!g_window) return;
    // Buttons are not read during a transition, so both values become equal and no click counts as
    // fresh until it is over.
    g_mouse_buttons_prev = g_mouse_buttons;
    if (!g_window->in_transition()) {
        if (g_input) {
            g_mouse_buttons = g_input->mouse_buttons;
            g_mouse_x += g_input->mouse_dx;
            g_mouse_y += g_input->mouse_dy;
        }
        if (g_mouse_x < g_mouse_xmin) g_mouse_x = g_mouse_xmin;
        if (g_mouse_x >= g_mouse_xmax) g_mouse_x = g_mouse_xmax;
        if (g_mouse_y < g_mouse_ymin) g_mouse_y = g_mouse_ymin;
        if (g_mouse_y >= g_mouse_ymax) g_mouse_y = g_mouse_ymax;
    }
    g_ndirty = 0;
    if (g_tooltip) g_tooltip->clear();
    // Marks the old and the new place of the cursor, which lets the repaint below wipe the old
    // one.
    if (g_cursor) g_cursor->move(g_mouse_x, g_mouse_y);
    g_window->update();
    if (g_tooltip) g_tooltip->update();

    g_window->lock();
    redraw_dirty();
    // The cursor is drawn after the tooltip to stay on top of it.
    if (g_tooltip && g_tooltip->shown()) g_tooltip->draw(g_window->page_pm);
    if (g_screen_ready && g_cursor) g_cursor->draw(g_window->page_pm);
    g_window->unlock();
    g_window->present();

    // True only on the frame the key goes down, so holding it asks for one screenshot.
    if (g_keys[88] && !g_keys_prev[88] && sys) {
        sys->request_screenshot();
        // The screenshot is taken of the back buffer, which a menu session
        // does not use: it gets the page.
        if (sys->back) {
            const plat::Surface& pg = g_window->page();
            sys->back->blit(0, 0, pg, {0, 0, pg.width(), pg.height()});
        }
    }
}

int GEndScreen() {
    if (!g_window) return 0;
    g_ndirty = 0;
    // The cursor's place is repainted without the cursor, which removes it from the last picture
    // of the page. The widgets must still exist, as they are what gets repainted.
    if (g_cursor) GAddDirtyRect(g_cursor->x0, g_cursor->y0, g_cursor->x1, g_cursor->y1);
    g_window->lock();
    debug_log("men3");
    redraw_dirty();
    g_window->unlock();
    const int result = g_window->present();
    g_ndirty = 0;
    g_window->clear();
    return result;
}
