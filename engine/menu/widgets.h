// The menu widgets: rectangles of the page with a pixmap of their own.
// Each frame the window calls every widget's update; a widget that changed
// marks its rectangle dirty, and the window then asks every widget to paint
// itself clipped to each dirty rectangle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw2d/pixmap.h"
#include "engine/files/image.h"

class pack;
class font;

// Style bits.
enum : int32_t {
    WS_DRAW_ONLY_SET = 0x01,  // gauge: drawn only when set; button: nothing for a state without image
    WS_OPAQUE = 0x02,         // zero pixels are painted too
    WS_NO_MOUSE = 0x04,       // button, bar: the mouse is ignored
    WS_EDITABLE = 0x10,       // label
};

// Widget states of buttons and labels.
enum : int32_t { ST_NORMAL = 0, ST_HOVER = 1, ST_PRESSED = 2, ST_SELECTED = 3 };

class widget {
public:
    widget() = default;
    virtual ~widget();  // leaves the page window's list when still in it
    widget(const widget&) = delete;
    widget& operator=(const widget&) = delete;

    virtual void draw(pixmap& target);
    virtual void update();
    virtual void draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1);

    void set_help(const char* text);
    int get_state() const { return state; }
    int get_prev_state() const { return prev_state; }
    void mark_dirty() const;

    int32_t x = 0, y = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    widget* prev = nullptr;
    widget* next = nullptr;
    char help_text[64] = "";
    int32_t active = 1;
    int32_t style = 0;

protected:
    bool hovered() const;
    void give_help() const;  // the help text to the tooltip
    // Copies the part of (w x h pixels at x, y) that lies in the widget's
    // rectangle, the clip and the first `columns` columns into the target.
    void paint_pixels(pixmap& target, int cx0, int cy0, int cx1, int cy1, const uint16_t* px, int w, int h,
                      int columns, bool opaque) const;
    void set_size(int w, int h);  // rectangle at (x, y), pixmap zeroed
    int32_t state = ST_NORMAL;
    int32_t prev_state = ST_NORMAL;
    int16_t pix_w = 0, pix_h = 0;
    std::vector<uint16_t> pix;
};

// A two-sided percentage gauge.
class gauge : public widget {
public:
    gauge(int style, int x, int y, int width, int height);
    void set_values(int left, int right);
    void set_colors(uint32_t left_rgb, uint32_t right_rgb);
    void update() override;
    void draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) override;
    int left_value() const { return left_; }
    int right_value() const { return right_; }

private:
    int left_ = 25, right_ = 25;
    int drawn_left_ = -1, drawn_right_ = -1;
    uint16_t left_px_, right_px_;
};

// A slider showing the first part of an image.
class bar : public widget {
public:
    bar(int style, int x, int y, const char* image_file, pack* archive);
    void set_value(int percent);
    int value() const { return value_; }
    void update() override;
    void draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) override;

private:
    int value_ = 100, drawn_ = -1;
};

class button : public widget {
public:
    enum : int { MAX_FRAMES = 10 };
    button(int style, int x, int y, int state_index, const char* image_file, pack* archive);
    ~button() override;

    void draw(pixmap& target) override;  // the whole page, clipped to the image
    void update() override;
    void draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) override;

    void set_rect(int rx0, int ry0, int rx1, int ry1);
    void set_state(int n);
    void share_image(int n, int m);
    void make_outline(int n);
    void set_margins(int ignored, int mx, int my);
    void move_later(int nx, int ny);
    void move(int nx, int ny);
    void set_toggle(int32_t* flag);  // null: toggle mode off
    int add_frame(const char* image_file, pack* archive);  // 1 added, 0 when the 10 are used
    void show_frame(int n);

    bool is_hovered() const { return hover_; }
    int frame_count() const { return frame_count_; }
    const image16* image(int n) const { return n >= 0 && n < 4 ? images_[n] : nullptr; }

private:
    image16* load(const char* file, pack* archive);
    const image16* chosen_image() const;
    image16* images_[4] = {};
    std::vector<image_ptr> owned_;
    image16* frames_[MAX_FRAMES] = {};
    int frame_count_ = 0;
    int mx_ = 0, my_ = 0;
    bool pending_ = false;
    int pend_x_ = 0, pend_y_ = 0;
    bool redraw_ = false;
    bool hover_ = false;
    bool toggle_ = false;
    int32_t* target_ = nullptr;
    std::vector<uint8_t> outline_;  // mask of the outline image's size; empty = none
    int outline_w_ = 0, outline_h_ = 0;
};

class label : public widget {
public:
    enum : int { MAX_LENGTH = 31, BLINK_MS = 500, REPEAT_MS = 200 };
    // The label shows the bound text; `capacity` is the size of its buffer
    // in bytes (an edit never writes more). colour 0xRRGGBB, or -1 for the
    // font's own colours.
    label(int style, int x, int y, int width, int height, char* text, size_t capacity, font* f, int anchor,
          int32_t colour);
    // A text buffer of the caller's: its size is the capacity.
    template <size_t N>
    label(int style, int x, int y, int width, int height, char (&text)[N], font* f, int anchor, int32_t colour)
        : label(style, x, y, width, height, text, N, f, anchor, colour) {}
    // A fixed text: shown, never written (an edit of it changes nothing).
    label(int style, int x, int y, int width, int height, const char* text, font* f, int anchor, int32_t colour)
        : label(style, x, y, width, height, const_cast<char*>(text), 0, f, anchor, colour) {}
    void set_dimmed(int on);
    void start_edit();
    bool editing() const { return editing_; }
    const char* edit_buffer() const { return edit_; }
    void update() override;
    void draw_rect(pixmap& target, int cx0, int cy0, int cx1, int cy1) override;

private:
    void render(const char* text);
    void remove_cursor();
    char* text_;
    size_t capacity_;
    std::string shown_;
    bool shown_valid_ = false;
    char edit_[MAX_LENGTH + 1] = "";
    font* font_;
    int anchor_;
    int32_t colour_;
    bool dimmed_ = false;
    std::vector<uint16_t> dim_;  // the pixmap as painted dimmed
    bool dim_valid_ = false;
    bool editing_ = false;
    int blink_ = 0;
    bool cursor_on_ = false;
    int last_key_ = -1;
    int repeat_ = 100;
};

// A justified text panel.
class help : public widget {
public:
    enum : int { MAX_LINES = 256 };
    help(int style, int x, int y, int width, int ignored, const char* text, font* f);
    ~help() override;
    void set_text(const char* text);
    void log_lines() const;
    void update() override;

    struct line {
        std::string text;
        int spare = 0;  // 0 = not justified
    };
    const std::vector<line>& lines() const { return lines_; }

private:
    void wrap(const char* text);
    void render();
    int line_width(const std::string& s) const;
    int width_;
    font* font_;
    std::vector<line> lines_;
    bool changed_ = false;
    int old_x1_ = 0, old_y1_ = 0;
};

class tooltip {
public:
    tooltip();  // loads "fnt.bmp" of "manager\base.dat"
    explicit tooltip(font* f);  // a font of the caller's (not owned)
    ~tooltip();
    tooltip(const tooltip&) = delete;
    tooltip& operator=(const tooltip&) = delete;

    void set_text(const char* text);
    void clear() { hovered_ = false; }
    void update();
    void draw(pixmap& target);  // over the whole page, opaque

    bool shown() const { return shown_; }
    int counter() const { return counter_; }
    const std::string& text() const { return text_; }
    // Where the box goes for the current cursor position and bounds.
    void place(int& bx, int& by) const;
    int box_width() const { return box_w_; }
    int box_height() const { return box_h_; }
    enum : int { DELAY_FRAMES = 30 };

private:
    font* font_ = nullptr;
    bool owns_font_ = false;
    bool hovered_ = false;
    bool shown_ = false;
    int counter_ = 0;
    std::string text_;
    int box_w_ = 0, box_h_ = 0;
    std::vector<uint16_t> box_;
    int last_mx_ = -1, last_my_ = -1;
    int drawn_x_ = 0, drawn_y_ = 0;
    bool drawn_ = false;
};

// The display's pixel for 0xRRGGBB (5-6-5, or 5-5-5 on a 15-bit display).
uint16_t menu_pixel(uint32_t rgb);
// An image's non-zero pixels in 5-5-5 on a 15-bit display (0 stays 0, a
// pixel that would become 0 becomes 1).
void menu_convert_image(image16* img);
