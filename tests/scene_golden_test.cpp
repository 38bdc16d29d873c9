// One frame of the 3D scene drawn headless on the software rasterizer and
// compared with its stored picture, bit for bit: the stadium from beside the
// finish line, with two athletes in mid-stride and their shadows; the jumps'
// runway and sand pit with the long jump's take-off board.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "engine/core/object3d.h"
#include "engine/files/pack.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/settings.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "tests/golden.h"
#include "tools/kit/stadium.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

class SceneGolden : public test::HeadlessEngine {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        g_force_rgb = 1;  // the software device: the same pixels everywhere
        make_sys(kWidth, kHeight);
        plat::Directories d = plat::directories();
        d.game = VELMORA_DATA_DIR;
        plat::set_directories(d);
        ASSERT_FALSE(plat::resolve_read("estadio.dat").empty()) << "the data set is built with the program";
    }
    void TearDown() override {
        g_force_rgb = 0;
        HeadlessEngine::TearDown();
    }
};

}  // namespace

TEST_F(SceneGolden, FinishLineWithTwoRunners) {
    // the start-up's light, ambient and fog
    sys->set_clear_color(0x9090B0);
    sys->set_ambient(0.5f, 0.5f, 0.5f, 1.0f);
    sys->set_light(0.75f, 1.0f, -0.5f, 1.0f, 1.0f, 1.0f);
    sys->set_fog(10000.0f, 80000.0f, 0xC0C0C0);

    // the venue, as a race loads it
    auto venue = std::make_unique<pack>("estadio.dat");
    complex2 dome("cupula.o3d", venue.get(), 9);
    dome.set_flag(MESH_NO_ZBUFFER);
    map2d scenery("interior.map", venue.get(), 100);
    map2d shadow_layer("sombras.map", venue.get(), 100);
    shadow_layer.set_flag(MESH_NO_ZBUFFER);
    venue.reset();

    pack race("100m.dat");
    animlib lib;
    for (const char* clip : {"estatico.o3d", "correr.o3d"}) ASSERT_GE(lib.add_anim(clip, &race, 1), 0) << clip;
    pack body("models\\hombre1.dat");
    struct runner {
        std::unique_ptr<complex2> shadow, model;
    };
    runner runners[2];
    const float lane_x[2] = {1650.0f, 1480.0f};
    const int lanes[2] = {4, 5};
    const float frames[2] = {5.0f, 15.0f};  // opposite legs forward
    for (int i = 0; i < 2; ++i) {
        runner& r = runners[i];
        r.shadow = std::make_unique<complex2>("baja.o3d", &body, 129);
        r.shadow->set_flag(MESH_SHADOW);
        r.model = std::make_unique<complex2>("alta.o3d", &body, 138);
        r.model->add("media.o3d", &body, 138, 1500);
        r.model->add("baja.o3d", &body, 138, 3000);
        r.model->add("rebaja.o3d", &body, 138, 6000);
        for (complex2* c : {r.model.get(), r.shadow.get()}) {
            c->set_animlib(&lib);
            c->set_anim(1, 0);
            c->set_frame(frames[i]);
            c->set_speed(0);
            c->set_position(lane_x[i], 0, stadium::lane_z(lanes[i]));
            c->set_rotation(0, 1.5707964f, 0);
        }
    }

    // the camera beside the finish line, on the apron, looking back down the straight
    g_camera1->set_pos(2620.0f, 170.0f, -5200.0f);
    g_camera1->look_at(1500.0f, 95.0f, -4420.0f, 1.0f);
    g_camera1->update();
    dome.set_position(g_camera1->x, g_camera1->y, g_camera1->z);

    // one frame of the main loop's drawing
    renderer* rend = sys->get_renderer();
    plat::Surface* target = rend->back_buffer();
    target->fill(plat::rgb_to_pixel(0x9090B0, target->format()));
    rend->clear_zbuffer();
    ASSERT_TRUE(rend->begin_scene());
    int drawn = 0;
    for (object3d* o = sys->head; o && drawn < 64; o = o->next, ++drawn) o->draw();
    EXPECT_EQ(drawn, 7);  // dome, scenery, shadow layer, two runners with their shadows
    g_pipeline1->flush();
    rend->end_scene();
    EXPECT_GT(scenery.faces_drawn, 100);
    EXPECT_GT(rend->faces_added, 2000);  // the runners and the sky too

    EXPECT_TRUE(test::matches_golden("scene/finish_line", *target));
}

TEST_F(SceneGolden, RunwayAndPitOfTheJumps) {
    sys->set_clear_color(0x9090B0);
    sys->set_ambient(0.5f, 0.5f, 0.5f, 1.0f);
    sys->set_light(0.75f, 1.0f, -0.5f, 1.0f, 1.0f, 1.0f);
    sys->set_fog(10000.0f, 80000.0f, 0xC0C0C0);

    // the training ground, as the long jump loads it, and its board
    auto venue = std::make_unique<pack>("eentrena.dat");
    complex2 dome("cupula.o3d", venue.get(), 9);
    dome.set_flag(MESH_NO_ZBUFFER);
    map2d scenery("interior.map", venue.get(), 100);
    map2d shadow_layer("sombras.map", venue.get(), 100);
    shadow_layer.set_flag(MESH_NO_ZBUFFER);
    venue.reset();
    pack event("longjump.dat");
    complex2 board("liston.o3d", &event, 10);
    board.set_position(2014.0f, 1.0f, -5495.438f);

    // from the stand's side beyond the pit, looking back up the runway
    g_camera1->set_pos(2900.0f, 400.0f, -6000.0f);
    g_camera1->look_at(1800.0f, 0.0f, -5495.0f, 1.0f);
    g_camera1->update();
    dome.set_position(g_camera1->x, g_camera1->y, g_camera1->z);

    renderer* rend = sys->get_renderer();
    plat::Surface* target = rend->back_buffer();
    target->fill(plat::rgb_to_pixel(0x9090B0, target->format()));
    rend->clear_zbuffer();
    ASSERT_TRUE(rend->begin_scene());
    int drawn = 0;
    for (object3d* o = sys->head; o && drawn < 64; o = o->next, ++drawn) o->draw();
    EXPECT_EQ(drawn, 4);  // dome, scenery, shadow layer, board
    g_pipeline1->flush();
    rend->end_scene();
    EXPECT_TRUE(test::matches_golden("scene/runway_pit", *target));
}
