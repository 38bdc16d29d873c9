// The players' backend: an SDL2 window (desktop full screen unless --window)
// showing the 16-bit page scaled by the largest whole factor that fits,
// letterboxed; plain scaling down when even 1x does not fit.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/log.h"

#include "platform/sdl/input_sdl.h"
#include "platform/sdl/scancodes.h"

namespace plat {
namespace {

class SdlBackend final : public Backend {
public:
    ~SdlBackend() override {
        input_close();
        close_window();
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // The video system starts with the window, so a program that stops
    // before it (a second instance) never touches the display.
    bool start_video() {
        if (video_) return true;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log("ERROR: cannot start the video system: %s", SDL_GetError());
            return false;
        }
        // Without a display SDL falls back to drivers that show nothing; the
        // game would then run unseen. They are taken only when asked for.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
            !(asked && *asked)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            log("ERROR: no display found (no X or Wayland server); --headless runs without one");
            return false;
        }
        video_ = true;
        return true;
    }

    bool display_present() override { return start_video(); }

    bool open_window(const char* title, int width, int height, bool windowed) override {
        if (!start_video()) return false;
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        int w = width, h = height;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (windowed) {
            // The largest whole multiple of the frame that fits the desktop.
            SDL_DisplayMode dm;
            if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
                int s = std::max(1, std::min((dm.w - 64) / width, (dm.h - 96) / height));
                w = width * s;
                h = height * s;
            }
            flags |= SDL_WINDOW_RESIZABLE;
        } else {
            // Made the size of the desktop where it stands, so that it covers
            // it even without a window manager.
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_Rect r;
            if (SDL_GetDisplayBounds(0, &r) == 0) {
                x = r.x;
                y = r.y;
                w = r.w;
                h = r.h;
            }
        }
        window_ = SDL_CreateWindow(title, x, y, w, h, flags);
        if (!window_) {
            log("ERROR: SDL_CreateWindow: %s", SDL_GetError());
            return false;
        }
        // No vertical sync: the game paces its frames itself.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            log("ERROR: SDL_CreateRenderer: %s", SDL_GetError());
            close_window();
            return false;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return true;
    }

    void close_window() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    bool set_mode(int width, int height, PixelFormat format) override {
        if (!renderer_) return true;  // no window yet: nothing to show on
        if (texture_) SDL_DestroyTexture(texture_);
        const Uint32 f = format == PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        texture_ = SDL_CreateTexture(renderer_, f, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) {
            log("ERROR: SDL_CreateTexture %dx%d: %s", width, height, SDL_GetError());
            return false;
        }
        tex_w_ = width;
        tex_h_ = height;
        return true;
    }

    bool present(const Surface& page) override {
        if (!renderer_ || !texture_ || page.width() != tex_w_ || page.height() != tex_h_) return false;
        if (SDL_UpdateTexture(texture_, nullptr, page.pixels(), page.pitch()) != 0) return false;
        draw();
        return true;
    }

    void pump(std::vector<Event>& out) override {
        if (!video_) return;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) translate(ev, out);
    }

    bool is_headless() const override { return false; }

    // Only with the window's video system: the devices belong to it.
    void input_open() override {
        if (!video_ || input_open_) return;
        input_open_ = true;
        SDL_SetRelativeMouseMode(SDL_TRUE);
        pad_.open();
    }
    void input_close() override {
        if (!input_open_) return;
        pad_.close();
        SDL_SetRelativeMouseMode(SDL_FALSE);
        input_open_ = false;
    }
    Joystick& joystick() override { return pad_; }

private:
    void draw() {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_Rect dst{0, 0, tex_w_, tex_h_};
        if (ow > 0 && oh > 0) {
            const int s = std::min(ow / tex_w_, oh / tex_h_);
            if (s >= 1) {
                dst.w = tex_w_ * s;
                dst.h = tex_h_ * s;
            } else {  // smaller than one frame: keep the shape
                const double f = std::min(double(ow) / tex_w_, double(oh) / tex_h_);
                dst.w = std::max(1, int(tex_w_ * f));
                dst.h = std::max(1, int(tex_h_ * f));
            }
            dst.x = (ow - dst.w) / 2;
            dst.y = (oh - dst.h) / 2;
        }
        dst_ = dst;
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
    }

    // Window pixels to frame pixels.
    void to_frame(int wx, int wy, int& fx, int& fy) const {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const double sx = ww > 0 ? double(ow) / ww : 1.0, sy = wh > 0 ? double(oh) / wh : 1.0;
        const double px = wx * sx - dst_.x, py = wy * sy - dst_.y;
        fx = dst_.w > 0 ? std::clamp(int(px * tex_w_ / dst_.w), 0, std::max(0, tex_w_ - 1)) : wx;
        fy = dst_.h > 0 ? std::clamp(int(py * tex_h_ / dst_.h), 0, std::max(0, tex_h_ - 1)) : wy;
    }

    static void push_char(std::vector<Event>& out, int byte) {
        Event e{EventType::Char};
        e.code = byte;
        out.push_back(e);
    }

    void translate(const SDL_Event& ev, std::vector<Event>& out) {
        Event e;
        switch (ev.type) {
        case SDL_QUIT:
            out.push_back(Event{EventType::Quit});
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.push_back(Event{EventType::Quit});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.push_back(Event{EventType::FocusGained});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.push_back(Event{EventType::FocusLost});
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (texture_) draw();
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const uint8_t code = scancode_from_sdl(ev.key.keysym.scancode);
            if (code && !ev.key.repeat) {  // the key state does not repeat; characters do
                e.type = ev.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
                e.code = code;
                out.push_back(e);
            }
            // The keys whose characters text input does not report.
            if (ev.type == SDL_KEYDOWN) {
                switch (ev.key.keysym.sym) {
                case SDLK_BACKSPACE: push_char(out, 8); break;
                case SDLK_TAB: push_char(out, 9); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: push_char(out, 13); break;
                case SDLK_ESCAPE: push_char(out, 27); break;
                default: break;
                }
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (uint8_t b : cp1252_from_utf8(ev.text.text)) push_char(out, b);
            break;
        case SDL_MOUSEMOTION:
            e.type = EventType::MouseMotion;
            e.dx = ev.motion.xrel;
            e.dy = ev.motion.yrel;
            to_frame(ev.motion.x, ev.motion.y, e.x, e.y);
            out.push_back(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                  : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            e.type = ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
            e.code = b;
            to_frame(ev.button.x, ev.button.y, e.x, e.y);
            out.push_back(e);
            break;
        }
        // The pad is polled once per frame (SdlJoystick); its events are
        // not passed on, so that each reading reaches the game once.
        default:
            break;
        }
    }

    bool video_ = false;
    bool input_open_ = false;
    SdlJoystick pad_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    SDL_Rect dst_{0, 0, 0, 0};
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(std::string& /*error*/) { return std::make_unique<SdlBackend>(); }

}  // namespace plat
