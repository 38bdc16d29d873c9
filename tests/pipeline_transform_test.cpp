/*
 * Checks the steps a mesh takes on its way to the screen: the pipeline's settings, transform with
 * its lighting, fog and projection, the flattened shadow variant, and submit, which here hands
 * faces to a recording sink. transform marks a mesh with MESH_TRANSFORMED and stamps its vertices
 * with g_frame_count; submit draws a marked mesh and clears the mark, so the two calls go in
 * pairs. Vertices already stamped with the current frame are skipped, so a test that transforms
 * the same mesh again has to raise the global counter or change the stamps to see new results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/camera.h"
#include "pipeline_test_util.h"

namespace {

struct rig {
    camera cam{640, 480};
    recording_sink sink;
    pipeline p{&sink, 640, 480, cam};
    rig() {
        cam.update();
        // The counter outlives the rig, so it is raised, not set: stamps from an earlier rig then
        // cannot match the current frame.
        ++g_frame_count;
    }
};

}  // namespace

TEST(Pipeline, ConstructionAndSettings) {
    rig r;
    EXPECT_EQ(r.sink.base_fog_factor, 255);
    EXPECT_FLOAT_EQ(r.p.centre_x, 320);
    EXPECT_FLOAT_EQ(r.p.centre_y, 240);
    EXPECT_FLOAT_EQ(r.p.focal_x, r.cam.focal);
    EXPECT_FLOAT_EQ(r.p.focal_y, r.cam.focal);
    EXPECT_FLOAT_EQ(r.p.clip_right_x, 640);
    EXPECT_FLOAT_EQ(r.p.clip_bottom_y, 480);
    EXPECT_EQ(r.p.fog_on, 0);

    // Factors of 0 to 1 are scaled by 255. The fourth is the base fog, which the renderer keeps as
    // a whole number, so 127.5 becomes 127 there.
    r.p.set_ambient(0.5f, 0.25f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(r.p.ambient_r, 127.5f);
    EXPECT_FLOAT_EQ(r.p.ambient_g, 63.75f);
    EXPECT_FLOAT_EQ(r.p.base_fog, 127.5f);
    EXPECT_EQ(r.sink.base_fog_factor, 127);

    // (0, 3, -4) has length 5 and is stored at unit length as (0, 0.6, -0.8).
    r.p.set_light(0, 3, -4, 1, 0.5f, 0);
    EXPECT_FLOAT_EQ(r.p.light_y, 0.6f);
    EXPECT_FLOAT_EQ(r.p.light_z, -0.8f);
    EXPECT_FLOAT_EQ(r.p.light_g, 127.5f);
    EXPECT_EQ(r.p.light_set, 1);
    r.p.set_light(0, 0, 0, 1, 1, 1);  // no direction: the last one stays
    EXPECT_FLOAT_EQ(r.p.light_y, 0.6f);
    EXPECT_FLOAT_EQ(r.p.light_z, -0.8f);

    // After a display-mode change the left and top edges stay.
    r.p.set_clip(20, 10, 1, 600, 400, 1);
    camera small(320, 200);
    recording_sink other;
    // The new centre comes from the screen size alone: it is 320 / 2 = 160 even though the left
    // edge stays at 20. The focal length comes from the new camera, and later faces go to the new
    // sink.
    r.p.reset(&other, 320, 200, small);
    EXPECT_FLOAT_EQ(r.p.clip_left_x, 20);
    EXPECT_FLOAT_EQ(r.p.clip_top_y, 10);
    EXPECT_FLOAT_EQ(r.p.clip_right_x, 320);
    EXPECT_FLOAT_EQ(r.p.clip_bottom_y, 200);
    EXPECT_FLOAT_EQ(r.p.centre_x, 160);
    EXPECT_FLOAT_EQ(r.p.focal_x, small.focal);
    EXPECT_EQ(r.p.out, &other);
}

TEST(Pipeline, FogAtKnownDistances) {
    struct fog_case { float z, fog; };
    // Default range 0..65535 with the fog bit set.
    {
        rig r;
        const fog_case cases[] = {{65535.0f / 2, 127.5f}, {0, 255}, {65535, 0}, {1e6f, 0}};
        for (const auto& c : cases) {
            vertex v = {};
            // fog_vertex reads the view z from rhw, so it has to run before projection turns rhw
            // into 1 / z.
            v.rhw = c.z;
            r.p.fog_vertex(&v);
            EXPECT_NEAR(v.fog, c.fog, 1e-3f) << c.z;
        }
    }
    // 1000..3000 with a base fog factor of 127.5 before the start.
    rig r;
    r.p.set_ambient(0.1f, 0.1f, 0.1f, 0.5f);
    r.p.set_fog(1000, 3000, 0xC0C0C0);
    EXPECT_EQ(r.p.fog_on, 1);
    EXPECT_EQ(r.p.fog_colour, 0xC0C0C0);
    EXPECT_FLOAT_EQ(r.p.fog_scale, 1.0f / 2000);
    // From the start of the range on, fog is 255 * (1 - (z - start) * fog_scale), so z 1500 gives
    // 255 * (1 - 500 / 2000) = 191.25. Nearer than the start the base fog applies, which makes the
    // value jump from 127.5 at 999 to 255 at 1000.
    const fog_case cases[] = {{500, 127.5f}, {999, 127.5f}, {1000, 255}, {1500, 191.25f},
                              {2000, 127.5f}, {2999, 0.1275f}, {3000, 0}, {9000, 0}};
    for (const auto& c : cases) {
        vertex v = {};
        v.rhw = c.z;
        r.p.fog_vertex(&v);
        EXPECT_NEAR(v.fog, c.fog, 1e-3f) << c.z;
    }
    // Through transform: only with render flag bit 2; without it 255.
    for (int flags : {int{RF_FLAT | RF_FOG}, int{RF_FLAT}}) {
        test_mesh t({{0, 0, 2000}, {100, 0, 2000}, {0, 100, 2000}}, flags);
        ++g_frame_count;
        r.p.transform(&t.m, r.cam);
        EXPECT_NEAR(t.vertices[0].fog, flags & RF_FOG ? 127.5f : 255.0f, 1e-3f);
    }
    // A range with no width does not divide by zero.
    r.p.set_fog(500, 500, 0);
    EXPECT_TRUE(std::isfinite(r.p.fog_scale));
    vertex v = {};
    v.rhw = 500;
    // z 500 is both the start and the end of this range; the expected 0 shows that the end wins.
    r.p.fog_vertex(&v);
    EXPECT_EQ(v.fog, 0.0f);
}

TEST(Pipeline, LightingAtKnownNormals) {
    // Matrices: identity, and a quarter turn that carries model x to world z
    // and model z to world -x.
    float identity[16], turn[16];
    mat_identity(identity);
    mat_identity(turn);
    // Points are row vectors, with the translation in elements 12 to 14. Under this turn a normal
    // of (-1, 0, 0) points along world -z, the same way as the light vector, and is fully lit.
    turn[0] = 0, turn[2] = 1, turn[8] = -1, turn[10] = 0;
    // Red is the dot product of normal and light vector, cut off at 0, times the scaled colour,
    // plus the default ambient of 25.5. In the first case that is 255 + 25.5, hence the limit of
    // 255.
    const struct {
        const char* what;
        float light[3], colour, normal[3];
        const float* matrix;
        float red;
    } cases[] = {
        {"default light on a normal along -z: limited to 255", {0, 0, -1}, 1, {0, 0, -1}, identity, 255},
        {"default light on a normal along +z: ambient", {0, 0, -1}, 1, {0, 0, 1}, identity, 25.5f},
        {"light along the surface: ambient", {0, 0, -1}, 1, {1, 0, 0}, identity, 25.5f},
        {"half light at 0.8", {0, 0, -1}, 0.5f, {0, 0.6f, -0.8f}, identity, 0.8f * 127.5f + 25.5f},
        {"light turned into model space", {0, 0, -1}, 1, {-1, 0, 0}, turn, 255},
        {"turned, the other side", {0, 0, -1}, 1, {1, 0, 0}, turn, 25.5f},
    };
    for (const auto& c : cases) {
        rig r;
        r.p.set_light(c.light[0], c.light[1], c.light[2], c.colour, c.colour, c.colour);
        test_mesh t({{0, 0, 500}, {100, 0, 500}, {0, 100, 500}}, RF_FLAT | RF_GOURAUD);
        std::copy(c.matrix, c.matrix + 16, t.matrix);
        // This has to follow the copy, which overwrites all sixteen elements. It keeps the turned
        // mesh ahead of the camera: corner (0, 0, 500) turns to (-500, 0, 0) and would otherwise
        // have view z 0.
        t.matrix[14] = 500;
        for (auto& v : t.vertices) {
            v.nx = c.normal[0];
            v.ny = c.normal[1];
            v.nz = c.normal[2];
        }
        r.p.transform(&t.m, r.cam);
        EXPECT_NEAR(t.vertices[0].r, c.red, 1e-3f) << c.what;

        // Pre-lit meshes and meshes without the light bit keep their colour.
        const std::pair<int, int> kept[] = {{MESH_VISIBLE | MESH_PRELIT, RF_FLAT | RF_GOURAUD},
                                            {MESH_VISIBLE, RF_FLAT}};
        for (auto [flags, rf] : kept) {
            test_mesh k({{0, 0, 500}, {100, 0, 500}, {0, 100, 500}}, rf, flags);
            for (auto& v : k.vertices) v.r = 99;
            ++g_frame_count;
            r.p.transform(&k.m, r.cam);
            EXPECT_EQ(k.vertices[0].r, 99) << c.what;
        }
    }
}

// bake_light writes vertex colours without a transform and without RF_GOURAUD. Normals are used at
// the length they have, so (0, -0.5, 0) takes half the light: green is 0.5 * 127.5 + 51 = 114.75.
// The normal turned away keeps the ambient, 0.2 * 255 = 51.
TEST(Pipeline, BakedLight) {
    rig r;
    r.p.set_ambient(0.2f, 0.2f, 0.2f, 1);
    r.p.set_light(0, -1, 0, 1, 0.5f, 0.25f);
    test_mesh t({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    const float normals[3][3] = {{0, -1, 0}, {0, 1, 0}, {0, -0.5f, 0}};
    for (int i = 0; i < 3; ++i) {
        t.vertices[i].nx = normals[i][0];
        t.vertices[i].ny = normals[i][1];
        t.vertices[i].nz = normals[i][2];
    }
    r.p.bake_light(&t.m);
    EXPECT_FLOAT_EQ(t.vertices[0].r, 255);  // 255 + 51, limited
    EXPECT_FLOAT_EQ(t.vertices[0].g, 127.5f + 51);
    EXPECT_FLOAT_EQ(t.vertices[0].b, 63.75f + 51);
    EXPECT_FLOAT_EQ(t.vertices[1].r, 51);
    EXPECT_FLOAT_EQ(t.vertices[1].b, 51);
    EXPECT_FLOAT_EQ(t.vertices[2].g, 63.75f + 51);
}

TEST(Pipeline, TransformProjectsThroughTheCamera) {
    rig r;
    r.cam.set_pos(1000, 200, -500);
    r.cam.look_at(1000, 200, 500, 1.0f);
    r.cam.update();
    // A mesh 1000 ahead of the camera, moved there by its matrix.
    test_mesh t({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, RF_FLAT);
    t.matrix[12] = 1000, t.matrix[13] = 200, t.matrix[14] = 500;
    r.p.polygon_count = 0;
    r.p.transform(&t.m, r.cam);
    EXPECT_EQ(r.p.polygon_count, 1);
    EXPECT_TRUE(t.m.flags & MESH_TRANSFORMED);
    const float f = r.cam.focal;
    EXPECT_FLOAT_EQ(t.vertices[0].sx, 320);
    EXPECT_FLOAT_EQ(t.vertices[0].sy, 240);
    EXPECT_NEAR(t.vertices[2].sy, 240 - f * 0.1f, 1e-3f);
    EXPECT_NEAR(t.vertices[1].sx, 320 + f * 0.1f, 1e-3f);
    EXPECT_NEAR(t.vertices[0].rhw, 0.001f, 1e-9f);
    EXPECT_NEAR(t.vertices[0].depth, 0.016f, 1e-8f);
    EXPECT_EQ(t.vertices[0].stamp, g_frame_count);
    EXPECT_EQ(t.faces[0].render_flags, RF_FLAT);

    // A shared vertex is processed once per frame: moving the mesh in the same
    // frame changes nothing until the next frame.
    t.matrix[12] += 100;
    r.p.transform(&t.m, r.cam);
    EXPECT_FLOAT_EQ(t.vertices[0].sx, 320);
    ++g_frame_count;
    r.p.transform(&t.m, r.cam);
    EXPECT_NEAR(t.vertices[0].sx, 320 + f * 0.1f, 1e-3f);
    // The count rises on all three calls, including the one that found its vertices already
    // stamped.
    EXPECT_EQ(r.p.polygon_count, 3);

    // Three transforms leave a single mark, so this submit draws the face once.
    r.p.submit(&t.m);
    EXPECT_EQ(r.sink.faces.size(), 1u);
    EXPECT_FALSE(t.m.flags & MESH_TRANSFORMED);
    r.p.submit(&t.m);  // each transform pairs with one submit
    EXPECT_EQ(r.sink.faces.size(), 1u);
}

TEST(Pipeline, MeshFlagsAndRenderFlags) {
    rig r;
    // Invisible: nothing at all.
    {
        test_mesh t({{0, 0, 500}, {100, 0, 500}, {0, 100, 500}}, RF_FLAT, 0);
        r.p.transform(&t.m, r.cam);
        EXPECT_FALSE(t.m.flags & MESH_TRANSFORMED);
        // The -1 set by test_mesh is still there, so the vertex was not processed.
        EXPECT_EQ(t.vertices[0].stamp, -1);
    }
    // Render flags 0: transformed, none drawn.
    {
        test_mesh t({{0, 0, 500}, {100, 0, 500}, {0, 100, 500}}, 0);
        r.p.transform(&t.m, r.cam);
        EXPECT_TRUE(t.m.flags & MESH_TRANSFORMED);
        EXPECT_EQ(t.vertices[0].stamp, g_frame_count);
        r.p.submit(&t.m);
        EXPECT_TRUE(r.sink.faces.empty());
    }
    // Sphere cull: behind the camera it is skipped and not counted.
    {
        test_mesh t({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, RF_FLAT, MESH_VISIBLE | MESH_SPHERE_CULL);
        t.m.radius = 150;
        t.matrix[14] = -1000;
        r.p.polygon_count = 0;
        r.p.transform(&t.m, r.cam);
        EXPECT_FALSE(t.m.flags & MESH_TRANSFORMED);
        EXPECT_EQ(r.p.polygon_count, 0);
        t.matrix[14] = 1000;
        r.p.transform(&t.m, r.cam);
        EXPECT_TRUE(t.m.flags & MESH_TRANSFORMED);
    }
    // Screen space: faces handed over as they are, even off the screen.
    {
        test_mesh t({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, RF_FLAT,
                    MESH_VISIBLE | MESH_SCREEN_SPACE);
        t.vertices[0].sx = -5000;
        r.sink.faces.clear();
        r.p.transform(&t.m, r.cam);
        // Screen-space vertices count as final: they are not stamped, and both faces pass although
        // they have no area and one corner lies far off the screen.
        EXPECT_EQ(t.vertices[0].stamp, -1);
        r.p.submit(&t.m);
        EXPECT_EQ(r.sink.faces.size(), 2u);
    }
    // No z-buffer: switched off around the mesh's faces.
    {
        test_mesh t({{0, 0, 500}, {100, 0, 500}, {0, 100, 500}}, RF_FLAT, MESH_VISIBLE | MESH_NO_ZBUFFER);
        r.sink.events.clear();
        r.p.transform(&t.m, r.cam);
        r.p.submit(&t.m);
        EXPECT_EQ(r.sink.events, (std::vector<std::string>{"z off", "face", "z on"}));
    }
}

TEST(Pipeline, TwoViewports) {
    // With split 1, orientation 1 puts the views side by side and 0 one above the other; second
    // picks the right or lower half. The projection centre is the middle of the chosen half, for
    // example 320 + 320 / 2 = 480.
    const struct {
        const char* what;
        int split, orientation;
        bool second;
        float left, top, right, bottom, cx, cy;
    } cases[] = {
        {"not split", 0, 0, false, 0, 0, 640, 480, 320, 240},
        {"split flag other than 1 counts as not split", 2, 1, true, 0, 0, 640, 480, 320, 240},
        {"side by side, first", 1, 1, false, 0, 0, 320, 480, 160, 240},
        {"side by side, second", 1, 1, true, 320, 0, 640, 480, 480, 240},
        {"one above the other, first", 1, 0, false, 0, 0, 640, 240, 320, 120},
        {"one above the other, second", 1, 0, true, 0, 240, 640, 480, 320, 360},
    };
    for (const auto& c : cases) {
        rig r;
        r.p.set_split(640, 480, c.split, c.orientation, c.second);
        EXPECT_FLOAT_EQ(r.p.clip_left_x, c.left) << c.what;
        EXPECT_FLOAT_EQ(r.p.clip_top_y, c.top) << c.what;
        EXPECT_FLOAT_EQ(r.p.clip_right_x, c.right) << c.what;
        EXPECT_FLOAT_EQ(r.p.clip_bottom_y, c.bottom) << c.what;
        EXPECT_FLOAT_EQ(r.p.centre_x, c.cx) << c.what;
        EXPECT_FLOAT_EQ(r.p.centre_y, c.cy) << c.what;
        EXPECT_FLOAT_EQ(r.p.focal_x, r.cam.focal) << c.what;  // focal lengths unchanged
    }

    // Two pipelines with their own cameras draw the same triangle into their
    // own halves; the part beyond a half's edge is clipped there.
    camera c1(640, 480), c2(640, 480);
    // From 500 further back the triangle is at view z 1000 instead of 500, so it appears half as
    // large and fits its half uncut.
    c2.set_pos(0, 0, -500);
    c1.update();
    c2.update();
    recording_sink s1, s2;
    pipeline p1(&s1, 640, 480, c1), p2(&s2, 640, 480, c2);
    p1.set_split(640, 480, 1, 1, false);
    p2.set_split(640, 480, 1, 1, true);
    test_mesh t({{0, 0, 500}, {200, 0, 500}, {0, 100, 500}}, RF_FLAT);
    ++g_frame_count;
    // Both pipelines write their projection into the same vertices, so the first has to submit
    // before the second transforms. The corners in s1 stay valid afterwards because the sink
    // copied them.
    p1.transform(&t.m, c1);
    p1.submit(&t.m);
    for (auto& v : t.vertices) v.stamp = g_frame_count - 1;  // the second viewport redoes them
    p2.transform(&t.m, c2);
    p2.submit(&t.m);
    ASSERT_FALSE(s1.faces.empty());
    ASSERT_EQ(s2.faces.size(), 1u);
    for (const auto& s : s1.faces)
        for (const auto& v : s.v) {
            EXPECT_GE(v.sx, 0);
            EXPECT_LE(v.sx, 320);
        }
    EXPECT_TRUE(s1.faces[0].f.texture & TEX_CLIPPED);
    EXPECT_FLOAT_EQ(s2.faces[0].v[0].sx, 480);
    EXPECT_FLOAT_EQ(s2.faces[0].v[0].sy, 240);
    EXPECT_NEAR(s2.faces[0].v[1].sx, 480 + c2.focal * 0.2f, 1e-3f);
}

TEST(Pipeline, PlanarShadow) {
    rig r;
    r.cam.set_pos(0, 0, -1000);
    r.cam.update();
    r.p.set_light(1, 1, 0, 1, 1, 1);
    // l is both the x and the y of the normalised light (1, 1, 0). The corner at height 100 shifts
    // by l * 100 = 70.71 against the light vector, from x 100 to 29.29, while corners at height 0
    // keep their x. The shadow's y is 10 + 4 = 14, and its view z starts at 200 + 1000 = 1200.
    const float l = std::sqrt(0.5f);
    test_mesh t({{0, 100, 0}, {10, 0, 0}, {0, 0, 10}}, RF_FLAT | RF_GOURAUD | RF_FOG,
                MESH_VISIBLE | MESH_SHADOW | MESH_SPHERE_CULL);
    t.m.radius = 100;
    t.matrix[12] = 100, t.matrix[13] = 50, t.matrix[14] = 200;
    for (auto& v : t.vertices) v.r = v.g = v.b = 200;
    r.p.polygon_count = 0;
    r.p.transform_shadow(&t.m, r.cam, 10);
    EXPECT_EQ(r.p.polygon_count, 0);
    ASSERT_TRUE(t.m.flags & MESH_TRANSFORMED);
    // Flattened along the light by the rotated height (the object's own height
    // of 50 not included), 4 above the ground height, then viewed.
    const float expect[3][3] = {{100 - l * 100, 14, 1200}, {110, 14, 1200}, {100, 14, 1210}};
    for (int i = 0; i < 3; ++i) {
        const vertex& v = t.vertices[i];
        EXPECT_NEAR(v.vx, expect[i][0], 1e-3f) << i;
        EXPECT_NEAR(v.vy, expect[i][1], 1e-3f) << i;
        EXPECT_NEAR(1.0f / v.rhw, expect[i][2], 1e-2f) << i;
        EXPECT_NEAR(v.sx, 320 + r.cam.focal * expect[i][0] / expect[i][2], 1e-3f) << i;
        // The colours were 200 and the render flags ask for lighting and fog, yet a shadow comes
        // out black with fog at 255.
        EXPECT_EQ(v.r, 0);
        EXPECT_EQ(v.g, 0);
        EXPECT_EQ(v.b, 0);
        EXPECT_EQ(v.fog, 255);
    }
    EXPECT_EQ(t.faces[0].render_flags, RF_FLAT | RF_GOURAUD | RF_FOG);

    // The sphere test is made at the shadow's place: an object high above and
    // out of sight casts its shadow into view.
    rig r2;
    r2.cam.set_pos(0, 0, 0);
    r2.cam.set_angles(-1.2f, 0, 0);  // looking down and ahead
    r2.cam.update();
    r2.p.set_light(0, -1, 0, 1, 1, 1);  // straight down: the shadow lies under the object
    test_mesh high({{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, RF_FLAT, MESH_VISIBLE | MESH_SPHERE_CULL);
    high.m.radius = 20;
    high.matrix[12] = 0, high.matrix[13] = 5000, high.matrix[14] = 100;
    EXPECT_EQ(r2.cam.sphere_visible(0, 5000, 100, 20), 0);
    // The shadow falls near (0, -296, 100), about 71 degrees below the horizontal. The camera
    // looks 1.2 radians down, about 69 degrees, so the shadow is close to the middle of the view.
    r2.p.transform_shadow(&high.m, r2.cam, -300);
    EXPECT_TRUE(high.m.flags & MESH_TRANSFORMED);
}

TEST(Pipeline, RetainedListIsFlushedAndFreed) {
    rig r;
    auto p = std::make_unique<pipeline>(&r.sink, 640, 480, r.cam);
    for (int k = 0; k < 2; ++k) {
        // Linking a mesh into p->meshes hands it over to the pipeline, which frees it together
        // with its arrays. It therefore has to come from new, and its arrays from new[]; a
        // test_mesh, which keeps its storage in vectors, would be freed twice.
        mesh* m = new mesh{};
        m->flags = MESH_VISIBLE;
        m->render_flags = RF_FLAT;
        m->vertex_count = 3;
        m->face_count = 1;
        m->vertices = new vertex[3]();
        m->faces = new face[1]();
        m->matrix = new float[16];
        mat_identity(m->matrix);
        const float pts[3][2] = {{0, 0}, {100, 0}, {0, 100}};
        for (int i = 0; i < 3; ++i) {
            m->vertices[i].x = pts[i][0] + 200.0f * k;
            m->vertices[i].y = pts[i][1];
            m->vertices[i].z = 1000;
            m->faces[0].c[i].v = &m->vertices[i];
        }
        m->faces[0].texture = 255;
        m->next = p->meshes;
        p->meshes = m;
        p->transform(m, r.cam);
    }
    // flush submits the listed meshes but does not transform them, so the loop had to do that
    // first.
    p->flush();
    EXPECT_EQ(r.sink.faces.size(), 2u);
    p->flush();  // each transform pairs with one submit
    EXPECT_EQ(r.sink.faces.size(), 2u);
    p.reset();  // frees the list with its vertices, faces and matrices
}
