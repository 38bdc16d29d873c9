// A race replay file as the sprint's Init reads it: the header and block
// checks, every frame record decoded and checked, and the athletes the race
// would open brought to ones that exist. Whatever is accepted plays: a
// frame count in 1..5000 and sound records.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "events/common/competition.h"
#include "events/common/game_state.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_replay.h"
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
        if (h.venue < 0 || h.venue >= kVenueCount) __builtin_trap();
        for (int f = 0; f < n; ++f) {
            const velocidad_frame& r = g_frames_velocidad[f];
            for (int i = 0; i < kRunners; ++i)
                if (r.row[i] < 0 || r.frame[i] < 0 || !std::isfinite(r.x[i]) || !std::isfinite(r.z[i]) ||
                    !std::isfinite(r.heading[i]))
                    __builtin_trap();
        }
        for (int i = 0; i < kRunners; ++i) competitor_athletes[i] = &MiVPartida.e[i].p[0];
        replay_check_athletes(n_play);
        for (int i = 0; i < kRunners; ++i)
            if (!safe_model_name(competitor_athletes[i]->model) || !safe_skin_name(competitor_athletes[i]->skin))
                __builtin_trap();
    }
    restore_state_after_replay();
    return 0;
}
