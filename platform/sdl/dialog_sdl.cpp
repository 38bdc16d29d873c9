// The dialogs' window: the dialog's picture scaled by a whole factor that
// suits the desktop, the system's mouse cursor shown, keys and mouse passed
// on in dialog pixels. It lives only while the dialog runs.
#include <SDL.h>

#include <algorithm>

#include "platform/dialog.h"
#include "platform/input_scancodes.h"
#include "platform/sdl/scancodes.h"
#include "platform/log.h"

namespace plat {

// Runs a dialog to its end in a window of its own, blocking the caller. Each pass redraws if
// something changed, waits for one SDL event, translates it and hands it to d.handle(), until
// d.ended() holds. The result stays in d; the return value only tells whether a window could be
// shown, and on false d has received no events. Everything opened here is closed again on both
// ways out.
bool run_dialog_window(Dialog& d) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("dialog: no window (%s); answered as headless", SDL_GetError());
        return false;
    }
    const int w = d.width_px(), h = d.height_px();
    int zoom = 1;
    SDL_DisplayMode dm;
    // One step of zoom per 540 desktop lines: 1080 gives 2, 2160 gives 4, and 480 gives 0, which
    // the clamp raises to 1. If the query fails, zoom stays 1.
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) zoom = std::clamp(dm.h / 540, 1, 4);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (!d.dialog_template().caption) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow(d.dialog_template().title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w * zoom, h * zoom, flags);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    // Each step is skipped when the one before failed, so this one test covers window, renderer
    // and texture. The error is logged first, before the clean-up calls can replace it.
    if (!texture) {
        log("dialog: cannot open its window (%s); answered as headless", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Remembers whether the cursor was shown, so that the caller's setting can be put back at the
    // end.
    const int cursor_was = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_RaiseWindow(window);

    Surface picture(w, h, PixelFormat::RGB565);
    // Starts true so that the picture appears before the first event arrives.
    bool dirty = true;
    while (!d.ended()) {
        if (dirty) {
            d.draw(picture);
            keep_dialog_picture(d);
            SDL_UpdateTexture(texture, nullptr, picture.pixels(), picture.pitch());
            SDL_RenderClear(renderer);
            // Without rectangles the w by h texture fills the whole window, which does the
            // zooming.
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            dirty = false;
        }
        SDL_Event ev;
        // The timeout brings the loop back to d.ended() at least every 200 ms, even with no input.
        if (!SDL_WaitEventTimeout(&ev, 200)) continue;
        Event e;
        bool pass = true;
        switch (ev.type) {
        case SDL_QUIT:
            e.type = EventType::Quit;
            break;
        case SDL_WINDOWEVENT:
            pass = false;
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                e.type = EventType::Quit;
                pass = true;
            } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The contents were lost, but nothing happened to the dialog: repaint without
                // calling handle().
                dirty = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.type = ev.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            e.code = scancode_from_sdl(ev.key.keysym.scancode);
            // Code 0 marks a key with no game code; it is dropped. Repeats of a held key are not
            // filtered here and arrive as further KeyDown events.
            pass = e.code != 0;
            break;
        case SDL_MOUSEMOTION:
            e.type = EventType::MouseMotion;
            // Undoes the zoom by whole division: at zoom 2, window x 301 becomes dialog x 150.
            e.x = ev.motion.x / zoom;
            e.y = ev.motion.y / zoom;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.type = ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
            // Every button other than the left one counts as 1.
            e.code = ev.button.button == SDL_BUTTON_LEFT ? 0 : 1;
            e.x = ev.button.x / zoom;
            e.y = ev.button.y / zoom;
            break;
        default:
            pass = false;
            break;
        }
        if (pass) {
            d.handle(e);
            // Any handled event may have changed the dialog's look, so each one causes a redraw.
            dirty = true;
        }
    }
    SDL_ShowCursor(cursor_was);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    // SDL counts the starts of a subsystem, so this undoes only the start made above and leaves
    // video running for another user.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return true;
}

}  // namespace plat
