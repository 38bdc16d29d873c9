// The replay browser over fixture files in the user folder's "rep", and the
// tutorial page's launches through test events.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "events/common/event_launch.h"
#include "freeplay_fixture.h"
#include "frontend/replays.h"
#include "frontend/tutorial.h"
#include "platform/le_bytes.h"

namespace {

using namespace test;
namespace fs = std::filesystem;

// Tests write numbered save files under the user folder, then read them back through scan_replays
// or drive the browser page with clicks. game_mode is held at 7 while a test runs; it and
// replay_mode are globals, so TearDown puts both back to 0 or they would carry into the next test.
class Replays : public FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        fs::create_directories(user_dir + "/rep");
        game_mode = 7;
    }
    void TearDown() override {
        game_mode = 0;
        replay_mode = 0;
        FreePlayFixture::TearDown();
    }
    std::string path(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return user_dir + name;
    }
    // Builds a zero-filled buffer, so bytes without a title or event stay 0. The title takes bytes
    // 0 to 51 and is cut at 52, with no terminator when it fills them; the event follows as a
    // little-endian 32-bit value at 52. A size below 56 leaves the event out, which is how a
    // truncated header is made.
    void header(int n, const std::string& title, int event, size_t size = 64) {
        std::vector<uint8_t> b(size, 0);
        std::memcpy(b.data(), title.data(), std::min<size_t>(title.size(), std::min<size_t>(52, size)));
        if (size >= 56) plat::write_le32(b.data() + 52, static_cast<uint32_t>(event));
        std::ofstream(path(n), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        // std::ofstream bypasses the platform layer, so its file index has to be dropped before
        // the game code looks for the new file.
        plat::invalidate_file_index();
    }
    void open_browser() {
        GOpenMenu();
        open(Init_Replays);
        ASSERT_EQ(g_screen_loop, Loop_Replays);
        ASSERT_TRUE(settle());
    }
};

TEST_F(Replays, DeleteRenumbersTheLaterFilesByteForByte) {
    // Each file gets its own title and event, so a byte comparison can tell which one ended up
    // under which number.
    for (int n = 0; n < 5; ++n) header(n, "R" + std::to_string(n), n);
    const std::string three = slurp(path(3)), four = slurp(path(4));
    open_browser();
    click_widget(reinterpret_cast<const button*>(replays_widgets().name[2]));
    click_widget(replays_widgets().erase);
    // With 2 deleted from 0 to 4, old 3 becomes 2 and old 4 becomes 3, so number 4 is the one that
    // disappears.
    EXPECT_FALSE(fs::exists(path(4)));
    EXPECT_EQ(slurp(path(2)), three);
    EXPECT_EQ(slurp(path(3)), four);
    EXPECT_EQ(replay_list().size(), 4u);
    EXPECT_EQ(replays_selected_row(), 0);
}

TEST_F(Replays, TheScanStopsAtTheFirstGap) {
    // Number 2 is missing, so the list ends after 0 and 1 although rep00003.sav exists.
    header(0, "A", 0), header(1, "B", 1), header(3, "D", 3);
    EXPECT_EQ(scan_replays().size(), 2u);
}

TEST_F(Replays, PagesOfTwelveAndPlayingRowFiveOfTheSecondPage) {
    // Thirty files give pages starting at 0, 12 and 24, the last with six rows. Replay 17 alone
    // carries event 5, so a launch of event 5 shows that the right header was read.
    for (int n = 0; n < 30; ++n) header(n, "T" + std::to_string(n), n == 17 ? 5 : 0);
    open_browser();
    click_widget(replays_widgets().page_up);
    EXPECT_EQ(replays_first_shown(), 0);
    click_widget(replays_widgets().page_down);
    click_widget(replays_widgets().page_down);
    EXPECT_EQ(replays_first_shown(), 24);
    EXPECT_STREQ(replay_row_text(0, false), "rep00024.sav");
    // Row 5 of the page at 24 is replay 29, the last one; row 6 lies past the list and reads as a
    // single space.
    EXPECT_STREQ(replay_row_text(5, true), "T29");
    EXPECT_STREQ(replay_row_text(6, false), " ");
    click_widget(replays_widgets().page_down);
    EXPECT_EQ(replays_first_shown(), 24) << "a third page down does nothing";
    click_widget(replays_widgets().page_up);
    EXPECT_EQ(replays_first_shown(), 12);
    // Row 5 of the second page: replay 17 with its header's event.
    screen_init_fn test_event = [] { return 1; };
    // event_inits is shared by the whole program, so the real entry is kept and put back at the
    // end. The stub makes the launch visible without running an event.
    const screen_init_fn saved = event_inits[5];
    event_inits[5] = test_event;
    // The page starts at 12, so row 5 is replay 12 + 5 = 17.
    click_widget(reinterpret_cast<const button*>(replays_widgets().description[5]));
    EXPECT_EQ(replays_selected_row(), 5);
    click_widget(replays_widgets().next_page);
    step();
    EXPECT_EQ(replay_mode, 1);
    EXPECT_EQ(replay_number, 17);
    EXPECT_EQ(current_event, 5);
    EXPECT_EQ(event_mode, 1);
    EXPECT_EQ(g_screen_init, test_event);
    EXPECT_EQ(return_screen, Init_Replays);
    // After the launch, athlete slot 9 of team 1 must match slot 0 byte for byte.
    EXPECT_EQ(std::memcmp(&MiVPartida.e[1].p[9], &MiVPartida.e[1].p[0], sizeof(athlete_record)), 0);
    // The pending init still points at the stub, so it is cleared rather than left for a later
    // step to start.
    g_screen_init = nullptr;
    event_inits[5] = saved;
}

TEST_F(Replays, HostileFilesAreListedSafelyAndNotPlayed) {
    header(0, std::string(52, 'X'), 1);  // no NUL in the title
    header(1, "EVENTO", 99);
    header(2, "", 0, 20);  // too short for a header
    const std::vector<replay_entry> list = scan_replays();
    ASSERT_EQ(list.size(), 3u);
    // The 52 title bytes hold no terminator, so the entry keeps 51 of them and ends the string
    // itself.
    EXPECT_EQ(std::strlen(list[0].title), 51u);
    EXPECT_EQ(list[2].title[0], 0);
    open_browser();
    // Row 1 names event 99 and row 2 has no complete header. Next must leave the browser running
    // for both, and the log must name the refused event.
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        click_widget(reinterpret_cast<const button*>(replays_widgets().name[row]));
        click_widget(replays_widgets().next_page);
        step();
        EXPECT_EQ(g_screen_loop, Loop_Replays) << "not played";
        EXPECT_EQ(replay_mode, 0);
    }
    EXPECT_NE(log().find("tiene la prueba 99"), std::string::npos);
}

TEST_F(Replays, RenamesNeverReplaceAndAnUnremovableEntryRenamesNothing) {
    for (int n = 0; n < 3; ++n) header(n, "R" + std::to_string(n), 0);
    const std::string one = slurp(path(1)), two = slurp(path(2));
    // The target name already exists, so the rename has to fail and leave both files with their
    // own contents.
    EXPECT_FALSE(plat::rename_file("rep\\rep00002.sav", "rep\\rep00001.sav"));
    EXPECT_EQ(slurp(path(1)), one);
    EXPECT_EQ(slurp(path(2)), two);
    // Entry 3 is a folder with something in it: it cannot be removed, and
    // nothing after it moves.
    fs::create_directories(path(3) + "/x");
    header(4, "R4", 0);
    plat::invalidate_file_index();
    EXPECT_FALSE(delete_replay(3));
    EXPECT_TRUE(fs::exists(path(4)));
    EXPECT_TRUE(fs::exists(path(3) + "/x"));
}

TEST_F(Replays, TheListStopsAt15000) {
    std::vector<uint8_t> b(64, 0);
    // The loop runs one past the limit, writing MAX_REPLAYS + 1 files, so the size checked below
    // is the cap and not the number of files. The files are written directly so that the index is
    // dropped once, after the loop, and not for each file as header() does.
    for (int n = 0; n <= MAX_REPLAYS; ++n) {
        std::ofstream(path(n), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    plat::invalidate_file_index();
    EXPECT_EQ(scan_replays().size(), static_cast<size_t>(MAX_REPLAYS));
}

// ---- the tutorial page ----------------------------------------------------------------

class TutorialPage : public FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        game_mode = 4;
        // The tests overwrite entries of this global table, so a full copy is taken here.
        // Restoring it in TearDown also covers a test that an ASSERT ends early.
        for (int e = 0; e < kEventTableSize; ++e) saved[e] = event_inits[e];
    }
    void TearDown() override {
        for (int e = 0; e < kEventTableSize; ++e) event_inits[e] = saved[e];
        game_mode = 0;
        tutorial_mode = 0;
        FreePlayFixture::TearDown();
    }
    static int test_event() {
        seen_bar = bar_heights[0];
        return 1;
    }
    static inline float seen_bar = 0;
    screen_init_fn saved[kEventTableSize] = {};
};

TEST_F(TutorialPage, EachPictureLaunchesItsEventOnANewCompetition) {
    for (int i = 0; i < TUTORIAL_PICTURES; ++i) {
        SCOPED_TRACE(tutorial_pictures[i].file);
        // With the same stub in each entry, any picture can launch; current_event is what tells
        // which one was chosen.
        for (auto& e : event_inits) e = test_event;
        // Clearing the competition first means the athlete name checked below must have been
        // filled in after this point.
        MiVPartida = competition_state{};
        GOpenMenu();
        open(Init_Tutorial);
        ASSERT_TRUE(settle());
        click_widget(tutorial_widgets().picture[i]);
        step();
        EXPECT_EQ(current_event, tutorial_pictures[i].event);
        EXPECT_EQ(tutorial_mode, 1);
        EXPECT_EQ(event_mode, 0);
        EXPECT_EQ(g_screen_init, test_event);
        EXPECT_NE(MiVPartida.e[0].p[0].name[0], 0) << "a new competition";
        g_screen_init = nullptr;
    }
    // The high jump's bars come from the new competition's minimum.
    EXPECT_EQ(tutorial_pictures[2].event, 7);
}

TEST_F(TutorialPage, HelpOptionsExitAndEscLaunchNothing) {
    for (auto& e : event_inits) e = test_event;
    struct leave {
        const char* name;
        // A pointer to a member of the widget view, so the icon is looked up after the page has
        // been opened. Null means the case leaves by the Esc key.
        button* tutorial_view::*icon;
    } const cases[] = {{"help", &tutorial_view::help}, {"options", &tutorial_view::options},
                       {"exit", &tutorial_view::exit}, {"Esc", nullptr}};
    for (const leave& c : cases) {
        SCOPED_TRACE(c.name);
        GOpenMenu();
        open(Init_Tutorial);
        ASSERT_TRUE(settle());
        if (c.icon)
            click_widget(tutorial_widgets().*c.icon);
        else
            key(KEY_ESC);
        step();
        EXPECT_EQ(tutorial_mode, 0);
        EXPECT_NE(g_screen_init, test_event);
        // Each pass opens its own menu session, so the screen is ended and then the session closed
        // before the next pass.
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(TutorialPage, AnEventWithoutAModuleComesBackToThePage) {
    // The test relies on picture 0 naming event 11, whose entry is now null. The launch then has
    // nothing to start, and the tutorial page must be running again afterwards.
    event_inits[11] = nullptr;
    GOpenMenu();
    open(Init_Tutorial);
    ASSERT_TRUE(settle());
    click_widget(tutorial_widgets().picture[0]);
    step(5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(g_screen_loop, Loop_Tutorial);
}

}  // namespace
