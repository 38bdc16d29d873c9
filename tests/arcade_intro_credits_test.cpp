// The start-up screens and the credits on the headless engine with the
// generated data set: the intro video's copy, clock and skip keys, the
// flyover's cards and its clean end, and the credits' scroll, drag, frame
// rate and the speed a visit leaves to the next.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/object3d.h"
#include "engine/core/sys.h"
#include "engine/video/video.h"
#include "events/common/venue.h"
#include "freeplay_fixture.h"
#include "frontend/credits.h"
#include "frontend/intro.h"
#include "platform/files.h"

namespace {

using test::FreePlayFixture;

class Intro : public FreePlayFixture {
protected:
    void use_data_set_media() {
        plat::Directories d = plat::directories();
        d.media = std::string(VELMORA_DATA_DIR) + "/media";
        plat::set_directories(d);
        plat::invalidate_file_index();
    }
    void use_empty_media() {
        std::filesystem::create_directories(user_dir + "/nomedia");
        plat::Directories d = plat::directories();
        d.media = user_dir + "/nomedia";
        plat::set_directories(d);
        plat::invalidate_file_index();
    }
    static void tap(int scan) {
        plat::input_on_key(static_cast<uint8_t>(scan), true);
        step();
        plat::input_on_key(static_cast<uint8_t>(scan), false);
    }
};

TEST_F(Intro, WithoutTheVideoTheFlyoverComesOnTheFirstLoop) {
    use_empty_media();
    open(init_animacion, 1);
    EXPECT_EQ(g_screen_loop, Loop_Exterior);
    EXPECT_NE(log().find("Init_Exterior"), std::string::npos);
}

TEST_F(Intro, TheVideoIsStretchedOverTheDisplayAndRunsFor39500ms) {
    use_data_set_media();
    open(init_animacion, 200);
    ASSERT_EQ(g_screen_loop, loop_animacion);
    // The presented page holds the video's picture at twice its size.
    const plat::Surface* page = sys->system_memory_mode && sys->sysmem_back ? sys->sysmem_back : sys->back;
    ASSERT_NE(page, nullptr);
    int lit = 0;
    for (int y = 10; y < 480; y += 97)
        for (int x = 10; x < 640; x += 131) lit += page->row(y)[x] != 0;
    EXPECT_GT(lit, 0) << "the video's picture is on the page";
    // The screen goes on past the video's end until 39.5 s, then the flyover.
    int frames = 200;
    while (g_screen_loop == loop_animacion && frames < 3000) {
        if (intro_elapsed_ms() > INTRO_VIDEO_MS) ADD_FAILURE() << "still on the video after 39.5 s";
        step();
        ++frames;
    }
    EXPECT_EQ(g_screen_loop, Loop_Exterior);
    EXPECT_GT(intro_elapsed_ms(), INTRO_VIDEO_MS);
    EXPECT_LE(intro_elapsed_ms(), INTRO_VIDEO_MS + 40u);
    EXPECT_NE(log().find("init_animacion END"), std::string::npos);
}

TEST_F(Intro, KeysPressedInTheScreenSkipItAndAHeldKeyDoesNot) {
    use_data_set_media();
    for (int k : {1, 57, 28}) {
        SCOPED_TRACE(k);
        open(init_animacion, 3);
        ASSERT_EQ(g_screen_loop, loop_animacion);
        tap(k);
        step();
        EXPECT_EQ(g_screen_loop, Loop_Exterior);
        end_running_screen();
    }
    // Held from before the screen: no skip.
    plat::input_on_key(57, true);
    g_input->poll();
    open(init_animacion, 5);
    EXPECT_EQ(g_screen_loop, loop_animacion);
    plat::input_on_key(57, false);
    end_running_screen();
}

TEST_F(Intro, FlyoverCardsByFrame) {
    use_empty_media();
    struct card_case {
        int n, card;
    } cases[] = {{1, 0}, {177, 0}, {178, 1}, {355, 1}, {356, 2}, {533, 2}, {534, 3}, {639, 3}};
    open(Init_Exterior, 0);
    ASSERT_EQ(g_screen_loop, Loop_Exterior);
    for (const card_case& c : cases) {
        while (flyover_frame() < c.n && g_screen_loop == Loop_Exterior) step();
        EXPECT_EQ(flyover_frame(), c.n);
        EXPECT_EQ(flyover_card(), c.card) << "n " << c.n;
        int visible = 0;
        for (const sys_sprite& s : sys->sprites) visible += (s.state & 1) && (s.state & 2);
        EXPECT_EQ(visible, 1) << "exactly one card shown at n " << c.n;
    }
    step();
    EXPECT_EQ(g_screen_loop, Loop_MainMenu) << "n = 640 goes to the main menu";
    EXPECT_EQ(sys->head, nullptr) << "no object left in the display list";
    EXPECT_EQ(venue_map, nullptr);
    EXPECT_EQ(venue_shadows, nullptr);
    EXPECT_EQ(sky_dome, nullptr);
    EXPECT_EQ(log().find("sin borrar"), std::string::npos);
}

// ---- credits ----------------------------------------------------------------------

class Credits : public FreePlayFixture {};

TEST_F(Credits, ScrollDragFrameRateAndTheSpeedKept) {
    GOpenMenu();
    open(Init_Creditos, 1);
    ASSERT_EQ(g_screen_loop, Loop_Creditos);
    ASSERT_TRUE(settle());
    // No input: one unit a frame.
    const int y0 = credits_y();
    step(10);
    EXPECT_EQ(credits_y(), y0 - 10);
    const int h = credits_picture()->image(ST_NORMAL)->height;
    EXPECT_GT(h, 480);
    // A held button without movement: speed 1; with dy +5: -5, and 30 fps.
    move_to(300, 200);
    plat::input_on_mouse_button(0, true);
    step();
    EXPECT_EQ(credits_speed(), 1);
    EXPECT_EQ(sys->frame_time, 1000 / 30);
    const int before = credits_y();
    plat::input_on_mouse_motion(0, 5);
    step();
    EXPECT_EQ(credits_speed(), -5);
    EXPECT_EQ(credits_y(), before + 5);
    // Dragged down past 480: back above the page.
    for (int i = 0; i < 400 && credits_y() <= 480 && credits_y() > -h + 10; ++i) {
        plat::input_on_mouse_motion(0, 5);
        step();
    }
    EXPECT_LE(credits_y(), 480);
    plat::input_on_mouse_button(0, false);
    step();
    EXPECT_EQ(credits_speed(), -5) << "the drag's speed holds";
    key(KEY_ESC);
    settle();
    EXPECT_EQ(g_screen_loop, Loop_MainMenu);
    EXPECT_EQ(sys->frame_time, 1000 / 60);
    // The next visit starts at the bottom with the same speed.
    open(Init_Creditos, 1);
    EXPECT_TRUE(credits_y() == 480 || credits_y() == -h) << credits_y();
    EXPECT_EQ(credits_speed(), -5);
}

}  // namespace
