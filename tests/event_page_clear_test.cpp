// The event's 3D frames start on a cleared page: where no geometry is drawn
// the loading picture (and its "CARGANDO..." caption) shown while the event
// loaded does not stay on screen. The test loads an event, takes away the
// sky and every picture, looks straight up and draws one frame of the main
// loop: the page holds the clear colour, not the loading picture.
#include <gtest/gtest.h>

#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "events/common/venue.h"
#include "loaded_attempt.h"
#include "platform/display.h"
#include "platform/surface.h"

namespace {

class EventPageClear : public loaded_attempt::LoadedAttempt {};

int idle_loop() { return 1; }

TEST_P(EventPageClear, WhereNothingIsDrawnThePageIsClearedNotTheLoadingPicture) {
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NE(sky_dome, nullptr);
    sky_dome->set_visible(0);
    sys->remove_all_sprites();
    sys->remove_all_texts();
    g_camera1->set_pos(0, 100, 0);
    g_camera1->look_at(0, 10000, 1, 1.0f);
    g_screen_loop = idle_loop;
    plat::keep_shown_picture(true);
    for (int i = 0; i < 2; ++i) main_loop_iteration();  // both pages
    const plat::Surface* shown = plat::shown_picture();
    ASSERT_NE(shown, nullptr);
    const uint16_t clear = static_cast<uint16_t>(sys->clear_color);
    int cleared = 0;
    for (int y : {20, 240, 440, 470})
        for (int x : {10, 320, 630}) cleared += shown->row(y)[x] == clear;
    EXPECT_EQ(cleared, 12) << "the loading picture stayed on the page";
    g_screen_loop = attempt_loop;
}

INSTANTIATE_TEST_SUITE_P(ArcheryAndHighJump, EventPageClear, ::testing::Values(28, 7));

}  // namespace
