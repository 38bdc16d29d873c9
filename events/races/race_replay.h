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

#include "events/common/replay_viewer.h"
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
// ("%02d.%02d" under a minute, else "%02d:%02d.%02d"; always the latter
// with `minutes`); cut to 51 characters.
void race_replay_title(char* out, size_t size, bool minutes = false);
// Writes g_num_frames records of the codec in use as a new replay file.
// Returns its number, or -1 when nothing was written.
int race_replay_save(bool title_minutes = false);
void velocidad_SaveReplay();

// Reads replay `replay_number` into the codec's records: g_num_frames and
// cnt_frame set, g_estadio from the header. False (logged) when the file is
// missing, short, of another event, has no frame, names a venue the event
// is not held at, or a record is refused.
bool race_replay_load(replay_header* header);
// The same on a whole file in memory (`name` for the log).
bool race_replay_parse(const uint8_t* data, size_t size, const char* name, replay_header* header);
// ---- viewer ----

// The shared viewer (replay_viewer.h) on the race: the codec poses the
// runners, button 5 cycles camera 1's mode, button 6 leaves through
// RetornaPrueba (the record race back to live play first). A file plays
// with camera mode 1; the record race keeps its camera and shows the banner.
void race_viewer_open(pack* archive, bool from_file);
// One frame of the viewer, then camera 1 on the slot cam1_target; 1 stays,
// 0 after RetornaPrueba.
int race_viewer_frame();
