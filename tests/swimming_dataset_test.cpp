// The pool's reactions in the generated data set: the swimming variant of
// the won and lost clips is played at body height 0 after the touch, so the
// clips carry a swimmer treading water with the shoulders at the surface.
#include <string>
#include <vector>

#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "race_fixture.h"

namespace {

using SwimmingData = race_test::RaceFixture;

TEST_F(SwimmingData, InWaterReactionsKeepTheShouldersAtTheWaterLine) {
    constexpr float kWaterLine = 270.0f, kShoulderAboveRoot = 51.0f;
    struct clip {
        const char* name;
        int frames;  // the reaction plays to frame frames - 1
        bool sinks;
    } const clips[] = {{"ganar1d.o3d", 75, false}, {"perder1d.o3d", 158, true}};
    pack p("finales.dat");
    for (const clip& c : clips) {
        SCOPED_TRACE(c.name);
        o3d::File f;
        std::vector<uint8_t> bytes = o3d::read_model_file(c.name, &p);
        std::string error;
        ASSERT_TRUE(o3d::parse(bytes.data(), bytes.size(), f, &error)) << error;
        ASSERT_FALSE(f.objects.empty());
        ASSERT_EQ(f.objects[0].name, "BASE");
        ASSERT_GE(static_cast<int>(f.objects[0].keys.size()), c.frames);
        for (int k = 0; k < c.frames; ++k) {
            const float shoulders = f.objects[0].keys[k].py + kShoulderAboveRoot;
            EXPECT_NEAR(shoulders, kWaterLine, 16.0f) << "frame " << k;
        }
        const float first = f.objects[0].keys[0].py, last = f.objects[0].keys[c.frames - 1].py;
        if (c.sinks) EXPECT_LT(last, first - 6.0f) << "down to the chin";
    }
    // the other variants still stand on the ground
    o3d::File standing;
    std::vector<uint8_t> bytes = o3d::read_model_file("ganar1.o3d", &p);
    ASSERT_TRUE(o3d::parse(bytes.data(), bytes.size(), standing, nullptr));
    EXPECT_LT(standing.objects[0].keys[0].py, 120.0f);
}

}  // namespace
