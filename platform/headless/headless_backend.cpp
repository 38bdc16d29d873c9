// No window and no devices: pages are shown nowhere, and input comes only
// from the script (released frame by frame by the event pump), the game pad
// included: a scripted pad that the script plugs in, moves and pulls out.
#include "platform/backend.h"

namespace plat {
namespace {

class ScriptedJoystick final : public Joystick {
public:
    bool present() override { return attached_; }
    bool read(JoystickState& out) override {
        if (!attached_) return false;
        out = state_;
        return true;
    }
    // Its first axis or button event plugs it in as well.
    void on_event(const Event& e) override {
        switch (e.type) {
        case EventType::JoyAttached: attached_ = true; break;
        case EventType::JoyRemoved:
            attached_ = false;
            state_ = JoystickState{};
            break;
        case EventType::JoyAxis: {
            attached_ = true;
            const int v = e.value < 0 ? 0 : e.value > 0xFFFF ? 0xFFFF : e.value;
            if (e.code == 0) state_.x = v;
            if (e.code == 1) state_.y = v;
            if (e.code == 2) state_.z = v;
            break;
        }
        case EventType::JoyButtonDown:
        case EventType::JoyButtonUp:
            attached_ = true;
            if (e.code == 0) state_.button0 = e.type == EventType::JoyButtonDown;
            if (e.code == 1) state_.button1 = e.type == EventType::JoyButtonDown;
            break;
        default: break;
        }
    }

private:
    bool attached_ = false;
    JoystickState state_;
};

class HeadlessBackend final : public Backend {
public:
    bool open_window(const char*, int, int, bool) override { return true; }
    void close_window() override {}
    bool set_mode(int, int, PixelFormat) override { return true; }
    bool present(const Surface&) override { return true; }
    void pump(std::vector<Event>&) override {}
    bool is_headless() const override { return true; }
    // A fresh start of the input forgets the pad.
    void input_close() override { joystick_ = ScriptedJoystick{}; }
    Joystick& joystick() override { return joystick_; }

private:
    ScriptedJoystick joystick_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace plat
