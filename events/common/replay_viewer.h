// The recorder and the replay viewer every event family shares: the frame
// counters and flags the recorder keeps, the seven-button bar under a
// replay (its pictures, its cursor, its camera cycle), the one rule that
// checks a frame record read from a file, and the venue a replay of an
// event may name. A family gives the viewer its hooks: how a record poses
// its models, what leaving does, and which camera mode the bar cycles.
#pragma once
#include <cstddef>
#include <cstdint>

class pack;

// ---- recorder and viewer state ----
extern int32_t g_live;           // 1 a live attempt or race, 0 the viewer runs
extern int32_t g_recording;      // the current attempt or race is recorded
extern int16_t cnt_frame;        // frame of the recorder and of the viewer
extern int16_t g_num_frames;     // frames recorded (or read from a file)
extern int32_t g_foul;           // the current attempt is a foul / the race had a false start
extern int32_t g_camera_locked;  // a camera key chose the camera of player one
extern char g_event_title[64];   // the event's title, the first part of a replay's title

// The camera modes of the viewer's cycle (index 0..3).
extern const int32_t k_viewer_cameras[4];

// The button under cursor x: 0..6 ((x - 156) / 46 truncated toward zero),
// or -1 (x 478..499 and outside the bar).
int viewer_button(int x);

struct replay_viewer_hooks {
    void (*apply)(int frame) = nullptr;  // record `frame` -> the models
    int (*leave)() = nullptr;            // button 6: 0 when the event left, 1 back to live play
    int32_t* camera_mode = nullptr;      // the mode button 5 cycles
    int capacity = 0;                    // frames the buffer holds
};

struct replay_viewer_t {
    int32_t cursor_x = 320, cursor_y = 444;
    int32_t playing = 0;     // 0 paused
    int32_t cam_index = 1;   // 0..3 in the camera cycle
    float cam_hold = 0;      // ms since the last camera change, at most 500
    int32_t blink_count = 0;
    int32_t mark_shown = 0;  // "r.bmp" in its blink
    int32_t from_file = 0;   // 1 a replay file, 0 the record just made
    int32_t open = 0;
    int32_t bar_bitmap = -1, pause_bitmap = -1, cursor_bitmap = -1, mark_bitmap = -1;
    int32_t bar_sprite = -1, pause_sprite = -1, cursor_sprite = -1, mark_sprite = -1;
    int32_t banner_item = -1;
    char banner_text[32] = {};
    replay_viewer_hooks hooks;
};
extern replay_viewer_t g_viewer;

// Opens the viewer at frame 0, paused: its pictures ("moviola.bmp",
// "Pause.bmp", "cursor.bmp", "r.bmp") are made now from the archive, so
// nothing removed before (a reaction clears every sprite) takes them away.
// A file starts on camera 1; the record keeps its camera and shows the
// banner "NUEVO RECORD MUNDIAL" (font 1, banner_flags).
void replay_viewer_open(pack* archive, const replay_viewer_hooks& hooks, bool from_file, int banner_flags);
// One frame of the viewer; 1 stays, 0 when the hook's leave left the event.
int replay_viewer_frame();
// The banner and the viewer's pictures removed and unloaded; every End of
// an event that may have opened the viewer calls it.
void replay_viewer_close();

// ---- frame records read from a file ----

// Positions, headings and frames beyond this are no pose of an event.
inline constexpr float kFarthestPose = 1.0e6f;
// The one policy for a float of a frame record: finite and within
// +-kFarthestPose; a record that holds another value refuses its file.
bool replay_value_sane(float v);
// Checks `count` records of record_bytes each with `accept` (which may also
// store the record); the first refused one is logged with `name`. False
// then.
bool replay_records_accepted(const uint8_t* data, int count, size_t record_bytes,
                             bool (*accept)(const uint8_t* record, int frame), const char* name);

// The venues a replay of `event` may name: the pool for the swimming
// events, the hall for weightlifting, the event's own range for the
// shooting events, a training ground or stadium (0..9) for every other.
bool replay_venue_fits(int event, int venue);
