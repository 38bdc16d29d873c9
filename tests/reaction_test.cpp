// The reactions: which clip each family, outcome and variant adds, its end
// frame and heights; the orbit; the ranges' stands; clips that end early.
#include <gtest/gtest.h>

#include <cmath>

#include "ceremony_fixture.h"
#include "engine/scene/camera.h"
#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"

namespace ceremony_test {
namespace {

// Builds a bare event by hand, so the reaction code can run without the event's own screens.
// load_event() has to come before load_reaction() or run_reaction(), since both work on the models
// it puts in g_event.
class Reactions : public Ceremonies {
protected:
    // The test event's athlete, library and venue, without its screens.
    void load_event(int event) {
        current_event = event;
        choose_venue();
        // This overwrites the raw pointers of the previous event, so a test that loads several
        // events calls test_event_end() between them, as Table does.
        g_event = test_event{};
        g_event.lib = new animlib();
        pack clips("100m.dat");
        g_event.lib->add_anim("estatico.o3d", &clips, 1);
        pack models(competitor_athletes[0]->model);
        g_event.body = new complex2("alta.o3d", &models, 138);
        g_event.shadow = new complex2("baja.o3d", &models, 129);
        // Body and shadow share one library, so a clip added to it later can be played by both
        // under the same index.
        for (complex2* m : {g_event.body, g_event.shadow}) {
            m->set_animlib(g_event.lib);
            m->set_anim(0, 0);
            m->set_position(40, 0, -20);
        }
    }
    void TearDown() override {
        // Table has already ended its last event by now and FreeWithoutLoad never loaded one, so
        // this call must also cope with nothing left to end.
        test_event_end();
        Ceremonies::TearDown();
    }
    // Frames (advance + update) until the reaction reports its end.
    int run_reaction(int budget) {
        // Returns the number of the update that reported the end, or budget + 1 if none did, which
        // a caller sees as a count out of range.
        for (int n = 1; n <= budget; ++n) {
            // The stands exist just for the ranges and are null otherwise. Advancing comes first,
            // so that the update judges the frame just reached.
            for (complex2* m : {g_event.body, g_event.shadow, reaction_stand, reaction_stand_twin})
                if (m) m->advance();
            if (!update_reaction(g_event.body, g_event.shadow)) return n;
        }
        return budget + 1;
    }
};

struct reaction_case {
    int event, outcome, variant;
    const char* file;  // null: nothing added
    int end;
    float look, cam;   // after the load
};

TEST_F(Reactions, Table) {
    // The end frame depends on the event as well as the clip: "perder1d.o3d" stops at 309 in event
    // 5 but at 157 in event 19. A variant without a clip still gets an end frame.
    const reaction_case cases[] = {
        {5, 0, 0, "ganar1.o3d", 157, 130, 0},     {5, 1, 1, "perder1b.o3d", 140, 130, 0},
        {5, 2, 2, "perder2c.o3d", 309, 130, 0},   {5, 2, 3, "perder1d.o3d", 309, 130, 0},
        {19, 2, 3, "perder1d.o3d", 157, 350, 345}, {19, 0, 0, "ganar1.o3d", 74, 350, 345},
        {28, 2, 0, "perder2.o3d", 309, 90, 120},  {29, 1, 0, "perder1.o3d", 140, 190, 250},
        {5, 0, 4, nullptr, 157, 130, 0},           {30, 0, 3, nullptr, 157, 170, 30},
    };
    for (const reaction_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " outcome " << c.outcome << " variant " << c.variant);
        load_event(c.event);
        // These are the heights handed in. The event 28 row shows that the load may replace them:
        // 170 and 30 go in, 90 and 120 come out.
        const float look = c.event == 19 ? 350.0f : c.event >= 28 && c.event != 29 ? 170.0f : c.event == 29 ? 190.0f : 130.0f;
        const float cam = c.event == 19 ? 345.0f : c.event >= 28 && c.event != 29 ? 30.0f : c.event == 29 ? 250.0f : 0.0f;
        // The count before the load is also the index the added clip will get.
        const int before = g_event.lib->anim_count();
        const float heading = g_event.body->angle_y;
        load_reaction(g_event.lib, g_event.body, g_event.shadow, before, c.outcome, look, cam, 0, c.variant);
        EXPECT_EQ(reaction_active, 1);
        EXPECT_EQ(reaction_end_frame, c.end);
        EXPECT_FLOAT_EQ(reaction_look_height, c.look);
        EXPECT_FLOAT_EQ(reaction_cam_height, c.cam);
        const bool ranges = c.event >= 28;
        // The ranges put the clip in reaction_anims and play it on a separate stand at the
        // athlete's position, while the athlete's own body is hidden.
        if (ranges) {
            ASSERT_NE(reaction_stand, nullptr);
            EXPECT_EQ(reaction_anims->anim_count(), c.file ? 1 : 0);
            EXPECT_EQ(g_event.body->visible, 0);
            EXPECT_EQ(reaction_stand->x, g_event.body->x);
            EXPECT_EQ(reaction_stand->z, g_event.body->z);
            EXPECT_EQ(reaction_stand_twin->x, g_event.body->x);
        } else {
            EXPECT_EQ(g_event.lib->anim_count(), before + (c.file ? 1 : 0));
            if (c.file) EXPECT_EQ(g_event.body->current_anim, before);
        }
        if (c.file) EXPECT_TRUE(logged((std::string("adiendo anim: ") + c.file).c_str()));
        if (c.event == 19) EXPECT_NEAR(g_event.body->angle_y, heading + 3.1416f, 1e-4);
        EXPECT_FLOAT_EQ(ceremony_angle, 1.5708f);

        const int n = run_reaction(400);
        if (!c.file) {
            EXPECT_EQ(n, 1) << "without a clip the reaction ends at once";
        } else {
            EXPECT_NEAR(n, c.end, 1);
            complex2* m = ranges ? reaction_stand : g_event.body;
            // The clip is held on its end frame with speed 0, so it cannot run on.
            EXPECT_GE(m->frame, static_cast<float>(c.end));
            EXPECT_EQ(m->speed, 0.0f);
            // The update that reports the end does not turn the camera, hence n - 1. With n = 157
            // the angle is 1.5708 - 0.01055 x 156, about -0.075.
            EXPECT_NEAR(ceremony_angle, 1.5708f - 0.01055f * static_cast<float>(n - 1), 1e-3);
            const float dx = g_camera1->x - ceremony_cx, dz = g_camera1->z - ceremony_cz;
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 250.0f, 0.05f);
            EXPECT_NEAR(g_camera1->y, ceremony_cy + reaction_cam_height, 1e-3);
        }
        if (ranges) EXPECT_EQ(g_event.body->visible, 0) << "the athlete stays hidden";
        free_reaction();
        EXPECT_EQ(reaction_stand, nullptr);
        EXPECT_EQ(reaction_active, 0);
        test_event_end();
    }
}

TEST_F(Reactions, ShortClipEndsOnItsLastFrame) {
    load_event(5);
    // a 40-frame fixture clip standing in for a short "ganar1.o3d"
    const auto bytes = kit::write_o3d(athlete::idle());
    const int before = g_event.lib->anim_count();
    ASSERT_EQ(g_event.lib->add_anim_data("corto.o3d", bytes.data(), bytes.size(), 1), before);
    g_event.body->set_anim(before, 0);
    g_event.shadow->set_anim(before, 0);
    // This must come before the flag is set by hand, because free_reaction() clears
    // reaction_active.
    free_reaction();
    reaction_active = 1;
    // Frame 157 lies beyond the 40-frame clip, so waiting for it alone would use up the whole
    // budget and return 401.
    reaction_end_frame = 157;
    const int n = run_reaction(400);
    EXPECT_LE(n, 61) << "ended at the clip's last frame instead of wrapping for good";
    EXPECT_TRUE(logged("acaba antes del 157"));
    EXPECT_EQ(g_event.body->speed, 0.0f);
}

TEST_F(Reactions, FreeWithoutLoadOnlyClearsTheFlag) {
    // Event 28 is one of the ranges, where a load would have made stands. Here they are still null
    // when the free runs.
    current_event = 28;
    reaction_active = 0;
    free_reaction();
    EXPECT_EQ(reaction_active, 0);
    EXPECT_EQ(reaction_stand, nullptr);
}

}  // namespace
}  // namespace ceremony_test
