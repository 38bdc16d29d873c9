// A race replay file as the sprint's Init reads it: the header and block
// checks, every frame record decoded and checked, and the athletes the race
// would open brought to ones that exist. Whatever is accepted plays: a
// frame count in 1..5000, sound records, a venue of the race, and the
// block's floats within their bound. The same bytes go through the hurdles'
// and the pool's records too.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/competition.h"
#include "game/game_state.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/hurdles.h"
#include "events/races/race_replay.h"
#include "events/races/swimming.h"
#include "events/races/relays.h"
#include "platform/files.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Names in a file resolve inside an empty folder, never in the working one.
    const std::string dir = plat::make_temp_dir("fuzz");
    if (dir.empty()) return 1;
    plat::Directories d;
    d.game = d.user = d.media = dir;
    plat::set_directories(d);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    current_event = 0;
    game_mode = 7;
    n_play = 8;
    race_replay_use(&velocidad_codec);
    replay_header h{};
    if (race_replay_parse(data, size, "fuzz", &h)) {
        const int n = g_num_frames;
        if (n < 1 || n > kReplayFrames || cnt_frame != 0) __builtin_trap();
        if (h.venue < 0 || h.venue > 9) __builtin_trap();
        auto bounded = [](float v) { return std::isfinite(v) && std::fabs(v) <= kBlockFloatLimit; };
        for (int e = 0; e < kEventCount; ++e)
            if (!bounded(world_records_men[e]) || !bounded(olympic_records_men[e]) || !bounded(MiVPartida.best_marks[e]))
                __builtin_trap();
        for (const team_record& t : MiVPartida.e) {
            for (float v : t.results)
                if (!bounded(v)) __builtin_trap();
            for (const athlete_record& a : t.p)
                for (int i = 0; i < kStatCount; ++i)
                    if (!bounded(athlete_stat(a, i))) __builtin_trap();
        }
        for (int f = 0; f < n; ++f) {
            const velocidad_frame& r = g_frames_velocidad[f];
            for (int i = 0; i < kRunners; ++i)
                if (r.row[i] < 0 || r.frame[i] < 0 || !replay_value_sane(r.x[i]) || !replay_value_sane(r.z[i]) ||
                    !replay_value_sane(r.heading[i]))
                    __builtin_trap();
        }
        for (int i = 0; i < kRunners; ++i) competitor_athletes[i] = &MiVPartida.e[i].p[0];
        replay_check_athletes(n_play);
        for (int i = 0; i < kRunners; ++i)
            if (!safe_model_name(competitor_athletes[i]->model) || !safe_skin_name(competitor_athletes[i]->skin))
                __builtin_trap();
    }
    restore_state_after_replay();

    // The same bytes as a hurdles replay: 448-byte records whose hurdle
    // fields are a frame of 0 or more and a down flag of 0 or 1.
    current_event = 3;
    race_replay_use(&vallas_codec);
    if (race_replay_parse(data, size, "fuzz", &h)) {
        const int n = g_num_frames;
        if (n < 1 || n > kReplayFrames) __builtin_trap();
        for (int f = 0; f < n; ++f) {
            const vallas_frame& r = g_frames_vallas[f];
            for (int k = 0; k < kHurdles; ++k)
                for (int c = 0; c < kHurdleColumns; ++c)
                    if (r.hurdle_frame[k][c] < 0 || (r.hurdle_down[k][c] != 0 && r.hurdle_down[k][c] != 1))
                        __builtin_trap();
            for (int i = 0; i < kRunners; ++i)
                if (r.base.row[i] < 0 || !replay_value_sane(r.base.x[i])) __builtin_trap();
        }
    }
    restore_state_after_replay();

    // The same bytes as a pool replay: 1408-byte records whose splash films
    // keep a frame inside their lists, a shown flag of 0 or 1 and finite
    // positions and angles; the venue is the pool.
    current_event = 19;
    race_replay_use(&natacion_codec);
    if (race_replay_parse(data, size, "fuzz", &h)) {
        const int n = g_num_frames;
        if (n < 1 || n > kReplayFrames || h.venue != 10) __builtin_trap();
        for (int f = 0; f < n; ++f) {
            const natacion_frame& r = g_frames_natacion[f];
            for (int k = 0; k < kSwimFilms; ++k)
                for (int i = 0; i < kRunners; ++i) {
                    if (!(r.film_frame[k][i] >= 0.0f) || (r.film_visible[k][i] != 0 && r.film_visible[k][i] != 1))
                        __builtin_trap();
                    for (int c = 0; c < 3; ++c)
                        if (!std::isfinite(r.film_pos[k][i][c]) || !std::isfinite(r.film_angles[k][i][c])) __builtin_trap();
                }
            for (int i = 0; i < kRunners; ++i)
                if (r.base.row[i] < 0 || !replay_value_sane(r.base.x[i])) __builtin_trap();
        }
    }

    // As a 4x100 relay replay: 672-byte records of four legs a slot, every
    // row in the relay's clips, visibility 0 or 1, legs 0 to 3.
    current_event = 17;
    race_replay_use(&relevos_codec);
    if (race_replay_parse(data, size, "fuzz", &h)) {
        const int n = g_num_frames;
        if (n < 1 || n > kReplayFrames || h.venue < 0 || h.venue > 9) __builtin_trap();
        for (int f = 0; f < n; ++f) {
            const relevos_frame& r = g_frames_relevos[f];
            for (int i = 0; i < kRunners; ++i) {
                if (r.relay_leg[i] < 0 || r.relay_leg[i] >= kLegs) __builtin_trap();
                for (int l = 0; l < kLegs; ++l)
                    if (r.row[l][i] < 0 || r.row[l][i] > RR_REACTION || r.frame[l][i] < 0 ||
                        (r.visible[l][i] != 0 && r.visible[l][i] != 1) || !replay_value_sane(r.x[l][i]) ||
                        !replay_value_sane(r.z[l][i]) || !replay_value_sane(r.heading[l][i]))
                        __builtin_trap();
            }
        }
    }
    race_replay_use(&velocidad_codec);
    restore_state_after_replay();
    return 0;
}
