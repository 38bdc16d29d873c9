// The SDL side of the input devices (inside platform/sdl/ only): the first
// game controller (or raw joystick) and its haptic device, polled.
#pragma once
#include <SDL.h>

#include "platform/backend.h"

namespace plat {

class SdlJoystick final : public Joystick {
public:
    ~SdlJoystick() override { close(); }
    // With the video system running: starts the joystick subsystems and
    // opens the first pad. close() releases everything.
    void open();
    void close();

    // Pads plugged in or pulled out while the game runs are noticed here.
    bool present() override;
    bool read(JoystickState& out) override;
    bool ff_present() override;
    bool ff_autocenter(bool on) override;
    bool ff_create(uint32_t duration_us, int gain, int magnitude) override;
    void ff_release() override;

private:
    void open_device(int index);
    void open_first();
    void close_device();

    bool active_ = false;
    SDL_GameController* pad_ = nullptr;
    SDL_Joystick* stick_ = nullptr;  // the pad's joystick, or the raw one
    SDL_Haptic* haptic_ = nullptr;
    int effect_ = -1;
    bool rumble_ = false;  // no haptic effects: rumble stands in
};

}  // namespace plat
