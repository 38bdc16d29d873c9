// First game controller (or raw joystick) and its haptic device.
#include "platform/sdl/input_sdl.h"

namespace plat {
namespace {

// Finds the first device that opens, reads it by polling and drives its force feedback. open()
// starts the subsystems, present() drops a detached device and looks for another, and read() then
// reports the current one, so present() belongs before read(). The choice between real haptic
// effects and plain rumble is made once, in open_device(), and the ff_ methods follow it through
// haptic_ and rumble_.
int to_unsigned_axis(Sint16 v) { return static_cast<int>(v) + 0x8000; }

}  // namespace

void SdlJoystick::close_device() {
    // The effect belongs to the haptic device, so it has to go before that is closed, and the
    // haptic device before its joystick.
    ff_release();
    if (haptic_) SDL_HapticClose(haptic_);
    haptic_ = nullptr;
    rumble_ = false;
    // When pad_ is set, stick_ is only borrowed from it and closing the pad releases both; closing
    // stick_ as well would release it twice.
    if (pad_) SDL_GameControllerClose(pad_);
    else if (stick_) SDL_JoystickClose(stick_);
    pad_ = nullptr;
    stick_ = nullptr;
}

void SdlJoystick::open_device(int index) {
    if (SDL_IsGameController(index)) {
        pad_ = SDL_GameControllerOpen(index);
        if (pad_) stick_ = SDL_GameControllerGetJoystick(pad_);
    }
    // Also reached when a controller fails to open as one: it is then tried as a raw joystick.
    if (!stick_) stick_ = SDL_JoystickOpen(index);
    if (!stick_) return;
    if (SDL_JoystickIsHaptic(stick_) == 1) haptic_ = SDL_HapticOpenFromJoystick(stick_);
    // A device without constant force is kept only if it can do simple rumble; otherwise it is
    // closed, and the pad's own motors are the last resort below.
    if (haptic_ && !(SDL_HapticQuery(haptic_) & SDL_HAPTIC_CONSTANT)) {
        if (SDL_HapticRumbleSupported(haptic_) == 1 && SDL_HapticRumbleInit(haptic_) == 0) {
            rumble_ = true;
        } else {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
    if (!haptic_ && pad_ && SDL_GameControllerHasRumble(pad_)) rumble_ = true;
}

void SdlJoystick::open_first() {
    for (int i = 0; i < SDL_NumJoysticks() && !stick_; ++i) open_device(i);
}

void SdlJoystick::open() {
    if (active_) return;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return;
    // The result is not checked, because a pad can be used without haptics.
    SDL_InitSubSystem(SDL_INIT_HAPTIC);
    // Set even if no pad is found, so that present() can pick up one plugged in later.
    active_ = true;
    open_first();
}

void SdlJoystick::close() {
    if (!active_) return;
    close_device();
    SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    active_ = false;
}

bool SdlJoystick::present() {
    if (!active_) return false;
    // SDL's event pump keeps the devices' list and states up to date.
    if (stick_ && !SDL_JoystickGetAttached(stick_)) close_device();
    // Runs right after a lost device was closed, so a second pad can take over in the same call.
    if (!stick_) open_first();
    return stick_ != nullptr;
}

bool SdlJoystick::read(JoystickState& out) {
    if (!stick_) return false;
    out = JoystickState{};
    if (pad_) {
        // The signed range is shifted to start at 0: -32768 becomes 0, the centre 0 becomes 32768,
        // and 32767 becomes 65535.
        out.x = to_unsigned_axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
        out.y = to_unsigned_axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY));
        out.z = to_unsigned_axis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX));
        // The pad's cross moves like the stick pushed all the way.
        if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = 0;
        // Tested after left, so right wins if both are reported; down wins over up likewise.
        if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 0xFFFF;
        if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = 0;
        if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 0xFFFF;
        out.button0 = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A) != 0;
        out.button1 = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B) != 0;
        return true;
    }
    const int axes = SDL_JoystickNumAxes(stick_);
    // An axis the stick lacks reads as centred, 0x8000, since 0 would mean pushed fully to one
    // side.
    out.x = axes > 0 ? to_unsigned_axis(SDL_JoystickGetAxis(stick_, 0)) : 0x8000;
    out.y = axes > 1 ? to_unsigned_axis(SDL_JoystickGetAxis(stick_, 1)) : 0x8000;
    out.z = axes > 2 ? to_unsigned_axis(SDL_JoystickGetAxis(stick_, 2)) : 0x8000;
    out.button0 = SDL_JoystickGetButton(stick_, 0) != 0;
    out.button1 = SDL_JoystickGetButton(stick_, 1) != 0;
    return true;
}

bool SdlJoystick::ff_present() { return haptic_ != nullptr || rumble_; }

bool SdlJoystick::ff_autocenter(bool on) {
    // With no autocenter to switch, a rumble device still reports success, while a constant-force
    // device reports false.
    if (!haptic_ || !(SDL_HapticQuery(haptic_) & SDL_HAPTIC_AUTOCENTER)) return rumble_;
    return SDL_HapticSetAutocenter(haptic_, on ? 100 : 0) == 0;
}

bool SdlJoystick::ff_create(uint32_t duration_us, int gain, int magnitude) {
    // Only one effect is held at a time; the previous one is freed before effect_ is overwritten.
    ff_release();
    uint32_t ms = duration_us / 1000;
    if (haptic_ && (SDL_HapticQuery(haptic_) & SDL_HAPTIC_CONSTANT)) {
        SDL_HapticEffect e{};
        e.type = SDL_HAPTIC_CONSTANT;
        e.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        e.constant.direction.dir[0] = 0;
        e.constant.direction.dir[1] = 0;
        e.constant.length = ms;
        // magnitude and gain are given on a 0..10000 scale
        e.constant.level = static_cast<Sint16>(magnitude * 32767 / 10000);
        // SDL takes gain as 0..100, so 10000 becomes 100.
        if (SDL_HapticQuery(haptic_) & SDL_HAPTIC_GAIN) SDL_HapticSetGain(haptic_, gain / 100);
        effect_ = SDL_HapticNewEffect(haptic_, &e);
        return effect_ >= 0;
    }
    if (rumble_) {
        // Rumble has no direction, so only the size of magnitude counts: -5000 gives 0.5, and
        // anything beyond 10000 is capped at 1. gain is not used on this path.
        float strength = magnitude < 0 ? -magnitude / 10000.0f : magnitude / 10000.0f;
        if (strength > 1.0f) strength = 1.0f;
        if (strength > 0.0f) {
            if (haptic_) SDL_HapticRumblePlay(haptic_, strength, ms);
            else if (pad_) {
                // Both motors get the same level; 0.5 becomes 32767.
                Uint16 level = static_cast<Uint16>(strength * 0xFFFF);
                SDL_GameControllerRumble(pad_, level, level, ms);
            }
        }
        return true;
    }
    return false;
}

void SdlJoystick::ff_release() {
    if (haptic_ && effect_ >= 0) SDL_HapticDestroyEffect(haptic_, effect_);
    // Marks the effect as gone, so that repeated calls, such as from ff_create() and then
    // close_device(), do not destroy it twice.
    effect_ = -1;
    if (haptic_ && rumble_) SDL_HapticRumbleStop(haptic_);
}

}  // namespace plat
