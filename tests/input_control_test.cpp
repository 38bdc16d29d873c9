/*
 * Tests the input path from the device layer up to the values a game frame reads. The first group
 * drives the input class through scripted fake devices: a test sets device state, calls poll() and
 * checks the control word, edges and previous-frame values. Others cover typed words and the
 * scancode tables, and the last ones feed events to the platform's own devices on a headless
 * backend. Many of these functions share globals such as g_input, g_keys and g_frame_delta, so
 * tests set them up first and clear g_input before the input object dies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/input/input.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "platform/input.h"
#include "engine_fixture.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/input_scancodes.h"
#include "platform/sdl/scancodes.h"


namespace {

// Scripted device states; read failures are counted down per device.
struct fake_devices : input_devices {
    // Indexed by scancode, with 0x80 for a key that is down, the same form the platform's
    // keyboard_read gives.
    uint8_t keys[256] = {};
    plat::MouseState mouse;
    plat::JoystickState joy;
    bool has_mouse = true, has_joy = true, has_ff = false;
    int kb_fail = 0, mouse_fail = 0, joy_fail = 0;  // failing reads still to come
    // -1 stands for no character.
    int ch = -1;
    int effects = 0, releases = 0;

    // Acquiring succeeds here whatever the failure counters say, so a test controls the number of
    // retries through the reads alone.
    bool keyboard_acquire() override { return true; }
    plat::InputResult keyboard_read(uint8_t out[256]) override {
        // A failed read leaves the output untouched, so the caller has to clear or ignore its
        // buffer itself.
        if (kb_fail > 0) { --kb_fail; return plat::InputResult::not_acquired; }
        std::memcpy(out, keys, 256);
        return plat::InputResult::ok;
    }
    bool mouse_present() override { return has_mouse; }
    bool mouse_acquire() override { return true; }
    plat::InputResult mouse_read(plat::MouseState& out) override {
        // The mouse fails with lost and the other two devices with not_acquired, so both results
        // are run through the retry path.
        if (mouse_fail > 0) { --mouse_fail; return plat::InputResult::lost; }
        out = mouse;
        return plat::InputResult::ok;
    }
    bool joystick_present() override { return has_joy; }
    bool joystick_acquire() override { return true; }
    plat::InputResult joystick_read(plat::JoystickState& out) override {
        if (joy_fail > 0) { --joy_fail; return plat::InputResult::not_acquired; }
        out = joy;
        return plat::InputResult::ok;
    }
    bool force_feedback_present() override { return has_ff; }
    bool ff_set_autocenter(bool) override { return true; }
    // The effect's values are checked here, inside the fake, because the input object makes the
    // call on its own while it is being built: 200000 microseconds (0.2 s), gain 10000, magnitude
    // 0.
    bool ff_create_constant(uint32_t duration_us, int gain, int magnitude) override {
        EXPECT_EQ(duration_us, 200000u);
        EXPECT_EQ(gain, 10000);
        EXPECT_EQ(magnitude, 0);
        ++effects;
        return true;
    }
    void ff_release() override { ++releases; }
    int last_char() override { return ch; }
    void set_last_char(int c) override { ch = c; }
};

// The input object owns the fake, and dev is a plain pointer into it, good only while the rig
// lives. Two rigs must not overlap, since both write g_input.
struct rig {
    fake_devices* dev;
    std::unique_ptr<input> in;
    explicit rig(bool ff = false) {
        auto d = std::make_unique<fake_devices>();
        // This has to be set before the input object is made, because the effect is created during
        // construction.
        d->has_ff = ff;
        dev = d.get();
        in = std::make_unique<input>(std::move(d));
        g_input = in.get();
    }
    // The destructor body runs before the members go, so g_input is already null when the input
    // object is destroyed.
    ~rig() { g_input = nullptr; }
};

}  // namespace

// Each row sets up the devices, polls once and compares the whole control word, so a stray extra
// bit fails as well as a missing one.
TEST(InputControls, ControlWordFromDeviceStates) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        // Stick axes run from 0 to 0xFFFF with the centre at 0x8000. Left and up need a value
        // below 0x4000, right and down one above 0xC000; the thresholds themselves give no
        // direction.
        int jx, jy;
        bool b0, b1;
        int mdx, mdy;
        bool ml, mr;
        // Bit 0 turns the mouse on and bit 1 the joystick. The keyboard is read even with mask 0.
        int mask;
        // A poll tries a device up to ten times: nine failures still give a result, ten do not.
        // One unreadable device empties the whole word, so ten mouse failures also drop the enter
        // key and the joystick button.
        int kb_fail, mouse_fail, joy_fail;
        // Keyboard, mouse and stick are combined with OR, so the left arrow together with the
        // stick to the left is still just CTL_LEFT. A first button on either device gives 0x90, a
        // second one 0x60.
        int expect;
    };
    const int C = 0x8000;
    const Case cases[] = {
        {"nothing", {}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, 0},
        {"arrows", {203, 205, 200, 208}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, 0x0F},
        {"left shift", {42}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_SHIFT},
        {"right shift", {54}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_SHIFT},
        {"ctrls", {29, 157}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_CTRL},
        {"esc", {1}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_ESC},
        {"enter", {28}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_ENTER},
        {"keypad enter", {156}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_ENTER},
        {"space is no control", {57}, C, C, false, false, 0, 0, false, false, 3, 0, 0, 0, 0},
        {"shift + button 0", {42}, C, C, true, false, 0, 0, false, false, 3, 0, 0, 0, 0x90},
        {"button 0 alone", {}, C, C, true, false, 0, 0, false, false, 3, 0, 0, 0, 0x90},
        {"button 1", {}, C, C, false, true, 0, 0, false, false, 3, 0, 0, 0, 0x60},
        {"left arrow + stick left", {203}, 0x1000, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_LEFT},
        {"stick right", {}, 0xC001, C, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_RIGHT},
        {"stick at thresholds", {}, 0x4000, 0xC000, false, false, 0, 0, false, false, 3, 0, 0, 0, 0},
        {"stick up", {}, C, 0x3FFF, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_UP},
        {"stick down", {}, C, 0xFFFF, false, false, 0, 0, false, false, 3, 0, 0, 0, CTL_DOWN},
        {"mouse moves", {}, C, C, false, false, -1, 3, false, false, 3, 0, 0, 0, CTL_LEFT | CTL_DOWN},
        {"mouse moves up right", {}, C, C, false, false, 5, -2, false, false, 3, 0, 0, 0, CTL_RIGHT | CTL_UP},
        {"left button", {}, C, C, false, false, 0, 0, true, false, 3, 0, 0, 0, 0x90},
        {"right button", {}, C, C, false, false, 0, 0, false, true, 3, 0, 0, 0, 0x60},
        {"mask 0: keyboard only", {28}, 0, 0, true, true, 4, 4, true, true, 0, 0, 0, 0, CTL_ENTER},
        {"mask 1: no stick", {}, 0, C, true, false, 0, 0, false, true, 1, 0, 0, 0, 0x60},
        {"mask 2: no mouse", {}, C, C, false, false, 9, 9, true, false, 2, 0, 0, 0, 0},
        {"keyboard 9 failures", {28}, C, C, false, false, 0, 0, false, false, 3, 9, 0, 0, CTL_ENTER},
        {"keyboard 10 failures", {28}, C, C, true, false, 0, 0, true, false, 3, 10, 0, 0, 0},
        {"mouse 10 failures", {28}, C, C, true, false, 0, 0, true, false, 3, 0, 10, 0, 0},
        {"joystick 10 failures", {28}, C, C, true, false, 0, 0, true, false, 3, 0, 0, 10, 0},
        {"joystick 9 failures", {}, 0, C, false, false, 0, 0, false, false, 3, 0, 0, 9, CTL_LEFT},
    };
    for (const auto& c : cases) {
        // A new rig per row keeps one row's previous-frame state and leftover failures out of the
        // next.
        rig r;
        for (int k : c.keys) r.dev->keys[k] = 0x80;
        r.dev->joy.x = c.jx;
        r.dev->joy.y = c.jy;
        r.dev->joy.button0 = c.b0;
        r.dev->joy.button1 = c.b1;
        r.dev->mouse.dx = c.mdx;
        r.dev->mouse.dy = c.mdy;
        r.dev->mouse.left = c.ml;
        r.dev->mouse.right = c.mr;
        r.dev->kb_fail = c.kb_fail;
        r.dev->mouse_fail = c.mouse_fail;
        r.dev->joy_fail = c.joy_fail;
        r.in->set_devices(c.mask);
        r.in->poll();
        EXPECT_EQ(r.in->controls, c.expect) << c.what;
        // The fake still has key 28 down in this row. The table must be cleared all the same, or a
        // key could seem held while the keyboard cannot be read.
        if (c.kb_fail >= 10) {
            for (int i = 0; i < 256; ++i) ASSERT_EQ(g_keys[i], 0) << c.what;
        }
    }
}

// Left is bit 0 and right is bit 1 of mouse_buttons, so both give 3 and right alone gives 2. The
// old values move to the _prev fields at each poll.
TEST(InputControls, MouseButtonsAndMotionAreKept) {
    rig r;
    r.in->set_devices(3);
    r.dev->mouse = {7, -3, true, true};
    r.in->poll();
    EXPECT_EQ(r.in->mouse_dx, 7);
    EXPECT_EQ(r.in->mouse_dy, -3);
    EXPECT_EQ(r.in->mouse_buttons, 3);
    r.dev->mouse = {0, 0, false, true};
    r.in->poll();
    EXPECT_EQ(r.in->mouse_buttons_prev, 3);
    EXPECT_EQ(r.in->mouse_buttons, 2);
    EXPECT_EQ(r.in->controls, CTL_CTRL | CTL_ESC);  // a still mouse sets no direction
    EXPECT_EQ(r.in->controls_prev, 0xF6);  // previous frame: both buttons, right, up
    // Ten failures use up the tries of one poll, and the right button, still down in the fake,
    // must then read as released.
    r.dev->mouse_fail = 10;                          // unreadable: nothing held
    r.in->poll();
    EXPECT_EQ(r.in->mouse_buttons, 0);
    EXPECT_EQ(r.in->mouse_dx, 0);
}

// Presses and releases are found by comparing g_keys with g_keys_prev. Each poll moves the current
// state to the previous one, so a press shows for a single poll and a second poll without any
// change turns it into a hold.
TEST(InputControls, KeysAndPreviousFrame) {
    rig r;
    r.dev->keys[57] = 0x80;
    r.in->poll();
    EXPECT_TRUE(g_keys[57] && !g_keys_prev[57]);  // a press
    r.in->poll();
    EXPECT_TRUE(g_keys[57] && g_keys_prev[57]);  // held
    r.dev->keys[57] = 0;
    r.in->poll();
    EXPECT_TRUE(!g_keys[57] && g_keys_prev[57]);
}

// A press edge is 1 only in the frame where a button goes from up to down, and the two buttons are
// tracked apart. In the third frame button 0 is held while button 1 goes down, which gives edges 0
// and 1.
TEST(InputControls, JoystickPressEdgesOverFrames) {
    rig r;
    r.in->set_devices(2);
    // button 0 pattern per frame, and the press edge expected
    const struct { bool b0, b1; int e0, e1; } frames[] = {
        {false, false, 0, 0}, {true, false, 1, 0}, {true, true, 0, 1}, {true, true, 0, 0},
        {true, false, 0, 0},  {false, false, 0, 0}, {true, false, 1, 0}, {false, true, 0, 1},
        {true, false, 1, 0},  {true, true, 0, 1},   {false, false, 0, 0}, {false, false, 0, 0},
    };
    int n = 0;
    for (const auto& f : frames) {
        r.dev->joy.button0 = f.b0;
        r.dev->joy.button1 = f.b1;
        r.in->poll();
        EXPECT_EQ(r.in->joy_press0, f.e0) << "frame " << n;
        EXPECT_EQ(r.in->joy_press1, f.e1) << "frame " << n;
        // The control bit follows the held button for as long as it is down, unlike the edge.
        EXPECT_EQ((r.in->controls & CTL_SHIFT) != 0, f.b0) << "frame " << n;
        ++n;
    }
}

// Presence is asked again during poll(), so a pad that appears later works without another
// set_devices call. While it is absent, its x of 0 must not count as a push to the left.
TEST(InputControls, JoystickPluggedInLater) {
    rig r;
    r.dev->has_joy = false;
    r.in->set_devices(3);
    r.dev->joy.x = 0;
    r.in->poll();
    EXPECT_EQ(r.in->joystick_present, 0);
    EXPECT_EQ(r.in->controls, 0);
    r.dev->has_joy = true;
    r.in->poll();
    EXPECT_EQ(r.in->joystick_present, 1);
    EXPECT_EQ(r.in->joy_left, 1);
}

TEST(InputControls, ForceFeedbackEffect) {
    {
        // The block ends this rig before the next one is built; otherwise its destructor would
        // clear the g_input that the second rig had set.
        rig r(true);
        EXPECT_EQ(g_force_feedback, 1);
        EXPECT_EQ(r.dev->effects, 1);
        EXPECT_TRUE(r.in->effect_created());
        r.in->release_effect();
        EXPECT_EQ(r.dev->releases, 1);
        r.in->release_effect();  // only once
        EXPECT_EQ(r.dev->releases, 1);
    }
    rig plain;  // no force feedback: nothing is made, nothing fails
    // The global held 1 from the first rig, so this shows that building an input object without
    // force feedback sets it back.
    EXPECT_EQ(g_force_feedback, 0);
    EXPECT_EQ(plain.dev->effects, 0);
}

namespace {
// The pump is a plain function without a context argument, so the device and the call count have
// to be globals.
fake_devices* g_pump_dev = nullptr;
int g_pump_calls = 0;
bool release_after_three() {
    if (++g_pump_calls == 3) g_pump_dev->mouse.left = false;
    return true;
}
}  // namespace

// The wait calls the pump and polls again until no mouse button is down. The button is let go
// during the third call and the poll after it sees that, hence exactly three calls.
TEST(InputControls, WaitButtonsUpPumpsUntilReleased) {
    rig r;
    r.in->set_devices(1);
    r.dev->mouse.left = true;
    r.in->poll();
    g_pump_dev = r.dev;
    g_pump_calls = 0;
    set_input_message_pump(release_after_three);
    r.in->wait_buttons_up();
    // The pump is a global hook and g_pump_dev points into this rig, so it must be removed before
    // the rig goes.
    set_input_message_pump(nullptr);
    EXPECT_EQ(g_pump_calls, 3);
    EXPECT_EQ(r.in->mouse_buttons, 0);
}

// Typed letters are kept in a buffer outside any object, so every sequence starts with a reset.
// Case does not matter: 'g', 'o', 'l' match "GOL".
TEST(InputTypedWord, TimingRepeatsAndFrameDelta) {
    rig r;
    typed_word_reset();
    // Plays one frame: sets the current character and the elapsed milliseconds, then asks for the
    // word. typed_word takes the time out of g_frame_delta and leaves 0.
    auto frame = [&](int ch, uint32_t delta, const char* word) {
        r.dev->ch = ch;
        g_frame_delta = delta;
        int got = typed_word(word);
        EXPECT_EQ(g_frame_delta, 0u);  // later calls this frame add nothing
        return got;
    };
    // "gol" with pauses below 500 ms, key releases and held repeats between
    EXPECT_EQ(frame('g', 16, "GOL"), 0);
    EXPECT_EQ(frame('g', 16, "GOL"), 0);  // repeat of a held key
    EXPECT_EQ(frame(-1, 300, "GOL"), 0);
    EXPECT_EQ(frame('o', 90, "GOL"), 0);
    EXPECT_EQ(frame(-1, 499, "GOL"), 0);
    // The gap since 'o' is 499 + 1 = 500 ms, which is still allowed; one millisecond more would
    // empty the buffer.
    EXPECT_EQ(frame('l', 1, "GOL"), 1);
    EXPECT_EQ(frame('l', 16, "GOL"), 0);  // emptied after a match

    // other letters typed just before: no match
    typed_word_reset();
    frame('x', 16, "GOL");
    frame('g', 100, "GOL");
    frame('o', 100, "GOL");
    // The whole buffer has to equal the word, not just its end: it holds XGOL here.
    EXPECT_EQ(frame('l', 100, "GOL"), 0);

    // a pause over 500 ms forgets what came before
    typed_word_reset();
    frame('x', 16, "GOL");
    frame(-1, 501, "GOL");
    frame('g', 16, "GOL");
    frame('o', 16, "GOL");
    EXPECT_EQ(frame('l', 16, "GOL"), 1);

    // two calls in one frame: the second adds no time
    typed_word_reset();
    frame('a', 16, "X");
    r.dev->ch = -1;
    g_frame_delta = 300;
    EXPECT_EQ(typed_word("X"), 0);
    EXPECT_EQ(typed_word("Y"), 0);  // 300 ms counted once
    // The gap is 300 + 150 = 450 ms, so A is still there when B arrives. Had both calls above
    // added the 300, it would be 750 and A would be forgotten.
    EXPECT_EQ(frame('b', 150, "AB"), 1);
    typed_word_reset();
}

// Walks the table in both directions and checks that no code is used twice, as a shared code could
// not be turned back into a single key. Code 0 is kept for "no key".
TEST(InputScancodes, RoundTripOfEveryKey) {
    size_t n = 0;
    const plat::ScancodePair* t = plat::scancode_table(&n);
    ASSERT_GE(n, 104u);
    bool seen[256] = {};
    for (size_t i = 0; i < n; ++i) {
        ASSERT_NE(t[i].code, 0);
        EXPECT_FALSE(seen[t[i].code]) << "code used twice: " << int(t[i].code);
        seen[t[i].code] = true;
        EXPECT_EQ(plat::scancode_from_sdl(t[i].sdl), t[i].code);
        EXPECT_EQ(plat::sdl_from_scancode(t[i].code), t[i].sdl);
    }
    // SDL scancodes are USB usage numbers.
    const struct { int sdl; int code; } fixed[] = {
        {41, 1},    {40, 28},   {44, 57},   {58, 59},   {67, 68},   {68, 87},   {69, 88},
        {4, 30},    {29, 44},   {30, 2},    {39, 11},   {224, 29},  {225, 42},  {229, 54},
        {226, 56},  {230, 184}, {228, 157}, {88, 156},  {82, 200},  {80, 203},  {79, 205},
        {81, 208},  {74, 199},  {77, 207},  {75, 201},  {78, 209},  {73, 210},  {76, 211},
        {84, 181},  {85, 55},   {86, 74},   {87, 78},   {99, 83},   {98, 82},   {83, 69},
        {71, 70},   {72, 197},  {70, 183},  {227, 219}, {231, 220}, {101, 221}, {100, 86},
        {57, 58},   {53, 41},   {49, 43},   {43, 15},   {42, 14},
    };
    // The round trip above would also pass with two keys swapped, so these fixed pairs tie the
    // table to known values.
    for (const auto& f : fixed) {
        EXPECT_EQ(plat::scancode_from_sdl(f.sdl), f.code) << "sdl " << f.sdl;
        EXPECT_EQ(plat::sdl_from_scancode(static_cast<uint8_t>(f.code)), f.sdl) << "code " << f.code;
    }
    // Zero, negative and far too large scancodes give 0 rather than reading outside the table.
    EXPECT_EQ(plat::scancode_from_sdl(0), 0);
    EXPECT_EQ(plat::scancode_from_sdl(-5), 0);
    EXPECT_EQ(plat::scancode_from_sdl(100000), 0);
    EXPECT_EQ(plat::sdl_from_scancode(0), 0);
}

// The platform's devices over the headless backend (its scripted pad).
class PlatformInput : public test::HeadlessPlatform {};

TEST_F(PlatformInput, FedEventsFocusAndCharacters) {
    // The platform's input state is global, so it is cleared before and after the test.
    plat::input_reset();
    uint8_t keys[256];
    EXPECT_EQ(plat::keyboard_read(keys), plat::InputResult::not_acquired);  // lazily acquired
    ASSERT_TRUE(plat::keyboard_acquire());
    plat::input_on_key(plat::KEY_LEFT, true);
    ASSERT_EQ(plat::keyboard_read(keys), plat::InputResult::ok);
    EXPECT_EQ(keys[203], 0x80);
    // Backspace and the keypad's enter give their characters 8 and 13 through the key event
    // itself; other characters come in as text.
    plat::input_on_key(plat::KEY_BACKSPACE, true);
    EXPECT_EQ(plat::last_char(), 8);
    plat::input_on_key(plat::KEY_KP_ENTER, true);
    EXPECT_EQ(plat::last_char(), 13);
    // One text event can hold several characters and the last one stays. Characters are stored as
    // Windows-1252 bytes, so e acute is 0xE9 and the euro sign 0x80.
    plat::input_on_text_utf8("a\xC3\xA9");  // a, e acute
    EXPECT_EQ(plat::last_char(), 0xE9);
    plat::input_on_text_utf8("\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(plat::last_char(), 0x80);
    plat::input_on_text_utf8("\xE4\xB8\x80");  // no Windows-1252 byte: ignored
    EXPECT_EQ(plat::last_char(), 0x80);
    plat::input_on_key(plat::KEY_BACKSPACE, false);
    EXPECT_EQ(plat::last_char(), -1);

    ASSERT_TRUE(plat::mouse_acquire());
    plat::input_on_mouse_motion(3, 4);
    plat::input_on_mouse_motion(-1, 1);
    plat::input_on_mouse_button(0, true);
    plat::MouseState m;
    ASSERT_EQ(plat::mouse_read(m), plat::InputResult::ok);
    // Motion adds up between reads: 3 - 1 = 2 across and 4 + 1 = 5 down. Reading takes it away.
    EXPECT_EQ(m.dx, 2);
    EXPECT_EQ(m.dy, 5);
    EXPECT_TRUE(m.left);
    ASSERT_EQ(plat::mouse_read(m), plat::InputResult::ok);
    EXPECT_EQ(m.dx, 0);  // relative: motion since the last read

    // Unfocused: devices drop out and cannot be acquired, keys are released.
    plat::input_on_focus(false);
    EXPECT_EQ(plat::keyboard_read(keys), plat::InputResult::not_acquired);
    EXPECT_FALSE(plat::keyboard_acquire());
    // An event that comes in without focus is dropped. After focus returns, neither this key nor
    // the ones held before may show as down, since their release could have been missed.
    plat::input_on_key(plat::KEY_UP, true);
    plat::input_on_focus(true);
    ASSERT_TRUE(plat::keyboard_acquire());
    ASSERT_EQ(plat::keyboard_read(keys), plat::InputResult::ok);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(keys[i], 0);

    // Scripted joystick: attached by its first event.
    EXPECT_FALSE(plat::joystick_present());
    plat::input_on_joy_axis(0, 70000);
    plat::input_on_joy_button(1, true);
    EXPECT_TRUE(plat::joystick_present());
    ASSERT_TRUE(plat::joystick_acquire());
    plat::JoystickState j;
    ASSERT_EQ(plat::joystick_read(j), plat::InputResult::ok);
    // The axis value 70000 is cut to the top of the range, and the y axis, which got no event,
    // rests at the centre.
    EXPECT_EQ(j.x, 0xFFFF);
    EXPECT_EQ(j.y, 0x8000);
    EXPECT_TRUE(j.button1);
    EXPECT_FALSE(plat::force_feedback_present());
    EXPECT_FALSE(plat::ff_create_constant(200000, 10000, 0));
    plat::input_reset();
}

TEST_F(PlatformInput, EngineInputOverHeadlessDevices) {
    plat::input_reset();
    {
        input in;
        g_input = &in;
        in.set_devices(3);
        plat::input_on_key(plat::KEY_RCTRL, true);
        plat::input_on_mouse_motion(0, -2);
        in.poll();  // acquires on the way
        EXPECT_EQ(in.controls, CTL_CTRL | CTL_UP);
        plat::input_on_focus(false);
        in.poll();
        EXPECT_EQ(in.controls, 0);  // no input while unfocused
        plat::input_on_focus(true);
        plat::input_on_char('q');
        EXPECT_EQ(in.last_char(), 'q');
        // The object is local, so the global must be cleared before the block ends.
        g_input = nullptr;
    }
    plat::input_reset();
}

// A pad plugged in, pushed left and pulled out: once it is gone the game
// reads no pad and no stick held.
TEST_F(PlatformInput, RemovedPadReadsAsAbsent) {
    std::vector<plat::ScriptEvent> script;
    std::string error;
    // A script line holds a frame number, an action and its arguments. Two of the four events
    // share frame 2, so the stick and the button change together.
    ASSERT_TRUE(plat::parse_input_script("1 joy_attach\n2 joy_axis 0 0\n2 joy_down 0\n3 joy_remove\n", script,
                                         error))
        << error;
    ASSERT_EQ(script.size(), 4u);
    input in;
    g_input = &in;
    in.set_devices(INPUT_JOYSTICK);
    // The order matters: events are queued, poll_messages hands them to the devices, and then
    // poll() reads the result. Polling first would show each change one frame late.
    auto frame = [&](int n) {
        for (const auto& s : script)
            if (s.frame == n) plat::push_event(s.event);
        poll_messages();
        in.poll();
    };
    EXPECT_FALSE(plat::joystick_present());
    frame(1);
    EXPECT_EQ(in.joystick_present, 1);
    EXPECT_EQ(in.controls, 0) << "a centred stick";
    frame(2);
    EXPECT_EQ(in.joy_x, 0);
    EXPECT_EQ(in.controls & CTL_LEFT, CTL_LEFT);
    EXPECT_EQ(in.joy_press0, 1);
    frame(3);
    EXPECT_FALSE(plat::joystick_present());
    EXPECT_EQ(in.joystick_present, 0);
    EXPECT_EQ(in.controls, 0) << "no stuck stick";
    EXPECT_EQ(in.joy_left, 0);
    plat::JoystickState j;
    EXPECT_EQ(plat::joystick_read(j), plat::InputResult::lost);
    // No event belongs to frame 4, so this checks that the pad stays gone in later polls.
    frame(4);
    EXPECT_EQ(in.controls, 0);
    g_input = nullptr;
}

// A wait inside a frame on a headless script: the script gives out its next
// frames one by one, each counted as an iteration, until the buttons come up;
// the frame limit ends a wait that nothing would end.
class HeadlessWaits : public test::HeadlessEngine {
protected:
    void SetUp() override {
        // The base has to run first, as g_input is used on the next line.
        HeadlessEngine::SetUp();
        g_input->set_devices(3);
    }
};

TEST_F(HeadlessWaits, AButtonHeldForFramesIsWaitedOutFrameByFrame) {
    std::vector<plat::ScriptEvent> script;
    std::string error;
    ASSERT_TRUE(plat::parse_input_script("2 mouse_down 0\n7 mouse_up 0\n9 key_down 28\n", script, error)) << error;
    // The next test passes a frame limit here; with -1 the release in frame 7 is what ends the
    // wait.
    plat::set_script_events(script, -1);
    g_quit = 0;
    g_frame_count = 2;  // in iteration 2, its events out
    // The engine's counter and the backend's next frame number have to agree, or the script's
    // events would come out in the wrong iteration.
    plat::set_next_frame_number(2);
    poll_messages();
    g_input->poll();
    // Without a held button the wait would return at once and the checks below would prove
    // nothing.
    ASSERT_EQ(g_input->mouse_buttons & 1, 1);
    const uint32_t t0 = plat::get_time_ms();
    g_input->wait_buttons_up();
    EXPECT_EQ(g_input->mouse_buttons, 0);
    EXPECT_EQ(g_frame_count, 7) << "frames 3 to 7 stepped, not beyond";
    // Frames 3 to 7 are five steps, each at least one frame time long on the platform's clock.
    EXPECT_GE(plat::get_time_ms() - t0, 5u * static_cast<uint32_t>(sys->frame_time)) << "the clock went on";
    uint8_t keys[256] = {};
    plat::keyboard_read(keys);
    EXPECT_EQ(keys[28], 0) << "frame 9's events are still to come";
    // The event for frame 9 is still pending and would otherwise leak into a later test.
    plat::clear_events();
}

// The script never lets the button go, so the limit of 40 has to end the wait. It does so by
// setting g_quit as the counter reaches 41, one past the limit.
TEST_F(HeadlessWaits, TheFrameLimitEndsAWaitNothingEnds) {
    std::vector<plat::ScriptEvent> script;
    std::string error;
    ASSERT_TRUE(plat::parse_input_script("1 mouse_down 0\n", script, error)) << error;
    plat::set_script_events(script, 40);
    g_quit = 0;
    g_frame_count = 1;
    plat::set_next_frame_number(1);
    poll_messages();
    g_input->poll();
    ASSERT_EQ(g_input->mouse_buttons & 1, 1);
    g_input->wait_buttons_up();
    EXPECT_EQ(g_quit, 1);
    EXPECT_EQ(g_frame_count, 41);
    // g_quit outlives the test, and left at 1 it could stop the loops of later ones.
    g_quit = 0;
    plat::clear_events();
}
