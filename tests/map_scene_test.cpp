// map2d: O3D-built and MAP-loaded trees, the cell walk from inside and
// outside the tree, the caller's name, the shadow layer.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/camera.h"
#include "engine/scene/map2d.h"
#include "engine/scene/pipeline.h"
#include "engine/core/sys.h"
#include "pipeline_test_util.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"

namespace {

// Ground tiles (visible from above) from -n*size/2 to n*size/2, and a post
// so that the ground does not lie on a cell boundary.
o3d::File ground(int n, float size) {
    o3d::File f;
    f.key_count = 1;
    o3d::Object o;
    o.name = "suelo";
    const float h = static_cast<float>(n) * size / 2;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            o3d::Vertex v;
            v.x = size * static_cast<float>(i) - h;
            v.z = size * static_cast<float>(j) - h;
            kit::set_normal(v, 0, 1, 0);
            o.vertices.push_back(v);
        }
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            o3d::Face a, b;
            a.v[0] = at(i, j); a.v[1] = at(i + 1, j); a.v[2] = at(i, j + 1);
            b.v[0] = at(i + 1, j); b.v[1] = at(i + 1, j + 1); b.v[2] = at(i, j + 1);
            o.faces.push_back(a);
            o.faces.push_back(b);
        }
    o3d::Vertex top = o.vertices[0];
    top.y = 400;
    o.vertices.push_back(top);
    o3d::Face post;
    post.v[0] = at(0, 0); post.v[1] = at(0, 1); post.v[2] = static_cast<int>(o.vertices.size()) - 1;
    o.faces.push_back(post);
    o.keys.push_back(o3d::Key{});
    f.objects.push_back(o);
    f.materials.push_back({1, 1, 1, "NULL"});
    return f;
}

struct MapScene : ::testing::Test {
    recording_sink sink;
    camera cam{640, 480};
    pipeline pipe{&sink, 640, 480, cam};
    void SetUp() override {
        g_camera1 = &cam;
        g_pipeline1 = &pipe;
        pipe.set_light(0.75f, 1.0f, -0.5f, 1, 1, 1);
        pipe.set_ambient(0.5f, 0.5f, 0.5f, 1.0f);
    }
    void TearDown() override {
        g_camera1 = nullptr;
        g_pipeline1 = nullptr;
    }
    void view(float px, float py, float pz, float tx, float ty, float tz) {
        cam.set_pos(px, py, pz);
        cam.look_at(tx, ty, tz, 1.0f);
        cam.update();
        sink.faces.clear();
        sink.events.clear();
    }
};

}  // namespace

TEST_F(MapScene, O3dBuiltAndMapLoadedTreesMatch) {
    const o3d::File scene = ground(20, 200);
    map2d from_o3d("interior.o3d", kit::write_o3d(scene), 100);
    map2d from_map("interior.map", kit::write_map_from_scene(scene, 100), 100);
    ASSERT_GT(from_o3d.cells().size(), 1u);
    ASSERT_EQ(from_o3d.cells().size(), from_map.cells().size());
    for (size_t i = 0; i < from_o3d.cells().size(); ++i) {
        const auto& a = from_o3d.cells()[i];
        const auto& b = from_map.cells()[i];
        EXPECT_EQ(a.faces, b.faces) << i;
        EXPECT_EQ(std::memcmp(a.child, b.child, sizeof a.child), 0) << i;
        EXPECT_EQ(std::memcmp(a.box, b.box, sizeof a.box), 0) << i;
    }
    ASSERT_EQ(from_o3d.vertices().size(), from_map.vertices().size());
    for (size_t i = 0; i < from_o3d.vertices().size(); ++i) {
        EXPECT_EQ(from_o3d.vertices()[i].x, from_map.vertices()[i].x);
        EXPECT_EQ(from_o3d.vertices()[i].nz, from_map.vertices()[i].nz);
        EXPECT_NEAR(from_o3d.vertices()[i].r, from_map.vertices()[i].r, 0.01);  // same light baked
    }
    EXPECT_EQ(std::string(from_map.scenery.name), "mapa3d");
    EXPECT_EQ(from_map.scenery.flags, 0x23);
}

TEST_F(MapScene, TheCallersNameIsLeftAlone) {
    char name[] = "exterior.map";
    map2d m(name, kit::write_map_from_scene(ground(4, 100), 100), 100);
    EXPECT_STREQ(name, "exterior.map");
    EXPECT_GT(m.faces().size(), 0u);  // lower case still read as MAP
    // the same bytes under an O3D name are refused as O3D: nothing is loaded
    map2d wrong("cupula.o3d", kit::write_map_from_scene(ground(4, 100), 100), 100);
    EXPECT_EQ(wrong.faces().size(), 0u);
    wrong.draw();
}

TEST_F(MapScene, CameraOutsideAndInsideTheTree) {
    const o3d::File scene = ground(20, 200);  // 4000 x 4000, 801 faces
    map2d m("interior.map", kit::write_map_from_scene(scene, 100), 100);
    const int total = static_cast<int>(m.faces().size());

    // high above, looking straight down: every ground face, each once
    view(0, 20000, 1, 0, 0, 0);
    m.draw();
    EXPECT_EQ(m.faces_drawn, total);
    EXPECT_EQ(static_cast<int>(sink.faces.size()), total);

    // outside the tree looking away: no cell is visited
    view(0, 300, -9000, 0, 300, -20000);
    m.draw();
    EXPECT_EQ(m.faces_drawn, 0);

    // inside, low, looking along +z: only part of the ground, and nothing
    // behind; faces in several cells are still handed over once
    view(0, 150, 0, 0, 100, 2000);
    m.draw();
    EXPECT_GT(m.faces_drawn, 0);
    EXPECT_LT(m.faces_drawn, total / 2 + 40);
    int behind = 0;
    for (const seen_face& f : sink.faces)
        if (f.v[0].z < -400) ++behind;
    EXPECT_EQ(behind, 0);

    // the far test only while fog is on
    cam.far_dist = 1000;
    view(0, 20000, 1, 0, 0, 0);
    m.draw();
    EXPECT_EQ(m.faces_drawn, total);
}

TEST_F(MapScene, ShadowLayerIsFlatDarkGreyWithoutZBuffer) {
    map2d m("sombras.map", kit::write_map_from_scene(ground(4, 100), 100), 100);
    m.set_flag(MESH_SHADOW);
    m.set_flag(MESH_NO_ZBUFFER);
    for (const vertex& v : m.vertices()) EXPECT_EQ(v.r, 64.0f);
    for (const face& f : m.faces()) EXPECT_EQ(f.texture & 0xFF, 255);
    view(0, 2000, 1, 0, 0, 0);
    m.draw();
    EXPECT_EQ(sink.events.front(), "z off");
    EXPECT_EQ(sink.events.back(), "z on");
}

TEST_F(MapScene, BadMapFilesLeaveAnEmptyObject) {
    std::vector<uint8_t> bytes = kit::write_map_from_scene(ground(4, 100), 100);
    std::vector<uint8_t> bad_version = bytes;
    bad_version[4] = 99;
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 40);
    for (const auto* b : {&bad_version, &truncated}) {
        map2d m("interior.map", *b, 100);
        EXPECT_EQ(m.faces().size(), 0u);
        view(0, 2000, 1, 0, 0, 0);
        m.draw();
        EXPECT_TRUE(sink.faces.empty());
    }
}
