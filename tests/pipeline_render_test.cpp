// The pipeline drawing through the real renderer into a recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/camera.h"
#include "engine/render/renderer.h"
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

namespace {

struct painting {
    plat::Surface surface{64, 48};
    renderer rend{&surface, false};
    camera cam{64, 48};
    pipeline p{&rend, 64, 48, cam};
    painting() {
        surface.fill(0);
        rend.clear_zbuffer();
        cam.update();
        ++g_frame_count;
    }
    void draw(std::initializer_list<test_mesh*> meshes) {
        rend.begin_scene();
        for (test_mesh* t : meshes) {
            p.transform(&t->m, cam);
            p.submit(&t->m);
        }
        rend.end_scene();
    }
    int painted(int x_from, int x_to) const {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = x_from; x < x_to; ++x) n += surface.row(y)[x] != 0;
        return n;
    }
};

void opaque_grey(test_mesh& t, float red) {
    for (auto& v : t.vertices) v.r = red;
    for (auto& f : t.faces) f.texture = 255;
}

}  // namespace

TEST(PipelineRender, PixelsStayInTheirViewport) {
    // A wall leaning through the near plane, wider than the screen.
    const std::vector<std::vector<float>> quad = {{-400, -300, 0.5f}, {400, -300, 60}, {400, 300, 60},
                                                  {-400, -300, 0.5f}, {400, 300, 60},  {-400, 300, 0.5f}};
    for (bool split : {false, true}) {
        painting d;
        if (split) d.p.set_split(64, 48, 1, 1, false);
        test_mesh t(quad);
        opaque_grey(t, 255);
        d.draw({&t});
        EXPECT_GT(d.painted(0, 32), 0) << split;
        if (split)
            EXPECT_EQ(d.painted(33, 64), 0);
        else
            EXPECT_GT(d.painted(33, 64), 0);
    }
}

TEST(PipelineRender, NearerFacesWinWhateverTheOrder) {
    // A bright triangle at 100 in front of a dim one at 200, and a bright one
    // cut by the near plane (its near part at depth 16) in front of both.
    const std::vector<std::vector<float>> near_tri = {{-50, -50, 100}, {50, -50, 100}, {0, 50, 100}};
    const std::vector<std::vector<float>> far_tri = {{-300, -300, 200}, {300, -300, 200}, {0, 300, 200}};
    const std::vector<std::vector<float>> cut_tri = {{-0.3f, -0.3f, 0.5f}, {0.3f, -0.3f, 0.5f}, {0, -0.3f, 40}};
    for (bool near_first : {true, false}) {
        painting d;
        test_mesh a(near_tri), b(far_tri), c(cut_tri);
        opaque_grey(a, 255);
        opaque_grey(b, 60);
        opaque_grey(c, 160);
        if (near_first)
            d.draw({&c, &a, &b});
        else
            d.draw({&b, &a, &c});
        const uint16_t centre = d.surface.row(24)[32];
        const uint16_t corner = d.surface.row(44)[8];  // only the far triangle reaches here
        EXPECT_NE(centre, 0) << near_first;
        EXPECT_NE(corner, 0) << near_first;
        EXPECT_GT(centre & 0x1F, corner & 0x1F) << near_first;
        // The cut triangle's near edge lands on the screen (rows 39-40): there
        // it is nearer than anything.
        const uint16_t cut_grey = plat::rgb_to_pixel(0xA0A0A0, plat::PixelFormat::RGB565);
        EXPECT_EQ(d.surface.row(39)[32], cut_grey) << near_first;
        EXPECT_EQ(d.surface.row(30)[32], cut_grey) << near_first;
    }
}
