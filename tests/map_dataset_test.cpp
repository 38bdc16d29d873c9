// The generated data set's 3D members, read back through the game's own
// archive, ini and model readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/scene/mapfile.h"
#include "engine/scene/o3d.h"
#include "engine/files/pack.h"
#include "platform/files.h"
#include "datakit_util.h"
#include "tools/kit/athlete.h"
#include "tools/kit/stadium.h"

namespace {

struct SceneData : testutil::BuiltDataSet {
    SceneData() : BuiltDataSet("estadio.dat") {}
};

o3d::File model(pack& p, const char* member) {
    o3d::File f;
    const std::vector<uint8_t> b = o3d::read_model_file(member, &p);
    EXPECT_TRUE(o3d::parse(b.data(), b.size(), f)) << member;
    return f;
}

}  // namespace

TEST_F(SceneData, VenuesHoldTheirMembers) {
    for (const char* archive : {"estadio.dat", "eentrena.dat"}) {
        pack p(archive);
        EXPECT_EQ(model(p, "cupula.o3d").objects.size(), 1u) << archive;
        for (const char* m : {"interior.map", "sombras.map"}) {
            const std::vector<uint8_t> b = o3d::read_model_file(m, &p);
            mapfile::Data d;
            EXPECT_TRUE(mapfile::parse(b.data(), b.size(), d)) << archive << " " << m;
            for (const std::string& name : d.materials) {
                const std::string member = o3d::texture_member(name, nullptr);
                if (member.empty()) continue;
                image_ptr img(p.load_image(member.c_str()));
                EXPECT_TRUE(img) << member;
            }
        }
        inifile cams("camaras.ini", &p);
        EXPECT_FLOAT_EQ(cams.get_float("TV_CAM1", "CORX"), stadium::kFinishX);
        EXPECT_NE(cams.get_float("TV_CAM4", "CORZ"), -1.0f);
    }
}

TEST_F(SceneData, BodiesShareTheSkeletonAndTheHipHeight) {
    for (const char* archive : {"models\\hombre1.dat", "models\\hombre2.dat", "models\\mujer1.dat",
                                "models\\mujer2.dat", "models\\hgordo.dat", "models\\mgorda.dat"}) {
        pack p(archive);
        for (int level = 0; level < 4; ++level) {
            const o3d::File f = model(p, athlete::model_member(level));
            ASSERT_EQ(f.objects.size(), athlete::names().size()) << archive;
            for (size_t i = 0; i < f.objects.size(); ++i) EXPECT_EQ(f.objects[i].name, athlete::names()[i]);
            EXPECT_EQ(f.objects[0].keys[0].py, athlete::kHipHeight) << archive << " " << level;
            ASSERT_EQ(f.materials.size(), 2u);
            EXPECT_EQ(f.materials[0].texture, "skin1.bmp");
            EXPECT_EQ(f.materials[1].texture, "dorsal.bmp");
        }
        image_ptr skin(p.load_image("skin1.bmp"));
        EXPECT_TRUE(skin);
    }
    pack skins("MODELS\\SKINS.DAT");
    EXPECT_GT(skins.member_size("h01_1.bmp"), 0u);
    EXPECT_GT(skins.member_size("m10_4.bmp"), 0u);
    pack data("data.dat");
    EXPECT_GT(data.member_size("d31.bmp"), 0u);
}

TEST_F(SceneData, ClipsListTheSkeletonInOrder) {
    pack p("100m.dat");
    for (const char* clip : {"estatico.o3d", "correr.o3d"}) {
        const o3d::File f = model(p, clip);
        ASSERT_EQ(f.objects.size(), athlete::names().size());
        for (size_t i = 0; i < f.objects.size(); ++i) EXPECT_EQ(f.objects[i].name, athlete::names()[i]);
        EXPECT_EQ(f.objects[0].keys[0].py, athlete::kHipHeight) << clip;
        EXPECT_GT(f.key_count, 10) << clip;
    }
}
