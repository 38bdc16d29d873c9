/*
 * Plays recorded frames back under a button bar and checks the records and venue of a replay.
 * Opening resets g_viewer and cnt_frame and clears g_live; replay_viewer_frame is then called once
 * per frame, and closing frees the pictures. Each call poses the models first and handles playback
 * and buttons afterwards, so a new cnt_frame is seen one call later. The event is reached only
 * through the hooks copied at opening, whose camera_mode pointer must stay valid while the viewer
 * runs. g_num_frames is only read here, so the recorder or file reader has to set it.
 */
#include "events/common/replay_viewer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/input/input.h"
#include "events/common/hud.h"

int32_t g_live = 1;
int32_t g_recording = 0;
int16_t cnt_frame = 0;
int16_t g_num_frames = 0;
int32_t g_foul = 0;
int32_t g_camera_locked = 0;
char g_event_title[64] = {};

const int32_t k_viewer_cameras[4] = {46, 1, 2, 47};
replay_viewer_t g_viewer;

// Button 1 starts at 202 and button 6 ends at 477 (321 / 46 = 6); 478 gives 7, which becomes -1.
// Without the first test, x from 111 to 140 would also truncate to button 0.
int viewer_button(int x) {
    if (x < 141 || x > 499) return -1;
    const int b = (x - 156) / 46;  // truncated toward zero: 141..155 is button 0 too
    return b >= 0 && b <= 6 ? b : -1;
}

void replay_viewer_open(pack* archive, const replay_viewer_hooks& hooks, bool from_file, int banner_flags) {
    replay_viewer_t& v = g_viewer;
    // Handles of an earlier opening are not touched: the End of its event has
    // freed them (replay_viewer_close, or every sprite and bitmap at once).
    v.hooks = hooks;
    v.open = 1;
    v.from_file = from_file ? 1 : 0;
    v.playing = 0;
    v.blink_count = 0;
    v.mark_shown = 0;
    v.cursor_x = 320;
    v.cursor_y = 444;
    v.banner_item = -1;
    v.bar_bitmap = v.pause_bitmap = v.cursor_bitmap = v.mark_bitmap = -1;
    v.bar_sprite = v.pause_sprite = v.cursor_sprite = v.mark_sprite = -1;
    g_live = 0;
    g_recording = 0;
    cnt_frame = 0;
    if (sys) {
        v.bar_bitmap = sys->load_bmp("moviola.bmp", archive, 0);
        v.pause_bitmap = sys->load_bmp("Pause.bmp", archive, 0);
        v.cursor_bitmap = sys->load_bmp("cursor.bmp", archive, 0);
        v.mark_bitmap = sys->load_bmp("r.bmp", archive, 0);
        if (v.bar_bitmap >= 0) v.bar_sprite = sys->add_sprite(v.bar_bitmap, 140, 408, 0);
        if (v.pause_bitmap >= 0) v.pause_sprite = sys->add_sprite(v.pause_bitmap, 257, 434, 0);
        if (v.cursor_bitmap >= 0) v.cursor_sprite = sys->add_sprite(v.cursor_bitmap, 320, 440, 0);
        if (v.mark_bitmap >= 0) {
            v.mark_sprite = sys->add_sprite(v.mark_bitmap, 0, 0, 0);
            show_picture(v.mark_sprite, 0);
        }
    }
    int32_t* mode = hooks.camera_mode;
    // Index 1 also stays when the event's camera is none of the four modes; the first press of
    // button 5 then goes to index 2.
    v.cam_index = 1;
    if (from_file) {
        if (mode) *mode = k_viewer_cameras[1];
    } else {
        for (int i = 0; i < 4; ++i)
            if (mode && k_viewer_cameras[i] == *mode) v.cam_index = i;
        std::snprintf(v.banner_text, sizeof v.banner_text, "NUEVO RECORD MUNDIAL");
        if (sys) v.banner_item = sys->add_text(292, 30, v.banner_text, 1, banner_flags);
    }
    debug_log("Visor de repeticion: %d imagenes%s", g_num_frames, from_file ? " (fichero)" : " (record)");
}

// Setting the handles back to -1 makes a second call harmless. g_live and g_recording are left as
// they are.
void replay_viewer_close() {
    replay_viewer_t& v = g_viewer;
    v.playing = 0;
    if (sys) {
        if (v.banner_item >= 0) sys->remove_text(v.banner_item);
        for (int32_t s : {v.bar_sprite, v.pause_sprite, v.cursor_sprite, v.mark_sprite})
            if (s >= 0) sys->remove_sprite(s);
        for (int32_t b : {v.bar_bitmap, v.pause_bitmap, v.cursor_bitmap, v.mark_bitmap})
            if (b >= 0) sys->unload_bmp(b);
    }
    v.banner_item = -1;
    v.bar_bitmap = v.pause_bitmap = v.cursor_bitmap = v.mark_bitmap = -1;
    v.bar_sprite = v.pause_sprite = v.cursor_sprite = v.mark_sprite = -1;
    v.open = 0;
}

int replay_viewer_frame() {
    replay_viewer_t& v = g_viewer;
    int cap = v.hooks.capacity > 0 ? v.hooks.capacity : 1;
    // The last frame that is both recorded and inside the buffer: 400 frames with a capacity of
    // 300 give 299, 120 frames give 119. With no frames it is 0, and the apply hook is still
    // called with 0.
    const int last = g_num_frames > 0 ? (g_num_frames > cap ? cap - 1 : g_num_frames - 1) : 0;
    if (cnt_frame < 0) cnt_frame = 0;
    if (cnt_frame > last) cnt_frame = static_cast<int16_t>(last);

    // 1. the models in the pose of the frame
    if (v.hooks.apply) v.hooks.apply(cnt_frame);

    // 2. the cursor (the picture's point is 4 below its top)
    if (g_input) {
        v.cursor_x += g_input->mouse_dx;
        v.cursor_y += g_input->mouse_dy;
    }
    // The horizontal limits are the range viewer_button accepts, so the cursor can't leave the bar
    // sideways.
    if (v.cursor_x < 141) v.cursor_x = 141;
    if (v.cursor_x > 499) v.cursor_x = 499;
    if (v.cursor_y < 408) v.cursor_y = 408;
    if (v.cursor_y > 479) v.cursor_y = 479;
    if (sys && v.cursor_sprite >= 0) sys->move_sprite(v.cursor_sprite, v.cursor_x, v.cursor_y - 4, -1);

    // 3. playing
    if (v.playing) {
        // At the last frame the counter stops but playing stays on, so the mark goes on blinking
        // until button 2 pauses.
        if (cnt_frame < last) ++cnt_frame;
        if (++v.blink_count >= 12) {
            v.blink_count = 0;
            v.mark_shown = !v.mark_shown;
            show_picture(v.mark_sprite, v.mark_shown);
        }
    }

    // 4. the camera button's hold
    v.cam_hold += static_cast<float>(g_frame_delta);
    // Written as a negated test so that a NaN also ends at 500 instead of blocking the camera
    // button.
    if (!(v.cam_hold <= 500)) v.cam_hold = 500;

    // 5. the buttons
    if (g_input && (g_input->mouse_buttons & 1)) {
        switch (viewer_button(v.cursor_x)) {
            case 0:
                // Buttons 0 and 4 don't wait for release, so holding them moves one frame per
                // call; 1 and 3 wait and step once per press. During playback the step above comes
                // first: button 0 cancels it and button 4 makes it two frames.
                if (cnt_frame > 0) --cnt_frame;
                break;
            case 1:
                if (cnt_frame > 0) --cnt_frame;
                g_input->wait_buttons_up();
                break;
            case 2:
                v.playing = !v.playing;
                show_picture(v.pause_sprite, v.playing ? 0 : 1);
                g_input->wait_buttons_up();
                break;
            case 3:
                if (cnt_frame < last) ++cnt_frame;
                g_input->wait_buttons_up();
                break;
            case 4:
                if (cnt_frame < last) ++cnt_frame;
                break;
            case 5:
                // Holding the button changes the camera again after each 500 ms, not on every
                // frame.
                if (v.cam_hold >= 500) {
                    v.cam_index = (v.cam_index + 1) % 4;
                    if (v.hooks.camera_mode) *v.hooks.camera_mode = k_viewer_cameras[v.cam_index];
                    v.cam_hold = 0;
                }
                break;
            case 6:
                debug_log("Visor de repeticion: salida en la imagen %d", cnt_frame);
                // Returns at once with the hook's answer, since leaving may have closed the
                // viewer. Without a hook the viewer stays open.
                return v.hooks.leave ? v.hooks.leave() : 1;
            default:
                break;
        }
    }
    return 1;
}

// The limits themselves are refused: 1.0e6 fails, 999999 passes.
bool replay_value_sane(float v) { return std::isfinite(v) && v > -kFarthestPose && v < kFarthestPose; }

// The records lie back to back, and data must hold count * record_bytes bytes. Checking stops at
// the first refusal, but an accept that stores records has by then stored the earlier ones. A null
// accept or a count of zero passes.
bool replay_records_accepted(const uint8_t* data, int count, size_t record_bytes,
                             bool (*accept)(const uint8_t* record, int frame), const char* name) {
    if (!accept) return true;
    for (int i = 0; i < count; ++i) {
        if (!accept(data + static_cast<size_t>(i) * record_bytes, i)) {
            debug_log("Repeticion %s: la imagen %d no es valida: rechazada", name ? name : "", i);
            return false;
        }
    }
    return true;
}

bool replay_venue_fits(int event, int venue) {
    if (event == 32) event = 15;  // the women's 3000 m
    if (event >= 19 && event <= 26) return venue == 10;
    if (event == 27) return venue == 11;
    // One venue per event: 28 needs 12, 29 needs 13 and 30 needs 14.
    if (event >= 28 && event <= 30) return venue == 12 + (event - 28);
    return venue >= 0 && venue <= 9;
}
