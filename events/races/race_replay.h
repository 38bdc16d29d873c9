// Race replays for every race module: the recorder that keeps one record per
// frame from the start to the last arrival, the replay file of a won race,
// the reading of such a file when a race starts in replay mode, and the
// viewer (the control bar under a replay). A module gives its frame record
// as a codec: how it stores the runners, poses them again, and writes and
// reads one record in the file. The sprint's record is the base one; the
// hurdles, distance, relay and swimming records add to it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "events/races/race_state.h"

class pack;
struct replay_header;

inline constexpr int kReplayFrames = 5000;     // records kept at most
inline constexpr int kReplayLastFrame = kReplayFrames - 1;

struct race_replay_codec {
    int32_t record_bytes;                          // one record in the file
    void (*record)(int frame);                     // the runners now -> record `frame`
    void (*play)(int frame);                       // record `frame` -> the runners
    void (*encode)(int frame, uint8_t* out);       // record -> record_bytes, little-endian
    bool (*decode)(const uint8_t* in, int frame);  // record_bytes -> record; false refuses the file
};

// The codec of the running race module (its Init sets it).
void race_replay_use(const race_replay_codec* codec);
const race_replay_codec* race_replay_codec_in_use();

// ---- the sprint's record: 128 bytes, every array by runner slot ----

struct velocidad_frame {
    int16_t row[kRunners];    // animation row of the body
    int16_t frame[kRunners];  // animation frame, truncated
    float x[kRunners];
    float z[kRunners];
    float heading[kRunners];  // the body's y angle
};
static_assert(sizeof(velocidad_frame) == 128, "the sprint's frame record is 128 bytes");
inline constexpr size_t kVelocidadFrameBytes = 128;

extern velocidad_frame g_frames_velocidad[kReplayFrames];
extern const race_replay_codec velocidad_codec;

// The base pose of a slot (row, truncated frame, x, z, heading) into and out
// of a record; the pose keeps the runner's own height. The base record in
// the file: the same fields, slots >= n_play written as zero.
void race_pose_store(int slot, int16_t* row, int16_t* frame, float* x, float* z, float* heading);
void race_pose_apply(int slot, int row, int frame, float x, float z, float heading);
void race_base_encode(const velocidad_frame& f, uint8_t* out);
bool race_base_decode(const uint8_t* in, velocidad_frame& f);

// ---- files ----

// "%s/%s/%s": the event title, the player's team name and player 1's time
// ("%02d.%02d" under a minute, else "%02d:%02d.%02d"); cut to 51 characters.
void race_replay_title(char* out, size_t size);
// Writes g_num_frames records of the codec in use as a new replay file.
// Returns its number, or -1 when nothing was written.
int race_replay_save();
void velocidad_SaveReplay();

// Reads replay `replay_number` into the codec's records: g_num_frames and
// cnt_frame set, g_estadio from the header. False (logged) when the file is
// missing, short, has no frame, or a record is refused.
bool race_replay_load(replay_header* header);
// The same on a whole file in memory (`name` for the log).
bool race_replay_parse(const uint8_t* data, size_t size, const char* name, replay_header* header);
// Every athlete a replay's race will open exists: a model archive (or its
// loose folder) with the body levels, and a skin member of the skins
// archive; a missing one takes the sex's first model or the country's first
// skin (logged). Returns the number of athletes changed.
int race_replay_check_athletes();

// ---- viewer ----

struct race_viewer_t {
    int32_t viewer_cursor_x = 320, viewer_cursor_y = 444;
    int32_t viewer_playing = 0;    // 0 paused
    int32_t viewer_cam_index = 1;  // 0..3 in the camera cycle
    float viewer_cam_hold = 0;     // ms since the last camera change, at most 500
    int32_t viewer_blink_count = 0;
    int32_t from_file = 0;         // 1 a replay file, 0 the record race just run
    int32_t mark_shown = 0;        // "r.bmp" in its blink
    int32_t bar_bitmap = -1, pause_bitmap = -1, cursor_bitmap = -1, mark_bitmap = -1;
    int32_t bar_sprite = -1, pause_sprite = -1, cursor_sprite = -1, mark_sprite = -1;
    int32_t banner_item = -1;
    char banner_text[32] = {};
};
extern race_viewer_t race_viewer;

// The camera modes of the viewer's cycle by viewer_cam_index.
extern const int32_t k_viewer_cameras[4];

// Opens the viewer at frame 0, paused, on the archive's pictures. A file
// plays with camera mode 1; the record race keeps its camera and shows the
// banner.
void race_viewer_open(pack* archive, bool from_file);
// One frame of the viewer; 1 stays, 0 after RetornaPrueba.
int race_viewer_frame();
// The button under cursor x: 0..6, or -1 (x 478..499 and outside the bar).
int race_viewer_button(int x);
