/*
 * Checks how the pipeline projects vertices and cuts triangles at the near plane and at the four
 * window edges. Each case fills view-space corners and passes them through project_vertex; the
 * face tests then hand a face built on them to clip_near, whose output lands in the recording
 * sink. The order matters, because clip_near is given vertices that are already projected. Every
 * face case gets a new rig, so the sink holds the pieces of one face at a time.
 */
#include <gtest/gtest.h>

#include "engine/scene/camera.h"
#include "pipeline_test_util.h"

namespace {

// A corner in view space with its attributes.
struct corner {
    float vx, vy, z, u, v, red, fog;
};

// What a vertex handed to the renderer must hold.
struct out_corner {
    float sx, sy, depth, rhw, u, v, red, fog;
};

// A pipeline with a simple projection: centre (0, 0), focal length 1, so a
// vertex at view z = 1 lands on the screen at (view x, -view y); the clip
// window is -10..10 on both axes.
struct clip_rig {
    camera cam{640, 480};
    recording_sink sink;
    pipeline p{&sink, 640, 480, cam};
    // The constructor of p takes the centre and focal length from the screen size and camera, so
    // they are overwritten here afterwards. That keeps the expected values easy to work out by
    // hand: view (3, 0, 2) lands at (1.5, 0).
    clip_rig() {
        p.centre_x = p.centre_y = 0;
        p.focal_x = p.focal_y = 1;
        p.set_clip(-10, -10, 1, 10, 10, 1000);
    }
};

// u and v_ come as separate arguments because texture coordinates belong to the face's corner, not
// to the vertex it points to. Of the colours, red alone is compared.
void expect_corner(const vertex& v, float u, float v_, const out_corner& e, const std::string& what) {
    EXPECT_FLOAT_EQ(v.sx, e.sx) << what;
    EXPECT_FLOAT_EQ(v.sy, e.sy) << what;
    EXPECT_FLOAT_EQ(v.depth, e.depth) << what;
    EXPECT_FLOAT_EQ(v.rhw, e.rhw) << what;
    EXPECT_NEAR(u, e.u, 1e-6f) << what;
    EXPECT_NEAR(v_, e.v, 1e-6f) << what;
    EXPECT_NEAR(v.r, e.red, 1e-4f) << what;
    EXPECT_NEAR(v.fog, e.fog, 1e-4f) << what;
}

}  // namespace

TEST(PipelineClip, EachPlaneGivesTheExactPieces) {
    const float third = 1.0f / 3.0f;
    // Values between two corners are perspective-correct. In the right-edge case the edge from (0,
    // 0, 1) to (40, -10, 2) ends at screen x 20, so it is cut halfway, at x 10. There rhw is (1 +
    // 0.5) / 2 = 0.75, u is (0 + 0.5) / 2 / 0.75 = 1/3 and red is (0 + 120) / 2 / 0.75 = 80. Red
    // is interpolated with RF_GOURAUD and fog with RF_FOG; without its bit a value is copied from
    // the corner that lies alone on its side of the plane.
    const struct {
        const char* plane;
        int render_flags;
        corner c[3];
        std::vector<std::vector<out_corner>> pieces;
    } cases[] = {
        // New vertices on the near plane: rhw 1 and depth 16.
        {"near, one corner behind: two triangles",
         RF_FLAT | RF_GOURAUD | RF_FOG,
         {{0, 0, 0.5f, 0, 0, 0, 255}, {0, -3, 2, 0.9f, 0.3f, 90, 0}, {3, 0, 2, 0.6f, 0, 30, 60}},
         {{{0, 1, 16, 1, 0.3f, 0.1f, 30, 170}, {0, 1.5f, 8, 0.5f, 0.9f, 0.3f, 90, 0}, {1.5f, 0, 8, 0.5f, 0.6f, 0, 30, 60}},
          {{0, 1, 16, 1, 0.3f, 0.1f, 30, 170}, {1.5f, 0, 8, 0.5f, 0.6f, 0, 30, 60}, {1, 0, 16, 1, 0.2f, 0, 10, 190}}}},
        {"near, two corners behind: one triangle",
         RF_FLAT | RF_GOURAUD | RF_FOG,
         {{0, 0, 2, 0.5f, 0.5f, 200, 100}, {2, 0, 0.5f, 0.2f, 0.8f, 50, 250}, {0, 2, 0.5f, 0.8f, 0.2f, 110, 10}},
         {{{0, 0, 8, 0.5f, 0.5f, 0.5f, 200, 100}, {4 * third, 0, 16, 1, 0.3f, 0.7f, 100, 200},
           {0, -4 * third, 16, 1, 0.7f, 0.3f, 140, 40}}}},
        {"left, one corner outside: two triangles",
         RF_FLAT | RF_GOURAUD | RF_FOG,
         {{-20, 0, 1, 0, 0, 0, 0}, {0, -5, 1, 1, 0, 100, 200}, {0, 5, 1, 1, 1, 200, 100}},
         {{{-10, 2.5f, 16, 1, 0.5f, 0, 50, 100}, {0, 5, 16, 1, 1, 0, 100, 200}, {0, -5, 16, 1, 1, 1, 200, 100}},
          {{-10, 2.5f, 16, 1, 0.5f, 0, 50, 100}, {0, -5, 16, 1, 1, 1, 200, 100}, {-10, -2.5f, 16, 1, 0.5f, 0.5f, 100, 50}}}},
        {"right, two corners outside and farther: perspective-correct values",
         RF_FLAT | RF_GOURAUD | RF_FOG,
         {{0, 0, 1, 0, 0, 0, 255}, {40, -10, 2, 1, 0, 240, 0}, {40, 10, 2, 1, 1, 60, 255}},
         {{{0, 0, 16, 1, 0, 0, 0, 255}, {10, 2.5f, 12, 0.75f, third, 0, 80, 170},
           {10, -2.5f, 12, 0.75f, third, third, 20, 255}}}},
        {"top, one corner outside, flat: red and fog copied from the lone corner",
         RF_FLAT,
         {{0, 20, 1, 0, 0, 77, 33}, {-5, 0, 1, 1, 0, 100, 200}, {5, 0, 1, 1, 1, 200, 100}},
         {{{-2.5f, -10, 16, 1, 0.5f, 0, 77, 33}, {-5, 0, 16, 1, 1, 0, 100, 200}, {5, 0, 16, 1, 1, 1, 200, 100}},
          {{-2.5f, -10, 16, 1, 0.5f, 0, 77, 33}, {5, 0, 16, 1, 1, 1, 200, 100}, {2.5f, -10, 16, 1, 0.5f, 0.5f, 77, 33}}}},
        {"bottom, two corners outside, fog only interpolated",
         RF_FLAT | RF_FOG,
         {{0, 0, 1, 0, 0, 50, 0}, {-5, -20, 1, 1, 0, 100, 200}, {5, -20, 1, 0, 1, 200, 100}},
         {{{0, 0, 16, 1, 0, 0, 50, 0}, {-2.5f, 10, 16, 1, 0.5f, 0, 50, 100}, {2.5f, 10, 16, 1, 0, 0.5f, 50, 50}}}},
    };
    for (const auto& k : cases) {
        clip_rig rig;
        vertex v[3] = {};
        face f = {};
        f.render_flags = k.render_flags;
        f.texture = 5;
        for (int i = 0; i < 3; ++i) {
            v[i].vx = k.c[i].vx;
            v[i].vy = k.c[i].vy;
            // rhw carries the view z into project_vertex, which replaces it with 1 / z for a
            // vertex in front of the near plane.
            v[i].rhw = k.c[i].z;
            rig.p.project_vertex(&v[i]);
            v[i].r = k.c[i].red;
            v[i].fog = k.c[i].fog;
            f.c[i] = {&v[i], k.c[i].u, k.c[i].v};
        }
        rig.p.clip_near(&f);
        ASSERT_EQ(rig.sink.faces.size(), k.pieces.size()) << k.plane;
        for (size_t n = 0; n < k.pieces.size(); ++n) {
            const seen_face& s = rig.sink.faces[n];
            EXPECT_EQ(s.f.texture, 5 | TEX_CLIPPED) << k.plane;
            EXPECT_EQ(s.f.render_flags, k.render_flags) << k.plane;
            for (int i = 0; i < 3; ++i)
                expect_corner(s.v[i], s.u[i], s.v_[i], k.pieces[n][i],
                              std::string(k.plane) + ", piece " + std::to_string(n) + " corner " + std::to_string(i));
        }
    }
}

TEST(PipelineClip, OutcodesAndProjection) {
    // (-30, 30, 2) divides to screen (-15, -15), past two edges, so its outcode is the sum of
    // both; (30, -30, 4) divides to (7.5, 7.5) and gets 0. A vertex with z below 1 must hold
    // OUT_BEHIND alone.
    const struct { float vx, vy, z; int32_t outcode; } cases[] = {
        {0, 0, 1, 0},                 // z exactly 1 is projected
        {0, 0, 0.999f, OUT_BEHIND},
        {0, 0, -5, OUT_BEHIND},
        {0, 0, 0, OUT_BEHIND},        // at the eye: no crash, marked behind
        {10, 0, 1, 0},                // exactly on the right edge: inside
        {-10, 10, 1, 0},              // exactly on the left and top edges
        {10.01f, 0, 1, OUT_RIGHT},
        {-10.01f, 0, 1, OUT_LEFT},
        {0, 10.01f, 1, OUT_TOP},      // view y up, screen y down
        {0, -10.01f, 1, OUT_BOTTOM},
        {-30, 30, 2, OUT_LEFT + OUT_TOP},
        {30, -30, 4, 0},              // farther away it falls inside
    };
    clip_rig rig;
    for (const auto& c : cases) {
        vertex v = {};
        v.vx = c.vx;
        v.vy = c.vy;
        v.rhw = c.z;
        rig.p.project_vertex(&v);
        EXPECT_EQ(v.outcode, c.outcode) << c.vx << " " << c.vy << " " << c.z;
        if (c.outcode != OUT_BEHIND) {
            EXPECT_FLOAT_EQ(v.rhw, 1.0f / c.z);
            EXPECT_FLOAT_EQ(v.depth, 16.0f / c.z);
            EXPECT_FLOAT_EQ(v.sx, c.vx / c.z);
            EXPECT_FLOAT_EQ(v.sy, -c.vy / c.z);
        }
    }
}

TEST(PipelineClip, DroppedAndBackFaces) {
    // Corners: view x, y, z (screen x, -y at z = 1). area: of what reaches the
    // screen, from an independent polygon clip of the triangle by the window.
    const struct { const char* what; float c[3][3]; size_t drawn; float area; } cases[] = {
        {"front face inside", {{0, 0, 1}, {0, -5, 1}, {5, 0, 1}}, 1, 12.5f},
        {"back face inside", {{0, 0, 1}, {5, 0, 1}, {0, -5, 1}}, 0, 0},
        {"back face across the left edge", {{-20, 0, 1}, {0, 5, 1}, {0, -5, 1}}, 0, 0},
        {"back face across the near plane", {{0, 0, 0.5f}, {3, 0, 2}, {0, -3, 2}}, 0, 0},
        {"all behind", {{0, 0, 0.5f}, {0, -3, 0.2f}, {3, 0, -2}}, 0, 0},
        {"all beyond the right edge", {{20, 0, 1}, {20, -5, 1}, {25, 0, 1}}, 0, 0},
        {"all beyond the bottom edge", {{0, -20, 1}, {0, -25, 1}, {5, -20, 1}}, 0, 0},
        {"all beyond the left edge", {{-20, 0, 1}, {-20, -5, 1}, {-15, 0, 1}}, 0, 0},
        {"above the top edge, across the left and right ones", {{-30, 20, 1}, {30, 20, 1}, {0, 40, 1}}, 0, 0},
        {"across the near plane, the rest past the right edge", {{20, 0, 0.5f}, {30, 0, 2}, {40, -3, 2}}, 0, 0},
        {"across the left and top edges", {{-20, 20, 1}, {-20, -5, 1}, {5, 5, 1}}, 2, 99.166667f},
    };
    for (const auto& k : cases) {
        clip_rig rig;
        vertex v[3] = {};
        face f = {};
        f.render_flags = RF_FLAT;
        f.texture = 3 | TEX_CLIPPED;  // left over from an earlier frame
        for (int i = 0; i < 3; ++i) {
            v[i].vx = k.c[i][0];
            v[i].vy = k.c[i][1];
            v[i].rhw = k.c[i][2];
            rig.p.project_vertex(&v[i]);
            f.c[i] = {&v[i], 0, 0};
        }
        rig.p.clip_near(&f);
        ASSERT_EQ(rig.sink.faces.size(), k.drawn) << k.what;
        // The area is signed, so a piece with its corners in the wrong order would lower the sum.
        // For the first case, screen (0, 0), (0, 5), (5, 0), the formula gives 0.5 * 5 * 5 = 12.5.
        float area = 0;
        for (const auto& s : rig.sink.faces) {
            // Front faces turn counter-clockwise on the y-down screen.
            area += 0.5f * ((s.v[0].sy - s.v[2].sy) * (s.v[1].sx - s.v[0].sx) -
                            (s.v[0].sy - s.v[1].sy) * (s.v[2].sx - s.v[0].sx));
            for (const auto& cv : s.v) {
                EXPECT_GE(cv.sx, -10.0f) << k.what;
                EXPECT_LE(cv.sx, 10.0f) << k.what;
                EXPECT_GE(cv.sy, -10.0f) << k.what;
                EXPECT_LE(cv.sy, 10.0f) << k.what;
            }
        }
        EXPECT_NEAR(area, k.area, 1e-3f) << k.what;
        // The case's name selects this check: names that begin with "all" are faces wholly behind
        // or beyond one edge, which must be dropped before their texture value is changed.
        // Renaming such a case turns the check off.
        if (k.drawn == 0 && std::string(k.what).rfind("all", 0) == 0)
            EXPECT_EQ(f.texture, 3 | TEX_CLIPPED) << k.what;
        if (k.drawn == 1 && std::string(k.what) == "front face inside") {
            EXPECT_EQ(rig.sink.faces[0].f.texture, 3);  // drawn unclipped: bit 15 cleared
            EXPECT_EQ(f.texture, 3);
        }
    }
}
