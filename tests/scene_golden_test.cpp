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
        // the start-up's light, ambient and fog
        sys->set_clear_color(0x9090B0);
        sys->set_ambient(0.5f, 0.5f, 0.5f, 1.0f);
        sys->set_light(0.75f, 1.0f, -0.5f, 1.0f, 1.0f, 1.0f);
        sys->set_fog(10000.0f, 80000.0f, 0xC0C0C0);
    }
    void TearDown() override {
        g_force_rgb = 0;
        HeadlessEngine::TearDown();
    }

    // A venue as the events load it: sky dome, scenery and shadow layer.
    struct venue_scene {
        std::unique_ptr<complex2> dome;
        std::unique_ptr<map2d> scenery, shadow_layer;
        explicit venue_scene(const char* archive) {
            auto venue = std::make_unique<pack>(archive);
            dome = std::make_unique<complex2>("cupula.o3d", venue.get(), 9);
            dome->set_flag(MESH_NO_ZBUFFER);
            scenery = std::make_unique<map2d>("interior.map", venue.get(), 100);
            shadow_layer = std::make_unique<map2d>("sombras.map", venue.get(), 100);
            shadow_layer->set_flag(MESH_NO_ZBUFFER);
        }
        // The camera at from, turned to at; the dome round it.
        void aim(float x, float y, float z, float ax, float ay, float az) {
            g_camera1->set_pos(x, y, z);
            g_camera1->look_at(ax, ay, az, 1.0f);
            g_camera1->update();
            dome->set_position(g_camera1->x, g_camera1->y, g_camera1->z);
        }
    };

    // One frame of the main loop's drawing; the number of objects drawn.
    int draw_frame() {
        renderer* rend = sys->get_renderer();
        plat::Surface* target = rend->back_buffer();
        target->fill(plat::rgb_to_pixel(0x9090B0, target->format()));
        rend->clear_zbuffer();
        if (!rend->begin_scene()) return -1;
        int drawn = 0;
        for (object3d* o = sys->head; o && drawn < 64; o = o->next, ++drawn) o->draw();
        g_pipeline1->flush();
        rend->end_scene();
        return drawn;
    }
    plat::Surface& picture() { return *sys->get_renderer()->back_buffer(); }
};

}  // namespace

TEST_F(SceneGolden, FinishLineWithTwoRunners) {
    venue_scene venue("estadio.dat");  // as a race loads it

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
    venue.aim(2620.0f, 170.0f, -5200.0f, 1500.0f, 95.0f, -4420.0f);
    EXPECT_EQ(draw_frame(), 7);  // dome, scenery, shadow layer, two runners with their shadows
    EXPECT_GT(venue.scenery->faces_drawn, 100);
    EXPECT_GT(sys->get_renderer()->faces_added, 2000);  // the runners and the sky too
    EXPECT_TRUE(test::matches_golden("scene/finish_line", picture()));
}

TEST_F(SceneGolden, RunwayAndPitOfTheJumps) {
    venue_scene venue("eentrena.dat");  // the training ground, as the long jump loads it
    pack event("longjump.dat");
    complex2 board("liston.o3d", &event, 10);
    board.set_position(2014.0f, 1.0f, -5495.438f);
    // from the stand's side beyond the pit, looking back up the runway
    venue.aim(2900.0f, 400.0f, -6000.0f, 1800.0f, 0.0f, -5495.0f);
    EXPECT_EQ(draw_frame(), 4);  // dome, scenery, shadow layer, board
    EXPECT_TRUE(test::matches_golden("scene/runway_pit", picture()));
}
