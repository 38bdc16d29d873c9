// The pool's replay record: the sprint's base pose of every swimmer and the
// state of its five splash films (frame, visibility, position, angles), so
// a saved race plays back with every splash as it was.
#include <cstring>

#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "events/common/le_fields.h"
#include "events/common/replay_file.h"
#include "events/races/race_replay.h"
#include "events/races/swimming.h"
#include "game/game_state.h"

// One record for each replay frame: record fills a slot from the running race, decode fills one
// from a file, and play and encode read it back.
natacion_frame g_frames_natacion[kReplayFrames];

namespace {

using le_fields::get16;
using le_fields::get32;
using le_fields::getf;
using le_fields::put16;
using le_fields::put32;
using le_fields::putf;

// Keeps n_play within 0 to kRunners, since the per-swimmer arrays have exactly kRunners slots.
int slots() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }

// The order of k is shared with the record's arrays and k_film_frames, so a change here has to be
// made there too. The result can be null, and callers check for it.
Bitmap3d* film(int k, int i) {
    switch (k) {
        case 0: return natacion.dive_splash[i];
        case 1: return natacion.wake[i];
        case 2: return natacion.foam[i];
        case 3: return natacion.turn_splash[i];
        default: return natacion.finish_splash[i];
    }
}

// Frames in each film's list: dive, wake, foam, turn, finish.
const float k_film_frames[kSwimFilms] = {16, 16, 20, 26, 36};

// A swimmer without a film gets zeros, values that decode accepts. Slots from the swimmer count
// upwards are not written here; encode puts zeros in their place.
void record(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    natacion_frame& f = g_frames_natacion[frame];
    for (int i = 0; i < slots(); ++i) {
        race_pose_store(i, &f.base.row[i], &f.base.frame[i], &f.base.x[i], &f.base.z[i], &f.base.heading[i]);
        for (int k = 0; k < kSwimFilms; ++k) {
            const Bitmap3d* b = film(k, i);
            f.film_frame[k][i] = b ? b->frame : 0.0f;
            // Stored strictly as 0 or 1, because decode refuses other values.
            f.film_visible[k][i] = b ? (b->visible ? 1 : 0) : 0;
            f.film_pos[k][i][0] = b ? b->x : 0.0f;
            f.film_pos[k][i][1] = b ? b->y : 0.0f;
            f.film_pos[k][i][2] = b ? b->z : 0.0f;
            f.film_angles[k][i][0] = b ? b->angle_x : 0.0f;
            f.film_angles[k][i][1] = b ? b->angle_y : 0.0f;
            f.film_angles[k][i][2] = b ? b->angle_z : 0.0f;
        }
    }
}

// Puts the stored poses and films back on the live objects; a frame outside the replay changes
// nothing.
void play(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const natacion_frame& f = g_frames_natacion[frame];
    for (int i = 0; i < slots(); ++i) {
        race_pose_apply(i, f.base.row[i], f.base.frame[i], f.base.x[i], f.base.z[i], f.base.heading[i]);
        // The stored pose has x and z but no height, so body and shadow are set to 0 here.
        for (complex2* m : {race_state.runner_body[i], race_state.runner_shadow[i]})
            if (m) m->y = 0;
        for (int k = 0; k < kSwimFilms; ++k) {
            Bitmap3d* b = film(k, i);
            if (!b) continue;
            b->set_frame(f.film_frame[k][i]);
            // With speed 0 the film stays on the recorded frame instead of running on by itself.
            b->set_speed(0);
            b->set_visible(f.film_visible[k][i]);
            b->set_position(f.film_pos[k][i][0], f.film_pos[k][i][1], f.film_pos[k][i][2]);
            if (k != 0) b->angle_z = f.film_angles[k][i][2];  // the entry splash faces the camera
        }
    }
}

// Expects room for kNatacionFrameBytes at out. Every array is written for all kRunners slots, the
// empty ones as zeros, so the layout doesn't depend on the number of swimmers.
void encode(int frame, uint8_t* out) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const natacion_frame& f = g_frames_natacion[frame];
    race_base_encode(f.base, out);
    const int n = slots();
    uint8_t* p = out + kVelocidadFrameBytes;
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.film_frame[k][i] : 0.0f);
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i) put32(p, i < n ? f.film_visible[k][i] : 0);
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i)
            for (int c = 0; c < 3; ++c) putf(p, i < n ? f.film_pos[k][i][c] : 0.0f);
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i)
            for (int c = 0; c < 3; ++c) putf(p, i < n ? f.film_angles[k][i][c] : 0.0f);
}

// Reads the fields in the order encode writes them. Everything goes into a local record first, so
// a refused value leaves the stored frame as it was.
bool decode(const uint8_t* in, int frame) {
    if (frame < 0 || frame >= kReplayFrames) return false;
    natacion_frame g{};
    if (!race_base_decode(in, g.base)) return false;
    const uint8_t* p = in + kVelocidadFrameBytes;
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i) {
            const float v = getf(p);
            // The upper bound is exclusive: a dive film has 16 frames, so 15.5 passes and 16.0 is
            // refused.
            if (!replay_value_sane(v) || v < 0.0f || v >= k_film_frames[k]) return false;
            g.film_frame[k][i] = v;
        }
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i) {
            const int32_t v = get32(p);
            if (v != 0 && v != 1) return false;
            g.film_visible[k][i] = v;
        }
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i)
            for (int c = 0; c < 3; ++c) {
                const float v = getf(p);
                if (!replay_value_sane(v)) return false;
                g.film_pos[k][i][c] = v;
            }
    for (int k = 0; k < kSwimFilms; ++k)
        for (int i = 0; i < kRunners; ++i)
            for (int c = 0; c < 3; ++c) {
                const float v = getf(p);
                if (!replay_value_sane(v)) return false;
                g.film_angles[k][i][c] = v;
            }
    g_frames_natacion[frame] = g;
    return true;
}

}  // namespace

const race_replay_codec natacion_codec = {static_cast<int32_t>(kNatacionFrameBytes), record, play, encode, decode};

// The codec has to be chosen first, as the save call itself is not told which record to use.
void natacion_SaveReplay() {
    race_replay_use(&natacion_codec);
    race_replay_save(true);
}
