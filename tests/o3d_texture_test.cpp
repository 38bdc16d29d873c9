// complex2 with the real renderer and the data set: the textures of its
// materials, their replacement (skin and bib) and their release.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/complex2.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "engine_fixture.h"
#include "platform/files.h"

namespace {

class ModelTextures : public test::HeadlessEngine {
protected:
    void SetUp() override {
        HeadlessEngine::SetUp();
        plat::Directories d = plat::directories();
        d.game = VELMORA_DATA_DIR;
        plat::set_directories(d);
        ASSERT_FALSE(plat::resolve_read("models\\hombre1.dat").empty()) << "the data set is built with the program";
    }
    // Every face of every level whose texture slot is slot.
    static int faces_with(complex2& c, int slot) {
        int n = 0;
        for (int l = 0; l < c.level_count(); ++l)
            for (int i = 0; i < c.object_count(l); ++i) {
                const mesh* m = c.sub_mesh(i, l);
                for (int f = 0; f < m->face_count; ++f) n += (m->faces[f].texture & 0xFF) == slot;
            }
        return n;
    }
};

}  // namespace

TEST_F(ModelTextures, SkinAndBibAreReplacedInEveryLevelAndReleased) {
    renderer* r = sys->get_renderer();
    {
        pack body("models\\hombre1.dat");
        complex2 c("alta.o3d", &body, 138);
        c.add("media.o3d", &body, 138, 1500);
        c.add("baja.o3d", &body, 138, 3000);
        c.add("rebaja.o3d", &body, 138, 6000);
        const int skin = r->find_texture("skin1.bmp");
        const int bib = r->find_texture("dorsal.bmp");
        ASSERT_GE(skin, 0);
        ASSERT_GE(bib, 0);
        EXPECT_EQ(r->texture_refs(skin), 4);
        const int skin_faces = faces_with(c, skin);
        const int bib_faces = faces_with(c, bib);
        EXPECT_GT(skin_faces, 0);
        EXPECT_GT(bib_faces, 0);

        pack skins("MODELS\\SKINS.DAT");
        EXPECT_EQ(c.set_texture("h03_2.bmp", &skins, 0, "skin1.bmp"), 4);
        pack data("data.dat");
        EXPECT_EQ(c.set_texture("d7.bmp", &data, 0, "dorsal.bmp"), 4);
        EXPECT_EQ(r->find_texture("skin1.bmp"), -1);  // every level let it go
        EXPECT_EQ(r->find_texture("dorsal.bmp"), -1);
        const int fresh = r->find_texture("h03_2.bmp");
        ASSERT_GE(fresh, 0);
        EXPECT_EQ(r->texture_refs(fresh), 4);
        EXPECT_EQ(faces_with(c, fresh), skin_faces);
        EXPECT_EQ(faces_with(c, r->find_texture("d7.bmp")), bib_faces);
        // a material that is not loaded
        EXPECT_EQ(c.set_texture("h01_1.bmp", &skins, 0, "nada.bmp"), -1);

        // the planar shadow twin is untextured
        complex2 twin("baja.o3d", &body, 129);
        twin.set_flag(MESH_SHADOW);
        EXPECT_EQ(faces_with(twin, 255), twin.sub_mesh(0)->face_count + [&] {
            int n = 0;
            for (int i = 1; i < twin.object_count(); ++i) n += twin.sub_mesh(i)->face_count;
            return n;
        }());
        EXPECT_NE(twin.sub_mesh(3)->flags & MESH_SHADOW, 0);
    }
    // destroyed: its textures are released
    EXPECT_EQ(r->find_texture("h03_2.bmp"), -1);
    EXPECT_EQ(r->find_texture("d7.bmp"), -1);
}

TEST_F(ModelTextures, TurningAndHeadings) {
    pack body("models\\hombre1.dat");
    complex2 c("rebaja.o3d", &body, 2);
    struct Case { float tx, tz, heading; };
    // factor 1: the model faces the point, heading 0..2 pi, facing -z at 0
    const Case cases[] = {{0, -100, 0}, {100, 0, 1.5707964f}, {0, 100, 3.1415f}, {-100, 0, 4.7124f},
                          {100, -100, 0.7853982f}};
    for (const Case& k : cases) {
        c.set_position(0, 0, 0);
        c.look_at(k.tx, 0, k.tz, 1.0f);
        EXPECT_NEAR(c.angle_y, k.heading, 1e-3) << k.tx << ", " << k.tz;
        // and moving forwards goes towards the point (the turn's constants
        // 3.1415 and 6.283 are a little short of pi and two pi)
        c.move(10);
        EXPECT_NEAR(c.x, k.tx / std::hypot(k.tx, k.tz) * 10, 0.01);
        EXPECT_NEAR(c.z, k.tz / std::hypot(k.tx, k.tz) * 10, 0.01);
        EXPECT_TRUE(std::isfinite(c.angle_y));
    }
    // another factor moves part of the way, without wrapping
    c.set_position(0, 0, 0);
    c.set_rotation(0, 0, 0);
    c.look_at(100, 0, 0, 0.5f);
    EXPECT_NEAR(c.angle_y, -0.5f * std::atan2(-100.0f, 0.0f), 1e-5);
    EXPECT_NEAR(c.travelled, 50.0f, 1e-3);
}
