// Keyboard, mouse and joystick, read once per frame into one control word.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/input.h"

// Control bits: keyboard, mouse and joystick all feed them.
enum : int32_t {
    CTL_LEFT = 0x01,
    CTL_RIGHT = 0x02,
    CTL_UP = 0x04,
    CTL_DOWN = 0x08,
    CTL_SHIFT = 0x10,
    CTL_CTRL = 0x20,
    CTL_ESC = 0x40,
    CTL_ENTER = 0x80,
};

// Device mask bits of input::set_devices.
enum : int32_t { INPUT_MOUSE = 1, INPUT_JOYSTICK = 2 };

// Key states of this frame and the previous one, by key code; nonzero = held.
extern uint8_t g_keys[256];
extern uint8_t g_keys_prev[256];
extern int g_force_feedback;             // 1 when a force-feedback joystick is attached
extern plat::MouseState g_mousestate;    // the mouse as read this frame
extern plat::JoystickState g_joystate;   // the joystick as read this frame

// What the input object reads. The platform's devices by default; tests hand
// in fakes.
class input_devices {
public:
    virtual ~input_devices() = default;
    virtual bool keyboard_acquire() = 0;
    virtual plat::InputResult keyboard_read(uint8_t keys[256]) = 0;
    virtual bool mouse_present() = 0;
    virtual bool mouse_acquire() = 0;
    virtual plat::InputResult mouse_read(plat::MouseState& out) = 0;
    virtual bool joystick_present() = 0;
    virtual bool joystick_acquire() = 0;
    virtual plat::InputResult joystick_read(plat::JoystickState& out) = 0;
    virtual bool force_feedback_present() = 0;
    virtual bool ff_set_autocenter(bool on) = 0;
    virtual bool ff_create_constant(uint32_t duration_us, int gain, int magnitude) = 0;
    virtual void ff_release() = 0;
    virtual int last_char() = 0;
    virtual void set_last_char(int c) = 0;
};

std::unique_ptr<input_devices> make_platform_input_devices();

class input {
public:
    input();  // the platform's devices
    explicit input(std::unique_ptr<input_devices> devices);
    ~input();
    input(const input&) = delete;
    input& operator=(const input&) = delete;

    void poll();
    void set_devices(int32_t mask) { device_mask = mask; }
    int last_char() const;
    void set_last_char(int c);  // the window's character and key-release messages
    // Pumps messages and polls while a mouse button is held.
    void wait_buttons_up();
    void create_effect();
    void release_effect();

    bool effect_created() const { return effect_; }

    int32_t device_mask = 0;  // INPUT_MOUSE | INPUT_JOYSTICK
    int32_t controls = 0, controls_prev = 0;
    int32_t joy_x = 0x8000, joy_y = 0x8000, joy_z = 0x8000;
    int32_t mouse_dx = 0, mouse_dy = 0;
    int32_t mouse_buttons = 0, mouse_buttons_prev = 0;  // bit 0 left, bit 1 right
    int32_t joy_up = 0, joy_down = 0, joy_left = 0, joy_right = 0;
    int32_t joy_press0 = 0, joy_press1 = 0;  // 1 only in the frame the button goes down
    int32_t joy_prev0 = 0, joy_prev1 = 0, joy_hold0 = 0, joy_hold1 = 0;
    int32_t joystick_present = 0;

private:
    bool read_keyboard();
    std::unique_ptr<input_devices> dev_;
    bool mouse_exists_ = false;
    bool effect_ = false;
};

extern input* g_input;

// The message pump wait_buttons_up runs between polls; it returns false when
// the program is quitting. The shell's poll_messages by default (null
// restores it).
using input_pump_fn = bool (*)();
void set_input_message_pump(input_pump_fn pump);

// 1 when the word (upper case) has just been typed, else 0. Call once per
// word per frame; it consumes g_frame_delta.
int typed_word(const char* word);
void typed_word_reset();
