// The page window: the curtain wipe, the cross-fade, the music fades and the
// opening and closing of the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/clock.h"

#include "engine/render/renderer.h"
#include "menu_fixture.h"

namespace {

using test::FillWidget;
using test::MenuSession;
using test::page_px;

// Three different colours, so a pixel's value tells whether it comes from the old page, the new
// page or the marker.
constexpr uint16_t kOld = 0x39E7, kNew = 0xF800, kMarker = 0x07E0;

class MenuCurtain : public MenuSession {
protected:
    // The old page in one colour; the new page a full-page widget of another,
    // with a patch of the old colour (there the pages agree).
    void build_pages() {
        // The order matters: the old page must be complete before the transition begins, and the
        // new widget listed before GShowScreen, which starts the change.
        g_window->page().fill(kOld);
        g_window->begin_transition();
        GBeginScreen();
        page = std::make_unique<FillWidget>(0, 0, 640, 480, kNew);
        // Ten full rows where old and new page are equal, crossed by the curtain from side to
        // side.
        for (int py = 100; py < 110; ++py)
            for (int px = 0; px < 640; ++px) page->at(px, py) = kOld;
        g_window->add(page.get());
        GShowScreen();
        // Where the pages agree the curtain writes nothing: a marker there stays.
        g_window->page().row(105)[300] = kMarker;
    }
    void TearDown() override {
        // The window's list points to the widget, so it is emptied before the widget is freed. The
        // session may already be closed, hence the test for null.
        if (g_window) g_window->clear();
        page.reset();
        MenuSession::TearDown();
    }
    std::unique_ptr<FillWidget> page;
};

TEST_F(MenuCurtain, TwentyFourStepsNewLeftOldRightBlendedBand) {
    cfg_curtains = 1;
    build_pages();
    EXPECT_EQ(audio.count("sample pasapan.wav"), 1);
    // The band is 128 wide and starts just off the left side. It moves 32 pixels in each step, so
    // it needs (640 + 128) / 32 = 24 steps to leave on the right.
    EXPECT_EQ(g_window->curtain_x, -128);
    EXPECT_EQ(sys->frame_time, 1000 / 30);
    EXPECT_EQ(g_screen_ready, 0);
    int steps = 0;
    // The limit on steps makes a curtain that does not end fail the count below instead of hanging
    // the test.
    while (g_window->curtain_x != window::PAGE_IDLE && steps < 100) {
        // Read before present, which draws the band at this place and then moves it on.
        const int band = g_window->curtain_x;
        g_ndirty = 0;
        g_window->present();
        ++steps;
        if (steps == 12) {
            // Midway: band at 224..351.
            ASSERT_EQ(band, 224);
            EXPECT_EQ(page_px(0, 0), kNew);
            EXPECT_EQ(page_px(band - 1, 300), kNew) << "left of the band is the new page";
            EXPECT_EQ(page_px(band + 128, 300), kOld) << "right of the band is the old page";
            EXPECT_EQ(page_px(639, 479), kOld);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(page_px(band + 32 * k + 5, 300), test::blend(4 * k, kOld, kNew)) << "strip " << k;
            EXPECT_EQ(page_px(band + 40, 105), kOld) << "equal pixels are left alone";
            // The band was marked dirty so it reaches the screen.
            ASSERT_GE(g_ndirty, 1);
            EXPECT_LE(g_dirty[0].x0, band);
            EXPECT_GE(g_dirty[0].x1, band + 128);
        }
        // The last step already restores the frame time and the ready flag, so the slow rate and
        // the busy page are checked just for the steps before it.
        if (g_window->curtain_x != window::PAGE_IDLE) {
            EXPECT_EQ(sys->frame_time, 1000 / 30) << "step " << steps;
            EXPECT_EQ(g_screen_ready, 0) << "step " << steps;
        }
    }
    EXPECT_EQ(steps, 24);
    EXPECT_EQ(sys->frame_time, 1000 / 60);
    EXPECT_EQ(g_screen_ready, 1);
    EXPECT_EQ(page_px(639, 479), kNew);
    // The whole curtain has passed over this pixel and the marker is still there, so equal pixels
    // were skipped and not rewritten with the same colour.
    EXPECT_EQ(page_px(300, 105), kMarker);
    // The last step sends the whole page.
    ASSERT_EQ(g_ndirty, 1);
    EXPECT_EQ(g_dirty[0].x0, 0);
    EXPECT_EQ(g_dirty[0].x1, 640);
    EXPECT_EQ(g_dirty[0].y1, 480);
}

TEST_F(MenuCurtain, CurtainsOffChangeAtOnce) {
    cfg_curtains = 0;
    build_pages();
    EXPECT_EQ(audio.count("sample pasapan.wav"), 0);
    EXPECT_EQ(g_screen_ready, 0);
    // Even without a curtain the change happens in present, not in GShowScreen: the page is busy
    // until this call.
    g_window->present();
    EXPECT_EQ(g_window->curtain_x, window::PAGE_IDLE);
    EXPECT_EQ(g_screen_ready, 1);
    EXPECT_EQ(sys->frame_time, 1000 / 60);
    EXPECT_EQ(page_px(639, 479), kNew);
    // The new page has its patch of the old colour here, so finding that colour shows the marker
    // was overwritten.
    EXPECT_EQ(page_px(300, 105), kOld) << "the new page replaces the page whole";
}

TEST_F(MenuCurtain, CrossFadeFifteenStepsNotRestarted) {
    cfg_curtains = 1;
    build_pages();
    while (g_window->curtain_x != window::PAGE_IDLE) g_window->present();
    // A new look drawn over a snapshot, then faded in.
    g_window->snapshot();
    // One pixel goes from red to blue. It is drawn into the window's copy of the new page, so the
    // visible page keeps the red until the fade mixes them.
    page->at(10, 10) = 0x001F;
    page->draw(g_window->new_copy);
    sys->frame_drawn = 1;  // skipped frames count down without blending
    g_window->start_fade();
    EXPECT_EQ(g_window->fade_counter, 15);
    EXPECT_EQ(sys->frame_time, 1000 / 30);
    g_window->present();
    EXPECT_EQ(g_window->fade_counter, 14);
    // The level is the counter's value before it goes down: 15 in the first step, mostly the old
    // colour, then 14, and so on to the new colour alone.
    EXPECT_EQ(page_px(10, 10), test::blend(15, kNew, 0x001F));
    g_window->present();
    EXPECT_EQ(page_px(10, 10), test::blend(14, kNew, 0x001F));
    // Two steps were made, so the counter is at 13. A restart would put it back to 15 and make the
    // pixel jump towards the old colour.
    g_window->start_fade();  // one is running: nothing restarts
    EXPECT_EQ(g_window->fade_counter, 13);
    int steps = 0;
    while (g_window->fade_counter > 0 && steps < 50) {
        g_window->present();
        ++steps;
    }
    // With the two steps above this makes the full fifteen.
    EXPECT_EQ(steps, 13);
    EXPECT_EQ(page_px(10, 10), 0x001F);
    EXPECT_EQ(g_screen_ready, 1);
    EXPECT_EQ(sys->frame_time, 1000 / 60);
}

TEST_F(MenuSession, MusicFadesOutChangesTrackAndFadesIn) {
    cfg_music = 1;
    cfg_music_volume = 20;
    audio.log.clear();
    g_window->set_music("musica\\menus.mp3");
    for (int i = 0; i < 8; ++i) g_window->present();
    // The volume moves by 4 in each frame. The track changes at volume 0, so the switch is not
    // heard. These are seven entries for eight frames: at the target volume nothing more is
    // logged.
    EXPECT_EQ(audio.log, (std::vector<std::string>{"volume 0", "music musica\\menus.mp3", "volume 4", "volume 8",
                                                    "volume 12", "volume 16", "volume 20"}));
    audio.log.clear();
    g_window->set_music("musica\\menus.mp3");  // the same track: nothing
    for (int i = 0; i < 5; ++i) g_window->present();
    EXPECT_TRUE(audio.log.empty());

    g_window->set_music("musica\\otra.mp3");
    for (int i = 0; i < 12; ++i) g_window->present();
    // Five steps down from 20, the change of track, and five steps up: eleven entries, with one
    // idle frame to spare.
    EXPECT_EQ(audio.log, (std::vector<std::string>{"volume 16", "volume 12", "volume 8", "volume 4", "volume 0",
                                                    "music musica\\otra.mp3", "volume 4", "volume 8", "volume 12",
                                                    "volume 16", "volume 20"}));

    // Music off: the new track stops the music instead of playing.
    cfg_music = 0;
    audio.log.clear();
    g_window->set_music("musica\\tercera.mp3");
    for (int i = 0; i < 6; ++i) g_window->present();
    ASSERT_GE(audio.log.size(), 6u);
    // The five steps down to 0 take entries 0 to 4, so the stop comes where the new track would
    // have started.
    EXPECT_EQ(audio.log[5], "stop");
    EXPECT_EQ(audio.count("music musica\\tercera.mp3"), 0);
}

TEST_F(MenuSession, EndMenuFadesTheMusicOutThenStopsAndRestoresTheDisplay) {
    cfg_music_volume = 12;
    g_window->set_music("musica\\menus.mp3");
    // Enough frames to start the track and reach the volume of 12, so that closing has a real fade
    // to do.
    for (int i = 0; i < 6; ++i) g_window->present();
    audio.log.clear();
    cfg_lod = 1;
    EXPECT_EQ(sys->menu_page_mode, 1);
    EXPECT_EQ(sys->rend->zbuffer_clearing, 0);
    GEndMenu();
    // GEndMenu runs the whole fade itself before it returns, from 12 down in steps of 4, and stops
    // the music once it is silent.
    EXPECT_EQ(audio.log, (std::vector<std::string>{"volume 8", "volume 4", "volume 0", "volume 0", "stop"}));
    EXPECT_EQ(g_menu_open, 0);
    // The globals must be null after closing, because later calls use them to tell whether a
    // session is open.
    EXPECT_EQ(g_window, nullptr);
    EXPECT_EQ(g_cursor, nullptr);
    EXPECT_EQ(g_tooltip, nullptr);
    EXPECT_EQ(g_snd_boton, -1);
    EXPECT_EQ(sys->menu_page_mode, 0);
    EXPECT_EQ(sys->rend->zbuffer_clearing, 1);
    cfg_lod = 0;
}

// A volume the file held outside 0..100: the fades stay within it, so
// closing the menus takes no more than the 25 steps of a full fade.
TEST_F(MenuSession, VolumesOutsideTheRangeAreHeldToIt) {
    const struct {
        int configured, top;
        uint32_t most_ms;  // virtual time GEndMenu may take
    } cases[] = {{1000, 100, 25 * 36 + 40}, {-1, 0, 40}, {100000000, 100, 25 * 36 + 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        // The first case uses the fixture's session. Each case closes it, so the later ones open a
        // new one.
        if (!g_window) GOpenMenu();
        cfg_music = 1;
        cfg_music_volume = c.configured;
        audio.log.clear();
        g_window->set_music("musica\menus.mp3");
        // More frames than the 25 steps up to 100 need, so the volume has settled.
        for (int i = 0; i < 40; ++i) g_window->present();
        EXPECT_EQ(g_window->music_volume, c.top);
        // Both start outside the range, so the first logged volume replaces them. If none were
        // logged, the comparison with the top would fail.
        int loudest = -1, quietest = 1000;
        for (const std::string& l : audio.log)
            if (l.rfind("volume ", 0) == 0) {
                // The number follows the seven characters of "volume ".
                loudest = std::max(loudest, std::stoi(l.substr(7)));
                quietest = std::min(quietest, std::stoi(l.substr(7)));
            }
        EXPECT_EQ(loudest, c.top);
        EXPECT_GE(quietest, 0);
        // This is the scripted clock, so the limit measures how many waits GEndMenu makes and not
        // the speed of the machine.
        const uint32_t before = plat::get_time_ms();
        GEndMenu();
        EXPECT_LE(plat::get_time_ms() - before, c.most_ms);
        EXPECT_EQ(g_window, nullptr);
    }
    cfg_music_volume = 75;
}

TEST_F(MenuSession, EndMenuWithoutASessionReturnsAtOnce) {
    // Closes the fixture's session, so that the second call is the one made without any.
    GEndMenu();
    audio.log.clear();
    GEndMenu();  // the event launcher calls it unconditionally
    EXPECT_TRUE(audio.log.empty());
    EXPECT_EQ(g_window, nullptr);
    gloopmenu();  // and a stray menu call finds no window
    EXPECT_EQ(GEndScreen(), 0);
}

TEST_F(MenuSession, OpeningAnOpenSessionClosesItFirst) {
    // Away from the centre, so the check below shows that opening puts the pointer back at 640 / 2
    // and 480 / 2.
    g_mouse_x = 10;
    audio.log.clear();
    GOpenMenu();
    EXPECT_EQ(audio.count("stop"), 1) << "the old session's music was stopped";
    EXPECT_NE(g_window, nullptr);
    EXPECT_EQ(g_mouse_x, 320);
    EXPECT_EQ(g_mouse_y, 240);
    EXPECT_EQ(g_menu_open, 1);
    // Volume and track name belong to the window, so the new one starts silent and with the
    // default name, whatever the old one was playing.
    EXPECT_EQ(g_window->music_volume, 0);
    EXPECT_STREQ(g_window->track_name(), "SINNOMBRE");
    EXPECT_EQ(sys->width, 640);
}

TEST_F(MenuSession, CursorStaysWithinItsBounds) {
    cfg_curtains = 0;
    g_window->begin_transition();
    GBeginScreen();
    GShowScreen();
    gloopmenu();  // the curtain ends at once
    // Farther than the page is wide or high, so both axes hit a bound. The movement takes effect
    // through the poll and then the menu loop, in that order.
    plat::input_on_mouse_motion(1000, -1000);
    g_input->poll();
    gloopmenu();
    EXPECT_EQ(g_mouse_x, 639);
    EXPECT_EQ(g_mouse_y, 0);
    GClipCursor(100, 100, 200, 200);
    plat::input_on_mouse_motion(-1000, 1000);
    g_input->poll();
    gloopmenu();
    // Both bounds are inclusive: the pointer can stand on 100 and on 200, as it could on column
    // 639 before.
    EXPECT_EQ(g_mouse_x, 100);
    EXPECT_EQ(g_mouse_y, 200);
    GEndScreen();
}

TEST_F(MenuSession, RestoredDisplayGetsTheWholePage) {
    cfg_curtains = 0;
    g_window->begin_transition();
    GBeginScreen();
    FillWidget bg(0, 0, 640, 480, 0x1234);
    g_window->add(&bg);
    GShowScreen();
    gloopmenu();
    // Wipes the screen and, below, the dirty list, so the page can get back there only through the
    // restore flag.
    sys->primary->fill(0);
    sys->restore_surfaces = 1;  // the window was activated again
    g_ndirty = 0;
    g_window->present();
    // The last pixel of the last row: finding it shows that the whole page was sent and not just a
    // part.
    EXPECT_EQ(sys->primary->row(479)[639], 0x1234);
    EXPECT_EQ(g_screen_ready, 1) << "a restore does not touch the page's state";
    sys->restore_surfaces = 0;
    GEndScreen();
}

}  // namespace

namespace {

using test::MenuSession;

TEST_F(MenuSession, WidgetsListOnceAndLeaveTheListWhenDestroyed) {
    // On the heap, so it can be destroyed while the window still lists it. The other two live
    // until the end of the test.
    auto* a = new test::FillWidget(0, 0, 10, 10, 1);
    test::FillWidget b(0, 0, 10, 10, 2), c(0, 0, 10, 10, 3);
    g_window->add(a);
    g_window->add(&b);
    g_window->add(&b);  // a second add would make a ring
    g_window->add(&c);
    delete a;
    // Destroying the first widget moves the head to the next one and clears that one's link back.
    // An ASSERT, since the links are followed from here.
    ASSERT_EQ(g_window->head, &b);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(g_window->tail, &c);
    g_window->clear();
    EXPECT_EQ(g_window->head, nullptr);
    // Clearing also resets the links inside the widgets, so their own destructors find nothing to
    // unlink afterwards.
    EXPECT_EQ(c.prev, nullptr);
}

}  // namespace
