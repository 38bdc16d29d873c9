/*
 * Carries the runners' poses from the live race into per-frame records, from there to a replay
 * file, and back onto the bodies. The frame layout belongs to the codec in g_codec: saving,
 * loading and the viewer all take their record size and functions from it, so race_replay_use has
 * to select the right one first. The sprint's codec stores poses in g_frames_velocidad; saving
 * encodes that table, and a file's records decode into it. The viewer then plays frames through
 * the same codec, while race_viewer_frame places the camera.
 */
#include "events/races/race_replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "events/common/le_fields.h"
#include "game/competition.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/replay_file.h"
#include "events/common/replay_viewer.h"
#include "events/common/venue.h"
#include "events/races/race_core.h"
#include "game/athlete_db.h"
#include "platform/files.h"

// One entry per frame, shared by recording, playing, saving and loading with the sprint's codec.
// Recording fills the first slots() runners of an entry and leaves the rest as they were.
velocidad_frame g_frames_velocidad[kReplayFrames];

namespace {

// Never null, since race_replay_use turns a null into the sprint's codec; the users below
// therefore call through it without a test.
const race_replay_codec* g_codec = &velocidad_codec;

bool sane(float v) { return replay_value_sane(v); }

using le_fields::get16;
using le_fields::getf;
using le_fields::le32;
using le_fields::put16;
using le_fields::putf;

// Holds n_play within 0 to kRunners, so the pose loops cannot run past the per-runner arrays, and
// a negative count loops over nobody.
int slots() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }

// ---- the sprint's codec ----

void velocidad_record(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    velocidad_frame& f = g_frames_velocidad[frame];
    for (int i = 0; i < slots(); ++i) race_pose_store(i, &f.row[i], &f.frame[i], &f.x[i], &f.z[i], &f.heading[i]);
}

void velocidad_play(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const velocidad_frame& f = g_frames_velocidad[frame];
    for (int i = 0; i < slots(); ++i) race_pose_apply(i, f.row[i], f.frame[i], f.x[i], f.z[i], f.heading[i]);
}

// A frame outside the table writes nothing, leaving the caller's bytes as they were;
// race_replay_save passes a zeroed buffer.
void velocidad_encode(int frame, uint8_t* out) {
    if (frame < 0 || frame >= kReplayFrames) return;
    race_base_encode(g_frames_velocidad[frame], out);
}

bool velocidad_decode(const uint8_t* in, int frame) {
    if (frame < 0 || frame >= kReplayFrames) return false;
    return race_base_decode(in, g_frames_velocidad[frame]);
}

// Button 6: the record race goes back to live play before the event
// leaves; a file just leaves.
int race_viewer_leave() {
    if (!g_viewer.from_file) {
        g_live = 1;
        replay_viewer_close();
    }
    RetornaPrueba();
    return 0;
}

}  // namespace

// The record size must equal what race_base_encode writes: two 16-bit values and three floats for
// each of the kRunners slots, used or not.
const race_replay_codec velocidad_codec = {static_cast<int32_t>(kVelocidadFrameBytes), velocidad_record,
                                           velocidad_play, velocidad_encode, velocidad_decode};

void race_replay_use(const race_replay_codec* codec) { g_codec = codec ? codec : &velocidad_codec; }
const race_replay_codec* race_replay_codec_in_use() { return g_codec; }

// ---------------------------------------------------------------- poses

void race_pose_store(int slot, int16_t* row, int16_t* frame, float* x, float* z, float* heading) {
    const complex2* b = slot >= 0 && slot < kRunners ? race_state.runner_body[slot] : nullptr;
    if (!b) {
        *row = *frame = 0;
        *x = *z = *heading = 0;
        return;
    }
    *row = static_cast<int16_t>(b->current_anim);
    *frame = static_cast<int16_t>(b->frame);
    *x = b->x;
    *z = b->z;
    *heading = b->angle_y;
}

// Only x, z and the heading are recorded; height and the other two angles stay as the body and the
// shadow have them. The row is set before the frame because the frame number counts within that
// row.
void race_pose_apply(int slot, int row, int frame, float x, float z, float heading) {
    if (slot < 0 || slot >= kRunners) return;
    for (complex2* m : {race_state.runner_body[slot], race_state.runner_shadow[slot]}) {
        if (!m) continue;
        m->set_anim(row, 0);
        m->set_frame(static_cast<float>(frame));
        m->set_speed(0);  // the records drive the animation
        m->set_position(x, m->y, z);
        m->set_rotation(m->angle_x, heading, m->angle_z);
    }
}

// The layout goes field by field, not runner by runner: all rows, then all frames, x, z and
// headings. Slots from n_play up are written as zero, so what an earlier race left in the table
// does not reach the file.
void race_base_encode(const velocidad_frame& f, uint8_t* out) {
    const int n = slots();
    uint8_t* p = out;
    for (int i = 0; i < kRunners; ++i) put16(p, i < n ? f.row[i] : 0);
    for (int i = 0; i < kRunners; ++i) put16(p, i < n ? f.frame[i] : 0);
    for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.x[i] : 0.0f);
    for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.z[i] : 0.0f);
    for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.heading[i] : 0.0f);
}

// Reads the fields in the order race_base_encode writes them. The result is built in a local and
// copied at the end, so one negative row or frame, or one value that fails the check, rejects the
// record and leaves `f` untouched.
bool race_base_decode(const uint8_t* in, velocidad_frame& f) {
    velocidad_frame g{};
    const uint8_t* p = in;
    for (int16_t& v : g.row) v = get16(p);
    for (int16_t& v : g.frame) v = get16(p);
    for (float& v : g.x) v = getf(p);
    for (float& v : g.z) v = getf(p);
    for (float& v : g.heading) v = getf(p);
    for (int i = 0; i < kRunners; ++i) {
        if (g.row[i] < 0 || g.frame[i] < 0 || !sane(g.x[i]) || !sane(g.z[i]) || !sane(g.heading[i])) return false;
    }
    f = g;
    return true;
}

// ---------------------------------------------------------------- files

void race_replay_title(char* out, size_t size, bool minutes) {
    if (!out || size == 0) return;
    const int p = pla_one >= 0 && pla_one < kRunners ? pla_one : 0;
    const race_state_t& r = race_state;
    char time[24];
    if (r.runner_time_min[p] == 0 && !minutes)
        std::snprintf(time, sizeof time, "%02d.%02d", r.runner_time_sec[p], r.runner_time_cs[p]);
    else
        std::snprintf(time, sizeof time, "%02d:%02d.%02d", r.runner_time_min[p], r.runner_time_sec[p],
                      r.runner_time_cs[p]);
    // One byte longer than the name field, so a name that fills it still ends in a zero.
    char team[sizeof MiVPartida.e[0].name + 1] = {};
    std::memcpy(team, MiVPartida.e[p].name, sizeof MiVPartida.e[p].name);
    char whole[160];
    std::snprintf(whole, sizeof whole, "%.63s/%s/%s", g_event_title, team, time);
    size_t cut = std::strlen(whole);
    // The cut obeys both the title limit of the file and the caller's buffer, keeping one byte for
    // the terminator.
    if (cut > static_cast<size_t>(kReplayTitleChars)) cut = kReplayTitleChars;
    if (cut > size - 1) cut = size - 1;
    std::memcpy(out, whole, cut);
    out[cut] = '\0';
}

// Encodes the recorded frames, at most kReplayFrames, into one block and returns the number
// write_replay gave the file, or its negative value on failure.
int race_replay_save(bool title_minutes) {
    const race_replay_codec* c = g_codec;
    int n = g_num_frames;
    if (n < 0) n = 0;
    if (n > kReplayFrames) n = kReplayFrames;
    std::vector<uint8_t> frames(static_cast<size_t>(n) * static_cast<size_t>(c->record_bytes));
    for (int i = 0; i < n; ++i) c->encode(i, frames.data() + static_cast<size_t>(i) * c->record_bytes);
    char title[kReplayTitleChars + 1];
    race_replay_title(title, sizeof title, title_minutes);
    const int number = write_replay(title, current_event, g_estadio, frames.data(), n, c->record_bytes);
    if (number < 0)
        debug_log("La repeticion no se ha guardado");
    else
        debug_log("Repeticion %05d guardada: %d imagenes", number, n);
    return number;
}

void velocidad_SaveReplay() {
    // Selected here because g_codec may still hold another race's codec, whose record size and
    // table would not match.
    race_replay_use(&velocidad_codec);
    race_replay_save();
}

// The codec must already be the one for current_event. On failure `header` is left as it was.
bool race_replay_load(replay_header* header) {
    char name[32];
    replay_name(replay_number, name, sizeof name);
    std::vector<uint8_t> data;
    if (!plat::read_file(name, data)) {
        debug_log("Repeticion %s rechazada: no se puede abrir", name);
        return false;
    }
    return race_replay_parse(data.data(), data.size(), name, header);
}

// The cheap tests of size, event, frame count and venue come first, then the records, and last the
// competition block. `header` is filled only on success.
bool race_replay_parse(const uint8_t* data, size_t size, const char* name, replay_header* header) {
    const race_replay_codec* c = g_codec;
    if (!name) name = "";
    // Everything is checked before the file's competition replaces the game's.
    if (!data || size < kReplayFramesOffset) {
        debug_log("Repeticion %s rechazada: %zu bytes, corta para cabecera y bloque", name, size);
        return false;
    }
    // Three little-endian values follow one another here: the event at byte 52, the number of
    // frames at 56 and the venue at 60.
    const uint8_t* p = data + 52;
    const int32_t event = static_cast<int32_t>(le32(p));
    const int32_t declared = static_cast<int32_t>(le32(p + 4));
    if (event != current_event) {
        debug_log("Repeticion %s de la prueba %d, no de la %d: rechazada", name, event, current_event);
        return false;
    }
    // The smallest of the declared count, the table's capacity and the whole records present wins.
    // With records of 100 bytes, 1050 bytes after the offset hold 10, so a header declaring 500
    // frames plays 10.
    const size_t available = (size - kReplayFramesOffset) / static_cast<size_t>(c->record_bytes);
    int count = declared < 0 ? 0 : declared;
    if (count > kReplayFrames) count = kReplayFrames;
    if (static_cast<size_t>(count) > available) count = static_cast<int>(available);
    if (count <= 0) {
        debug_log("Repeticion %s sin imagenes (%d en la cabecera): rechazada", name, declared);
        return false;
    }
    const int32_t venue = static_cast<int32_t>(le32(p + 8));
    if (!replay_venue_fits(event, venue)) {
        debug_log("Repeticion %s en el estadio %d, que no es de la prueba %d: rechazada", name, venue, event);
        return false;
    }
    // With the sprint's codec each successful decode also stores its frame in g_frames_velocidad,
    // so checking the records loads them too.
    if (!replay_records_accepted(data + kReplayFramesOffset, count, static_cast<size_t>(c->record_bytes), c->decode,
                                 name))
        return false;
    // Must come before parse_replay, which overwrites the competition that is being kept.
    if (game_mode == 7) keep_state_before_replay();
    replay_header h{};
    if (!parse_replay(data, size, c->record_bytes, kReplayFrames, &h, nullptr)) {
        debug_log("Repeticion %s rechazada: el bloque de competicion no se lee", name);
        return false;
    }
    g_num_frames = static_cast<int16_t>(count);
    cnt_frame = 0;
    g_estadio = h.venue;
    debug_log("Repeticion %s: prueba %d, %d imagenes, estadio %d", name, event, count, h.venue);
    if (header) *header = h;
    return true;
}

// ---------------------------------------------------------------- viewer

void race_viewer_open(pack* archive, bool from_file) {
    replay_viewer_hooks hooks;
    // Looks up g_codec at each call rather than when the viewer opens, so the codec has to stay
    // selected while the viewer runs.
    hooks.apply = [](int frame) { g_codec->play(frame); };
    hooks.leave = race_viewer_leave;
    // The viewer gets the address of the same mode that race_viewer_frame reads to place the
    // camera.
    hooks.camera_mode = &race_state.cam1_mode;
    hooks.capacity = kReplayFrames;
    replay_viewer_open(archive, hooks, from_file, 8);
}

// Returns 0 once the viewer has ended, before any body is used. Otherwise camera 1 is placed after
// the viewer's step, so a mode changed in that step counts in the same frame; a target outside the
// slots falls back to slot 0.
int race_viewer_frame() {
    if (!replay_viewer_frame()) return 0;
    race_state_t& r = race_state;
    const int t = r.cam1_target >= 0 && r.cam1_target < kRunners ? r.cam1_target : 0;
    place_camera(g_camera1, r.cam1_mode, r.runner_body[t]);
    return 1;
}
