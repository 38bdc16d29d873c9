// The menu widgets over a scripted mouse and keyboard: the button's state
// machine and toggle, bar and gauge, label editing, the help panel's wrap and
// justification, the tooltip's delay, hiding and placement.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/debug_log.h"
#include "menu_fixture.h"

namespace {

using test::MenuSession;

// A font of solid blocks: glyph i of the table is 3 + i % 4 pixels wide and 8
// high, so every drawn letter is a full rectangle.
std::unique_ptr<font> block_font(const char* table = "abcdefghijklmnopqrstuvwxyz.,") {
    const int n = static_cast<int>(std::strlen(table));
    int w = 0;
    // Each glyph takes its own width plus one blank column. The first four are 3, 4, 5 and 6 wide,
    // so they fill 4 + 5 + 6 + 7 = 22 columns of the sheet.
    for (int i = 0; i < n; ++i) w += 3 + i % 4 + 1;
    std::vector<uint16_t> px(static_cast<size_t>(w) * 9, 0);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        // Must match the width formula used to size the sheet above. If the two differ, the blocks
        // drift off their columns or run past the row.
        const int gw = 3 + i % 4;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < gw; ++c) px[static_cast<size_t>(r) * w + at + c] = 0xFFFF;
        // Skips the blank column, which stays 0. Without it neighbouring blocks would merge into
        // one solid bar with no edge between letters.
        at += gw + 1;
    }
    return std::make_unique<font>(px.data(), w, 9, "bloques", table, 1, plat::PixelFormat::RGB565);
}

// Adds an open picture pack to the menu session. Widgets are locals of the tests, so they are
// destroyed before TearDown releases the pack.
class MenuWidgets : public MenuSession {
protected:
    void SetUp() override {
        MenuSession::SetUp();
        base = std::make_unique<pack>("manager\\base.dat");
        // A button stays in its normal state while this is 0, so the tests start from a ready page
        // with no mouse button down, now or in the previous frame.
        g_screen_ready = 1;
        g_mouse_buttons = g_mouse_buttons_prev = 0;
        // Drops whatever the session logged while starting, so that a test sees just the sounds of
        // its own widgets.
        audio.log.clear();
    }
    void TearDown() override {
        // The pack goes before the session it was opened in, the reverse of the order in SetUp.
        base.reset();
        MenuSession::TearDown();
    }
    std::unique_ptr<pack> base;
};

// ---- button ----------------------------------------------------------------------

struct MouseStep {
    // Buttons are a bit mask: 1 is the left button, 2 the right one.
    int x, y, buttons;
    int state;           // expected after the update
    const char* sound;   // expected sample, or null
};

// The rows run in order on one button, and each depends on the state left by the row before. Rows
// 4 and 5 have the same input but different results, because a press lasts a single frame even if
// the mouse button stays down.
TEST_F(MenuWidgets, ButtonStateMachineOverAScriptedMouse) {
    button b(WS_DRAW_ONLY_SET, 100, 100, ST_HOVER, "wbtn1.bmp", base.get());
    b.share_image(ST_PRESSED, ST_HOVER);
    b.set_help("Acepta");
    ASSERT_EQ(b.x1, 100 + 160);
    const MouseStep script[] = {
        {0, 0, 0, ST_NORMAL, nullptr},
        {110, 110, 0, ST_HOVER, "sample boton.wav"},  // comes over it
        {111, 110, 0, ST_HOVER, nullptr},             // the hover sound plays once
        {111, 110, 1, ST_PRESSED, "sample beep.wav"}, // pressed: only in this frame
        {111, 110, 1, ST_HOVER, nullptr},             // held
        {112, 111, 1, ST_HOVER, nullptr},
        {112, 111, 0, ST_HOVER, nullptr},             // released
        {112, 111, 2, ST_PRESSED, "sample beep.wav"}, // the right button clicks too
        {400, 400, 0, ST_NORMAL, nullptr},            // leaves
        {110, 110, 0, ST_HOVER, "sample boton.wav"},  // comes back
    };
    int clicks = 0, frame = 0;
    for (const MouseStep& s : script) {
        // Log and dirty count start empty in each frame, so the checks below measure this update
        // alone.
        audio.log.clear();
        g_ndirty = 0;
        mouse(s.x, s.y, s.buttons);
        b.update();
        ++frame;
        EXPECT_EQ(b.get_state(), s.state) << "frame " << frame;
        if (s.sound) {
            // Comparing the whole log, not just looking for the sample, also fails if a second
            // sound plays in the same frame.
            EXPECT_EQ(audio.log, std::vector<std::string>{s.sound}) << "frame " << frame;
        } else {
            // The message is evaluated only when the check fails, and then the log has at least
            // one entry, so front() is valid.
            EXPECT_TRUE(audio.log.empty()) << "frame " << frame << ": " << audio.log.front();
        }
        // A click is the change into the pressed state, not the state itself. A screen that tested
        // the current state alone would depend on it lasting one frame. The script gives two, in
        // frames 4 and 8.
        if (b.get_state() == ST_PRESSED && b.get_prev_state() != ST_PRESSED) ++clicks;
        if (b.get_state() != b.get_prev_state()) EXPECT_GE(g_ndirty, 1) << "a change is redrawn";
    }
    EXPECT_EQ(clicks, 2);
}

TEST_F(MenuWidgets, ButtonWaitsWhileThePageIsNotReadyAndIgnoresTheMouseWithStyleBit2) {
    button b(0, 100, 100, ST_NORMAL, "wbtn0.bmp", base.get());
    g_screen_ready = 0;
    // The pointer is over the button with the left button down, which on a ready page would count
    // as a hover and a press.
    mouse(110, 110, 1);
    b.update();
    EXPECT_EQ(b.get_state(), ST_NORMAL);
    EXPECT_TRUE(b.is_hovered()) << "only the hover flag follows the mouse";
    g_screen_ready = 1;

    button quiet(WS_NO_MOUSE, 100, 100, ST_NORMAL, "wbtn0.bmp", base.get());
    // A frame with the buttons up comes first, so that the next one is a fresh press and not the
    // continuation of the press made above.
    mouse(110, 110, 0);
    quiet.update();
    mouse(110, 110, 1);
    quiet.update();
    EXPECT_EQ(quiet.get_state(), ST_NORMAL);
    // The log has not been cleared since SetUp, so this covers both buttons: neither the waiting
    // one nor the one without mouse made a sound.
    EXPECT_TRUE(audio.log.empty());

    button margins(0, 100, 100, ST_NORMAL, "wbtn0.bmp", base.get());
    margins.set_margins(0, 10, 5);
    // The point is 5 pixels from the left edge and the horizontal margin is 10, so it does not
    // count as over the button, although 20 pixels down clears the vertical margin of 5.
    mouse(105, 120, 0);  // inside the picture, within the margin
    margins.update();
    EXPECT_EQ(margins.get_state(), ST_NORMAL);
    // Offsets of exactly 10 and 5: the first pixel past each margin already belongs to the active
    // area.
    mouse(110, 105, 0);
    margins.update();
    EXPECT_EQ(margins.get_state(), ST_HOVER);

    button selected(0, 100, 100, ST_SELECTED, "wbtn3.bmp", base.get());
    // The selected state outranks the mouse. Neither the hover nor the press that follow may move
    // the button out of it.
    selected.set_state(ST_SELECTED);
    mouse(110, 110, 0);
    selected.update();
    mouse(110, 110, 1);
    selected.update();
    EXPECT_EQ(selected.get_state(), ST_SELECTED);
}

TEST_F(MenuWidgets, ToggleFlipsOncePerPressAndShowsPressedWhileSet) {
    // The button writes through this pointer, so the flag is declared first and outlives the
    // button bound to it.
    int32_t flag = 0;
    button b(0, 50, 50, ST_NORMAL, "wcheck0.bmp", base.get());
    b.set_toggle(&flag);
    const struct {
        // Expected flag and state after each frame. The first press sets the flag, holding and
        // releasing leave it alone, and the second press clears it. While bound, the state follows
        // the flag, so a cleared toggle shows normal and not hover, even with the pointer on it.
        int buttons, flag, state;
    } steps[] = {{0, 0, ST_NORMAL}, {1, 1, ST_PRESSED}, {1, 1, ST_PRESSED}, {0, 1, ST_PRESSED},
                 {1, 0, ST_NORMAL}, {0, 0, ST_NORMAL}};
    int n = 0;
    for (const auto& s : steps) {
        mouse(55, 55, s.buttons);
        b.update();
        ++n;
        EXPECT_EQ(flag, s.flag) << "step " << n;
        EXPECT_EQ(b.get_state(), s.state) << "step " << n;
    }
    // One beep for each flip. The frames that hold or release the button are silent.
    EXPECT_EQ(audio.count("sample beep.wav"), 2);
    b.set_toggle(nullptr);  // unbound: an ordinary button again
    mouse(55, 55, 0);
    b.update();
    EXPECT_EQ(b.get_state(), ST_HOVER);
}

TEST_F(MenuWidgets, ButtonFramesAreBoundedAndMovesWaitForTheUpdate) {
    button b(0, 10, 10, ST_SELECTED, "wcheck0.bmp", base.get());
    EXPECT_EQ(b.frame_count(), 1);
    // Counting starts at 1 because the constructor's picture is already the first frame. Nine more
    // fill the table, and the next call must report 0 and leave the count as it was.
    for (int i = 1; i < button::MAX_FRAMES; ++i) EXPECT_EQ(b.add_frame("wcheck1.bmp", base.get()), 1);
    EXPECT_EQ(b.add_frame("wcheck1.bmp", base.get()), 0) << "room for ten";
    EXPECT_EQ(b.frame_count(), button::MAX_FRAMES);
    b.set_state(ST_SELECTED);
    b.show_frame(3);
    // An index past the last frame is ignored, so the button still has a picture to draw
    // afterwards.
    b.show_frame(42);  // no such frame: nothing
    EXPECT_NE(b.image(ST_SELECTED), nullptr);

    b.move_later(200, 300);
    // The move is just stored for now. The rectangle has to keep its old place until update, which
    // needs it to mark the area being left.
    EXPECT_EQ(b.x0, 10);
    // The pointer lies outside both the old and the new place, so the redraws counted below come
    // from the move and not from a hover.
    mouse(0, 0, 0);
    g_ndirty = 0;
    b.update();
    EXPECT_EQ(b.x0, 200);
    EXPECT_EQ(b.y0, 300);
    // The width of 22 is kept: the right edge goes from 10 + 22 to 200 + 22.
    EXPECT_EQ(b.x1, 222);
    EXPECT_GE(g_ndirty, 2) << "old and new places";
}

TEST_F(MenuWidgets, OutlineBlendsTheEdgesOfTheCursor) {
    // The cursor's rim pixels blend with the page, its inner pixels are copied.
    std::vector<uint16_t> page(640 * 480, 0x4208);
    // The pixmap draws straight into the vector, which is how the tests read back single pixels at
    // y * 640 + x.
    pixmap pm{640, 480, page.data()};
    g_cursor->move(100, 100);
    g_cursor->draw(pm);
    const image16* img = g_cursor->image(0);
    ASSERT_NE(img, nullptr);
    for (int r = 0; r < img->height; ++r) {
        const uint16_t* row = img->row(r);
        // First and last nonzero pixel of the row. Zero is the transparent value, so these two are
        // the left and right rim of the cursor's shape.
        int first = -1, last = -1;
        for (int c = 0; c < img->width; ++c)
            if (row[c]) {
                if (first < 0) first = c;
                last = c;
            }
        // A row without ink has no rim to check, and -1 would be used as an index below.
        if (first < 0) continue;
        // The rim mixes its own colour with the page behind it, at a blend level of 3. The page is
        // one flat colour, so the expected mix does not depend on the position.
        EXPECT_EQ(page[(100 + r) * 640 + 100 + first], test::blend(3, 0x4208, row[first]) ) << "row " << r;
        EXPECT_EQ(page[(100 + r) * 640 + 100 + last], test::blend(3, 0x4208, row[last])) << "row " << r;
        // An inner pixel exists only if the span is at least three wide. With first 4 and last 6,
        // column 5 is inside; with 4 and 5 both pixels are rim.
        if (last - first >= 2)
            EXPECT_EQ(page[(100 + r) * 640 + 100 + first + 1], row[first + 1]) << "row " << r;
    }
}

// ---- bar and gauge ------------------------------------------------------------------

TEST_F(MenuWidgets, BarFollowsADragAndStaysBelow100AtTheRightEdge) {
    bar b(0, 100, 200, "wbar.bmp", base.get());
    EXPECT_EQ(b.value(), 100);
    // The value comes from the pointer's distance to the left edge, so the first column gives 0.
    mouse(100, 205, 1);
    b.update();
    EXPECT_EQ(b.value(), 0);
    // The last column inside the bar. With a width of about 200, as the half-drawn check below
    // implies, offset 199 gives 99.5, cut to 99. A drag therefore cannot reach 100, while
    // set_value can.
    mouse(b.x1 - 1, 205, 1);
    b.update();
    EXPECT_EQ(b.value(), 99);
    mouse(150, 205, 0);  // no button: no change
    b.update();
    EXPECT_EQ(b.value(), 99);
    // Values above the range are cut to 100, not rejected.
    b.set_value(250);
    EXPECT_EQ(b.value(), 100);

    std::vector<uint16_t> page(640 * 480, 0);
    pixmap pm{640, 480, page.data()};
    b.set_value(50);
    b.draw(pm);
    // At 50 the picture is drawn up to column 199, which is 100 pixels from the left edge at 100.
    // The next column keeps the page's 0.
    EXPECT_NE(page[205 * 640 + 199], 0);
    EXPECT_EQ(page[205 * 640 + 200], 0) << "only the first half of the image";

    bar still(WS_NO_MOUSE, 100, 200, "wbar.bmp", base.get());
    mouse(100, 205, 1);
    still.update();
    EXPECT_EQ(still.value(), 100);
}

TEST_F(MenuWidgets, GaugeLeftAndRightPartsLeftWins) {
    // The gauge is 100 pixels wide, so a value of one percent is one column and the checks can
    // read the values as offsets.
    gauge g(WS_DRAW_ONLY_SET, 10, 10, 100, 4);
    g.set_colors(0xFF0000, 0x0000FF);
    g.set_values(30, 20);
    g_ndirty = 0;
    g.update();
    EXPECT_EQ(g_ndirty, 1);
    // A nonzero background tells a column left untouched from one painted black.
    std::vector<uint16_t> page(640 * 480, 0x1111);
    pixmap pm{640, 480, page.data()};
    g.draw(pm);
    // The left part of 30 covers offsets 0 to 29, the right part of 20 covers 80 to 99. The
    // colours were given as 0xRRGGBB and arrive in 5-6-5, so full red is 0xF800 and full blue
    // 0x001F.
    EXPECT_EQ(page[11 * 640 + 10 + 29], 0xF800);
    EXPECT_EQ(page[11 * 640 + 10 + 30], 0x1111) << "the middle is transparent";
    EXPECT_EQ(page[11 * 640 + 10 + 79], 0x1111);
    EXPECT_EQ(page[11 * 640 + 10 + 80], 0x001F);
    // The right part of 60 would start at offset 40, but the left part reaches 69. The shared
    // columns 40 to 69 take the left colour and the right one shows from 70.
    g.set_values(70, 60);  // overlapping
    g.update();
    g.draw(pm);
    EXPECT_EQ(page[11 * 640 + 10 + 69], 0xF800);
    EXPECT_EQ(page[11 * 640 + 10 + 70], 0x001F);
    // Both values are held to 0..100 on the way in, which keeps the column arithmetic inside the
    // image.
    g.set_values(-5, 300);
    EXPECT_EQ(g.left_value(), 0);
    EXPECT_EQ(g.right_value(), 100);
    g_ndirty = 0;
    g.update();
    // The second update finds the same values and must add no dirty rectangle, or a still gauge
    // would be redrawn in every frame.
    g.update();
    EXPECT_EQ(g_ndirty, 1) << "rebuilt only when a value changes";

    gauge hidden(0, 10, 10, 100, 4);
    hidden.update();
    std::vector<uint16_t> page2(640 * 480, 0x1111);
    pixmap pm2{640, 480, page2.data()};
    hidden.draw(pm2);
    EXPECT_EQ(page2[11 * 640 + 10], 0x1111) << "drawn only with style bit 0";
}

// ---- label ----------------------------------------------------------------------------

class MenuLabel : public MenuWidgets {
protected:
    void SetUp() override {
        MenuWidgets::SetUp();
        // The underscore is in the table because the blinking cursor is that character, added to
        // the edit text. Capitals are needed for names such as "Ana".
        f = block_font("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    }
    // One frame of the label with the character the keyboard holds (-1 none).
    void frame(label& l, int c, int buttons = 0) {
        g_input->set_last_char(c);
        // The pointer is kept two pixels inside the label, so a nonzero buttons argument is a
        // click on it.
        mouse(l.x0 + 2, l.y0 + 2, buttons);
        l.update();
    }
    // Belongs to the fixture, so the font outlives the labels, which are locals of each test.
    std::unique_ptr<font> f;
};

TEST_F(MenuLabel, ClickTypeBackspaceEnter) {
    char name[16] = "Ana";
    label l(WS_EDITABLE, 100, 100, 200, 12, name, sizeof name, f.get(), 0, 0xFFFFFF);
    frame(l, -1);
    EXPECT_FALSE(l.editing());
    frame(l, -1, 1);  // click
    ASSERT_TRUE(l.editing());
    // Editing makes the page not ready, which stops the buttons from reacting while the user
    // types. Enter has to set it back.
    EXPECT_EQ(g_screen_ready, 0);
    EXPECT_STREQ(l.edit_buffer(), "Ana");
    // The mouse button is still down from the click. Holding it must neither end the edit nor
    // swallow the key.
    frame(l, 'b', 1);
    // A frame without a key separates two keystrokes. Without it a character could be taken for
    // one still held down.
    frame(l, -1);
    frame(l, 'c');
    frame(l, -1);
    frame(l, 8);  // Backspace
    frame(l, -1);
    EXPECT_STREQ(l.edit_buffer(), "Anab");
    EXPECT_STREQ(name, "Ana") << "the bound text changes only with Enter";
    // Let the cursor blink on, then Enter: the name arrives without it.
    for (int i = 0; i < 40; ++i) frame(l, -1);
    frame(l, 13);
    EXPECT_FALSE(l.editing());
    EXPECT_EQ(g_screen_ready, 1);
    EXPECT_STREQ(name, "Anab");
    frame(l, -1);
    frame(l, 'x');  // no longer editing
    EXPECT_STREQ(name, "Anab");
}

TEST_F(MenuLabel, AHeldKeyRepeatsEvery200ms) {
    char name[32] = "";
    label l(WS_EDITABLE, 100, 100, 300, 12, name, sizeof name, f.get(), 0, -1);
    // Starts the edit directly, without a click, so the first frame already carries the key.
    l.start_edit();
    // Time advances by this amount in each frame. At 10 ms, 45 frames cover 450 ms: the key counts
    // at 0, 200 and 400, and the next repeat would come at 600.
    g_frame_delta = 10;
    for (int i = 0; i < 45; ++i) frame(l, 'z');  // 450 ms held
    std::string typed = l.edit_buffer();
    // The buffer may hold the blinking cursor at this moment. It is removed so that the result
    // does not depend on the blink's phase.
    typed.erase(std::remove(typed.begin(), typed.end(), '_'), typed.end());
    EXPECT_EQ(typed, "zzz") << "at 0, 200 and 400 ms";
    // The frame time is a global, so the usual value is put back for the tests that follow.
    g_frame_delta = 16;
}

TEST_F(MenuLabel, LengthLimitAndTheBoundTextsCapacity) {
    char wide[64] = "";
    // The bound text has room for 64 characters, more than the label takes, so what stops the
    // typing here is the label's own limit.
    label l(WS_EDITABLE, 100, 100, 600, 12, wide, sizeof wide, f.get(), 0, -1);
    l.start_edit();
    for (int i = 0; i < 80; ++i) {
        // Alternating letters make each frame a new key. One repeated letter would count as held
        // and arrive once in 200 ms.
        frame(l, i % 2 ? 'a' : 'b');
        EXPECT_LE(std::strlen(l.edit_buffer()), static_cast<size_t>(label::MAX_LENGTH));
    }
    frame(l, 13);
    EXPECT_GE(std::strlen(wide), 30u);
    EXPECT_LE(std::strlen(wide), 31u);
    // The cursor must be taken out before the text is copied to its owner, whatever the blink's
    // phase at Enter.
    EXPECT_EQ(std::strchr(wide, '_'), nullptr);

    // A small bound buffer: the edit never writes past it.
    struct {
        char text[6];
        char guard[8];
    } small = {"", "GUARD!!"};
    label s(WS_EDITABLE, 100, 120, 600, 12, small.text, f.get(), 0, -1);  // the array's size is the capacity
    s.start_edit();
    for (int i = 0; i < 20; ++i) frame(s, i % 2 ? 'a' : 'b');
    frame(s, 13);
    // Five letters and the terminator fill the six bytes exactly, although twenty keys were typed.
    EXPECT_EQ(std::strlen(small.text), 5u);
    EXPECT_STREQ(small.guard, "GUARD!!");
}

TEST_F(MenuLabel, ShowsTheBoundTextWhenTheScreenChangesIt) {
    char score[16] = "abc";
    label l(0, 10, 10, 100, 12, score, sizeof score, f.get(), 0, 0xFFFFFF);
    g_ndirty = 0;
    frame(l, -1);
    EXPECT_EQ(g_ndirty, 1);
    std::vector<uint16_t> page(640 * 480, 0);
    pixmap pm{640, 480, page.data()};
    l.draw(pm);
    EXPECT_NE(page[12 * 640 + 10], 0);
    // The label is not told of the change. Its update has to notice that the bound text differs
    // from what it last showed, and redraw by itself.
    std::strcpy(score, "");
    g_ndirty = 0;
    frame(l, -1);
    EXPECT_EQ(g_ndirty, 1);
    // An empty label draws nothing and so does not erase the old letters. The page is cleared by
    // hand to see that no new ink arrives.
    std::fill(page.begin(), page.end(), 0);
    l.draw(pm);
    EXPECT_EQ(page[12 * 640 + 10], 0);
    frame(l, 'q', 1);  // not editable: a click does not edit
    EXPECT_FALSE(l.editing());

    // A fixed text can be edited on screen but is never written.
    const char* fixed = "abc";
    // Bound through a pointer to const, the label has nowhere to write. Enter must end the edit
    // without storing the text.
    label c(WS_EDITABLE, 10, 40, 100, 12, fixed, f.get(), 0, -1);
    c.start_edit();
    frame(c, 'd');
    frame(c, 13);
    EXPECT_STREQ(fixed, "abc");
}

// ---- help ---------------------------------------------------------------------------------

// The rightmost drawn column of the rows of line i.
int last_ink(const std::vector<uint16_t>& px, int w, int line, int gh) {
    // Stays at -1 if the line has no ink at all, which tells an empty line from one whose ink ends
    // at column 0.
    int last = -1;
    for (int r = line * gh; r < (line + 1) * gh; ++r)
        for (int c = 0; c < w; ++c)
            if (px[static_cast<size_t>(r) * w + c]) last = std::max(last, c);
    return last;
}

TEST_F(MenuWidgets, HelpWrapsJustifiesAndBreaksAtTheAtSign) {
    std::unique_ptr<font> f = block_font();
    const int W = 100;
    help h(0, 20, 30, W, 0,
           "abcd efgh ijkl mnop qrst uvwx yzab cdef ghij klmn opqr stuv.@wxyz abc def ghi jkl mno pqr stu vwx", f.get());
    const auto& lines = h.lines();
    // An ASSERT, not an EXPECT, because the checks below index the lines and must not run on too
    // few of them.
    ASSERT_GE(lines.size(), 4u);
    // Line spares and the "@" break.
    size_t at = 0;
    while (at < lines.size() && lines[at].text.find('.') == std::string::npos) ++at;
    // The text has a single full stop, right before the "@", so the line that holds it is the one
    // the "@" ends.
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at].spare, 0) << "\"@\" ends its line without justification";
    EXPECT_EQ(lines[at + 1].text, "") << "and adds an empty line";
    EXPECT_EQ(lines[at + 2].text.substr(0, 4), "wxyz");
    EXPECT_EQ(lines.back().spare, 1) << "the last line";
    // An empty line has no first letter, so a harmless 'x' stands in for it.
    for (const auto& l : lines) EXPECT_NE(l.text.empty() ? 'x' : l.text[0], ' ') << "no line starts with the blank";

    // Draw the panel and measure: every justified line ends at the same
    // column, W - 2 (the last letter gap is part of the width).
    std::vector<uint16_t> page(640 * 480, 0);
    pixmap pm{640, 480, page.data()};
    h.draw(pm);
    // Copies the panel out of the page, so that columns count from the panel's left edge and not
    // from 20.
    std::vector<uint16_t> panel(static_cast<size_t>(W) * (h.y1 - h.y0));
    for (int r = 0; r < h.y1 - h.y0; ++r)
        for (int c = 0; c < W; ++c) panel[static_cast<size_t>(r) * W + c] = page[(30 + r) * 640 + 20 + c];
    const int gh = f->glyph_height();
    EXPECT_EQ(h.y1 - h.y0, gh * static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        // Leaves out the "@" line, the empty line and the last line, which end wherever their text
        // does.
        if (lines[i].spare > 1 && i + 1 < lines.size()) {
            // The panel has columns 0 to 99. The gap after the last letter takes 99, so the ink
            // ends at 98.
            EXPECT_EQ(last_ink(panel, W, static_cast<int>(i), gh), W - 2) << "line " << i << " \"" << lines[i].text << "\"";
            // The unjustified width leaves a real spare: the line was spread.
            EXPECT_LT(f->text_width(lines[i].text.c_str()), W);
        }
    }
    EXPECT_LT(last_ink(panel, W, static_cast<int>(at), gh), W - 2) << "the \"@\" line is not spread";
    EXPECT_EQ(last_ink(panel, W, static_cast<int>(at) + 1, gh), -1);
}

TEST_F(MenuWidgets, HelpCutsAWordWiderThanThePanelAndBoundsItsLines) {
    std::unique_ptr<font> f = block_font();
    help h(0, 0, 0, 30, 0, "ab abcdefghijklmnopqrstuvwxyz cd", f.get());
    // The alphabet needs far more than 30 pixels, so it has to be cut between letters. No piece
    // may be wider than the panel.
    for (const auto& l : h.lines()) EXPECT_LE(f->text_width(l.text.c_str()), 30) << l.text;
    std::string joined;
    for (const auto& l : h.lines()) joined += l.text;
    // The blank between "ab" and the long word is gone because the line broke there. The one
    // before "cd" remains because "cd" still fits on the line of the word's last piece.
    EXPECT_EQ(joined, "ababcdefghijklmnopqrstuvwxyz cd") << "every letter kept";

    std::string many;
    // Each "@" ends a line and adds an empty one, so 300 of them ask for far more lines than the
    // panel keeps. The surplus is dropped.
    for (int i = 0; i < 300; ++i) many += "@";
    help big(0, 0, 0, 50, 0, many.c_str(), f.get());
    EXPECT_EQ(big.lines().size(), static_cast<size_t>(help::MAX_LINES));

    // set_text redraws on the next update, old and new places.
    h.set_help("ayuda");
    h.set_text("ab@cd@ef");
    // A new text also clears the tooltip text set just before.
    EXPECT_STREQ(h.help_text, "");
    g_ndirty = 0;
    h.update();
    EXPECT_GE(g_ndirty, 1);
    // The lines are "ab", empty, "cd", empty and "ef".
    EXPECT_EQ(h.lines().size(), 5u);
}

// ---- tooltip ----------------------------------------------------------------------------------

class MenuTooltip : public MenuWidgets {
protected:
    // One frame as gloopmenu runs it for the widget and the tooltip.
    void frame(widget& w, int mx, int my, int buttons = 0) {
        mouse(mx, my, buttons);
        // The text is cleared first and the hovered widget sets it again in its update. If none
        // does, the tooltip finds it empty and hides. Updating the tooltip before the widget would
        // leave it without a text.
        g_tooltip->clear();
        w.update();
        g_tooltip->update();
    }
};

TEST_F(MenuTooltip, ShowsAfter30StillFramesHidesOnMoveButtonOrBusyPage) {
    button b(0, 100, 100, ST_NORMAL, "wbtn0.bmp", base.get());
    b.set_help("Ayuda del boton");
    // Arriving counts as a move and leaves the counter at 0, so the thirty still frames start with
    // the next one.
    frame(b, 110, 110);  // arrives: the mouse moved in this frame
    for (int i = 0; i < 29; ++i) {
        frame(b, 110, 110);
        ASSERT_FALSE(g_tooltip->shown()) << "frame " << i;
    }
    frame(b, 110, 110);
    EXPECT_TRUE(g_tooltip->shown()) << "the 30th frame standing still";
    EXPECT_EQ(g_tooltip->text(), "Ayuda del boton");
    // A single pixel is enough to hide the tooltip and start the whole wait again.
    frame(b, 111, 110);
    EXPECT_FALSE(g_tooltip->shown()) << "the mouse moved";
    EXPECT_EQ(g_tooltip->counter(), 0);
    for (int i = 0; i < 30; ++i) frame(b, 111, 110);
    EXPECT_TRUE(g_tooltip->shown());
    frame(b, 111, 110, 1);
    EXPECT_FALSE(g_tooltip->shown()) << "a button held";
    // One frame more than the wait, which leaves room for the frame in which the button is
    // released.
    for (int i = 0; i < 31; ++i) frame(b, 111, 110);
    EXPECT_TRUE(g_tooltip->shown());
    g_screen_ready = 0;
    frame(b, 111, 110);
    EXPECT_FALSE(g_tooltip->shown()) << "the page is busy";
    // Ready again before the next check. Otherwise the tooltip would be hidden by the busy page
    // and the check would prove nothing about hovering.
    g_screen_ready = 1;
    frame(b, 400, 400);
    EXPECT_FALSE(g_tooltip->shown()) << "no widget hovered";

    button mute(0, 300, 300, ST_NORMAL, "wbtn0.bmp", base.get());  // no help text
    // Longer than the wait: without a help text a still pointer on a button shows nothing, however
    // long it rests.
    for (int i = 0; i < 40; ++i) frame(mute, 310, 310);
    EXPECT_FALSE(g_tooltip->shown());
}

TEST_F(MenuTooltip, PlacementAtTheEdges) {
    g_tooltip->set_text("Texto de prueba");
    // The box size depends on the text and the font, so the expected places are written in terms
    // of it.
    const int w = g_tooltip->box_width(), h = g_tooltip->box_height();
    ASSERT_GT(w, 8);
    struct Case {
        int mx, my, xmin, ymin, xmax, ymax, bx, by;
    };
    // The normal place is 16 right of the pointer and one box height below it. Without room on the
    // right, the box ends 10 left of the pointer; without room below, it is centred on the
    // pointer's height. In the last case the left place would start at 210 - w - 10, which is
    // under the bound of 200 for any width, so x becomes 200 + 5.
    const Case cases[] = {
        {100, 100, 0, 0, 639, 479, 116, 100 + h},            // below right of the cursor
        {630, 100, 0, 0, 639, 479, 630 - w - 10, 100 + h},   // right edge: left of the cursor
        {100, 470, 0, 0, 639, 479, 116, 470 - h / 2},        // bottom edge: beside it
        {635, 475, 0, 0, 639, 479, 635 - w - 10, 475 - h / 2},
        {205, 150, 200, 150, 400, 300, 221, 150 + h},        // a popup's bounds
        {210, 295, 200, 150, 260, 300, 205, 295 - h / 2},    // no room either side: left bound + 5
    };
    for (const Case& c : cases) {
        // The box is held to the cursor's bounds, not to the page, so a popup that narrows them
        // keeps its tooltips inside.
        GClipCursor(c.xmin, c.ymin, c.xmax, c.ymax);
        g_mouse_x = c.mx;
        g_mouse_y = c.my;
        int bx = 0, by = 0;
        g_tooltip->place(bx, by);
        EXPECT_EQ(bx, c.bx) << c.mx << "," << c.my;
        EXPECT_EQ(by, c.by) << c.mx << "," << c.my;
    }
    // The bounds are global. They go back to the whole page.
    GClipCursor(0, 0, 639, 479);
}

}  // namespace

namespace {

class MenuSession555 : public test::MenuSession {
protected:
    // Replaces the usual setup instead of extending it, because the pixel format has to be chosen
    // when the session starts.
    void SetUp() override { start("", true, plat::PixelFormat::RGB555); }
};

TEST_F(MenuSession555, PageAndPicturesIn555) {
    ASSERT_EQ(sys->bits_per_pixel, 15);
    EXPECT_EQ(g_window->page().format(), plat::PixelFormat::RGB555);
    pack base("manager\\base.dat");
    // The picture as the pack holds it, still in 5-6-5, to compare with the one the button
    // converted for the screen.
    image_ptr raw(base.load_image("wbtn3.bmp"));
    button b(0, 0, 0, ST_NORMAL, "wbtn3.bmp", &base);
    const image16* img = b.image(ST_NORMAL);
    ASSERT_NE(img, nullptr);
    for (size_t i = 0; i < raw->pixel_count(); ++i) {
        const uint16_t p = raw->pixels()[i];
        // Zero means transparent and must stay 0. A visible pixel that converts to 0 is raised to
        // 1, or it would become a hole; 0x0020, with just the lowest green bit, is such a case if
        // that bit is dropped.
        const uint16_t want = p == 0 ? 0 : std::max<uint16_t>(plat::pixel_565_to_555(p), 1);
        ASSERT_EQ(img->pixels()[i], want) << "pixel " << i;
    }
    gauge g(WS_DRAW_ONLY_SET, 0, 0, 10, 1);
    g.set_colors(0x00FF00, 0x00FF00);
    g.set_values(100, 0);
    g.update();
    std::vector<uint16_t> page(640 * 480, 0);
    pixmap pm{640, 480, page.data()};
    g.draw(pm);
    // Five green bits above five blue ones: 31 << 5 is 0x03E0. The same green in 5-6-5 would be
    // 0x07E0.
    EXPECT_EQ(page[0], 0x03E0) << "green in 5-5-5";
}

}  // namespace
