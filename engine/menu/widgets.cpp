/*
 * Implements the controls of a menu page, each holding its own pixels or images, in which 0 means
 * transparent unless the style is opaque. In a frame update() comes first: it tests the mouse
 * against the widget's rectangle, changes the state or value, offers help text to the tooltip and
 * marks the area dirty. The window then has the dirty rectangles redrawn, and draw_rect() copies
 * the part of the widget inside each one. A change of look that is not marked dirty therefore
 * stays unseen. Widgets share the mouse globals and g_screen_ready, which a label clears during
 * typing to hold the buttons still.
 */
#include "engine/menu/widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"
#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/menu/menu.h"
#include "engine/menu/window.h"

namespace {

// Without sys the format is taken as 565.
bool display_555() { return sys && sys->pixel_format() == plat::PixelFormat::RGB555; }

// The right and bottom edges are outside: a rectangle from 10 to 20 is hit at 10..19, and an empty
// one is never hit.
bool mouse_in(int x0, int y0, int x1, int y1) {
    return g_mouse_x >= x0 && g_mouse_x <= x1 - 1 && g_mouse_y >= y0 && g_mouse_y <= y1 - 1;
}

// Needs all buttons up on the previous frame, so pressing a second button while the first is held
// is not a fresh press.
bool fresh_press() { return g_mouse_buttons != 0 && g_mouse_buttons_prev == 0; }

}  // namespace

uint16_t menu_pixel(uint32_t rgb) {
    return plat::rgb_to_pixel(rgb, display_555() ? plat::PixelFormat::RGB555 : plat::PixelFormat::RGB565);
}

// Converts in place, so call it once per image, straight after loading; a second call would
// convert pixels that are already 555.
void menu_convert_image(image16* img) {
    if (!img || !display_555()) return;
    uint16_t* p = img->pixels();
    for (size_t i = 0, n = img->pixel_count(); i < n; ++i)
        if (p[i]) {
            const uint16_t q = plat::pixel_565_to_555(p[i]);
            // A visible pixel that converts to 0 would turn transparent, so it becomes 1, the
            // nearest value that still shows.
            p[i] = q ? q : 1;
        }
}

// ---- widget ---------------------------------------------------------------------

widget::~widget() {
    // Unlinks only a widget that is in the window's list. The head test is for a widget alone in
    // the list, which has neither neighbour.
    if (g_window && (prev || next || g_window->head == this)) g_window->remove(this);
}

void widget::draw(pixmap& target) { draw_rect(target, x0, y0, x1, y1); }
void widget::update() {}
void widget::draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) {
    paint_pixels(target, cx0, cy0, cx1, cy1, pix.data(), pix_w, pix_h, pix_w, (style & WS_OPAQUE) != 0);
}

// Null clears the text, and text longer than the buffer is cut.
void widget::set_help(const char* text) { std::snprintf(help_text, sizeof help_text, "%s", text ? text : ""); }

void widget::mark_dirty() const { GAddDirtyRect(x0, y0, x1, y1); }

bool widget::hovered() const { return mouse_in(x0, y0, x1, y1); }

void widget::give_help() const {
    if (help_text[0] && g_tooltip) g_tooltip->set_text(help_text);
}

// Allocates a transparent picture and resets the rectangle from x and y, so these must be set
// first. Any rectangle set apart from them is lost, which is why help::set_text saves its corner.
void widget::set_size(int w, int h) {
    pix_w = static_cast<int16_t>(std::clamp(w, 0, 4096));
    pix_h = static_cast<int16_t>(std::clamp(h, 0, 4096));
    pix.assign(static_cast<size_t>(pix_w) * pix_h, 0);
    x0 = x;
    y0 = y;
    x1 = x + pix_w;
    y1 = y + pix_h;
}

// Paints the overlap of four areas: the clip, the widget's rectangle, the picture placed at x, y
// and the target. Here w is the length of a row in px, while columns limits how much of each row
// shows. With x = 100, w = 50 and columns = 20, screen columns 100..119 are painted.
void widget::paint_pixels(pixmap& target, int cx0, int cy0, int cx1, int cy1, const uint16_t* px, int w, int h,
                          int columns, bool opaque) const {
    if (!px || !target.pixels) return;
    const int lx0 = std::max({cx0, x0, x, 0});
    const int ly0 = std::max({cy0, y0, y, 0});
    const int lx1 = std::min({cx1, x1, x + std::min(w, columns), static_cast<int>(target.width)});
    const int ly1 = std::min({cy1, y1, y + h, static_cast<int>(target.height)});
    for (int py = ly0; py < ly1; ++py) {
        const uint16_t* s = px + static_cast<size_t>(py - y) * w + (lx0 - x);
        uint16_t* d = target.pixels + static_cast<size_t>(py) * target.width + lx0;
        if (opaque) {
            // A negative width would become a huge size_t, so memcpy runs only on a non-empty
            // span.
            if (lx1 > lx0) std::memcpy(d, s, static_cast<size_t>(lx1 - lx0) * 2);
        } else {
            for (int i = 0; i < lx1 - lx0; ++i)
                if (s[i]) d[i] = s[i];
        }
    }
}

// ---- gauge ------------------------------------------------------------------------

gauge::gauge(int st, int gx, int gy, int width, int height) {
    style = st;
    x = gx;
    y = gy;
    set_size(width, height);
    left_px_ = right_px_ = menu_pixel(0xFFFFFF);
}

void gauge::set_values(int left, int right) {
    left_ = std::clamp(left, 0, 100);
    right_ = std::clamp(right, 0, 100);
}

void gauge::set_colors(uint32_t left_rgb, uint32_t right_rgb) {
    left_px_ = menu_pixel(left_rgb);
    right_px_ = menu_pixel(right_rgb);
    // Values are clamped to 0..100, so -1 never equals one.
    drawn_left_ = -1;  // the next update repaints in the new colours
}

void gauge::update() {
    if (hovered()) give_help();
    // The pixels are rebuilt only when a value differs from the one last painted.
    if (left_ == drawn_left_ && right_ == drawn_right_) return;
    drawn_left_ = left_;
    drawn_right_ = right_;
    const int w = pix_w;
    // For a width of 200 with left 30 and right 20, left_end is 60 and right_start is 160: columns
    // 0..59 take the left colour, 60..159 stay transparent and 160..199 take the right colour.
    // When the two parts overlap, the left one wins.
    const int left_end = left_ * w / 100;
    const int right_start = w - right_ * w / 100;
    for (int row = 0; row < pix_h; ++row) {
        uint16_t* p = pix.data() + static_cast<size_t>(row) * w;
        for (int c = 0; c < w; ++c) p[c] = c < left_end ? left_px_ : c < right_start ? 0 : right_px_;
    }
    mark_dirty();
}

void gauge::draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) {
    // Without WS_DRAW_ONLY_SET in the style, the gauge puts nothing on the page, although update()
    // still fills its pixels.
    if (style & WS_DRAW_ONLY_SET) widget::draw_rect(target, cx0, cy0, cx1, cy1);
}

// ---- bar ----------------------------------------------------------------------------

bar::bar(int st, int bx, int by, const char* image_file, pack* archive) {
    style = st;
    x = bx;
    y = by;
    // The pixels are copied into pix, so the image can go when the constructor ends. A failed load
    // leaves a bar of size 0 by 0.
    image_ptr img(archive ? archive->load_image(image_file) : nullptr);
    menu_convert_image(img.get());
    set_size(img ? img->width : 0, img ? img->height : 0);
    if (img) std::memcpy(pix.data(), img->pixels(), pix.size() * 2);
}

void bar::set_value(int percent) { value_ = std::clamp(percent, 0, 100); }

void bar::update() {
    const bool over = hovered();
    if (over) give_help();
    // Any held button counts, not just a fresh press, so the value follows a drag. With x0 = 100
    // and a width of 200, the mouse at 150 gives 25.
    if (!(style & WS_NO_MOUSE) && over && g_mouse_buttons && pix_w > 0)
        value_ = std::clamp((g_mouse_x - x0) * 100 / pix_w, 0, 100);
    if (value_ != drawn_) {
        drawn_ = value_;
        mark_dirty();
    }
}

void bar::draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) {
    // The value becomes a number of visible columns: 25 on a bar 200 wide shows the first 50.
    paint_pixels(target, cx0, cy0, cx1, cy1, pix.data(), pix_w, pix_h, value_ * pix_w / 100,
                 (style & WS_OPAQUE) != 0);
}

// ---- button -------------------------------------------------------------------------

button::button(int st, int bx, int by, int state_index, const char* image_file, pack* archive) {
    style = st;
    x = bx;
    y = by;
    if (state_index < 0 || state_index > 3) {
        debug_log("button: estado %d fuera de rango (%s)", state_index, image_file ? image_file : "");
        state_index = 0;
    }
    image16* img = load(image_file, archive);
    images_[state_index] = img;
    x0 = x;
    y0 = y;
    x1 = x + (img ? img->width : 0);
    y1 = y + (img ? img->height : 0);
    // The selected image also becomes frame 0, so added frames start at 1 and show_frame(0) brings
    // the first picture back.
    if (state_index == ST_SELECTED) {
        frames_[0] = img;
        frame_count_ = 1;
    }
}

button::~button() = default;

image16* button::load(const char* file, pack* archive) {
    if (!archive || !file) return nullptr;
    image16* img = archive->load_image(file);
    if (!img) return nullptr;
    menu_convert_image(img);
    // The button owns what it loads; images_ and frames_ hold plain pointers that stay valid as
    // long as owned_ does.
    owned_.emplace_back(img);
    return img;
}

void button::set_rect(int rx0, int ry0, int rx1, int ry1) {
    x0 = rx0;
    y0 = ry0;
    x1 = rx1;
    y1 = ry1;
}

void button::set_state(int n) {
    // A state outside 0..3 is ignored, as states index images_.
    if (n < 0 || n > 3) return;
    state = n;
    if (images_[n]) mark_dirty();
}

void button::share_image(int n, int m) {
    if (n < 0 || n > 3 || m < 0 || m > 3) return;
    images_[n] = images_[m];  // owned_ frees each image once
}

// Marks the first pixel of each solid run in a row, and the last one when a transparent pixel
// follows. A row of 0 A B C 0 marks A and C. draw_rect() blends the marked pixels with the page.
// Runs are followed along rows only, not down columns.
void button::make_outline(int n) {
    if (n < 0 || n > 3 || !images_[n]) return;
    const image16& img = *images_[n];
    outline_w_ = img.width;
    outline_h_ = img.height;
    outline_.assign(img.pixel_count(), 0);
    for (int row = 0; row < img.height; ++row) {
        const uint16_t* p = img.row(row);
        uint8_t* m = outline_.data() + static_cast<size_t>(row) * img.width;
        bool prev_solid = false;  // an imagined transparent pixel before the row
        for (int c = 0; c < img.width; ++c) {
            const bool solid = p[c] != 0;
            if (solid && !prev_solid) m[c] = 1;
            if (!solid && prev_solid) m[c - 1] = 1;
            prev_solid = solid;
        }
    }
}

// Margins narrow the area update() tests for the mouse: 5 on a button from 0 to 50 leaves 5..44.
// The painted area does not change.
void button::set_margins(int, int mx, int my) {
    mx_ = mx;
    my_ = my;
}

// Stores the place for the next update(), which marks the old and new areas itself; move() acts at
// once.
void button::move_later(int nx, int ny) {
    if (!images_[state]) return;
    pending_ = true;
    pend_x_ = nx;
    pend_y_ = ny;
}

void button::move(int nx, int ny) {
    const image16* img = images_[state];
    if (!img) return;
    // Marked before and after the change, so that the place left behind is repainted too.
    mark_dirty();
    x = nx;
    y = ny;
    set_rect(nx, ny, nx + img->width, ny + img->height);
    mark_dirty();
}

// The flag is not copied: update() reads it each frame and flips it on a click, so it must outlive
// the link. Null makes this an ordinary button again.
void button::set_toggle(int32_t* flag) {
    target_ = flag;
    toggle_ = flag != nullptr;
}

int button::add_frame(const char* image_file, pack* archive) {
    if (frame_count_ >= MAX_FRAMES) {
        debug_log("button: no caben mas de %d imagenes (%s)", static_cast<int>(MAX_FRAMES),
                  image_file ? image_file : "");
        return 0;
    }
    // An image that fails to load still takes its number, as null, so frame numbers follow the
    // order of the calls.
    frames_[frame_count_++] = load(image_file, archive);
    return 1;
}

void button::show_frame(int n) {
    if (n < 0 || n >= frame_count_) return;
    images_[ST_SELECTED] = frames_[n];
    // The state stays the same when a frame changes, so update() needs this flag to repaint.
    redraw_ = true;
}

void button::update() {
    // Catches changes made since the last update, by set_state() for example, and marks the old
    // rectangle before a pending move replaces it.
    if (state != prev_state || pending_ || redraw_) {
        redraw_ = false;
        mark_dirty();
        if (pending_) {
            const image16* img = images_[state];
            x = pend_x_;
            y = pend_y_;
            set_rect(x, y, x + (img ? img->width : x1 - x0), y + (img ? img->height : y1 - y0));
        }
    }
    // From here prev_state is the state before this frame's mouse test, which the hover sound and
    // the final dirty test compare against.
    prev_state = state;
    const bool over = mouse_in(x0 + mx_, y0 + my_, x1 - mx_, y1 - my_);

    if (state == ST_SELECTED || !g_screen_ready) {
        // The hover is still tracked, so a button already under the mouse does not play its hover
        // sound when input returns.
        hover_ = over;
        if (over) give_help();
    } else if (!(style & WS_NO_MOUSE)) {
        if (over) {
            const bool entered = !hover_;
            hover_ = true;
            const bool press = fresh_press();
            if (toggle_) {
                if (press) {
                    menu_audio_out().play_sample(g_snd_beep);
                    if (target_) *target_ = !*target_;
                }
            } else if (!press) {
                // Once as the mouse comes over the button (not again after each click).
                if (entered && prev_state != ST_HOVER && images_[ST_HOVER]) menu_audio_out().play_sample(g_snd_boton);
                state = ST_HOVER;
            } else {
                // This state lasts one update while input stays on: on the next frame the button
                // is no longer freshly pressed, and the state falls back to hover or normal. Code
                // acting on a click has to look at it each frame.
                state = ST_PRESSED;
                if (images_[ST_PRESSED]) menu_audio_out().play_sample(g_snd_beep);
            }
            // A button with a selected image gives its help in the branch above instead, when
            // selected or when the page takes no input.
            if (!images_[ST_SELECTED]) give_help();
        } else {
            hover_ = false;
            if (!toggle_ && (state == ST_HOVER || state == ST_PRESSED)) state = ST_NORMAL;
        }
    }
    // The flag decides the state of a toggle, whatever the mouse did, so a change made elsewhere
    // shows as well.
    if (toggle_) state = target_ && *target_ ? ST_PRESSED : ST_NORMAL;
    if ((state != prev_state || pending_) && (images_[state] || images_[prev_state])) {
        pending_ = false;
        mark_dirty();
    }
}

// A state without an image falls back to image 0, then 2, unless the style asks for set images
// only.
const image16* button::chosen_image() const {
    if (images_[state]) return images_[state];
    if (style & WS_DRAW_ONLY_SET) return nullptr;
    if (images_[0]) return images_[0];
    return images_[2];
}

void button::draw(pixmap& target) { draw_rect(target, 0, 0, PAGE_WIDTH, PAGE_HEIGHT); }

void button::draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) {
    const image16* img = chosen_image();
    if (!img || !target.pixels) return;
    const int lx0 = std::max({cx0, x0, x, 0});
    const int ly0 = std::max({cy0, y0, y, 0});
    const int lx1 = std::min({cx1, x1, x + static_cast<int>(img->width), static_cast<int>(target.width)});
    const int ly1 = std::min({cy1, y1, y + static_cast<int>(img->height), static_cast<int>(target.height)});
    // The mask is indexed by image position, so it is used only when its size equals that of the
    // chosen image.
    const bool outline = !outline_.empty() && outline_w_ == img->width && outline_h_ == img->height;
    for (int py = ly0; py < ly1; ++py) {
        const uint16_t* s = img->row(py - y) + (lx0 - x);
        uint16_t* d = target.pixels + static_cast<size_t>(py) * target.width + lx0;
        const int n = lx1 - lx0;
        if (n <= 0) break;
        if (style & WS_OPAQUE) {
            std::memcpy(d, s, static_cast<size_t>(n) * 2);
        } else if (!outline) {
            for (int i = 0; i < n; ++i)
                if (s[i]) d[i] = s[i];
        } else {
            // Marked pixels mix with what is already on the page, so the area beneath must be
            // repainted first; drawing twice in one place would blend with the earlier copy.
            const uint8_t* m = outline_.data() + static_cast<size_t>(py - y) * img->width + (lx0 - x);
            for (int i = 0; i < n; ++i) {
                if (m[i])
                    d[i] = static_cast<uint16_t>(blend_table[11][s[i]] + blend_table[3][d[i]]);
                else if (s[i])
                    d[i] = s[i];
            }
        }
    }
}

// ---- label --------------------------------------------------------------------------

label::label(int st, int lx, int ly, int width, int height, char* text, size_t capacity, font* f, int anchor,
             int32_t colour)
    : text_(text), capacity_(capacity), font_(f), anchor_(anchor), colour_(colour) {
    style = st;
    x = lx;
    y = ly;
    set_size(width, height);
}

void label::render(const char* text) {
    // The dimmed picture is made from these pixels, so it is out of date now.
    dim_valid_ = false;
    std::fill(pix.begin(), pix.end(), 0);
    if (!font_ || !text) return;
    // A colour of -1 leaves the font with the colour it already has.
    if (colour_ != -1) font_->set_color(static_cast<uint32_t>(colour_));
    pixmap pm{pix_w, pix_h, pix.data()};
    font_->draw_aligned(text, pm, anchor_);
}

// The typing cursor is a real "_" at the end of edit_. cursor_on_ tells it from an underscore the
// user typed, which must stay.
void label::remove_cursor() {
    const size_t n = std::strlen(edit_);
    if (cursor_on_ && n > 0 && edit_[n - 1] == '_') edit_[n - 1] = 0;
    cursor_on_ = false;
}

void label::start_edit() {
    editing_ = true;
    blink_ = 0;
    cursor_on_ = false;
    std::snprintf(edit_, sizeof edit_, "%s", shown_.c_str());
    // Buttons stop reacting, and the mouse cursor and tooltip are hidden, until Enter sets this
    // back to 1.
    g_screen_ready = 0;
}

void label::update() {
    prev_state = state;
    if (!hovered()) {
        state = ST_NORMAL;
    } else {
        give_help();
        if (!fresh_press()) {
            state = ST_HOVER;
        } else {
            state = ST_PRESSED;
            if ((style & WS_EDITABLE) && !editing_) start_edit();
        }
    }
    const char* bound = text_ ? text_ : "";
    // Compares contents with a copy, since the owner may rewrite the buffer behind the same
    // pointer.
    if (!shown_valid_ || shown_ != bound) {
        shown_valid_ = true;
        shown_ = bound;
        render(shown_.c_str());
        mark_dirty();
    }
    if (!editing_) return;

    repeat_ -= static_cast<int>(g_frame_delta);
    blink_ += static_cast<int>(g_frame_delta);
    if (blink_ > BLINK_MS) {
        blink_ = 0;
        if (cursor_on_) {
            remove_cursor();
        } else if (std::strlen(edit_) < MAX_LENGTH) {
            std::strcat(edit_, "_");
            cursor_on_ = true;
        }
    }
    const int c = g_input ? g_input->last_char() : -1;
    // A different character is taken at once; the same one again only after REPEAT_MS.
    if (c != -1 && (c != last_key_ || repeat_ < 1)) {
        last_key_ = c;
        repeat_ = REPEAT_MS;
        const bool had_cursor = cursor_on_;
        // The cursor comes off first so that typing and backspace act on the text itself; it goes
        // back below if it was showing.
        remove_cursor();
        size_t n = std::strlen(edit_);
        if (c == 8) {
            // Code 8 is backspace; on empty text it does nothing.
            if (n > 0) edit_[--n] = 0;
        } else if (c == 13) {
            editing_ = false;
            // Enter (13) is what copies the text to the bound buffer; until then the owner sees
            // the old text.
            if (text_ && capacity_ > 0) std::snprintf(text_, capacity_, "%s", edit_);
            g_screen_ready = 1;
        } else if (c > 31 && c < 256) {
            // The typed text never outgrows the bound buffer either.
            const size_t limit = std::min<size_t>(MAX_LENGTH, capacity_ > 0 ? capacity_ - 1 : 0);
            // Room for the cursor is counted as well. A capacity of 8 allows 7 characters, leaving
            // one for the terminator, if MAX_LENGTH is not smaller.
            if (n + (had_cursor ? 1 : 0) < MAX_LENGTH && n < limit) {
                edit_[n++] = static_cast<char>(c);
                edit_[n] = 0;
            }
        }
        if (editing_ && had_cursor && std::strlen(edit_) < MAX_LENGTH) {
            std::strcat(edit_, "_");
            cursor_on_ = true;
        }
    }
    if (editing_) {
        render(edit_);
    } else {
        shown_valid_ = false;  // the bound text is shown again from the next update
        render(text_ ? text_ : "");
    }
    mark_dirty();
}

void label::set_dimmed(int on) {
    dimmed_ = on != 0;
    dim_valid_ = false;
    mark_dirty();
}

void label::draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) {
    if (!dimmed_) {
        widget::draw_rect(target, cx0, cy0, cx1, cy1);
        return;
    }
    if (!dim_valid_) {
        // Each channel at two thirds (the pixel value less 20 would tint
        // white text yellow, as it takes from blue alone).
        dim_ = pix;
        for (uint16_t& p : dim_)
            if (p) p = std::max<uint16_t>(blend_table[10][p], 1);
        dim_valid_ = true;
    }
    paint_pixels(target, cx0, cy0, cx1, cy1, dim_.data(), pix_w, pix_h, pix_w, (style & WS_OPAQUE) != 0);
}

// ---- help ------------------------------------------------------------------------------

help::help(int st, int hx, int hy, int width, int, const char* text, font* f) : width_(std::max(width, 1)), font_(f) {
    style = st;
    x = hx;
    y = hy;
    wrap(text);
    render();
}

help::~help() {
    for (size_t i = 0; i < lines_.size(); ++i) debug_log("Borra linea %d(%s)", static_cast<int>(i), lines_[i].text.c_str());
    debug_log("Borra Imagen");
    debug_log("~help END");
}

// Width of a line as drawn at letter spacing 1: characters without a glyph
// advance by the space width alone.
int help::line_width(const std::string& s) const {
    int w = 0;
    // One pixel of spacing is counted after every glyph, the last included: three glyphs 5 wide
    // measure 18.
    for (unsigned char c : s) w += font_->glyph_of(c) == 255 ? font_->space_width() : font_->glyph_width(font_->glyph_of(c)) + 1;
    return w;
}

// Splits the text into lines and gives each the spare pixels render() will spread over it. Full
// lines get what is missing to the panel width, at least 1; lines ended by "@" get 0. "ab@cd"
// gives "ab", an empty line and "cd".
void help::wrap(const char* text) {
    lines_.clear();
    if (!font_) return;
    const std::string t = text ? text : "";
    std::string cur;
    bool truncated = false;
    auto push = [&](std::string s, int spare) {
        // Lines past the limit are dropped, and one message at the end reports it.
        if (lines_.size() >= MAX_LINES) {
            truncated = true;
            return;
        }
        lines_.push_back({std::move(s), spare});
    };
    auto full_line = [&] {
        push(cur, std::max(width_ - line_width(cur), 1));
        cur.clear();
    };
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] == '@') {
            push(cur, 0);
            push("", 0);
            cur.clear();
            ++i;
            continue;
        }
        // A word: the blank before it, then up to the next blank or "@".
        size_t j = i;
        if (t[j] == ' ') ++j;
        while (j < t.size() && t[j] != ' ' && t[j] != '@') ++j;
        // The blank stays with the word after it: "uno dos" splits into "uno" and " dos", so the
        // fit test includes the gap.
        std::string word = t.substr(i, j - i);
        i = j;
        if (!cur.empty() && line_width(cur + word) <= width_) {
            cur += word;
            continue;
        }
        if (!cur.empty()) full_line();
        if (!word.empty() && word[0] == ' ') word.erase(0, 1);  // a line does not start with the blank
        // A word wider than the panel is cut where it no longer fits.
        while (word.size() > 1 && line_width(word) > width_) {
            // Starts at 1 so that each cut takes at least one character and the loop ends, even
            // when a single letter is wider than the panel.
            size_t fit = 1;
            while (fit < word.size() && line_width(word.substr(0, fit + 1)) <= width_) ++fit;
            cur = word.substr(0, fit);
            full_line();
            word.erase(0, fit);
        }
        cur = word;
    }
    if (!cur.empty())
        push(cur, 1);
    else if (!lines_.empty() && lines_.back().spare != 0)
        lines_.back().spare = 1;
    if (truncated) debug_log("help: texto de mas de %d lineas cortado", static_cast<int>(MAX_LINES));
}

void help::render() {
    const int gh = font_ ? font_->glyph_height() : 0;
    set_size(width_, gh * static_cast<int>(lines_.size()));
    if (!font_) return;
    pixmap pm{pix_w, pix_h, pix.data()};
    for (size_t i = 0; i < lines_.size(); ++i) {
        const line& l = lines_[i];
        int glyphs = 0;
        for (unsigned char c : l.text) glyphs += font_->glyph_of(c) != 255;
        // The spare pixels go to the gaps between the letters, the first
        // (spare mod gaps) one pixel more: the last letter ends at the same
        // column on every justified line.
        const int gaps = glyphs - 1;
        if (l.spare > 0 && gaps > 0) {
            // With 7 spare pixels and 3 gaps, the spacing is 3 and one gap gets the remaining
            // pixel: 3 + 2 + 2 = 7.
            font_->set_spacing(1 + l.spare / gaps);
            font_->set_extra_spacing(l.spare % gaps);
        } else {
            font_->set_spacing(1);
        }
        font_->draw(0, static_cast<int>(i) * gh, l.text.c_str(), pm);
    }
    // The font may serve other widgets, so the spacing goes back to 1.
    font_->set_spacing(1);
}

void help::set_text(const char* text) {
    // The old extent is kept for update(), which marks it along with the new one; otherwise a
    // shorter text would leave the end of the old one on the page.
    old_x1_ = x1;
    old_y1_ = y1;
    const int ox0 = x0, oy0 = y0;
    help_text[0] = 0;
    wrap(text);
    render();
    x0 = ox0;
    y0 = oy0;
    changed_ = true;
}

void help::log_lines() const {
    for (const line& l : lines_) debug_log("$$$Linea %s", l.text.c_str());
}

void help::update() {
    if (hovered()) give_help();
    if (changed_) {
        changed_ = false;
        GAddDirtyRect(x0, y0, old_x1_, old_y1_);
        mark_dirty();
    }
}


// ---- tooltip --------------------------------------------------------------------------

tooltip::tooltip() {
    pack base("manager\\base.dat");
    font_ = new font("fnt.bmp", &base, k_font_table_tooltip, 1);
    owns_font_ = true;
}

// A font passed in stays the caller's; only the one loaded above is deleted.
tooltip::tooltip(font* f) : font_(f) {}

tooltip::~tooltip() {
    if (owns_font_) delete font_;
}

void tooltip::set_text(const char* text) {
    // Set before the early return, because update() hides the box on a frame where no widget
    // offered help, even if the text is the same.
    hovered_ = true;
    if (!text || !font_ || text_ == text) return;
    // Has to come before the new size is stored, as the old box is erased by its old size.
    if (shown_ && drawn_) GAddDirtyRect(drawn_x_, drawn_y_, drawn_x_ + box_w_, drawn_y_ + box_h_);
    text_ = text;
    // Leaves 8 pixels beyond the text across and 4 down, which also hold the one-pixel frame: text
    // 100 wide gives a box of 108.
    box_w_ = std::min(font_->text_width(text) + 8, static_cast<int>(PAGE_WIDTH));
    box_h_ = font_->glyph_height() + 4;
    box_.assign(static_cast<size_t>(box_w_) * box_h_, 0);
    pixmap pm{static_cast<int16_t>(box_w_), static_cast<int16_t>(box_h_), box_.data()};
    font_->draw_aligned(text, pm, ANCHOR_CENTER);
    for (int c = 0; c < box_w_; ++c) box_[c] = box_[static_cast<size_t>(box_h_ - 1) * box_w_ + c] = 0xFFFF;
    for (int r = 0; r < box_h_; ++r) box_[static_cast<size_t>(r) * box_w_] = box_[static_cast<size_t>(r) * box_w_ + box_w_ - 1] = 0xFFFF;
}

void tooltip::update() {
    // Marks the box where it was last drawn, so the page under it is restored whether the box
    // moves, hides or is drawn again.
    if (shown_ && drawn_) GAddDirtyRect(drawn_x_, drawn_y_, drawn_x_ + box_w_, drawn_y_ + box_h_);
    const bool moved = g_mouse_x != last_mx_ || g_mouse_y != last_my_;
    last_mx_ = g_mouse_x;
    last_my_ = g_mouse_y;
    if (!hovered_) {
        shown_ = false;
        counter_ = 0;
        return;
    }
    if (moved || g_mouse_buttons || !g_screen_ready) {
        shown_ = false;
        counter_ = 0;
        return;
    }
    // The delay is counted in frames with the mouse still and no button down; a move or click
    // starts it over.
    ++counter_;
    if (counter_ >= DELAY_FRAMES) shown_ = true;
}

// Puts the box right of and below the mouse, and moves it to the other side where it would pass
// the limits. With the mouse at 600, 470, limits 639 and 479 and a box of 108 by 16, it goes from
// 616, 486 to 482, 462.
void tooltip::place(int& bx, int& by) const {
    bx = g_mouse_x + 16;
    by = g_mouse_y + box_h_;
    if (by + box_h_ > g_mouse_ymax + 1) by = g_mouse_y - box_h_ / 2;
    if (bx + box_w_ > g_mouse_xmax + 1) bx = g_mouse_x - box_w_ - 10;
    if (bx < g_mouse_xmin) bx = g_mouse_xmin + 5;
    if (by < g_mouse_ymin) by = g_mouse_ymin + box_h_ / 2;
}

void tooltip::draw(pixmap& target) {
    if (box_.empty() || !target.pixels) return;
    int bx = 0, by = 0;
    place(bx, by);
    // The place is remembered because the mouse may have moved by the time update() erases the
    // box.
    drawn_x_ = bx;
    drawn_y_ = by;
    drawn_ = true;
    // gloopmenu() has already repainted the list by now, so this entry does not bring the widgets
    // back over the box.
    GAddDirtyRect(bx, by, bx + box_w_, by + box_h_);
    for (int r = 0; r < box_h_; ++r) {
        const int ty = by + r;
        if (ty < 0 || ty >= target.height) continue;
        for (int c = 0; c < box_w_; ++c) {
            const int tx = bx + c;
            // Pixels are copied with no test for 0, so the box hides what is behind it; those off
            // the page are skipped one by one.
            if (tx >= 0 && tx < target.width)
                target.pixels[static_cast<size_t>(ty) * target.width + tx] = box_[static_cast<size_t>(r) * box_w_ + c];
        }
    }
}
