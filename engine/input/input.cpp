/*
 * Turns keyboard, mouse and joystick reads into one word of control bits per poll, and matches
 * words typed on the keyboard. poll saves the previous state, reads the keyboard, then the mouse
 * and joystick if the device mask allows them; bits are combined with OR, so opposite directions
 * can both be set. Devices are reached through input_devices. The key tables and device states are
 * globals shared by all input objects. typed_word takes characters through g_input and keeps its
 * own buffer and timer.
 */
#include "engine/input/input.h"

#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "platform/text.h"

uint8_t g_keys[256];
uint8_t g_keys_prev[256];
int g_force_feedback = 0;
plat::MouseState g_mousestate;
plat::JoystickState g_joystate;

namespace {

constexpr int k_tries = 10;

// The shell's message pump; false once the program is quitting.
bool shell_pump() { return pump_within_frame(); }

input_pump_fn g_pump = shell_pump;

class platform_devices final : public input_devices {
public:
    platform_devices() { plat::input_open(); }
    ~platform_devices() override { plat::input_close(); }
    bool keyboard_acquire() override { return plat::keyboard_acquire(); }
    plat::InputResult keyboard_read(uint8_t keys[256]) override { return plat::keyboard_read(keys); }
    bool mouse_present() override { return plat::mouse_present(); }
    bool mouse_acquire() override { return plat::mouse_acquire(); }
    plat::InputResult mouse_read(plat::MouseState& out) override { return plat::mouse_read(out); }
    bool joystick_present() override { return plat::joystick_present(); }
    bool joystick_acquire() override { return plat::joystick_acquire(); }
    plat::InputResult joystick_read(plat::JoystickState& out) override { return plat::joystick_read(out); }
    bool force_feedback_present() override { return plat::force_feedback_present(); }
    bool ff_set_autocenter(bool on) override { return plat::ff_set_autocenter(on); }
    bool ff_create_constant(uint32_t duration_us, int gain, int magnitude) override {
        return plat::ff_create_constant(duration_us, gain, magnitude);
    }
    void ff_release() override { plat::ff_release(); }
    int last_char() override { return plat::last_char(); }
    void set_last_char(int c) override { plat::set_last_char(c); }
};

// Reads a device, acquiring it when it is not acquired, at most 10 tries.
template <class Read, class Acquire>
bool read_with_retries(Read read, Acquire acquire) {
    // Reading comes first, so an acquired device costs one call. The result of acquire is ignored
    // because the next read shows whether it worked.
    for (int i = 0; i < k_tries; ++i) {
        if (read() == plat::InputResult::ok) return true;
        acquire();
    }
    return false;
}

}  // namespace

std::unique_ptr<input_devices> make_platform_input_devices() {
    return std::make_unique<platform_devices>();
}

input::input() : input(make_platform_input_devices()) {}

input::input(std::unique_ptr<input_devices> devices) : dev_(std::move(devices)) {
    // Here -1 means no character. g_force_feedback must be set before create_effect, which does
    // nothing while it is 0. The mouse is looked for only here, whereas poll looks for the
    // joystick again.
    dev_->set_last_char(-1);
    g_force_feedback = dev_->force_feedback_present() ? 1 : 0;
    mouse_exists_ = dev_->mouse_present();
    if (dev_->joystick_present()) {
        joystick_present = 1;
        create_effect();
    }
}

input::~input() {
    // This runs while dev_ still exists, since members are destroyed after the body. g_input is
    // cleared only when it points here, so another object stays registered.
    release_effect();
    if (g_input == this) g_input = nullptr;
}

int input::last_char() const { return dev_->last_char(); }
void input::set_last_char(int c) { dev_->set_last_char(c); }

bool input::read_keyboard() {
    return read_with_retries([&] { return dev_->keyboard_read(g_keys); },
                             [&] {
                                 dev_->keyboard_acquire();
                                 // Drops keys left from the last good read, so none seems held
                                 // while the keyboard is lost.
                                 std::memset(g_keys, 0, sizeof g_keys);
                             });
}

void input::poll() {
    // Must come before the read, which overwrites or clears g_keys.
    std::memcpy(g_keys_prev, g_keys, sizeof g_keys);
    controls_prev = controls;
    mouse_buttons_prev = mouse_buttons;

    bool keys_ok = read_keyboard();
    controls = 0;
    if (!keys_ok) return;
    if (g_keys[203]) controls |= CTL_LEFT;
    if (g_keys[205]) controls |= CTL_RIGHT;
    if (g_keys[200]) controls |= CTL_UP;
    if (g_keys[208]) controls |= CTL_DOWN;
    if (g_keys[42] || g_keys[54]) controls |= CTL_SHIFT;
    if (g_keys[29] || g_keys[157]) controls |= CTL_CTRL;
    if (g_keys[1]) controls |= CTL_ESC;
    if (g_keys[28] || g_keys[156]) controls |= CTL_ENTER;

    if (mouse_exists_ && (device_mask & INPUT_MOUSE)) {
        if (!read_with_retries([&] { return dev_->mouse_read(g_mousestate); },
                               [&] { dev_->mouse_acquire(); })) {
            // An unreadable mouse reports nothing held and no motion.
            mouse_dx = mouse_dy = 0;
            mouse_buttons = 0;
            controls = 0;
            return;
        }
        mouse_dx = g_mousestate.dx;
        mouse_dy = g_mousestate.dy;
        if (mouse_dy < 0) controls |= CTL_UP;
        if (mouse_dy > 0) controls |= CTL_DOWN;
        if (mouse_dx < 0) controls |= CTL_LEFT;
        if (mouse_dx > 0) controls |= CTL_RIGHT;
        mouse_buttons = 0;
        if (g_mousestate.left) {
            mouse_buttons |= 1;
            controls |= CTL_SHIFT | CTL_ENTER;
        }
        if (g_mousestate.right) {
            mouse_buttons |= 2;
            controls |= CTL_CTRL | CTL_ESC;
        }
    }

    // A pad plugged in later is picked up; one pulled out is dropped.
    bool stick = dev_->joystick_present();
    if (stick && !joystick_present) {
        joystick_present = 1;
        joy_press0 = joy_press1 = joy_prev0 = joy_prev1 = joy_hold0 = joy_hold1 = 0;
        g_force_feedback = dev_->force_feedback_present() ? 1 : 0;
        create_effect();
    } else if (!stick && joystick_present) {
        release_effect();
        joystick_present = 0;
        joy_up = joy_down = joy_left = joy_right = joy_press0 = joy_press1 = 0;
    }
    if (joystick_present && (device_mask & INPUT_JOYSTICK)) {
        if (!read_with_retries([&] { return dev_->joystick_read(g_joystate); },
                               [&] { dev_->joystick_acquire(); })) {
            controls = 0;
            return;
        }
        joy_x = g_joystate.x;
        joy_y = g_joystate.y;
        joy_z = g_joystate.z;
        // joy_prev0 is the state to compare with; it is kept while joy_hold0 is set, because
        // joy_press0 was then forced to 0. From idle (prev 0) a press differs and reports 1. Next
        // poll prev becomes 1, the held button equals it, so hold is set and 0 is reported.
        // Release differs again and clears hold, and the poll after that brings prev back to 0.
        if (!joy_hold0) joy_prev0 = joy_press0;
        if (!joy_hold1) joy_prev1 = joy_press1;
        joy_up = joy_down = joy_left = joy_right = 0;
        joy_press0 = joy_press1 = 0;
        // The comparisons are strict, so 0x4000 itself is neutral and 0x3FFF is left; the starting
        // value 0x8000 lies midway between the limits.
        if (joy_x < 0x4000) { joy_left = 1; controls |= CTL_LEFT; }
        if (joy_x > 0xC000) { joy_right = 1; controls |= CTL_RIGHT; }
        if (joy_y < 0x4000) { joy_up = 1; controls |= CTL_UP; }
        if (joy_y > 0xC000) { joy_down = 1; controls |= CTL_DOWN; }
        if (g_joystate.button0) { joy_press0 = 1; controls |= CTL_SHIFT | CTL_ENTER; }
        if (g_joystate.button1) { joy_press1 = 1; controls |= CTL_CTRL | CTL_ESC; }
        // The control bits are already set by now, so they last as long as the button is held,
        // while joy_press0 lasts one poll.
        if (joy_press0 == joy_prev0) { joy_hold0 = 1; joy_press0 = 0; } else { joy_hold0 = 0; }
        if (joy_press1 == joy_prev1) { joy_hold1 = 1; joy_press1 = 0; } else { joy_hold1 = 0; }
        debug_log("%d %d %d %d %d %d", joy_up, joy_down, joy_left, joy_right, joy_press0, joy_press1);
    }
}

void input::create_effect() {
    if (!g_force_feedback || effect_) return;
    // A failure here is only logged and creation goes on. If creation fails, effect_ stays false
    // and a later call can try again.
    if (!dev_->ff_set_autocenter(true)) debug_log("Cannot SetProperty(Autocenter)");
    // 200 ms constant force on x and y, full gain, magnitude 0.
    if (!dev_->ff_create_constant(200000, 10000, 0)) {
        debug_log("Cannot CreateEffect");
        return;
    }
    effect_ = true;
}

void input::release_effect() {
    if (!g_force_feedback || !effect_) return;
    dev_->ff_release();
    effect_ = false;
}

void set_input_message_pump(input_pump_fn pump) { g_pump = pump ? pump : shell_pump; }

void input::wait_buttons_up() {
    // poll refreshes mouse_buttons for the next test. When the pump reports quitting, the wait
    // ends even with a button still held.
    while (mouse_buttons != 0) {
        if (!g_pump()) return;
        poll();
    }
}

// ---- typed words ---------------------------------------------------------

namespace {
char g_typed[32];
int g_typed_len = 0;
uint32_t g_typed_timer = 0;
int g_typed_prev = -1;

}  // namespace

void typed_word_reset() {
    g_typed_len = 0;
    g_typed[0] = 0;
    g_typed_timer = 0;
    g_typed_prev = -1;
}

int typed_word(const char* word) {
    // The delta is zeroed once added, so checking several words in one frame counts its time once.
    g_typed_timer += g_frame_delta;
    g_frame_delta = 0;
    if (g_typed_timer > 500) {
        g_typed_len = 0;
        g_typed[0] = 0;
        g_typed_timer = 0;
    }
    int c = g_input ? g_input->last_char() : -1;
    if (c != -1 && c != g_typed_prev) {
        g_typed_timer = 0;
        // At length 30 the character goes to index 30 and the NUL to 31, the last place. Further
        // characters are dropped but still restart the timer.
        if (g_typed_len <= 30) {
            g_typed[g_typed_len++] = static_cast<char>(plat::upper_cp1252(c & 0xFF));
            g_typed[g_typed_len] = 0;
        }
        g_typed_prev = c;
    }
    // The whole buffer must equal the word: after "XCAT", "CAT" does not match until the timer has
    // passed 500 and emptied it. A null word still collects characters but returns 0.
    if (word && std::strcmp(g_typed, word) == 0) {
        g_typed_len = 0;
        g_typed[0] = 0;
        g_typed_timer = 0;
        return 1;
    }
    return 0;
}
