// O3D reading and writing: round trip, texture names, and refused files.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/o3d.h"
#include "tools/kit/o3d_writer.h"

namespace {

// Small model shared by the tests below: two objects with three vertices, one face and two keys
// each, two materials and one weld group. The refused-file test computes byte offsets from these
// counts and takes the first value past each table: corner 3, material 2 and parent 2. Changing a
// count here means changing those numbers too.
o3d::File two_object_model() {
    o3d::File f;
    f.key_count = 2;
    f.has_parents = true;
    // A parent index names an object earlier in the list and -1 means no parent, so the second
    // object hangs from the first.
    f.parents = {-1, 0};
    for (int i = 0; i < 2; ++i) {
        o3d::Object o;
        o.name = i == 0 ? "base" : "Cabeza";
        o.box[3] = o.box[4] = o.box[5] = 10;
        o.flags = i == 1 ? o3d::kObjectPrelit : 0;
        for (int v = 0; v < 3; ++v) {
            o3d::Vertex vx;
            vx.x = static_cast<float>(v);
            vx.y = static_cast<float>(v == 1);
            vx.z = static_cast<float>(i);
            kit::set_normal(vx, 0, 1, 2);
            vx.u = 0.5f;
            o.vertices.push_back(vx);
        }
        o3d::Face fc;
        fc.v[0] = 0;
        fc.v[1] = 1;
        fc.v[2] = 2;
        fc.material = i;
        o.faces.push_back(fc);
        for (int k = 0; k < 2; ++k) {
            o3d::Key key;
            // The two keys differ (100 and 101), so a reader that returned the wrong key would
            // show in the round trip.
            key.py = 100.0f + static_cast<float>(k);
            o.keys.push_back(key);
        }
        f.objects.push_back(o);
    }
    f.materials = {{1, 0, 0, "#skin1.tga"}, {0, 1, 0, "NULL"}};
    // A weld entry is an object index followed by a vertex index: vertex 2 of object 1 is joined
    // to vertex 1 of object 0.
    f.welds = {{{1, 2}, {0, 1}}};
    return f;
}

bool parse(const std::vector<uint8_t>& b, o3d::File& f, std::string* why = nullptr) {
    return o3d::parse(b.data(), b.size(), f, why);
}

}  // namespace

TEST(O3dFormat, RoundTripKeepsEveryField) {
    const o3d::File in = two_object_model();
    const std::vector<uint8_t> bytes = kit::write_o3d(in);
    o3d::File out;
    std::string why;
    ASSERT_TRUE(parse(bytes, out, &why)) << why;
    ASSERT_EQ(out.objects.size(), 2u);
    // The model leaves header_flags alone, yet both bits are expected after reading: the parent
    // table and the weld list have to be announced in the header.
    EXPECT_EQ(out.header_flags, o3d::kHeaderParents | o3d::kHeaderWelds);
    EXPECT_EQ(out.objects[1].name, "Cabeza");
    EXPECT_EQ(out.objects[1].flags, o3d::kObjectPrelit);
    EXPECT_EQ(out.objects[0].vertices[1].y, 1.0f);
    // engine normal (0, 1, 2) is stored as (0, 2, 1)
    EXPECT_EQ(out.objects[0].vertices[0].nb, 2.0f);
    EXPECT_EQ(out.objects[0].vertices[0].nc, 1.0f);
    EXPECT_EQ(out.objects[1].keys[1].py, 101.0f);
    EXPECT_EQ(out.parent(1), 0);
    EXPECT_EQ(out.materials[0].texture, "#skin1.tga");
    ASSERT_EQ(out.welds.size(), 1u);
    EXPECT_EQ(out.welds[0][0].object, 1);
    EXPECT_EQ(out.welds[0][0].vertex, 2);
    // Writing the parsed model again must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(kit::write_o3d(out), bytes);
}

TEST(O3dFormat, TextureMemberNamesAndFlags) {
    struct Case { const char* name; const char* member; int32_t flags; };
    const Case cases[] = {
        {"NULL", "", 0},
        {"skin1.tga", "skin1.bmp", 0},
        {"#glass.bmp", "#glass.bmp", 0x100},
        {"$add.x.y", "$add.bmp", 0x1100},
        {"_key.tga", "_key.bmp", 0x300},
        {".hidden", ".hidden", 0},  // a dot in the first place is not an extension
        {"plain", "plain", 0},
    };
    for (const Case& c : cases) {
        // Starts at -1, a value no case expects, so a call that leaves the flags unwritten fails.
        int32_t flags = -1;
        EXPECT_EQ(o3d::texture_member(c.name, &flags), c.member) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST(O3dFormat, EveryTruncationIsRefused) {
    const std::vector<uint8_t> bytes = kit::write_o3d(two_object_model());
    // Takes each shorter prefix, from no bytes up to one byte less than the file; the full length
    // is left out because it is valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
        o3d::File f;
        EXPECT_FALSE(o3d::parse(bytes.data(), n, f)) << "length " << n;
    }
}

TEST(O3dFormat, CorruptCountsAndIndexesAreRefused) {
    const std::vector<uint8_t> good = kit::write_o3d(two_object_model());
    // The vector comes in by value, so each case damages its own copy of the good file and differs
    // from it in one 32-bit field.
    auto put = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // offsets: header 24; object: name 32, box 24, flags 4, nv 4, nf 4 -> vertices at +68
    const size_t obj0 = 24;
    // 24 + 68 + 3 vertices of 44 bytes = 224, the first corner of the first object's face.
    const size_t face0 = obj0 + 68 + 3 * 44;
    // 68 + 132 + one face of 28 + two keys of 44 = 316 bytes for each object.
    const size_t obj_size = 68 + 3 * 44 + 28 + 2 * 44;
    // 24 + 2 * 316 + two materials of 48 = 752. Two 4-byte parents follow, so the weld group count
    // is at 760.
    const size_t parents = 24 + 2 * obj_size + 2 * 48;
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"magic", put(good, 0, 0x00443350)},
        {"version", put(good, 4, 3)},
        {"too many objects", put(good, 8, 257)},
        {"negative objects", put(good, 8, -1)},
        {"negative materials", put(good, 16, -2)},
        {"no keys", put(good, 20, 0)},
        {"huge key count", put(good, 20, 0x7fffffff)},
        {"negative vertex count", put(good, obj0 + 60, -1)},
        {"huge face count", put(good, obj0 + 64, 0x10000000)},
        {"corner past the vertices", put(good, face0 + 4, 3)},
        {"negative corner", put(good, face0, -1)},
        {"material past the table", put(good, face0 + 24, 2)},
        {"parent past the table", put(good, parents + 4, 2)},
        {"parent of itself", put(good, parents + 4, 1)},
        {"parent below -1", put(good, parents, -2)},
        {"weld group count", put(good, parents + 8, 1000)},
    };
    for (const Case& c : cases) {
        o3d::File f;
        std::string why;
        EXPECT_FALSE(o3d::parse(c.bytes.data(), c.bytes.size(), f, &why)) << c.what;
    }
    // A weld entry pointing past its object's vertices.
    std::vector<uint8_t> bad_weld = good;
    const int16_t v = 3;
    // The group count at 760 and the entry count at 764 put the first entry at 768. Its object is
    // the first 16-bit half and its vertex the second, so 770 is overwritten and object 1 has no
    // vertex 3.
    std::memcpy(bad_weld.data() + parents + 8 + 4 + 4 + 2, &v, 2);
    o3d::File f;
    EXPECT_FALSE(o3d::parse(bad_weld.data(), bad_weld.size(), f));
}

TEST(O3dFormat, WriterRefusesWhatTheReaderWould) {
    o3d::File long_texture = two_object_model();
    // Sixteen characters, more than the writer accepts for a texture name.
    long_texture.materials[0].texture = "#toolongname.bmp";
    EXPECT_THROW(kit::write_o3d(long_texture), std::invalid_argument);
    o3d::File missing_key = two_object_model();
    // Object 1 is left with one key while key_count still says 2.
    missing_key.objects[1].keys.pop_back();
    EXPECT_THROW(kit::write_o3d(missing_key), std::invalid_argument);
    o3d::File forward_parent = two_object_model();
    // Object 0 would hang from object 1, which comes later in the list.
    forward_parent.parents = {1, -1};
    EXPECT_THROW(kit::write_o3d(forward_parent), std::invalid_argument);
}
