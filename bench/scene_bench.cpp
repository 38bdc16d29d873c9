// The 3D scene's per-frame work without the rasterizer: the stadium's cell
// walk, an athlete's pose and transform, and the scenery's load-time split.
#include <benchmark/benchmark.h>

#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "engine/scene/mapfile.h"
#include "engine/scene/pipeline.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "tools/kit/athlete.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/stadium.h"

namespace {

// Camera and pipeline for a benchmark, published through the engine's globals because the draw
// calls take no arguments. The camera is declared first since the pipeline is constructed with it.
// Only one may exist at a time: the destructor clears the globals whoever set them.
struct viewport {
    camera cam{640, 480};
    pipeline pipe{nullptr, 640, 480, cam};
    viewport() {
        g_camera1 = &cam;
        g_pipeline1 = &pipe;
        pipe.set_light(0.75f, 1.0f, -0.5f, 1, 1, 1);
        pipe.set_ambient(0.5f, 0.5f, 0.5f, 1.0f);
        cam.set_pos(2620.0f, 170.0f, -5200.0f);
        cam.look_at(1500.0f, 95.0f, -4420.0f, 1.0f);
        cam.update();
    }
    ~viewport() {
        g_camera1 = nullptr;
        g_pipeline1 = nullptr;
    }
};

// Times drawing alone; the map is generated and loaded before the loop.
void StadiumCellWalk(benchmark::State& state) {
    viewport v;
    map2d m("interior.map", kit::write_map_from_scene(stadium::interior(), 100), 100);
    for (auto _ : state) {
        // Moves on before every draw, so no two iterations share a frame number.
        ++g_frame_count;
        m.draw();
        benchmark::DoNotOptimize(m.faces_drawn);
    }
    // The count left by the last draw, reported beside the time.
    state.counters["faces"] = m.faces_drawn;
}
BENCHMARK(StadiumCellWalk);

void AthletePoseAndTransform(benchmark::State& state) {
    viewport v;
    complex2 c("alta.o3d", kit::write_o3d(athlete::model(0)), 138);
    animlib lib;
    const auto run = kit::write_o3d(athlete::run_cycle());
    lib.add_anim_data("correr.o3d", run.data(), run.size(), 1);
    c.set_animlib(&lib);
    c.set_anim(0, 0);
    c.set_position(1650, 0, stadium::lane_z(4));
    // A quarter turn, in radians.
    c.set_rotation(0, 1.5707964f, 0);
    for (auto _ : state) {
        ++g_frame_count;
        c.draw();
    }
}
BENCHMARK(AthletePoseAndTransform);

// The scene is generated once, but each iteration splits it into a fresh Data, so creating and
// freeing the cells is part of the time.
void StadiumCellSplit(benchmark::State& state) {
    const o3d::File scene = stadium::interior();
    for (auto _ : state) {
        mapfile::Data d;
        mapfile::build(scene, 100, kit::bake_game_light, d);
        benchmark::DoNotOptimize(d.cells.size());
    }
}
BENCHMARK(StadiumCellSplit)->Unit(benchmark::kMillisecond);

}  // namespace
