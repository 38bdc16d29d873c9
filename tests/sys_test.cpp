// The display object: display list, frame rate, clear colour, downsample,
// presentation (flip, menu page, software copy), change of resolution and a
// failed construction.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/object3d.h"
#include "engine/render/renderer.h"
#include "engine/core/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "engine_fixture.h"
#include "pipeline_test_util.h"

namespace {

using plat::PixelFormat;

class Sys : public test::HeadlessEngine {};

// The word class is needed in front of sys because a pointer variable of the same name hides the
// type.
std::vector<int> ids(const class sys& s) {
    std::vector<int> out;
    for (object3d* o = s.head; o; o = o->next) out.push_back(o->id);
    return out;
}

// Walking back from the tail must give the same list reversed.
bool links_consistent(const class sys& s) {
    std::vector<object3d*> fwd, back;
    for (object3d* o = s.head; o; o = o->next) fwd.push_back(o);
    for (object3d* o = s.tail; o; o = o->prev) back.push_back(o);
    std::reverse(back.begin(), back.end());
    // Equal vectors mean both walks met the same objects. An empty list is judged by its two end
    // pointers instead, since front() on an empty vector is undefined.
    return fwd == back && (fwd.empty() ? s.head == nullptr && s.tail == nullptr : fwd.front()->prev == nullptr);
}

// Nothing here calls add_object or remove_object: constructing an object appends it at the tail,
// and deleting it takes it off.
TEST_F(Sys, DisplayListRemoval) {
    struct Case {
        const char* name;
        int count;
        int remove;  // index to destroy
    };
    // Each case relinks differently: the head and tail cases move one end pointer, the middle case
    // joins two neighbours, and the single object must clear both ends. Removing index 1 from ids
    // n, n+1, n+2 must leave n, n+2.
    const Case cases[] = {{"head", 3, 0}, {"tail", 3, 2}, {"middle", 3, 1}, {"only", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<object3d*> objs;
        for (int i = 0; i < c.count; ++i) objs.push_back(new object3d());
        for (int i = 1; i < c.count; ++i) EXPECT_EQ(objs[i]->id, objs[i - 1]->id + 1) << "ids increase";
        // Read before the delete, as the object cannot be asked for its id afterwards.
        const int gone = objs[c.remove]->id;
        delete objs[c.remove];
        // Keeps objs in step with the display list, so that it gives the expected order and the
        // clean-up loop does not delete the same object twice.
        objs.erase(objs.begin() + c.remove);
        EXPECT_TRUE(links_consistent(*sys));
        std::vector<int> want;
        for (auto* o : objs) want.push_back(o->id);
        EXPECT_EQ(ids(*sys), want);
        for (int id : ids(*sys)) EXPECT_NE(id, gone);
        // Emptying the list also lets the next case start from nothing.
        for (auto* o : objs) delete o;
        EXPECT_EQ(sys->head, nullptr);
        EXPECT_EQ(sys->tail, nullptr);
    }
}

// Both objects join the list when constructed, so the first removal of b is an ordinary one and
// the second is the case under test. The destructor of b then meets an object that is already off
// the list.
TEST_F(Sys, RemovingAnObjectNotInTheListChangesNothing) {
    object3d a, b;
    sys->remove_object(&b);
    sys->remove_object(&b);
    EXPECT_EQ(ids(*sys), std::vector<int>{a.id});
    EXPECT_TRUE(links_consistent(*sys));
    sys->add_object(&a);  // already in: no second link
    EXPECT_EQ(sys->object_count(), 1);
}

TEST_F(Sys, SetFpsTable) {
    // The frame time is 1000 / rate in whole milliseconds, rounded down: 1000 / 24 = 41.67 gives
    // 41. A rate of 0 gives 0 instead of a division by zero, and 2000, which would round down to
    // 0, is held at 1.
    const struct {
        int rate, frame_time;
    } cases[] = {{0, 0}, {30, 33}, {60, 16}, {24, 41}, {2000, 1}};
    EXPECT_EQ(sys->frame_time, 33);  // 30 per second when created
    for (const auto& c : cases) {
        sys->set_fps(c.rate);
        EXPECT_EQ(sys->frame_time, c.frame_time) << c.rate;
        EXPECT_EQ(sys->fps, static_cast<float>(c.rate));
    }
}

TEST_F(Sys, ClearColour565) {
    EXPECT_EQ(sys->bits_per_pixel, 16);
    sys->set_clear_color(0x9090B0);
    // Red and blue keep their top five bits and green its top six: 18 << 11 | 36 << 5 | 22 =
    // 0x9496.
    EXPECT_EQ(sys->clear_color, (0x90 >> 3) << 11 | (0x90 >> 2) << 5 | (0xB0 >> 3));
    sys->clear();
    EXPECT_EQ(sys->back->pixels()[0], sys->clear_color);
    sys->clearing_enabled = 0;
    // White differs from the colour already in the buffer, so a clear that ran in spite of the
    // switch would show as 0xFFFF.
    sys->set_clear_color(0xFFFFFF);
    sys->clear();
    EXPECT_NE(sys->back->pixels()[0], 0xFFFF) << "clearing off leaves the buffer alone";
}

// The pixel format is chosen when the platform starts, so the display object has to go first, then
// the platform is stopped and started again before a new sys is made.
TEST_F(Sys, ClearColour555) {
    delete sys;
    sys = nullptr;
    stop();
    start(PixelFormat::RGB555);
    make_sys();
    EXPECT_EQ(sys->bits_per_pixel, 15);
    EXPECT_EQ(sys->back->format(), PixelFormat::RGB555);
    sys->set_clear_color(0x9090B0);
    const int p565 = (0x90 >> 3) << 11 | (0x90 >> 2) << 5 | (0xB0 >> 3);
    // Going from 565 to 555 drops green's lowest bit: the shift moves red and green down by one,
    // and blue is taken from the unshifted value. 0x9496 becomes 0x4A40 | 0x16 = 0x4A56.
    EXPECT_EQ(sys->clear_color, ((p565 >> 1) & 0x7FE0) | (p565 & 0x1F));
    sys->set_clear_color(0xFFFFFF);
    EXPECT_EQ(sys->clear_color, 0x7FFF);
    // Setting the fog also replaces the clear colour, here the white set just before, with the
    // fog's own colour.
    sys->set_fog(10000.0f, 80000.0f, 0xC0C0C0);
    EXPECT_EQ(sys->clear_color, plat::rgb_to_pixel(0xC0C0C0, PixelFormat::RGB555));
}

TEST_F(Sys, DownsampleAveragesEachChannel) {
    for (PixelFormat f : {PixelFormat::RGB565, PixelFormat::RGB555}) {
        const bool is565 = f == PixelFormat::RGB565;
        // Takes channel values already in the format's own range, so green runs to 63 in 565 but
        // to 31 in 555.
        auto px = [&](int r, int g, int b) { return static_cast<uint16_t>(is565 ? r << 11 | g << 5 | b : r << 10 | g << 5 | b); };
        plat::Surface src(4, 2, f), dst(2, 1, f);
        // Left block: distinct values per channel; right block: all maximal.
        const int gmax = is565 ? 63 : 31;
        src.row(0)[0] = px(31, 0, 1);
        src.row(0)[1] = px(0, gmax, 2);
        src.row(1)[0] = px(1, 1, 3);
        src.row(1)[1] = px(2, 2, 31);
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x) src.row(y)[x] = px(31, gmax, 31);
        ASSERT_EQ(sys->downsample(&dst, &src), 1);
        // Each channel is summed alone and divided with truncation: red 34 / 4 = 8, green 66 / 4 =
        // 16 in 565 or 34 / 4 = 8 in 555, blue 37 / 4 = 9. The all-maximal block shows that no sum
        // spills into the channel beside it.
        EXPECT_EQ(dst.row(0)[0], px((31 + 0 + 1 + 2) / 4, (0 + gmax + 1 + 2) / 4, (1 + 2 + 3 + 31) / 4));
        EXPECT_EQ(dst.row(0)[1], px(31, gmax, 31));
        EXPECT_FALSE(src.locked());
        EXPECT_FALSE(dst.locked());
    }
    // The source must be exactly twice the target in size. A width of 3 against 2 is refused with
    // 0.
    plat::Surface small(3, 2), dst(2, 1);
    EXPECT_EQ(sys->downsample(&dst, &small), 0);
}

// Presenting swaps the two pages instead of copying, so two different marks are needed to see
// which page ends up where.
TEST_F(Sys, PresentFlipsPages) {
    sys->lock()[0] = 0x1111;
    sys->unlock();
    sys->present();
    EXPECT_EQ(sys->primary->pixels()[0], 0x1111);
    EXPECT_EQ(plat::shown_picture()->pixels()[0], 0x1111);
    sys->lock()[0] = 0x2222;
    sys->unlock();
    sys->present();
    // After the flip the back buffer holds the frame before last.
    EXPECT_EQ(sys->back->pixels()[0], 0x1111);
    EXPECT_EQ(plat::shown_picture()->pixels()[0], 0x2222);
}

TEST_F(Sys, MenuPageModeShowsThePrimaryWithoutFlipping) {
    sys->menu_page_mode = 1;
    sys->primary->pixels()[0] = 0x0F0F;
    sys->back->pixels()[0] = 0x7777;
    // The count is compared with its value just before present, so frames shown earlier do not
    // matter.
    const uint64_t before = plat::frames_shown();
    sys->present();
    EXPECT_EQ(plat::frames_shown(), before + 1);
    EXPECT_EQ(plat::shown_picture()->pixels()[0], 0x0F0F);
    EXPECT_EQ(sys->back->pixels()[0], 0x7777);
}

TEST_F(Sys, SoftwareDeviceDrawsIntoItsOwnBufferThatPresentCopies) {
    delete sys;
    // The flag is needed only while the constructor runs and is put back at once, so it cannot
    // affect a later sys.
    g_force_rgb = 1;
    sys = new class sys(32, 16);
    g_force_rgb = 0;
    ASSERT_TRUE(sys->ok());
    EXPECT_EQ(sys->system_memory_mode, 1);
    ASSERT_NE(sys->back, plat::back_page());
    EXPECT_EQ(sys->back, sys->sysmem_back);
    sys->set_clear_color(0x00FF00);
    sys->clear();
    sys->present();
    // Pixel 31 is the last of the first 32-pixel row, so the copy must reach the full width. Pure
    // green is 63 << 5 = 0x07E0.
    EXPECT_EQ(plat::shown_picture()->pixels()[31], 0x07E0);
    EXPECT_EQ(sys->back->pixels()[0], 0x07E0) << "no flip: the buffer keeps the frame";
    ASSERT_EQ(sys->change_res(64, 48), 1);
    // The software mode outlasts the change of resolution although g_force_rgb is already 0 again.
    EXPECT_EQ(sys->system_memory_mode, 1);
    EXPECT_EQ(sys->back->width(), 64);
}

TEST_F(Sys, BackgroundBitmapIsCopiedBeforeTheLoop) {
    ASSERT_NE(sys->rend, nullptr);
    sys->rend->bitmaps[3] = std::make_unique<plat::Surface>(8, 2);
    sys->rend->bitmaps[3]->fill(0x1234);
    sys->background_bitmap = 3;
    // With clearing off, the value seen can come only from the bitmap copy.
    sys->clearing_enabled = 0;
    plat::use_virtual_clock(true, 0);
    g_quit = 0;
    g_active = 1;
    // Static, so that the lambda below can write to it without a capture.
    static uint16_t seen = 0;
    g_screen_loop = [] {
        // Row 1, column 7 is the last pixel of the 8 by 2 bitmap. Reading it inside the screen
        // loop proves that the copy was finished before the loop was called.
        seen = sys->back->row(1)[7];
        return 1;
    };
    main_loop_iteration();
    EXPECT_EQ(seen, 0x1234);
    sys->background_bitmap = -1;
    // The global would otherwise keep pointing at this test's loop after the test ends.
    g_screen_loop = nullptr;
}

TEST_F(Sys, ChangeResolution) {
    ASSERT_EQ(sys->change_res(640, 480), 1);
    EXPECT_EQ(sys->width, 640);
    // The scales are relative to 640 by 480, so both are 1 at this size.
    EXPECT_FLOAT_EQ(g_scale_x, 1.0f);
    EXPECT_FLOAT_EQ(g_scale_y, 1.0f);
    EXPECT_EQ(sys->back->width(), 640);
    // Same size: the pages (and the renderer) are made anew all the same, so
    // what the old back page held is gone.
    sys->back->fill(0x1234);
    const renderer* old_renderer = sys->rend;
    ASSERT_EQ(sys->change_res(640, 480), 1);
    ASSERT_NE(sys->back, nullptr);
    EXPECT_EQ(sys->back->row(0)[0], 0);
    EXPECT_EQ(sys->back->row(479)[639], 0);
    // The pipeline holds its own pointer to the renderer, so it has to be redirected whenever the
    // renderer is made anew.
    EXPECT_EQ(g_pipeline1->out, sys->rend);
    (void)old_renderer;
    cfg_resolution = 1;
    load_setup_choices(0);
    // A size of -1 by -1 takes the mode from g_modes at cfg_resolution. The expected width is
    // looked up after the call, so it follows whatever choice load_setup_choices left there.
    ASSERT_EQ(sys->change_res(-1, -1), 1);
    EXPECT_EQ(sys->width, g_modes[cfg_resolution].width);
    EXPECT_EQ(sys->change_res(0, 0), 0) << "a mode that cannot be set";
    EXPECT_NE(sys->back, nullptr) << "the old pages stay";
}

// A screen that draws one opaque triangle through the first pipeline every
// frame, for as many frames as it is given.
struct triangle_screen : object3d {
    test_mesh mesh{{{-20, -20, 100}, {20, -20, 100}, {0, 20, 100}}};
    void draw() override {
        // White vertices make the drawn pixels non-zero, which is what the test counts.
        for (auto& v : mesh.vertices) v.r = v.g = v.b = 255;
        g_pipeline1->transform(&mesh.m, *g_camera1);
        g_pipeline1->submit(&mesh.m);
    }
    void advance() override {}
};
int g_frames_left = 0;
// Decrements before it compares: starting from 3 it returns 1, 1 and then 0, so the third call
// ends the loop.
int loop_frames() { return --g_frames_left > 0; }
int init_frames() {
    g_screen_loop = loop_frames;
    g_screen_init = nullptr;
    return 1;
}

// A mode change that fails deletes the renderer all the same: the frame
// after it must not reach the deleted one (the sanitizer build catches it).
TEST_F(Sys, FrameAfterAFailedModeChange) {
    // A rate of 0 gives a frame time of 0, so the frames are not paced.
    sys->set_fps(0);
    triangle_screen tri;
    EXPECT_EQ(sys->change_res(0, 0), 0);
    // The failed change left a different renderer behind, and both pipelines must point to it
    // before a frame is drawn.
    EXPECT_EQ(g_pipeline1->out, sys->rend) << "the pipelines see the renderer made after the failure";
    EXPECT_EQ(g_pipeline2->out, sys->rend);
    g_frames_left = 3;
    // A result below the limit of 10 means that the loop ended by itself.
    EXPECT_LT(run_screens(init_frames, 10), 10);
    const plat::Surface* shown = plat::shown_picture();
    ASSERT_NE(shown, nullptr);
    int lit = 0;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x) lit += shown->row(y)[x] != 0;
    EXPECT_GT(lit, 0) << "the triangle reached the screen";
    // A failure that leaves no renderer at all: frames still run, drawing nothing.
    plat::simulate_display_failure(true);
    // The size is the current one, so only the simulated failure can make this call fail. It is
    // switched off again straight afterwards.
    EXPECT_EQ(sys->change_res(sys->width, sys->height), 0);
    plat::simulate_display_failure(false);
    EXPECT_EQ(sys->rend, nullptr);
    EXPECT_EQ(g_pipeline1->out, nullptr);
    // The triangle is still in the display list, so its draw runs with no renderer behind the
    // pipeline.
    g_frames_left = 2;
    EXPECT_LT(run_screens(init_frames, 10), 10);
    sys->remove_object(&tri);
}

// The tests on this fixture make sys themselves, directly or through doInit.
class SysStartup : public test::HeadlessPlatform {};

// A missing file gives an empty string, so a search for an expected message then fails.
std::string read_log(const std::string& dir) {
    std::ifstream in(dir + "/debug.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(SysStartup, FailedConstructionFailsStartUpCleanly) {
    g_log_on = 1;
    connect_platform_log();
    debug_log_restart();
    // No window: the display cannot be made.
    {
        // A failed constructor does not throw; ok() reports it. The block destroys this object
        // before doInit is tried.
        class sys s(64, 48);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.back, nullptr);
    }
    // A display that refuses its mode: doInit fails and keeps no half-built sys.
    cfg_soft = 0;
    plat::simulate_display_failure(true);
    EXPECT_EQ(doInit(), 0);
    plat::simulate_display_failure(false);
    EXPECT_EQ(::sys, nullptr);
    plat::close_window();
    const std::string log = read_log(user_dir);
    EXPECT_NE(log.find("No puedo establecer el modo de cooperacion."), std::string::npos);
    EXPECT_NE(log.find("system2:No puedo establecer el modo de vídeo."), std::string::npos);
    // Without this line in the log, start-up is known to have stopped before it reported sys as
    // made.
    EXPECT_EQ(log.find("LOG: InitSys"), std::string::npos);
}

TEST_F(SysStartup, RegistryChoosesTheMode) {
    // doInit runs the game's start-up, which reads the data set.
    plat::Directories dirs = plat::directories();
    dirs.game = VELMORA_DATA_DIR;
    plat::set_directories(dirs);
    const struct {
        uint32_t soft, res;
        int width;
    } cases[] = {{0, 0, 640}, {0, 2, 1024}, {0, 99, 640}, {1, 0, 320}};
    // An index outside the table, such as 99, falls back to 640, and SOFT 1 leads to 320 wide.
    for (const auto& c : cases) {
        plat::reg_set_dword(kRegistryKey, "SOFT", c.soft);
        plat::reg_set_dword(kRegistryKey, "RES", c.res);
        plat::reg_set_dword(kRegistryKey, "CHECK", 1);  // the setup dialog closes by itself
        // Both settings are reset before doInit, so the width can come only from the registry
        // values just written.
        cfg_soft = 0;
        cfg_resolution = -1;
        ASSERT_EQ(doInit(), 1);
        EXPECT_EQ(::sys->width, c.width) << c.soft << " " << c.res;
        // The engine is shut down before its window closes, and both are gone before the next case
        // calls doInit.
        shutdown_engine();
        plat::close_window();
    }
    cfg_soft = 0;
    cfg_resolution = -1;
}

}  // namespace
