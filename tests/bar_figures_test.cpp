// The officials round the high jump's fan and the vault's runway: the
// figures' models in the generated data set stand clear of the athlete's
// way and of the mat, and the loaded events show them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/files/pack.h"
#include "engine/scene/complex2.h"
#include "engine/scene/o3d.h"
#include "events/attempts/bar_jumps.h"
#include "loaded_attempt.h"
#include "tools/mkdata/high_jump.h"
#include "tools/mkdata/pole_vault.h"

namespace {

struct BarFiguresData : testutil::BuiltDataSet {
    BarFiguresData() : BuiltDataSet("figurant.dat") {}
};

TEST_F(BarFiguresData, OfficialsStandClearOfTheRunUpAndTheMat) {
    namespace hj = high_jump_data;
    namespace pv = pole_vault_data;
    struct row {
        const char* member;
        // the athlete's way and the mat, as x/z boxes
        float keep_out[2][4];
    } rows[] = {
        // the curve east of the bar line; the mat
        {"pistal.o3d", {{hj::kBarX + 30, 5550, -150, 1250}, {3070, 3650, hj::kBarZ - 255, hj::kBarZ + 255}}},
        // the runway; the mat
        {"pistper.o3d", {{pv::kBarX, 900, pv::kRunwayZ - 65, pv::kRunwayZ + 65}, {-4760, -3770, pv::kMatZ - 305, pv::kMatZ + 305}}},
    };
    pack p("figurant.dat");
    for (const row& r : rows) {
        SCOPED_TRACE(r.member);
        o3d::File f;
        const std::vector<uint8_t> b = o3d::read_model_file(r.member, &p);
        ASSERT_TRUE(o3d::parse(b.data(), b.size(), f));
        int people = 0, standards = 0, inside = 0;
        for (const o3d::Object& o : f.objects) {
            const std::string n = o.name;
            people += n.rfind("FIGURA", 0) == 0;
            standards += n == "MEDIDOR";
            for (const o3d::Vertex& v : o.vertices)
                for (const auto& k : r.keep_out)
                    if (v.x > k[0] && v.x < k[1] && v.z > k[2] && v.z < k[3]) ++inside;
        }
        EXPECT_GE(people, 4);
        EXPECT_EQ(standards, 1);
        EXPECT_EQ(inside, 0);
    }
}

class BarFiguresShown : public loaded_attempt::LoadedAttempt {};

// A competition forces the figures on.
TEST_P(BarFiguresShown, TheOfficialsStandRoundTheBar) {
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NE(bars::figures(), nullptr);
    EXPECT_TRUE(bars::figures()->visible);
}

INSTANTIATE_TEST_SUITE_P(HighJumpAndPoleVault, BarFiguresShown, ::testing::Values(7, 8));

}  // namespace
