// First game controller (or raw joystick), its haptic device, relative mouse,
// and the translation of SDL events into the input feed.
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/input_sdl.h"

namespace plat {
namespace sdl_input {
namespace {

bool g_active = false;
SDL_GameController* g_pad = nullptr;
SDL_Joystick* g_stick = nullptr;  // the pad's joystick, or the raw one
SDL_Haptic* g_haptic = nullptr;
int g_effect = -1;
bool g_rumble = false;  // no haptic effects: rumble stands in

int to_unsigned_axis(Sint16 v) { return static_cast<int>(v) + 0x8000; }

void close_device() {
    ff_release();
    if (g_haptic) SDL_HapticClose(g_haptic);
    g_haptic = nullptr;
    g_rumble = false;
    if (g_pad) SDL_GameControllerClose(g_pad);
    else if (g_stick) SDL_JoystickClose(g_stick);
    g_pad = nullptr;
    g_stick = nullptr;
}

void open_device(int index) {
    if (SDL_IsGameController(index)) {
        g_pad = SDL_GameControllerOpen(index);
        if (g_pad) g_stick = SDL_GameControllerGetJoystick(g_pad);
    }
    if (!g_stick) g_stick = SDL_JoystickOpen(index);
    if (!g_stick) return;
    if (SDL_JoystickIsHaptic(g_stick) == 1) g_haptic = SDL_HapticOpenFromJoystick(g_stick);
    if (g_haptic && !(SDL_HapticQuery(g_haptic) & SDL_HAPTIC_CONSTANT)) {
        if (SDL_HapticRumbleSupported(g_haptic) == 1 && SDL_HapticRumbleInit(g_haptic) == 0) {
            g_rumble = true;
        } else {
            SDL_HapticClose(g_haptic);
            g_haptic = nullptr;
        }
    }
    if (!g_haptic && g_pad && SDL_GameControllerHasRumble(g_pad)) g_rumble = true;
}

void open_first() {
    for (int i = 0; i < SDL_NumJoysticks() && !g_stick; ++i) open_device(i);
}

}  // namespace

bool open() {
    if (g_active) return true;
    // Headless runs, and anything without the SDL window, use the fed events only.
    if (headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    g_active = true;
    SDL_SetRelativeMouseMode(SDL_TRUE);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
        SDL_InitSubSystem(SDL_INIT_HAPTIC);
        open_first();
    }
    return true;
}

void close() {
    if (!g_active) return;
    close_device();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    g_active = false;
}

bool active() { return g_active; }

// Pads plugged in or pulled out while the game runs are noticed here.
bool joystick_present() {
    if (!g_active) return false;
    if (g_stick && !SDL_JoystickGetAttached(g_stick)) close_device();
    if (!g_stick) open_first();
    return g_stick != nullptr;
}

bool joystick_read(JoystickState& out) {
    if (!g_stick) return false;
    if (g_pad) {
        out.x = to_unsigned_axis(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTX));
        out.y = to_unsigned_axis(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_LEFTY));
        out.z = to_unsigned_axis(SDL_GameControllerGetAxis(g_pad, SDL_CONTROLLER_AXIS_RIGHTX));
        // The pad's cross moves like the stick pushed all the way.
        if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = 0;
        if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 0xFFFF;
        if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = 0;
        if (SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 0xFFFF;
        out.button0 = SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_A) != 0;
        out.button1 = SDL_GameControllerGetButton(g_pad, SDL_CONTROLLER_BUTTON_B) != 0;
        return true;
    }
    int axes = SDL_JoystickNumAxes(g_stick);
    out.x = axes > 0 ? to_unsigned_axis(SDL_JoystickGetAxis(g_stick, 0)) : 0x8000;
    out.y = axes > 1 ? to_unsigned_axis(SDL_JoystickGetAxis(g_stick, 1)) : 0x8000;
    out.z = axes > 2 ? to_unsigned_axis(SDL_JoystickGetAxis(g_stick, 2)) : 0x8000;
    out.button0 = SDL_JoystickGetButton(g_stick, 0) != 0;
    out.button1 = SDL_JoystickGetButton(g_stick, 1) != 0;
    return true;
}

bool ff_present() { return g_haptic != nullptr || g_rumble; }

bool ff_autocenter(bool on) {
    if (!g_haptic || !(SDL_HapticQuery(g_haptic) & SDL_HAPTIC_AUTOCENTER)) return g_rumble;
    return SDL_HapticSetAutocenter(g_haptic, on ? 100 : 0) == 0;
}

bool ff_create(uint32_t duration_us, int gain, int magnitude) {
    ff_release();
    uint32_t ms = duration_us / 1000;
    if (g_haptic && (SDL_HapticQuery(g_haptic) & SDL_HAPTIC_CONSTANT)) {
        SDL_HapticEffect e{};
        e.type = SDL_HAPTIC_CONSTANT;
        e.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        e.constant.direction.dir[0] = 0;
        e.constant.direction.dir[1] = 0;
        e.constant.length = ms;
        // magnitude and gain are given on a 0..10000 scale
        e.constant.level = static_cast<Sint16>(magnitude * 32767 / 10000);
        if (SDL_HapticQuery(g_haptic) & SDL_HAPTIC_GAIN) SDL_HapticSetGain(g_haptic, gain / 100);
        g_effect = SDL_HapticNewEffect(g_haptic, &e);
        return g_effect >= 0;
    }
    if (g_rumble) {
        float strength = magnitude < 0 ? -magnitude / 10000.0f : magnitude / 10000.0f;
        if (strength > 1.0f) strength = 1.0f;
        if (strength > 0.0f) {
            if (g_haptic) SDL_HapticRumblePlay(g_haptic, strength, ms);
            else if (g_pad) {
                Uint16 level = static_cast<Uint16>(strength * 0xFFFF);
                SDL_GameControllerRumble(g_pad, level, level, ms);
            }
        }
        return true;
    }
    return false;
}

void ff_release() {
    if (g_haptic && g_effect >= 0) SDL_HapticDestroyEffect(g_haptic, g_effect);
    g_effect = -1;
    if (g_haptic && g_rumble) SDL_HapticRumbleStop(g_haptic);
}

}  // namespace sdl_input

}  // namespace plat
