// Split screen: each viewport walks the scenery and poses the models for
// its own camera.
#include <gtest/gtest.h>

#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine_fixture.h"
#include "tools/kit/athlete.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/stadium.h"

namespace {

class SplitScreen : public test::HeadlessEngine {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        make_sys(320, 240);
    }
    static void place(camera* c, float px, float py, float pz, float tx, float ty, float tz) {
        c->set_pos(px, py, pz);
        c->look_at(tx, ty, tz, 1.0f);
        c->update();
    }
};

}  // namespace

TEST_F(SplitScreen, EachViewportDrawsEachVisibleFaceOnce) {
    map2d m("interior.map", kit::write_map_from_scene(stadium::interior(), 100), 100);
    place(g_camera1, 2620, 170, -5200, 1500, 95, -4420);
    place(g_camera2, 2620, 170, -5200, 1500, 95, -4420);
    m.draw();
    const int single = m.faces_drawn;
    ASSERT_GT(single, 100);
    sys->set_split(1, 0);
    m.draw();
    EXPECT_EQ(m.faces_drawn, 2 * single);
    // the second camera looking up into the sky sees less
    place(g_camera2, 2620, 170, -5200, 2620, 10000, -5190);
    m.draw();
    EXPECT_LT(m.faces_drawn, 2 * single);
    EXPECT_GT(m.faces_drawn, single);
}

TEST_F(SplitScreen, ModelsAreTransformedAgainForTheFirstViewport) {
    complex2 a("alta.o3d", kit::write_o3d(athlete::model(0)), 2);
    a.set_rotation(0, 3.14159265f, 0);
    g_frame_count = 5;
    place(g_camera1, 0, 100, -400, 0, 100, 0);
    a.draw();
    const vertex alone = a.sub_mesh(0)->vertices[0];
    sys->set_split(1, 0);
    // split: the second viewport first, elsewhere; the first viewport last
    place(g_camera2, 300, 150, -300, 0, 100, 0);
    a.draw();
    const vertex both = a.sub_mesh(0)->vertices[0];
    // the first viewport's clip window is the upper half now; the view
    // position is the first camera's again
    EXPECT_FLOAT_EQ(both.vx, alone.vx);
    EXPECT_FLOAT_EQ(both.vy, alone.vy);
    EXPECT_FLOAT_EQ(both.rhw, alone.rhw);
    sys->set_split(0, 0);
    g_frame_count = 0;
}
