/*
 * Runs the start-up sequence as two screens, each an init, a loop and an end function. An init
 * installs its own loop and end; a loop returns 1 to go on, or sets g_screen_init and returns 0 to
 * leave. The video screen leads to the flyover whether it finishes, is skipped or cannot be
 * opened. The flyover is driven by one frame counter, which picks both the camera points and the
 * title card, and then hands over to the main menu.
 */
#include "frontend/intro.h"

#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/object3d.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/render/geometry.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "engine/scene/path.h"
#include "engine/video/video.h"
#include "events/common/event_camera.h"
#include "events/common/hud.h"
#include "events/common/venue.h"
#include "frontend/main_menu.h"
#include "frontend/startup.h"

namespace {

enum : int { SCAN_ESC = 1, SCAN_ENTER = 28, SCAN_SPACE = 57, SCAN_F12 = 88 };

uint32_t g_elapsed = 0;
plat::Surface* g_video = nullptr;
int32_t g_frame = 0;
int g_card_bitmap[INTRO_CARDS] = {-1, -1, -1, -1};
int g_card_sprite[INTRO_CARDS] = {-1, -1, -1, -1};
int g_card = -1;
path* g_camera_path = nullptr;
path* g_target_path = nullptr;

// True only in the frame the key goes down, so a key still held from the video screen does not
// skip the flyover too.
bool edge(int scan) { return g_keys[scan] && !g_keys_prev[scan]; }

// Esc, Space or Enter pressed in this frame, or a mouse button held.
bool skip_requested() {
    return edge(SCAN_ESC) || edge(SCAN_SPACE) || edge(SCAN_ENTER) || (g_input && g_input->mouse_buttons != 0);
}

void screenshot_key() {
    if (edge(SCAN_F12) && sys) sys->request_screenshot();
}

// The page the main loop presents.
plat::Surface* presented_page() {
    // In system memory mode the frame is built in a separate back surface; drawing to sys->back
    // would then miss the page that is shown.
    if (!sys) return nullptr;
    if (sys->system_memory_mode && sys->sysmem_back) return sys->sysmem_back;
    return sys->back;
}

// Does nothing if the card is already up, so it can be called each frame. Init_Exterior must reset
// g_card to -1 first, or its show_card(0) could return early and leave the new sprites hidden.
void show_card(int card) {
    if (card == g_card) return;
    for (int i = 0; i < INTRO_CARDS; ++i)
        if (g_card_sprite[i] >= 0) sys->show_sprite(g_card_sprite[i], i == card ? 1 : 0);
    g_card = card;
}

// The first three cards last 178 frames each: 177 is still card 0, 178 is card 1. The last runs
// from 534 to the end of the flight.
int card_for(int n) {
    if (n < 178) return 0;
    if (n < 356) return 1;
    if (n < 534) return 2;
    return 3;
}

}  // namespace

int32_t flyover_frame() { return g_frame; }
int flyover_card() { return g_card; }
uint32_t intro_elapsed_ms() { return g_elapsed; }

// ---- the video ------------------------------------------------------------------

int init_animacion() {
    debug_log("init_animacion INIT");
    g_elapsed = 0;
    g_video = nullptr;
    // A video that fails to open is no error: the screen still starts, and its loop moves on to
    // the flyover when mm_Update reports MM_NOT_OPEN.
    if (mm_Open("video\\intro.mpeg", sys, &g_video) != MM_OK) {
        g_video = nullptr;
        debug_log("Sin video de introduccion");
    }
    g_screen_loop = loop_animacion;
    g_screen_end = end_animacion;
    return 1;
}

int loop_animacion() {
    const int32_t r = mm_Update();
    if (r == MM_NOT_OPEN) {
        g_screen_init = Init_Exterior;
        return 0;
    }
    g_elapsed += g_frame_delta;
    // The time limit ends the screen, not the end of the stream: after the last picture the loop
    // keeps running until the limit or a skip.
    if (g_elapsed > INTRO_VIDEO_MS) {
        g_screen_init = Init_Exterior;
        return 0;
    }
    // The video's picture stretched over the whole display, also while the
    // next picture is pending and after the last one (which stays).
    plat::Surface* page = presented_page();
    if (g_video && page && (r == MM_OK || r == MM_S_PENDING || r == MM_S_ENDOFSTREAM))
        page->stretch_blit({0, 0, page->width(), page->height()}, *g_video, {0, 0, g_video->width(), g_video->height()});
    screenshot_key();
    if (skip_requested()) {
        g_screen_init = Init_Exterior;
        return 0;
    }
    return 1;
}

void end_animacion() {
    mm_Stop();
    mm_Close();
    // The surface came from mm_Open, so the pointer is dropped together with the video.
    g_video = nullptr;
    debug_log("init_animacion END");
}

// ---- the flyover ----------------------------------------------------------------

int Init_Exterior() {
    debug_log("Init_Exterior");
    event_paused = 0;
    g_frame = 0;
    g_card = -1;
    {
        pack outside("exterior.dat");
        // These slots are shared with the events' venue loading, so whatever they hold is freed
        // before being replaced.
        delete venue_map;
        venue_map = new map2d("exterior.map", &outside, 100);
        delete venue_shadows;
        venue_shadows = new map2d("sombrase.map", &outside, 100);
        venue_shadows->set_flag(MESH_NO_ZBUFFER);
        delete sky_dome;
        sky_dome = new complex2("cupula.o3d", &outside, 9);
        sky_dome->set_flag(MESH_NO_ZBUFFER);
        load_tv_cameras(&outside);
        char name[16];
        for (int i = 0; i < INTRO_CARDS; ++i) {
            std::snprintf(name, sizeof name, "pres%d.bmp", i + 1);
            g_card_bitmap[i] = sys->load_bmp(name, data_pack, 0);
            g_card_sprite[i] = sys->add_sprite(g_card_bitmap[i], 320, 240, 0x40);
            sys->show_sprite(g_card_sprite[i], 0);
        }
        show_card(0);
        g_camera_path = new path("camara.o3d", data_pack);
        g_target_path = new path("objetivo.o3d", data_pack);
    }
    g_screen_loop = Loop_Exterior;
    g_screen_end = End_Exterior;
    if (g_camera1) g_camera1->set_pos(0.0f, 200.0f, 0.0f);
    reset_frame_timer();
    return 1;
}

// The flight advances one path point per frame, not by elapsed time, so its length in seconds
// follows the frame rate. Points 0 to 639 are used. The card is chosen after the increment: the
// pass that places the camera at point 177 already shows card 1.
int Loop_Exterior() {
    float x = 0, y = 0, z = 0;
    g_camera_path->get_point(g_frame, &x, &y, &z);
    if (g_camera1) g_camera1->set_pos(x, y, z);
    g_target_path->get_point(g_frame, &x, &y, &z);
    if (g_camera1) g_camera1->look_at(x, y, z, 1.0f);
    ++g_frame;
    screenshot_key();
    if (skip_requested()) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    show_card(card_for(g_frame));
    if (g_frame >= FLYOVER_FRAMES) {
        g_screen_init = Init_MainMenu;
        return 0;
    }
    update_small_scoreboard(nullptr, nullptr);
    return 1;
}

void End_Exterior() {
    // The flight may have been skipped with a button that is still down; waiting for its release
    // keeps that press from acting on the menu.
    if (g_input) g_input->wait_buttons_up();
    sys->remove_all_sprites();
    sys->unload_all_bmp();
    for (int i = 0; i < INTRO_CARDS; ++i) g_card_bitmap[i] = g_card_sprite[i] = -1;
    g_card = -1;
    delete g_camera_path;
    g_camera_path = nullptr;
    delete g_target_path;
    g_target_path = nullptr;
    // The first event's load_venue deletes whatever the slots hold.
    delete venue_map;
    // Nulled because that later delete would otherwise free the same object twice.
    venue_map = nullptr;
    delete venue_shadows;
    venue_shadows = nullptr;
    delete sky_dome;
    sky_dome = nullptr;
    debug_log("End_Exterior");
}
