// The pipeline drawing through the real renderer into a recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/renderer.h"
#include "pipeline_test_util.h"

namespace {

class recording_device : public plat::Device3D {
public:
    plat::DeviceCaps caps() const override { return {}; }
    bool begin_scene() override { return true; }
    bool end_scene() override { return true; }
    bool set_render_state(plat::RS, uint32_t) override { return true; }
    bool set_texture(plat::Texture*) override { return true; }
    bool draw(plat::Primitive, const plat::TLVertex* v, int count, bool) override {
        drawn.insert(drawn.end(), v, v + count);
        return true;
    }
    bool clear_depth() override { return true; }
    std::unique_ptr<plat::Texture> create_texture(int w, int h, plat::TexFormat f, int levels) override {
        return std::make_unique<plat::Texture>(w, h, f, levels);
    }
    std::vector<plat::TLVertex> drawn;
};

struct drawing {
    plat::Surface surface{64, 48};
    recording_device* device = new recording_device;
    renderer rend{&surface, std::unique_ptr<plat::Device3D>(device), false};
    camera cam{64, 48};
    pipeline p{&rend, 64, 48, cam};
    drawing() {
        cam.update();
        ++g_frame_count;
    }
    void draw(test_mesh& t) {
        rend.begin_scene();
        p.transform(&t.m, cam);
        p.submit(&t.m);
        rend.end_scene();
    }
};

}  // namespace

TEST(PipelineRender, DeviceGetsScreenVerticesInsideTheViewport) {
    // A leaning wall: its left part behind the near plane, its right part past
    // the screen's edges. Untextured, opaque, with fog.
    const std::vector<std::vector<float>> quad = {{-400, -300, 0.5f}, {400, -300, 60}, {400, 300, 60},
                                                  {-400, -300, 0.5f}, {400, 300, 60},  {-400, 300, 0.5f}};
    for (bool split : {false, true}) {
        drawing d;
        d.p.set_fog(0, 100, 0x808080);
        if (split) d.p.set_split(64, 48, 1, 1, false);  // the left half
        test_mesh t(quad, RF_FLAT | RF_FOG);
        for (auto& v : t.vertices) v.r = 200;
        for (auto& f : t.faces) f.texture = 255;
        d.draw(t);
        const auto& v = d.device->drawn;
        ASSERT_FALSE(v.empty()) << split;
        ASSERT_EQ(v.size() % 3, 0u);
        const float right = split ? 32.0f : 64.0f;
        bool reaches_right_edge = false;
        for (const auto& tv : v) {
            EXPECT_GE(tv.x, 0.0f);
            EXPECT_LE(tv.x, right);
            EXPECT_GE(tv.y, 0.0f);
            EXPECT_LE(tv.y, 48.0f);
            EXPECT_GT(tv.rhw, 0.0f);
            EXPECT_LE(tv.rhw, 1.0f);
            EXPECT_NEAR(tv.z, 16.0f * tv.rhw, 1e-4f);        // z-buffer value 16 / view z
            EXPECT_EQ(tv.diffuse & 0xFF, 200u);              // the vertex intensity as grey
            EXPECT_LE(tv.specular >> 24, 255u);
            reaches_right_edge |= tv.x == right;
        }
        EXPECT_TRUE(reaches_right_edge) << split;
    }
}
