// The event widget kit: the standings board's ranking and texts, the
// replay bar's buttons and blink, the HUD's texts, the power bar's rows,
// the controller's action bits, the replay file trio and empty instances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/bitmap3d.h"
#include "engine/input/input.h"
#include "event_fixture.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/event_widgets.h"
#include "events/common/radar.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "game/archives.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "frontend/generation.h"

namespace {

using namespace event_kit;

// These values index g_keys and g_keys_prev. The first five belong to player one's map and the
// other five to player two's, so no key serves both players.
constexpr int kK = 0x25, kL = 0x26, kUp = 0xC8, kRight = 0xCD, kLeft = 0xCB;
constexpr int kW = 0x11, kS = 0x1F, kA = 0x1E, kD = 0x20, kQ = 0x10;

// Saves the globals the widgets read, gives each test the same key maps with nothing pressed, and
// puts the old values back afterwards. Marks and places in MiVPartida, pla_one and bTurno are not
// saved by this class, so a test sets those it relies on.
class EventWidgets : public event_test::EventFramework {
protected:
    void SetUp() override {
        EventFramework::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the setup would carry on over a framework that is not ready.
        if (HasFatalFailure()) return;
        // The fixture owns this pack while scoreboard_pack only borrows it. TearDown therefore
        // restores the old pointer before it resets marks_, so the global is not left pointing at
        // a destroyed pack.
        marks_ = std::make_unique<pack>("marcador.dat");
        saved_pack_ = scoreboard_pack;
        scoreboard_pack = marks_.get();
        for (int i = 0; i < 8; ++i) saved_athletes_[i] = competitor_athletes[i];
        saved_event_ = current_event;
        saved_control_ = iControl;
        std::memcpy(saved_one_, cfg_keys_one, sizeof saved_one_);
        std::memcpy(saved_two_, cfg_keys_two, sizeof saved_two_);
        // The order inside a map matters. As the controller tests show, entry 0 gives BIT_DIR_ONE,
        // 1 gives BIT_DIR_TWO, 2 gives BIT_ACTION, 3 clears the latch and 4 gives BIT_SECOND.
        const int one[5] = {kRight, kLeft, kK, kL, kUp}, two[5] = {kD, kA, kQ, kW, kS};
        std::memcpy(cfg_keys_one, one, sizeof one);
        std::memcpy(cfg_keys_two, two, sizeof two);
        saved_n_ = n_play;
        keys({});
        if (g_input) {
            g_input->controls = g_input->mouse_buttons = g_input->mouse_dx = g_input->mouse_dy = 0;
            g_input->joystick_present = 0;
        }
    }
    void TearDown() override {
        scoreboard_pack = saved_pack_;
        for (int i = 0; i < 8; ++i) competitor_athletes[i] = saved_athletes_[i];
        current_event = saved_event_;
        iControl = saved_control_;
        std::memcpy(cfg_keys_one, saved_one_, sizeof saved_one_);
        std::memcpy(cfg_keys_two, saved_two_, sizeof saved_two_);
        n_play = saved_n_;
        keys({});
        marks_.reset();
        EventFramework::TearDown();
    }
    // Rebuilds both frames from nothing. With the second list left out, every key in the first
    // counts as newly pressed, even if it was down in an earlier call.
    static void keys(std::initializer_list<int> now, std::initializer_list<int> before = {}) {
        std::memset(g_keys, 0, sizeof g_keys);
        std::memset(g_keys_prev, 0, sizeof g_keys_prev);
        for (int k : now) g_keys[k] = 0x80;
        for (int k : before) g_keys_prev[k] = 0x80;
    }
    // The next frame's keys: what is held now was held before.
    static void frame(std::initializer_list<int> now) {
        // The copy has to come before the clear. In the other order the previous frame would be
        // empty and a key held over two frames would look like a second press.
        std::memcpy(g_keys_prev, g_keys, sizeof g_keys);
        std::memset(g_keys, 0, sizeof g_keys);
        for (int k : now) g_keys[k] = 0x80;
    }
    // Sets up one competitor per row and makes n_play match. A row holds at most three marks,
    // stored in results[1] to results[3]. With competitor_athletes null, the boards take the name
    // from the MiVPartida record filled here.
    static void competitors(std::initializer_list<std::initializer_list<float>> marks) {
        n_play = static_cast<int>(marks.size());
        int i = 0;
        for (auto row : marks) {
            competitor_athletes[i] = nullptr;
            athlete_record& a = MiVPartida.e[i].p[0];
            std::snprintf(a.name, sizeof a.name, "Atleta%d", i);
            std::memcpy(a.initials, "ESP", 4);
            // Clearing all three first means a row with fewer marks leaves zeros, not marks from
            // an earlier test.
            for (int k = 1; k <= 3; ++k) MiVPartida.e[i].results[k] = 0;
            int k = 1;
            for (float m : row) MiVPartida.e[i].results[k++] = m;
            ++i;
        }
    }
    // A handle of -1 marks a text that is not shown, so the range is checked before the array is
    // indexed. The strings are compared by content, because the item may point at a widget's own
    // buffer.
    static bool text_shown(int item, const char* text) {
        if (item < 0 || item >= sys::MAX_TEXT_ITEMS) return false;
        const sys_text_item& t = sys->text_items[item];
        return t.used && t.text && std::strcmp(t.text, text) == 0;
    }
    // Bit value 2 of state is the visible flag. A negative handle counts as hidden, which lets
    // tests ask about a sprite that was not created.
    static bool sprite_visible(int s) { return s >= 0 && (sys->sprites[s].state & 2) != 0; }

    std::unique_ptr<pack> marks_;
    pack* saved_pack_ = nullptr;
    athlete_record* saved_athletes_[8] = {};
    int32_t saved_event_ = 0, saved_control_ = 0, saved_n_ = 0;
    int32_t saved_one_[5] = {}, saved_two_[5] = {};
};

// ------------------------------------------------------------------ figure

TEST_F(EventWidgets, FigureLoadsFollowsAndReleases) {
    Arcade_Genera_Partida();
    const athlete_record a = MiVPartida.e[0].p[0];
    animlib lib;
    {
        // This pack is destroyed at the end of the block, before any figure uses the library, so
        // the later set_anim has to work from what the library itself holds.
        pack clips("100m.dat");
        lib.add_anim("estatico.o3d", &clips, 1);
    }
    // 7 lies outside the run 0 to 2 and must still give both a body and a shadow.
    for (int lod : {0, 1, 2, 7}) {
        SCOPED_TRACE(lod);
        figure f;
        f.load_athlete(&a, lod);
        ASSERT_NE(f.body, nullptr);
        ASSERT_NE(f.shadow, nullptr);
        EXPECT_TRUE(sys->contains(f.body));
        EXPECT_TRUE(sys->contains(f.shadow));
        f.set_animlib(&lib);
        f.set_anim(0);
        f.set_position(10, 20, 30);
        f.body->set_rotation(0.1f, 0.2f, 0.3f);
        f.body->set_frame(5);
        // Moves the body directly, behind set_position's back: 10 + 7 = 17. The shadow must then
        // read 17, which shows that sync_shadow copies from the body and not from the last
        // position set.
        f.body->x += 7;
        f.sync_shadow();
        EXPECT_FLOAT_EQ(f.shadow->x, 17);
        EXPECT_FLOAT_EQ(f.shadow->z, 30);
        EXPECT_FLOAT_EQ(f.shadow->angle_y, f.body->angle_y);
        EXPECT_FLOAT_EQ(f.shadow->frame, f.body->frame);
        // a second load frees the first models
        complex2* first = f.body;
        f.load_athlete(&a, lod);
        // The allocator may give the new body the address of the freed one, and then finding that
        // address in sys is correct. Only an old address that differs from the new body and is
        // still registered counts as a leak.
        EXPECT_FALSE(sys->contains(first) && first != f.body);
        complex2* body = f.body;
        f.release();
        EXPECT_EQ(f.body, nullptr);
        EXPECT_EQ(f.shadow, nullptr);
        EXPECT_FALSE(sys->contains(body));
        f.release();  // twice is harmless
    }
}

// ------------------------------------------------------------------ results board

TEST_F(EventWidgets, ResultsBoardRanksAndWritesTheRows) {
    // The expected foul text comes from the same language file the board uses, so the test holds
    // in any language. It must not be empty, or a foul could not be told from an attempt not yet
    // made.
    const char* foul = language_ini ? language_ini->get_string("HALTEROFILIA", "FALTA") : nullptr;
    ASSERT_NE(foul, nullptr);
    ASSERT_NE(foul[0], 0);
    // attempt counts from 0 and is the last one made, so later columns stay blank. places is
    // indexed by competitor, while first_name and first_marks describe the top row, which belongs
    // to whoever is ranked first.
    struct row_case {
        const char* what;
        std::vector<std::vector<float>> marks;
        int attempt;
        bool integer, foul_display;
        std::vector<int> places;
        // board row 0's name and attempt texts
        std::string first_name, first_marks[3];
    };
    // In the first case 151 takes place 1 and the two 150s keep index order, giving places 2, 3,
    // 1. In the attempt 0 case only 1 and 2 are compared: the 99 belongs to a later attempt, so
    // competitor 1 leads.
    const row_case cases[] = {
        {"whole marks: 151 ahead of the two 150s", {{150}, {150}, {151}}, 0, true, true, {2, 3, 1}, "Atleta2 ESP",
         {"151", "", ""}},
        {"three equal bests by index", {{200}, {200}, {200}}, 0, true, true, {1, 2, 3}, "Atleta0 ESP", {"200", "", ""}},
        {"a foul shows the section's text", {{0, 10, 0}, {5, 0, 0}}, 2, true, true, {1, 2}, "Atleta0 ESP",
         {foul, "10", foul}},
        {"a foul without foul display", {{0, 10, 0}, {5, 0, 0}}, 2, true, false, {1, 2}, "Atleta0 ESP", {"0", "10", "0"}},
        {"decimal marks", {{7.256f, 7.5f}, {7.3f, 7.1f}}, 1, false, true, {1, 2}, "Atleta0 ESP", {"7.26", "7.50", ""}},
        {"after attempt 0 one column", {{1, 99}, {2, 0}}, 0, true, true, {2, 1}, "Atleta1 ESP", {"2", "", ""}},
        {"a huge mark is bounded", {{1e30f}, {3}}, 0, true, true, {1, 2}, "Atleta0 ESP", {"1000000000", "", ""}},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.what);
        n_play = static_cast<int>(c.marks.size());
        for (int i = 0; i < n_play; ++i) {
            competitor_athletes[i] = nullptr;
            athlete_record& a = MiVPartida.e[i].p[0];
            std::snprintf(a.name, sizeof a.name, "Atleta%d", i);
            std::memcpy(a.initials, "ESP", 4);
            // Attempt k is stored at results[k + 1]. Missing marks become 0, the same value a foul
            // has, so only the attempt number separates a foul from a blank column.
            for (int k = 0; k < 3; ++k)
                MiVPartida.e[i].results[k + 1] = k < static_cast<int>(c.marks[i].size()) ? c.marks[i][k] : 0;
        }
        results_board b;
        b.open("HALTEROFILIA");
        b.show(false);
        b.integer_marks = c.integer;
        b.foul_display = c.foul_display;
        EXPECT_FALSE(b.refresh(c.attempt)) << "no panel while hidden";
        // The refused refresh must leave the rows unwritten, so the texts checked further down can
        // only come from the second call.
        EXPECT_EQ(b.names[0][0], 0);
        b.show(true);
        EXPECT_TRUE(b.refresh(c.attempt));
        // refresh also writes each competitor's place back into MiVPartida, so calling it changes
        // game state as well as the picture.
        for (int i = 0; i < n_play; ++i) EXPECT_EQ(MiVPartida.e[i].place, c.places[i]) << "competitor " << i;
        EXPECT_STREQ(b.names[0], c.first_name.c_str());
        for (int k = 0; k < 3; ++k) EXPECT_STREQ(b.attempts[k], c.first_marks[k].c_str()) << "attempt " << k;
        EXPECT_TRUE(text_shown(b.name_items[0], c.first_name.c_str()));
        EXPECT_TRUE(sprite_visible(b.sprite));
        b.show(false);
        EXPECT_FALSE(sprite_visible(b.sprite));
        // Hiding gives up the text items and sets their handles to -1, whereas the sprite keeps
        // its handle and only loses its visible flag.
        EXPECT_EQ(b.name_items[0], -1);
        b.close();
        EXPECT_EQ(b.panel, nullptr);
    }
}

TEST_F(EventWidgets, LongNamesStayInsideTheRow) {
    competitors({{5}});
    // Together with the next line this fills the whole array and leaves no terminator, so an
    // unbounded string copy would read past the name. The board must cut the text at its own
    // buffer and keep one byte for the terminator.
    std::memset(MiVPartida.e[0].p[0].name, 'N', sizeof MiVPartida.e[0].p[0].name - 1);
    MiVPartida.e[0].p[0].name[sizeof MiVPartida.e[0].p[0].name - 1] = 'N';  // not terminated
    results_board b;
    b.open("HALTEROFILIA");
    b.show(true);
    b.refresh(0);
    EXPECT_EQ(std::strlen(b.names[0]), sizeof b.names[0] - 1);
    b.close();
}

// ------------------------------------------------------------------ replay bar

TEST_F(EventWidgets, ReplayBarButtonsAndBlink) {
    // Declared before the bar so that it is destroyed after it.
    pack hud("longjump.dat");
    replay_bar r;
    r.open(&hud);
    r.show(true);
    ASSERT_TRUE(r.sprites_created);
    EXPECT_EQ(r.cursor_x, 320);
    EXPECT_EQ(r.cursor_y, 440);
    // The expected buttons fit steps of 46 pixels counted from 156: 201 is 45 pixels in and still
    // button 0, 202 is 46 in and button 1, and 478 is 322 in, which is 7 * 46.
    struct pick {
        int x, button;
    };
    // each case: move the cursor to x, press once, release
    for (pick p : {pick{153, 0}, pick{201, 0}, pick{202, 1}, pick{350, 4}, pick{478, 7}, pick{480, 7}}) {
        SCOPED_TRACE(p.x);
        g_input->mouse_buttons = 0;
        // The mouse reports movement, not position, so the target is given as a distance from the
        // cursor. It is zeroed after one update, or the cursor would move again on the next.
        g_input->mouse_dx = p.x - r.cursor_x;
        r.update();
        g_input->mouse_dx = 0;
        EXPECT_EQ(r.cursor_x, p.x);
        g_input->mouse_buttons = 1;
        r.update();
        if (p.button == 2) continue;
        EXPECT_EQ(r.action, p.button);
        g_input->mouse_buttons = 0;
        r.update();
        // 8 is the action for no button.
        EXPECT_EQ(r.action, 8);
    }
    // the clamps
    g_input->mouse_dx = -1000, g_input->mouse_dy = -1000;
    // A step of 1000 is wider than the whole range, so the cursor lands exactly on its limits
    // wherever it started.
    r.update();
    EXPECT_EQ(r.cursor_x, 153);
    EXPECT_EQ(r.cursor_y, 433);
    g_input->mouse_dx = 1000, g_input->mouse_dy = 1000;
    r.update();
    EXPECT_EQ(r.cursor_x, 480);
    EXPECT_EQ(r.cursor_y, 456);
    // hold sets mouse_dx but leaves mouse_dy alone, so vertical movement has to end here.
    g_input->mouse_dy = 0;

    // Moves the cursor with the button up, then records the action of each frame with it down. The
    // final update with the button up matters: without it the next hold would continue this press
    // and single-shot buttons would not fire.
    auto hold = [&](int x, int frames) {
        std::vector<int> actions;
        g_input->mouse_buttons = 0;
        g_input->mouse_dx = x - r.cursor_x;
        r.update();
        g_input->mouse_dx = 0;
        g_input->mouse_buttons = 1;
        for (int i = 0; i < frames; ++i) {
            r.update();
            actions.push_back(r.action);
        }
        g_input->mouse_buttons = 0;
        r.update();
        return actions;
    };
    // 0, 4 and 7 repeat while held; 1, 3, 6 act once
    EXPECT_EQ(hold(160, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(hold(160 + 46 * 4, 3), (std::vector<int>{4, 4, 4}));
    // The other calls aim 4 pixels into a button, but for button 7 that would be 160 + 46 * 7 =
    // 482, beyond the limit of 480.
    EXPECT_EQ(hold(479, 3), (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(hold(160 + 46, 3), (std::vector<int>{1, 8, 8}));
    EXPECT_EQ(hold(160 + 46 * 3, 3), (std::vector<int>{3, 8, 8}));
    EXPECT_EQ(hold(160 + 46 * 6, 3), (std::vector<int>{6, 8, 8}));
    // play: held acts once; the pause sign shows while playing
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(hold(160 + 46 * 2, 3), (std::vector<int>{2, 8, 8}));
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(sprite_visible(r.spr_pause));
    // "r.bmp" toggles every 6 frames while playing
    std::vector<bool> mark;
    // The updates inside hold have already moved the blink along, so its phase here is not fixed.
    // Eighteen frames give 17 comparisons, enough for two changes 6 apart in any phase, and only
    // their spacing is checked.
    for (int i = 0; i < 18; ++i) {
        r.update();
        mark.push_back(sprite_visible(r.spr_mark));
    }
    std::vector<int> at;
    for (size_t i = 1; i < mark.size(); ++i)
        if (mark[i] != mark[i - 1]) at.push_back(static_cast<int>(i));
    ASSERT_GE(at.size(), 2u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 6);
    // play while playing is a stop, and holding the button does not start it again
    EXPECT_EQ(hold(160 + 46 * 2, 4), (std::vector<int>{7, 8, 8, 8}));
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(sprite_visible(r.spr_pause));
    EXPECT_TRUE(sprite_visible(r.spr_mark));
    r.reset();
    EXPECT_EQ(r.bmp_bar, -1);
    EXPECT_FALSE(r.sprites_created);
}

// ------------------------------------------------------------------ scoreboard

TEST_F(EventWidgets, ScoreboardTextsAndRecords) {
    competitors({{0}});
    scoreboard s;
    s.open();
    ASSERT_NE(s.panel, nullptr);
    EXPECT_EQ(s.panel->count, 12) << "six bands of two triangles";
    // The title holds 31 characters and a terminator: 31 fit exactly and 40 are cut to 31. The
    // different letters show which call wrote the text, and a null title leaves the earlier one in
    // place.
    const std::string t31(31, 'a'), t40(40, 'b');
    s.set_title(t31.c_str());
    EXPECT_EQ(std::string(s.title), t31);
    s.set_title(t40.c_str());
    EXPECT_EQ(std::string(s.title), std::string(31, 'b'));
    s.set_title(nullptr);
    EXPECT_EQ(std::string(s.title), std::string(31, 'b'));
    s.set_line(9, "x");  // ignored
    s.set_line(-1, "x");
    s.set_world_record("260");
    EXPECT_STREQ(s.lines[3], "260");
    struct records_case {
        int event;
        bool on;
        bool rm, ro;
    };
    // With records off, neither label appears. With them on, event 27 gets only the first label
    // and event 29 gets both. The record's text follows the first label.
    for (records_case c : {records_case{29, false, false, false}, records_case{27, true, true, false},
                           records_case{29, true, true, true}}) {
        SCOPED_TRACE(c.event);
        current_event = c.event;
        s.show_records(c.on);
        s.show_texts(true);
        EXPECT_EQ(s.txt_rm >= 0, c.rm);
        EXPECT_EQ(s.txt_ro >= 0, c.ro);
        EXPECT_EQ(s.txt_world >= 0, c.rm);
        if (c.rm) {
            EXPECT_TRUE(text_shown(s.txt_world, "260"));
        }
        EXPECT_TRUE(text_shown(s.txt_title, s.title));
        EXPECT_TRUE(sprite_visible(s.spr_flag));
        s.show_texts(false);
        EXPECT_EQ(s.txt_title, -1);
        EXPECT_FALSE(sprite_visible(s.spr_flag));
    }
    s.show_marks(true);
    s.mark_valid(0);
    s.mark_invalid(1);
    s.mark_valid(7);  // ignored
    EXPECT_EQ(sys->sprites[s.markers[0]].bitmap, s.bmp_valid);
    EXPECT_EQ(sys->sprites[s.markers[1]].bitmap, s.bmp_invalid);
    // Marker 2 was not set by any call, so its empty picture also shows that the out-of-range
    // index 7 did not spill onto another marker.
    EXPECT_EQ(sys->sprites[s.markers[2]].bitmap, s.bmp_empty);
    EXPECT_TRUE(sprite_visible(s.markers[2]));
    s.close();
    EXPECT_EQ(s.panel, nullptr);
    EXPECT_EQ(s.markers[0], -1);
    EXPECT_EQ(s.title[0], 0);
}

// ------------------------------------------------------------------ power bar

TEST_F(EventWidgets, PowerBarClearsFromTheTop) {
    power_bar p;
    // two pictures of the data set stand in for the full and visible bars
    p.bmp_visible = sys->load_bmp("d1.bmp", data_pack, 0);
    p.bmp_full = sys->load_bmp("d2.bmp", data_pack, 0);
    ASSERT_GE(p.bmp_visible, 0);
    ASSERT_GE(p.bmp_full, 0);
    // Set by hand because the test supplies its own bitmaps and does not call open().
    p.is_open = true;
    int pitch = 0, h = 0, bits = 0;
    uint16_t* px = sys->lock_bmp(p.bmp_full, &pitch, &h, &bits);
    ASSERT_NE(px, nullptr);
    // Any nonzero value will do here, since a row of the visible bar that reads 0 is then one that
    // redraw cleared and not one it copied.
    for (int i = 0; i < pitch * h; ++i) px[i] = 0x7BEF;
    sys->unlock_bmp(p.bmp_full);
    // rows is how many rows from the top must be cleared. At one half, h - h / 2 gives the odd row
    // to the cleared part: 101 rows would clear 51 and keep 50. Values outside 0 to 1 are clamped
    // and NaN counts as empty.
    struct fill_case {
        float fill;
        int rows;
    };
    for (fill_case c : {fill_case{-1, h}, fill_case{0, h}, fill_case{0.5f, h - h / 2}, fill_case{1, 0}, fill_case{2, 0},
                        fill_case{NAN, h}}) {
        SCOPED_TRACE(c.fill);
        p.fill = c.fill;
        p.redraw();
        // pitch counts 16-bit pixels here, not bytes, so rows * pitch is the first pixel of a row.
        // The scan tests rows against h first, because an empty bar has no filled row to stop at.
        px = sys->lock_bmp(p.bmp_visible, &pitch, &h, &bits);
        int rows = 0;
        while (rows < h && px[rows * pitch] == 0) ++rows;
        sys->unlock_bmp(p.bmp_visible);
        EXPECT_EQ(rows, c.rows);
    }
    p.close();
    EXPECT_FALSE(p.is_open);
    EXPECT_EQ(p.bmp_visible, -1);
}

// ------------------------------------------------------------------ input controller

TEST_F(EventWidgets, ButtonsModeAlternatesTheKeys) {
    input_controller c;
    c.init();
    c.set_mode(1);
    bTurno = 0;
    // K, K, L, K: only presses of K with the latch clear count
    struct step {
        std::initializer_list<int> keys;
        uint32_t bits;
    };
    // The first K sets the latch, so the second press gives nothing. L reports no bit itself but
    // clears the latch, and the next K counts again. The K after that is held as well as latched,
    // so it gives 0.
    const step steps[] = {{{kK}, BIT_ACTION}, {{}, 0},  {{kK}, 0},          {{}, 0},
                          {{kL}, 0},          {{}, 0},  {{kK}, BIT_ACTION}, {{kK}, 0},
                          {{kUp}, BIT_SECOND}, {{kRight}, BIT_DIR_ONE}, {{kLeft}, BIT_DIR_TWO}};
    keys({});
    int n = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(n++);
        frame(s.keys);
        c.update();
        EXPECT_EQ(c.slot[0].bits, s.bits);
    }
    // player two's turn: slot 0 reads the second key map
    bTurno = 1;
    // The last K in the steps left the latch set, and Q would be ignored without this reset.
    c.slot[0].latch = 0;
    // keys() wipes the previous frame, so K is a real new press here. It gives 0 because slot 0
    // now reads the other map, not because the key was held.
    keys({kK});
    c.update();
    EXPECT_EQ(c.slot[0].bits, 0u);
    keys({kQ});
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_ACTION);
    EXPECT_EQ(c.slot[1].bits, BIT_ACTION) << "slot 1 is always the second map";
    bTurno = 0;
    // the joystick's buttons alternate too; down, left, right
    c.slot[0].latch = 0;
    keys({});
    g_input->joystick_present = 1;
    g_input->joy_press0 = 1;
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_ACTION);
    c.update();
    EXPECT_EQ(c.slot[0].bits, 0u) << "latched";
    // The second joystick button does the work of L: it clears the latch, after which the first
    // button counts again.
    g_input->joy_press0 = 0, g_input->joy_press1 = 1;
    c.update();
    g_input->joy_press1 = 0, g_input->joy_press0 = 1;
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_ACTION);
    g_input->joy_press0 = 0;
    g_input->joy_down = g_input->joy_left = g_input->joy_right = 1;
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_SECOND | BIT_DIR_ONE | BIT_DIR_TWO);
    g_input->joy_down = g_input->joy_left = g_input->joy_right = 0;
    g_input->joystick_present = 0;
    c.release();
    EXPECT_FALSE(c.created);
    EXPECT_EQ(c.slot[0].dial, nullptr);
}

TEST_F(EventWidgets, RhythmModeHeldControlsAndTheDial) {
    input_controller c;
    c.init();
    c.set_mode(2);
    bTurno = 0;
    keys({});
    // Each update turns the dial by -0.1, so three give -0.3. The slot's dial must follow the
    // controller's own angle.
    for (int i = 0; i < 3; ++i) c.update();
    EXPECT_NEAR(c.angle, -0.3f, 1e-5f);
    EXPECT_NEAR(c.slot[0].dial->angle, -0.3f, 1e-5f);
    // Shift in and out of the green zone (green: above -1.15 or below -5.16)
    g_input->controls = CTL_SHIFT;
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_ACTION);
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_ACTION) << "held: repeats";
    // the dial is read before it turns this frame
    c.angle = -2.0f;
    // -2.0 lies between -5.16 and -1.15, outside the green zone, so Shift must give the weak bit.
    // The controller and both dials are set together to keep them in step.
    for (input_slot& sl : c.slot) sl.dial->set_angle(c.angle);
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_WEAK);
    g_input->controls = CTL_CTRL;
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_SECOND);
    g_input->controls = 0;
    // The threshold is strict: a movement of 51 counts and 50 does not. Movement to the positive
    // side gives BIT_DIR_ONE.
    struct dx_case {
        int dx;
        uint32_t bits;
    };
    for (dx_case d : {dx_case{51, BIT_DIR_ONE}, dx_case{-51, BIT_DIR_TWO}, dx_case{50, 0}}) {
        g_input->mouse_dx = d.dx;
        c.update();
        EXPECT_EQ(c.slot[0].bits, d.bits) << d.dx;
    }
    g_input->mouse_dx = 0;
    // keys do not move slot 0 on player one's turn; on player two's, the first map
    c.angle = 0;
    for (input_slot& sl : c.slot) sl.dial->set_angle(c.angle);
    // With the dial at 0, inside the green zone, a press gives BIT_ACTION and not BIT_WEAK. Slot 1
    // answers to K, so in this mode it reads the first map, unlike in mode 1.
    keys({kK});
    c.update();
    EXPECT_EQ(c.slot[0].bits, 0u);
    EXPECT_EQ(c.slot[1].bits, BIT_ACTION);
    bTurno = 1;
    // Shift is held on purpose: on player one's turn it would add an action bit, so getting
    // BIT_DIR_ONE alone shows that only the keyboard is read.
    g_input->controls = CTL_SHIFT;
    keys({kRight});
    c.update();
    EXPECT_EQ(c.slot[0].bits, BIT_DIR_ONE) << "the mouse is not read on player two's turn";
    keys({kQ});
    c.update();
    EXPECT_EQ(c.slot[0].bits, 0u) << "player two's turn reads the first map in this mode";
    bTurno = 0;
    g_input->controls = 0;
    c.release();
}

// ------------------------------------------------------------------ replay files

TEST_F(EventWidgets, ReplayTrio) {
    // The 60 characters are cut to 49 and a terminator.
    const std::string title(60, 'T');
    replay_set_header(3, 11, 27, title.c_str());
    EXPECT_EQ(std::strlen(widget_replay_header.title), 49u);
    replay_set_header(3, 11, 27, nullptr);
    EXPECT_EQ(widget_replay_header.title[0], 0);
    // numbering: rep00000 and rep00002 exist, the next is rep00001
    const std::string rep = user_dir + "/rep";
    std::filesystem::create_directories(rep);
    for (const char* n : {"/rep00000.sav", "/rep00002.sav"}) std::ofstream(rep + n) << "x";
    // The files were written directly to disk, so the platform's file index has to be dropped
    // before the replay code looks for existing numbers.
    plat::invalidate_file_index();
    const uint8_t frames[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    replay_set_header(3, 11, 27, "HALTEROFILIA/ESP/265Kg");
    // The second argument is the size of a frame in bytes: 3 frames of 4 bytes make the 12 bytes
    // compared below. The return value is the number given to the file, here the gap between 0 and
    // 2.
    EXPECT_EQ(replay_save(frames, 4), 1);
    std::ifstream in(rep + "/rep00001.sav", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), kReplayFramesOffset + 12);
    EXPECT_EQ(std::memcmp(bytes.data() + kReplayFramesOffset, frames, 12), 0);
    int32_t v;
    // The header keeps the event at byte 52, the frame count at 56 and the venue at 60, which is
    // not the order of replay_set_header's arguments.
    std::memcpy(&v, bytes.data() + 52, 4);
    EXPECT_EQ(v, 27);
    std::memcpy(&v, bytes.data() + 56, 4);
    EXPECT_EQ(v, 3);
    std::memcpy(&v, bytes.data() + 60, 4);
    EXPECT_EQ(v, 11);
    // reading back
    std::vector<uint8_t> buffer(5000 * 4, 0xEE);
    // Emptied so that the values checked after loading can only have come from the file.
    replay_set_header(0, 0, 0, nullptr);
    ASSERT_TRUE(replay_load(1, buffer.data(), 4, 5000));
    EXPECT_EQ(widget_replay_header.frames, 3);
    EXPECT_EQ(widget_replay_header.event, 27);
    EXPECT_EQ(std::memcmp(buffer.data(), frames, 12), 0);
    EXPECT_EQ(buffer[12], 0xEE);
    EXPECT_TRUE(replay_accepted(true, 27, 1));
    EXPECT_FALSE(replay_accepted(true, 29, 1)) << "another event";
    // a missing number changes nothing
    replay_set_header(7, 13, 29, "keep");
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_FALSE(replay_load(5, buffer.data(), 4, 5000));
    EXPECT_EQ(widget_replay_header.frames, 7);
    EXPECT_STREQ(widget_replay_header.title, "keep");
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_FALSE(replay_accepted(false, 29, 5));
    // counts beyond the capacity and negative
    struct count_case {
        int32_t count;
        int read;
    };
    // 6000 frames are cut to the 5000 the buffer can hold, and a negative count becomes 0. An
    // empty replay still loads, but it is then not accepted.
    for (count_case c : {count_case{6000, 5000}, count_case{-1, 0}}) {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> file = bytes;
        // The file really holds 6000 frames of data, so it is the capacity and not the end of the
        // file that limits the read.
        file.resize(kReplayFramesOffset + 6000 * 4, 9);
        std::memcpy(file.data() + 56, &c.count, 4);
        // The temporary stream closes at the end of this statement, so the data is on disk before
        // the index is dropped and the file is read.
        std::ofstream(rep + "/rep00003.sav", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        plat::invalidate_file_index();
        ASSERT_TRUE(replay_load(3, buffer.data(), 4, 5000));
        EXPECT_EQ(widget_replay_header.frames, c.read);
        if (c.read == 0) {
            EXPECT_FALSE(replay_accepted(true, 27, 3)) << "no frames";
        }
    }
    // another venue than the event's hall
    replay_set_header(3, 3, 27, "HALTEROFILIA/ESP/265Kg");
    // The event and frame count are right this time, so only venue 3 in place of 11 can cause the
    // refusal. The number is taken from the return value because earlier steps have already used
    // some.
    const int n = replay_save(frames, 4);
    ASSERT_GE(n, 0);
    ASSERT_TRUE(replay_load(n, buffer.data(), 4, 5000));
    EXPECT_FALSE(replay_accepted(true, 27, n));
}

// ------------------------------------------------------------------ empty instances

TEST_F(EventWidgets, EmptyInstancesCloseSafely) {
    figure f;
    results_board b;
    input_controller c;
    scoreboard s;
    power_bar p;
    replay_bar r;
    // Counting the used text items before and after catches a refresh, update or redraw that would
    // create texts on a widget that was not opened.
    const int texts_before = [] {
        int n = 0;
        for (const sys_text_item& t : sys->text_items) n += t.used != 0;
        return n;
    }();
    f.release();
    f.sync_shadow();
    f.set_position(1, 2, 3);
    b.close();
    b.refresh(2);
    c.release();
    c.update();
    s.close();
    s.draw_panel();
    p.close();
    p.redraw();
    r.reset();
    int texts_after = 0;
    for (const sys_text_item& t : sys->text_items) texts_after += t.used != 0;
    EXPECT_EQ(texts_after, texts_before);
    EXPECT_EQ(f.body, nullptr);
    EXPECT_EQ(b.panel, nullptr);
    EXPECT_FALSE(c.created);
    EXPECT_EQ(s.panel, nullptr);
    EXPECT_FALSE(p.is_open);
    EXPECT_EQ(r.action, 8);
    EXPECT_TRUE(r.stopped);
}

// ------------------------------------------------------------------ shared routines

TEST_F(EventWidgets, LeadingAndReactionByPlace) {
    // me is the row of the competitor being judged and mark the result to test against the others.
    // Only a strictly greater mark within the first n rows beats it: 36 against 36 still leads, 37
    // does not.
    struct lead_case {
        const char* what;
        std::vector<std::vector<float>> marks;
        int n, me;
        float mark;
        bool leads;
    };
    const lead_case cases[] = {
        {"an equal mark passes", {{0}, {36}, {20}}, 3, 0, 36, true},
        {"a greater mark tops it", {{0}, {37}, {20}}, 3, 0, 36, false},
        {"a team outside n_play is ignored", {{0}, {20}, {90}}, 2, 0, 36, true},
        {"my own row is not compared", {{0}, {90}, {20}}, 3, 1, 36, true},
    };
    for (const lead_case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three rows are filled even when n is 2, so the 90 outside the count is really there
        // to be ignored.
        for (int i = 0; i < 3; ++i)
            for (int k = 1; k <= 3; ++k)
                MiVPartida.e[i].results[k] = k - 1 < static_cast<int>(c.marks[i].size()) ? c.marks[i][k - 1] : 0;
        n_play = c.n;
        pla_one = c.me;
        EXPECT_EQ(attempt_leads(c.mark), c.leads);
    }
    pla_one = 0;
    n_play = 4;
    // Competitor 0 is the one judged and starts in place 1, which gives 0. Place 4 of 4 is last
    // and gives 1 or 2, both accepted here, and a place in between gives -1.
    for (int i = 0; i < 4; ++i) MiVPartida.e[i].place = i + 1;
    EXPECT_EQ(reaction_by_place(), 0);
    MiVPartida.e[0].place = 4;
    const int lost = reaction_by_place();
    EXPECT_TRUE(lost == 1 || lost == 2);
    MiVPartida.e[0].place = 2;
    EXPECT_EQ(reaction_by_place(), -1);
}

}  // namespace
