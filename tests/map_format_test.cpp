// MAP files: writer and reader round trip, the cell split, refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/scene/mapfile.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"

namespace {

// A flat grid of n x n quads on the ground (visible from above), one object,
// placed by its key at (px, 0, pz).
o3d::File grid_scene(int n, float size, float px = 0, float pz = 0) {
    o3d::File f;
    f.key_count = 1;
    o3d::Object o;
    o.name = "SUELO";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            o3d::Vertex v;
            v.x = size * static_cast<float>(i);
            v.z = size * static_cast<float>(j);
            v.u = static_cast<float>(i);
            v.v = static_cast<float>(j);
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
    // a post at the far corner, so that the ground is not on a cell boundary
    const int top = static_cast<int>(o.vertices.size());
    o3d::Vertex post = o.vertices.back();
    post.y = 300;
    o.vertices.push_back(post);
    o3d::Face pf;
    pf.v[0] = at(n, n);
    pf.v[1] = at(n - 1, n);
    pf.v[2] = top;
    o.faces.push_back(pf);
    o3d::Key k;
    k.px = px;
    k.pz = pz;
    o.keys.push_back(k);
    f.objects.push_back(o);
    f.materials.push_back({1, 1, 1, "cesped.bmp"});
    return f;
}

// Every face is listed in some leaf, and only leaves list faces.
void expect_tree_covers(const mapfile::Data& d) {
    std::set<int> seen;
    for (const mapfile::Cell& c : d.cells) {
        if (!c.leaf()) {
            EXPECT_TRUE(c.faces.empty());
        }
        for (uint16_t f : c.faces) seen.insert(f);
    }
    EXPECT_EQ(seen.size(), d.faces.size());
}

}  // namespace

TEST(MapFormat, BuildPlacesLightsAndSplits) {
    mapfile::Data d;
    ASSERT_TRUE(mapfile::build(grid_scene(16, 100, 500, -200), 100, kit::bake_game_light, d));
    ASSERT_EQ(d.faces.size(), 513u);
    EXPECT_EQ(d.vertices[0].x, 500.0f);
    EXPECT_EQ(d.vertices[0].z, -200.0f);
    // seen from above: the face normal points down, away from the viewer
    EXPECT_NEAR(d.faces[0].ny, -1.0f, 1e-6);
    // lit by the start-up light from above: ambient + the vertical part, limited
    EXPECT_EQ(d.vertices[0].r, 255.0f);
    ASSERT_GT(d.cells.size(), 1u);
    // root box: all vertices widened by 10
    EXPECT_EQ(d.cells[0].box[0], 490.0f);
    EXPECT_EQ(d.cells[0].box[3], 500.0f + 1600.0f + 10.0f);
    expect_tree_covers(d);
    for (const mapfile::Cell& c : d.cells)
        if (c.leaf()) {
            EXPECT_LE(c.faces.size(), 100u);
        }
}

TEST(MapFormat, WriterAndReaderRoundTrip) {
    mapfile::Data built;
    ASSERT_TRUE(mapfile::build(grid_scene(12, 50), 40, kit::bake_game_light, built));
    const std::vector<uint8_t> bytes = kit::write_map(built);
    mapfile::Data read;
    std::string why;
    ASSERT_TRUE(mapfile::parse(bytes.data(), bytes.size(), read, &why)) << why;
    ASSERT_EQ(read.vertices.size(), built.vertices.size());
    EXPECT_EQ(std::memcmp(read.vertices.data(), built.vertices.data(), built.vertices.size() * sizeof(vertex)), 0);
    ASSERT_EQ(read.cells.size(), built.cells.size());
    for (size_t i = 0; i < read.cells.size(); ++i) {
        EXPECT_EQ(read.cells[i].faces, built.cells[i].faces) << i;
        EXPECT_EQ(std::memcmp(read.cells[i].child, built.cells[i].child, sizeof built.cells[i].child), 0) << i;
        EXPECT_EQ(std::memcmp(read.cells[i].box, built.cells[i].box, sizeof built.cells[i].box), 0) << i;
    }
    EXPECT_EQ(read.materials, std::vector<std::string>{"cesped.bmp"});
    EXPECT_EQ(kit::write_map(read), bytes);
    // The kit's one-step writer gives the same file as the engine's build.
    mapfile::Data again;
    ASSERT_TRUE(mapfile::build(grid_scene(12, 50), 40, kit::bake_game_light, again));
    EXPECT_EQ(kit::write_map(again), kit::write_map_from_scene(grid_scene(12, 50), 40));
}

TEST(MapFormat, StraddlingFaceIsInSeveralChildren) {
    // One big triangle around the centre plus enough small ones in a corner.
    mapfile::Data d;
    for (int i = 0; i < 3; ++i) d.vertices.push_back(vertex{});
    d.vertices[0].x = -100; d.vertices[0].z = -100;
    d.vertices[1].x = 100; d.vertices[1].z = -100;
    d.vertices[2].x = 0; d.vertices[2].z = 100;
    d.vertices[0].y = d.vertices[1].y = -1; d.vertices[2].y = 1;
    d.faces.push_back(mapfile::Face{});
    d.faces[0].v[0] = 0; d.faces[0].v[1] = 1; d.faces[0].v[2] = 2;
    d.faces.push_back(d.faces[0]);
    const std::vector<mapfile::Cell> cells = mapfile::build_cells(d.vertices, d.faces, 1);
    int holding = 0;
    for (const mapfile::Cell& c : cells)
        if (c.leaf() && !c.faces.empty()) ++holding;
    EXPECT_GT(holding, 1);
    // Children equal to their parent are not split again, whatever the maximum.
    for (size_t i = 1; i < cells.size(); ++i) EXPECT_TRUE(cells[i].leaf()) << i;
}

TEST(MapFormat, TriBoxIsStrictAndApproximate) {
    const float box[6] = {0, 0, 0, 10, 10, 10};
    const float in[3] = {5, 5, 5}, on[3] = {0, 5, 5}, far[3] = {50, 50, 50};
    const float a[3] = {-20, 5, 5}, b[3] = {30, 5, 5}, c[3] = {5, 5, 40};
    EXPECT_TRUE(mapfile::tri_box(in, far, far, box, 10));
    EXPECT_FALSE(mapfile::tri_box(on, on, on, box, 10));          // a corner on the face is not inside
    EXPECT_FALSE(mapfile::tri_box(far, far, far, box, 10));
    EXPECT_TRUE(mapfile::tri_box(a, b, c, box, 10));              // crossing: found by subdivision
    EXPECT_FALSE(mapfile::tri_box(a, b, c, box, 0));
}

TEST(MapFormat, CorruptFilesAreRefused) {
    mapfile::Data built;
    ASSERT_TRUE(mapfile::build(grid_scene(4, 50), 4, kit::bake_game_light, built));
    const std::vector<uint8_t> good = kit::write_map(built);
    const size_t nv = built.vertices.size();
    const size_t faces_at = 14 + nv * 92;
    const size_t cells_at = faces_at + built.faces.size() * 54;
    auto put16 = [](std::vector<uint8_t> b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); return b; };
    auto put32 = [](std::vector<uint8_t> b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); return b; };
    struct Case { const char* what; const char* error; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"magic", "Mapa no valido", put16(good, 0, 0x414e)},
        {"version", "Version no valida", put16(good, 4, 101)},
        {"negative vertex count", nullptr, put16(good, 6, -1)},
        {"vertex count past the data", nullptr, put16(good, 6, 30000)},
        {"corner past the vertices", nullptr, put16(good, faces_at + 4, static_cast<int16_t>(nv))},
        {"negative corner", nullptr, put16(good, faces_at + 4, -3)},
        {"material past the table", nullptr, put32(good, faces_at + 46, 1)},
        {"child pointing back at the root", nullptr, put32(good, cells_at + 40, 0)},
        {"child past the cells", nullptr, put32(good, cells_at + 40, 999)},
        {"negative cell face count", nullptr, put32(good, cells_at + 72, -1)},
    };
    for (const Case& c : cases) {
        mapfile::Data d;
        std::string why;
        EXPECT_FALSE(mapfile::parse(c.bytes.data(), c.bytes.size(), d, &why)) << c.what;
        if (c.error) {
            EXPECT_EQ(why, c.error) << c.what;
        }
    }
    for (size_t n = 0; n < good.size(); n += 7) {
        mapfile::Data d;
        EXPECT_FALSE(mapfile::parse(good.data(), n, d)) << n;
    }
    // A cell face index past the faces (the first leaf's first entry).
    size_t at = cells_at;
    for (const mapfile::Cell& c : built.cells) {
        if (!c.faces.empty()) {
            std::vector<uint8_t> bad = put16(good, at + 76, static_cast<int16_t>(built.faces.size()));
            mapfile::Data d;
            EXPECT_FALSE(mapfile::parse(bad.data(), bad.size(), d));
            break;
        }
        at += 76 + 2 * c.faces.size();
    }
}
