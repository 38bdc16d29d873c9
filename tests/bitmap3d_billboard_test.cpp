#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/bitmap3d.h"
#include "engine/scene/camera.h"
#include "engine/core/sys.h"
#include "pipeline_test_util.h"

namespace {

// A renderer that hands out texture handles by name and counts releases.
class texture_renderer : public recording_sink {
public:
    int loadtexture(const char* name, pack*, int flags) override {
        loaded.push_back(name);
        if (std::string(name) == "missing.bmp") return -1;
        return static_cast<int>(loaded.size()) | (flags & 0xFF00);
    }
    void unloadtexture(int slot) override { unloaded.push_back(slot); }
    std::vector<std::string> loaded;
    std::vector<int> unloaded;
};

// An incomplete display (no window in the tests) carrying the renderer, and
// the two viewports' cameras and pipelines.
struct scene {
    class sys display{640, 480};
    texture_renderer rend;
    camera cam1{640, 480}, cam2{640, 480};
    recording_sink out2;
    pipeline p1{&rend, 640, 480, cam1}, p2{&out2, 640, 480, cam2};

    scene() {
        display.rend = &rend;
        ::sys = &display;
        g_camera1 = &cam1;
        g_camera2 = &cam2;
        g_pipeline1 = &p1;
        g_pipeline2 = &p2;
        cam1.update();
        cam2.update();
        ++g_frame_count;
    }
    ~scene() {
        display.rend = nullptr;  // the renderer goes first
        ::sys = nullptr;
        g_camera1 = g_camera2 = nullptr;
        g_pipeline1 = g_pipeline2 = nullptr;
    }
};

}  // namespace

TEST(Bitmap3d, PivotBoxFromAnchorFlags) {
    const float w = 40, h = 20;
    const struct { int flags; float box[4]; } cases[] = {
        {0, {-20, -10, 20, 10}},
        {ANCHOR_CENTRE, {-20, -10, 20, 10}},
        {ANCHOR_OWN_ANGLES, {-20, -10, 20, 10}},
        {ANCHOR_TOP_LEFT, {0, -20, 40, 0}},
        {ANCHOR_TOP_CENTRE, {-20, -20, 20, 0}},
        {ANCHOR_TOP_RIGHT, {-40, -20, 0, 0}},
        {ANCHOR_MIDDLE_LEFT, {0, -10, 40, 10}},
        {ANCHOR_MIDDLE_RIGHT, {-40, -10, 0, 10}},
        {ANCHOR_BOTTOM_LEFT, {0, 0, 40, 20}},
        {ANCHOR_BOTTOM_CENTRE, {-20, 0, 20, 20}},
        {ANCHOR_BOTTOM_RIGHT, {-40, 0, 0, 20}},
        {ANCHOR_TOP_LEFT | ANCHOR_BOTTOM_LEFT, {0, 0, 40, 20}},  // the later row wins
        {ANCHOR_BOTTOM_RIGHT | ANCHOR_CENTRE, {-40, 0, 0, 20}},
    };
    scene s;
    for (const auto& c : cases) {
        Bitmap3d b(w, h, "flag.bmp", nullptr, 0, c.flags);
        EXPECT_FLOAT_EQ(b.x0, c.box[0]) << c.flags;
        EXPECT_FLOAT_EQ(b.y0, c.box[1]) << c.flags;
        EXPECT_FLOAT_EQ(b.x1, c.box[2]) << c.flags;
        EXPECT_FLOAT_EQ(b.y1, c.box[3]) << c.flags;
    }
}

TEST(Bitmap3d, MeshAndWindow) {
    scene s;
    Bitmap3d b(40, 20, "bar.bmp", nullptr, 0x100, ANCHOR_BOTTOM_LEFT);
    EXPECT_TRUE(s.display.contains(&b));
    EXPECT_STREQ(b.m.name, "Bitmap3d");
    EXPECT_EQ(b.m.flags, 0x21);
    EXPECT_EQ(b.m.render_flags, 14);
    ASSERT_EQ(b.m.vertex_count, 4);
    ASSERT_EQ(b.m.face_count, 2);
    EXPECT_EQ(b.frames[0], 1 | 0x100);
    EXPECT_EQ(b.m.faces[0].texture, 1 | 0x100);
    EXPECT_EQ(b.m.faces[0].render_flags, 1);

    // Corners P, Q, R, S; faces (P, S, R) and (P, Q, S).
    const vertex* v = b.m.vertices;
    const float corners[4][2] = {{0, 0}, {40, 0}, {0, 20}, {40, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, corners[i][1]);
        EXPECT_EQ(v[i].z, 0);
        EXPECT_EQ(v[i].nz, -1);
    }
    const face* f = b.m.faces;
    EXPECT_EQ(f[0].c[0].v, &v[0]);
    EXPECT_EQ(f[0].c[1].v, &v[3]);
    EXPECT_EQ(f[0].c[2].v, &v[2]);
    EXPECT_EQ(f[1].c[0].v, &v[0]);
    EXPECT_EQ(f[1].c[1].v, &v[1]);
    EXPECT_EQ(f[1].c[2].v, &v[3]);
    const float uv0[3][2] = {{0.01f, 0.99f}, {0.99f, 0.01f}, {0.01f, 0.01f}};
    const float uv1[3][2] = {{0.01f, 0.99f}, {0.99f, 0.99f}, {0.99f, 0.01f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(f[0].c[k].u, uv0[k][0]);
        EXPECT_FLOAT_EQ(f[0].c[k].v_, uv0[k][1]);
        EXPECT_FLOAT_EQ(f[1].c[k].u, uv1[k][0]);
        EXPECT_FLOAT_EQ(f[1].c[k].v_, uv1[k][1]);
    }

    // The left half of the texture on the left half of the quad.
    b.set_window(0, 0, 0.5f, 1);
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[1].x, 20);
    EXPECT_FLOAT_EQ(v[3].x, 20);
    EXPECT_FLOAT_EQ(v[3].y, 20);
    EXPECT_FLOAT_EQ(f[1].c[0].u, 0.01f);
    EXPECT_FLOAT_EQ(f[1].c[1].u, 0.5f);
    EXPECT_FLOAT_EQ(f[1].c[1].v_, 0.99f);
    EXPECT_FLOAT_EQ(f[0].c[2].v_, 0.01f);

    // Height fractions from the bottom edge; scale and texture factor apply.
    b.scale = 2;
    b.uv_factor = 0.5f;
    b.set_window(0.25f, 0.5f, 1, 1);
    EXPECT_FLOAT_EQ(v[0].x, 20);   // (0 + 0.25 x 40) x 2
    EXPECT_FLOAT_EQ(v[0].y, 20);   // (0 + 0.5 x 20) x 2
    EXPECT_FLOAT_EQ(v[3].x, 80);
    EXPECT_FLOAT_EQ(v[3].y, 40);
    EXPECT_FLOAT_EQ(f[0].c[2].u, (0.01f + 0.98f * 0.25f) * 0.5f);
    EXPECT_FLOAT_EQ(f[0].c[2].v_, (0.01f + 0.98f * 0.5f) * 0.5f);  // top edge
    EXPECT_FLOAT_EQ(f[0].c[0].v_, 0.99f * 0.5f);                   // bottom edge
}

TEST(Bitmap3d, FramesAndTextures) {
    scene s;
    const bitmap3d_frame list[] = {{"a.bmp", nullptr, 0}, {"missing.bmp", nullptr, 0}, {"c.bmp", nullptr, 0x200},
                                   {nullptr, nullptr, 0}};
    {
        Bitmap3d b(10, 10, list, 0);
        b.set_position(0, 0, 500);
        ASSERT_EQ(b.frame_count, 3);
        EXPECT_EQ(b.frames[1], -1);  // a texture that fails keeps the renderer's -1
        b.set_speed(1.5f);
        // 3 frames at 1.5: 0, 1.5, 0 (3.0 wraps), 1.5; each draw uses the frame it starts with.
        const float frames[] = {0, 1.5f, 0, 1.5f};
        const int32_t textures[] = {1, -1, 1, -1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(b.frame, frames[i]) << i;
            s.rend.faces.clear();
            ++g_frame_count;
            b.draw();
            ASSERT_EQ(s.rend.faces.size(), 2u) << i;
            EXPECT_EQ(s.rend.faces[0].f.texture & ~TEX_CLIPPED, textures[i] & ~TEX_CLIPPED) << i;
        }
        EXPECT_FLOAT_EQ(b.frame, 0);
        // Paused or hidden: no frame change; hidden draws nothing.
        event_paused = 1;
        b.advance();
        b.draw();
        EXPECT_FLOAT_EQ(b.frame, 0);
        event_paused = 0;
        b.set_visible(0);
        EXPECT_FALSE(b.m.flags & MESH_VISIBLE);
        s.rend.faces.clear();
        b.advance();
        b.draw();
        EXPECT_TRUE(s.rend.faces.empty());
        EXPECT_FLOAT_EQ(b.frame, 0);
        b.set_visible(1);
        b.advance();
        EXPECT_FLOAT_EQ(b.frame, 1.5f);

        b.set_frame(2);
        EXPECT_FLOAT_EQ(b.frame, 2);
        b.set_frame(3);  // out of range: refused
        b.set_frame(-1);
        EXPECT_FLOAT_EQ(b.frame, 2);
        // Running backwards stays inside the list.
        b.set_speed(-1.5f);
        b.set_frame(0);
        b.advance();
        EXPECT_FLOAT_EQ(b.frame, 1.5f);
        EXPECT_EQ(b.current_texture(), -1);
    }
    // Every frame texture that loaded is released by its slot.
    EXPECT_EQ(s.rend.unloaded, (std::vector<int>{1, 3}));

    // At most 64 frames.
    std::vector<bitmap3d_frame> many(70, bitmap3d_frame{"x.bmp", nullptr, 0});
    many.push_back({nullptr, nullptr, 0});
    Bitmap3d b(10, 10, many.data(), 0);
    EXPECT_EQ(b.frame_count, Bitmap3d::MAX_FRAMES);
}

TEST(Bitmap3d, FacesTheCameraOrKeepsItsAngles) {
    scene s;
    Bitmap3d b(100, 50, "m.bmp", nullptr, 0, 0);
    b.set_position(300, 100, 800);
    // Wherever the camera looks from, the billboard faces it: both faces drawn,
    // centred on its position.
    const float eyes[][3] = {{0, 0, 0}, {300, 100, 1600}, {-500, 900, 800}};
    for (const auto& e : eyes) {
        s.cam1.set_pos(e[0], e[1], e[2]);
        s.cam1.look_at(300, 100, 800, 1.0f);
        s.cam1.update();
        s.rend.faces.clear();
        ++g_frame_count;
        b.draw();
        ASSERT_EQ(s.rend.faces.size(), 2u);
        const seen_face& f0 = s.rend.faces[0];
        // P and S are opposite corners: their midpoint is the centre of the screen.
        EXPECT_NEAR((f0.v[0].sx + f0.v[1].sx) * 0.5f, 320, 1e-2f);
        EXPECT_NEAR((f0.v[0].sy + f0.v[1].sy) * 0.5f, 240, 1e-2f);
        EXPECT_LT(f0.v[1].sy, f0.v[0].sy);  // S above P
    }
    // With its own angles it can turn its back on the camera.
    Bitmap3d own(100, 50, "m.bmp", nullptr, 0, ANCHOR_OWN_ANGLES);
    own.set_position(0, 0, 500);
    s.cam1.set_pos(0, 0, 0);
    s.cam1.set_angles(0, 0, 0);
    s.cam1.update();
    b.set_visible(0);
    for (float heading : {0.0f, 3.14159265f}) {
        own.angle_y = heading;
        s.rend.faces.clear();
        ++g_frame_count;
        own.draw();
        EXPECT_EQ(s.rend.faces.size(), heading == 0.0f ? 2u : 0u) << heading;
    }
}

TEST(Bitmap3d, SplitScreenDrawsBothViewports) {
    scene s;
    s.display.split = 1;
    s.p1.set_split(640, 480, 1, 1, false);
    s.p2.set_split(640, 480, 1, 1, true);
    s.cam2.set_pos(0, 0, -500);
    s.cam2.update();
    Bitmap3d b(20, 20, "m.bmp", nullptr, 0, 0);
    b.set_position(0, 0, 500);
    b.draw();
    ASSERT_EQ(s.rend.faces.size(), 2u);
    ASSERT_EQ(s.out2.faces.size(), 2u);
    // Farther away in the second viewport, centred in its half.
    const float w1 = s.rend.faces[1].v[1].sx - s.rend.faces[1].v[0].sx;
    const float w2 = s.out2.faces[1].v[1].sx - s.out2.faces[1].v[0].sx;
    EXPECT_NEAR(w2, w1 * 0.5f, 1e-3f);
    EXPECT_NEAR((s.out2.faces[0].v[0].sx + s.out2.faces[0].v[1].sx) * 0.5f, 480, 1e-2f);
    EXPECT_NEAR((s.rend.faces[0].v[0].sx + s.rend.faces[0].v[1].sx) * 0.5f, 160, 1e-2f);
}

TEST(Polylist, TrianglesInScreenUnits) {
    scene s;
    g_scale_x = 0.5f;
    g_scale_y = 2.0f;
    polylist list(2);
    EXPECT_EQ(list.enabled, 1);
    vertex a = {}, b = {}, c = {};
    a.sx = 100, a.sy = 50, a.r = 1, a.g = 0.5f, a.b = 0;
    b.sx = 200, b.sy = 50;
    c.sx = 100, c.sy = 150;
    EXPECT_EQ(list.add_triangle(&a, &b, &c), 1);
    EXPECT_EQ(a.depth, 1.0f);  // the caller's record too
    EXPECT_EQ(a.rhw, 1.0f);
    const face& f = list.faces[0];
    EXPECT_EQ(f.render_flags, 1);
    EXPECT_EQ(f.texture, 0x31FF);
    EXPECT_FLOAT_EQ(f.c[0].v->sx, 50);
    EXPECT_FLOAT_EQ(f.c[0].v->sy, 100);
    EXPECT_FLOAT_EQ(f.c[0].v->r, 255);
    EXPECT_FLOAT_EQ(f.c[0].v->g, 127.5f);
    EXPECT_FLOAT_EQ(f.c[2].v->sy, 300);
    EXPECT_EQ(list.add_triangle(&a, &b, &c), 2);
    EXPECT_EQ(list.add_triangle(&a, &b, &c), 2);  // full: refused

    // Drawn only inside the renderer's scene.
    list.draw();
    EXPECT_TRUE(s.rend.faces.empty());
    s.rend.in_scene = 1;
    list.draw();
    EXPECT_EQ(s.rend.faces.size(), 2u);
    list.enabled = 0;
    list.draw();
    EXPECT_EQ(s.rend.faces.size(), 2u);
    s.rend.in_scene = 0;
    list.clear();
    EXPECT_EQ(list.count, 0);
    g_scale_x = g_scale_y = 1.0f;
}
