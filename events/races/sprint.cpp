// The sprints on the race skeleton: their row (archives, paths, clips and
// rules) and the entry points.
#include "events/races/sprint.h"

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "game/game_state.h"
#include "engine/net/network.h"
#include "engine/scene/complex2.h"
#include "events/common/event_launch.h"
#include "events/common/event_state.h"
#include "events/races/race_core.h"
#include "events/races/race_replay.h"

// Describes the sprints, events 0 to 2, as one row of data and hands the work to the race
// skeleton. register_sprint_module enters Initvelocidad in the event table; when it runs, it
// passes the row to race_module_init and then swaps the skeleton's loop and end for the sprint's
// own. From there the entry points forward to the race_module functions, which reach this race's
// state through the row's pointer to velocidad. The three-entry tables share one index, 0 for the
// 100 m up to 2 for the 400 m.
sprint_module velocidad;

// Slots fan out from the middle: in the 100 m slot 0 stands at z -4401.6, slot 1 at -4525.4 on one
// side and slot 2 at -4282.7 on the other. That race has one x for the whole line, while the other
// two stagger both coordinates.
const float start_blocks[3][2][kRunners] = {
    {{-7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f, -7755.078f},
     {-4401.615f, -4525.413f, -4282.740f, -4653.127f, -4160.109f, -4775.400f, -4037.073f, -4896.969f}},
    {{-6535.543f, -6905.351f, -6155.166f, -7268.012f, -5771.369f, -7622.550f, -5377.030f, -7974.846f},
     {3717.939f, 3745.504f, 3665.414f, 3739.505f, 3579.585f, 3712.012f, 3463.064f, 3680.593f}},
    {{4423.566f, 5078.206f, 3712.079f, 5642.426f, 2972.441f, 6133.147f, 2217.289f, 6528.363f},
     {-3783.387f, -3459.351f, -3990.879f, -3047.248f, -4081.883f, -2580.963f, -4034.710f, -2085.540f}},
};

namespace {

const char* const k_archives[3] = {"100m.dat", "200m.dat", "400m.dat"};
const char* const k_path_patterns[3] = {"cam100-%d.o3d", "cam200-%d.o3d", "cam400-%d.o3d"};
const char* const k_event_keys[3] = {"100M", "200M", "400M"};
const int k_start_camera[3] = {9, 11, 12};
const char* const k_clips[11] = {"estatico.o3d", "antesala.o3d", "correr.o3d", "llegada.o3d",
                                 "prep1.o3d",    "final1.o3d",   "final2.o3d", "final3.o3d",
                                 "finalv.o3d",   "finald.o3d",   "anda.o3d"};

// An index outside 0 to 2 falls back to the 100 m key, so the result is never null.
const char* event_key(int e) { return k_event_keys[e >= 0 && e < 3 ? e : 0]; }
int start_camera(int e) { return k_start_camera[e >= 0 && e < 3 ? e : 0]; }

// Reads the table directly, so the race index must be 0 to 2 and the slot below kRunners.
void slide_target(int slot, float* x, float* z) {
    const int e = race_event_index();
    *x = start_blocks[e][0][slot];
    *z = start_blocks[e][1][slot];
}

race_module make_row() {
    race_module m{};
    m.state = &velocidad;
    m.log_name = "velocidad";
    m.first_event = 0;
    m.event_count = 3;
    m.archives = k_archives;
    m.path_patterns = k_path_patterns;
    m.paths_by_lane = false;
    m.clips = k_clips;
    m.clip_count = 11;
    // The rows are positions in k_clips: 3 is llegada.o3d, 4 prep1.o3d, 8 finalv.o3d. Reordering
    // the clips means renumbering these.
    m.row_finish = 3;
    m.row_idle = 4;
    m.row_winner = 8;
    m.row_others = 9;
    m.row_walk = 10;
    m.row_reaction = 11;
    m.stride_offset = 1.0f;
    m.false_start_state = RS_FALSE_START;
    m.false_start_end = 0.0f;
    m.clock_with_rest = false;
    m.camera_f10 = true;
    m.uses_tutorial = true;
    m.career_scaling = true;
    m.tutorial_box = "VELOCIDAD";
    m.presentation_always = false;
    m.assistants_in_competition_only = false;
    m.extra_figures[0] = "variado1.o3d";
    m.extra_figures[1] = "variado2.o3d";
    m.bar_x_p1 = 602;
    m.bar_x_p2 = 17;
    m.codec = &velocidad_codec;
    m.tuning_key = event_key;
    m.title_key = event_key;
    m.start_camera = start_camera;
    m.slide_target = slide_target;
    m.save_replay = velocidad_SaveReplay;
    return m;
}

const race_module k_sprint_row = make_row();

}  // namespace

// Reads from velocidad.archive, so the archive must be in place before this is called.
void velocidad_LoadIni() {
    race_tuning t;
    t.event_key = event_key(race_event_index());
    race_load_tuning(velocidad.archive, t);
}

int Initvelocidad() {
    const int r = race_module_init(k_sprint_row);
    // The screen pointers are replaced only when the skeleton's own are found there. If the init
    // left some other screen in both, that choice stands.
    if (g_screen_end == race_module_end || g_screen_loop == race_module_loop) {
        if (network_game)
            g_screen_loop = g_network && g_network->host ? Loopvelocidad_server : Loopvelocidad_client;
        else
            g_screen_loop = Loopvelocidad;
        g_screen_end = Endvelocidad;
    }
    return r;
}

int Loopvelocidad() { return race_module_loop(); }
// The network loops are the race loop itself, which follows the machine's role.
int Loopvelocidad_server() { return Loopvelocidad(); }
int Loopvelocidad_client() { return Loopvelocidad(); }
void Endvelocidad() { race_module_end(); }
void velocidad_ResetRace() { race_module_reset(); }
void velocidad_UpdateRace() { race_module_update(); }
void velocidad_UpdateSpeeds() { race_module_update_speeds(); }

void register_sprint_module() {
    for (int e = 0; e <= 2; ++e) event_inits[e] = Initvelocidad;
}
