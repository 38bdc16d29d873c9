/*
 * Runs a modal dialog in software: a template's controls are laid out in pixels, input events
 * change focus, selection and press state, and the picture is painted from that state into a
 * 16-bit surface. Dialog::handle reports choices by calling the DialogProc synchronously; the proc
 * may end the dialog, which fixes the result and makes later events do nothing. run_dialog sends
 * Init first, then lets a window or run_headless feed the events. Hit tests and drawing share one
 * origin, the dialog's top-left corner. A picture painted by keep_dialog_picture outlives its
 * dialog in g_last_picture.
 */
#include "platform/dialog.h"

#include <algorithm>

#include "platform/dialog_font.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/input_scancodes.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace plat {
namespace {

// Colours of the classic grey dialog look.
constexpr uint32_t kFace = 0xC0C0C0, kLight = 0xFFFFFF, kLightEdge = 0xDFDFDF, kShadow = 0x808080,
                   kDark = 0x000000, kWindow = 0xFFFFFF, kText = 0x000000, kSelection = 0x000080,
                   kSelectionText = 0xFFFFFF;
constexpr int kFieldHeight = 20;  // a closed list's field
constexpr int kRowHeight = kDialogFontHeight;
constexpr int kDropButton = 16;
constexpr int kCheckSize = 13;
// Upper limit on visible rows, whatever the template allows; longer lists scroll through top_row.
constexpr int kMaxDroppedRows = 8;
constexpr uint8_t KEY_F4 = 62, KEY_HOME = 199, KEY_END = 207;

std::unique_ptr<Surface> g_last_picture;

// Drawing and measuring look glyphs up byte by byte, so text has to be one byte per character
// before it reaches them.
std::string to_cp1252(const std::string& utf8) {
    const std::vector<uint8_t> b = cp1252_from_utf8(utf8);
    return std::string(b.begin(), b.end());
}

// Kinds that Tab can reach and the mouse can hit; texts and pictures are passed over by both.
bool focusable(DialogControlKind k) {
    return k == DialogControlKind::DefaultButton || k == DialogControlKind::Button ||
           k == DialogControlKind::List || k == DialogControlKind::CheckBox;
}
bool is_button(DialogControlKind k) {
    return k == DialogControlKind::DefaultButton || k == DialogControlKind::Button;
}
// Right and bottom are exclusive, so a point on the border of two adjoining rectangles belongs to
// one of them.
bool inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Drawing into a clipped 16-bit picture.
class Painter {
public:
    explicit Painter(Surface& s) : s_(s) {}
    // Clips to the surface, so callers may pass coordinates outside it.
    void pixel(int x, int y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < s_.width() && y < s_.height()) s_.row(y)[x] = rgb_to_pixel(rgb, s_.format());
    }
    // The colour is converted once for the whole area. The loop bounds do the clipping, and an
    // empty or inverted rectangle draws nothing.
    void fill(const Rect& r, uint32_t rgb) {
        const uint16_t p = rgb_to_pixel(rgb, s_.format());
        for (int y = std::max(0, r.top); y < std::min(s_.height(), r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(s_.width(), r.right); ++x) s_.row(y)[x] = p;
    }
    void hline(int x0, int x1, int y, uint32_t rgb) { fill({x0, y, x1, y + 1}, rgb); }
    void vline(int x, int y0, int y1, uint32_t rgb) { fill({x, y0, x + 1, y1}, rgb); }
    // A two-pixel edge: outer top-left / bottom-right colours, then the inner pair.
    void edge(const Rect& r, uint32_t tl_out, uint32_t br_out, uint32_t tl_in, uint32_t br_in) {
        frame(r, tl_out, br_out);
        frame({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, tl_in, br_in);
    }
    // The top and left lines stop one pixel short and the other two run the full length, so the
    // top-right and bottom-left corners take the bottom-right colour.
    void frame(const Rect& r, uint32_t tl, uint32_t br) {
        hline(r.left, r.right - 1, r.top, tl);
        vline(r.left, r.top, r.bottom - 1, tl);
        hline(r.left, r.right, r.bottom - 1, br);
        vline(r.right - 1, r.top, r.bottom, br);
    }
    void dotted(const Rect& r) {
        for (int x = r.left; x < r.right; x += 2) {
            pixel(x, r.top, kDark);
            pixel(x, r.bottom - 1, kDark);
        }
        for (int y = r.top; y < r.bottom; y += 2) {
            pixel(r.left, y, kDark);
            pixel(r.right - 1, y, kDark);
        }
    }
    // Text (Windows-1252) with its left edge at x and its baseline at y,
    // blended over what the picture holds, clipped to `clip`.
    void text(int x, int baseline, const std::string& t, uint32_t rgb, const Rect& clip) {
        // x is the pen position. A character without a glyph is skipped with no advance, exactly
        // as text_width counts it; the two must agree or centred text shifts.
        for (char ch : t) {
            const DialogGlyph* g = dialog_glyph(static_cast<uint8_t>(ch));
            if (!g) continue;
            for (int gy = 0; gy < g->height; ++gy)
                for (int gx = 0; gx < g->width; ++gx) {
                    const char d = g->coverage[gy * g->width + gx];
                    // Coverage is one hex digit per pixel, 0 to 15: '7' gives 7 and 'c' gives 12.
                    const int a = d <= '9' ? d - '0' : d - 'a' + 10;
                    if (a == 0) continue;
                    const int px = x + g->left + gx, py = baseline - g->top + gy;
                    // The surface bounds are tested here as well as in pixel(), because the next
                    // line reads the row before pixel() can clip.
                    if (!inside(clip, px, py) || px >= s_.width() || py >= s_.height() || px < 0 || py < 0) continue;
                    const uint32_t under = pixel_rgb(s_.row(py)[px]);
                    pixel(px, py, blend(under, rgb, a));
                }
            x += g->advance;
        }
    }
    // Drawn unscaled. The index trusts p.rgb to hold width x height entries, which
    // Dialog::set_picture checks before storing a picture.
    void picture(int x, int y, const DialogPicture& p, const Rect& clip) {
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px)
                if (inside(clip, x + px, y + py)) pixel(x + px, y + py, p.rgb[static_cast<size_t>(py) * p.width + px]);
    }

private:
    // Widens each channel to 0..255 so that blending works on full-range values: 31 of 31 becomes
    // 255, 16 of 31 becomes 131.
    uint32_t pixel_rgb(uint16_t p) const {
        uint32_t r, g, b;
        if (s_.format() == PixelFormat::RGB565) {
            r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
        }
        r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | (b * 255 / 31);
    }
    // Mixes each channel with weight a of 15; a = 15 gives exactly the over colour. Adding 7
    // rounds to nearest: 192 under 0 with a = 8 is (192 * 7 + 7) / 15 = 90, where plain division
    // would give 89.
    static uint32_t blend(uint32_t under, uint32_t over, int a) {
        uint32_t out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            const int u = (under >> sh) & 0xFF, o = (over >> sh) & 0xFF;
            out |= static_cast<uint32_t>((u * (15 - a) + o * a + 7) / 15) << sh;
        }
        return out;
    }
    Surface& s_;
};

// Sum of the advances, used to centre labels and to size the focus rectangle of a check box.
int text_width(const std::string& t) {
    int w = 0;
    for (char ch : t)
        if (const DialogGlyph* g = dialog_glyph(static_cast<uint8_t>(ch))) w += g->advance;
    return w;
}

}  // namespace

// Horizontal units are quarters of the average character width, vertical ones eighths of the font
// height. The added half divisor rounds to nearest: with an average width of 6, say, 5 units are
// (30 + 2) / 4 = 8 pixels.
int dialog_units_to_px_x(int units) { return (units * kDialogFontAverage + 2) / 4; }
int dialog_units_to_px_y(int units) { return (units * kDialogFontHeight + 4) / 8; }

struct Dialog::Impl {
    struct Control {
        DialogControl def;
        Rect rect;                       // pixels
        std::string text;                // Windows-1252
        std::vector<std::string> items;  // Windows-1252, for lists
        // Runs parallel to items, so every change must touch both. It keeps the caller's text so
        // that list_text can return it unconverted.
        std::vector<std::string> items_utf8;
        // -1 or a valid index into items; draw uses it as an index without a further range check.
        int selection = -1;
        bool checked = false;
        DialogPicture picture;
    };

    DialogTemplate tpl;
    DialogProc proc;
    std::vector<Control> controls;
    int width = 0, height = 0;
    int focus = -1;      // index into controls
    int dropped = -1;    // the open list
    int hot = -1;        // its highlighted row
    int top_row = 0;     // its first visible row
    // Check boxes are held here too between press and release; lists are not, as they open on the
    // press.
    int pressed = -1;    // the button held down with the mouse
    // One flag serves the left and right key alike, so releasing either one clears it.
    bool shift = false, alt = false;
    bool ended = false;
    int result = 0;

    // The id -1 never matches, so controls that carry it cannot be addressed. Of several controls
    // with the same id the first is found. The pointer stays good because controls is filled in
    // the constructor and not resized later.
    Control* find(int id) {
        for (Control& c : controls)
            if (c.def.id == id && id != -1) return &c;
        return nullptr;
    }
    const Control* find(int id) const { return const_cast<Impl*>(this)->find(id); }

    // A list's template rectangle covers the field and the space for its dropped rows; the top
    // kFieldHeight pixels are the field.
    Rect field_rect(const Control& c) const {
        return {c.rect.left, c.rect.top, c.rect.right, c.rect.top + kFieldHeight};
    }
    // The smallest of the item count, the rows the template has room for, kMaxDroppedRows and what
    // fits in the dialog, but at least 1. With rows 13 pixels high, say, a rectangle of 100 leaves
    // (100 - 20 - 2) / 13 = 6 rows.
    int dropped_rows(const Control& c) const {
        const int by_template = std::max(1, (c.rect.height() - kFieldHeight - 2) / kRowHeight);
        int rows = std::min({static_cast<int>(c.items.size()), by_template, kMaxDroppedRows});
        rows = std::min(rows, std::max(1, (height - 2) / kRowHeight));
        return std::max(rows, 1);
    }
    // The dropped list: below the field, moved up when the dialog ends first.
    Rect drop_rect(const Control& c) const {
        // The extra 2 pixels are the frame's top and bottom lines.
        const int h = dropped_rows(c) * kRowHeight + 2;
        int top = c.rect.top + kFieldHeight;
        // In a dialog 200 high, a list of 80 starting at 150 would end at 230, so it moves up to
        // 120 and may cover its own field.
        if (top + h > height) top = std::max(0, height - h);
        return {c.rect.left, top, c.rect.right, top + h};
    }
    // Scrolls no further than needed. With 6 rows shown from row 0, moving to row 7 sets top_row
    // to 2, which shows rows 2 to 7.
    void keep_hot_visible() {
        if (dropped < 0) return;
        const int rows = dropped_rows(controls[static_cast<size_t>(dropped)]);
        if (hot < top_row) top_row = hot;
        if (hot >= top_row + rows) top_row = hot - rows + 1;
        top_row = std::max(0, top_row);
    }
    void open_list(int index) {
        Control& c = controls[static_cast<size_t>(index)];
        // An empty list does not open, so an open one starts with a row to highlight.
        if (c.items.empty()) return;
        dropped = index;
        // Starts on the current selection, or on the first row when nothing is selected.
        hot = std::max(0, c.selection);
        top_row = 0;
        keep_hot_visible();
    }
    // hot and top_row keep their old values; open_list sets both again.
    void close_list() { dropped = -1; }

    // Steps by 1 or -1 around the ring of controls to the next focusable one. After n tries it is
    // back where it began, so a lone focusable control keeps the focus, and with none the focus is
    // unchanged.
    void move_focus(int step) {
        const int n = static_cast<int>(controls.size());
        if (n == 0) return;
        int i = focus;
        for (int k = 0; k < n; ++k) {
            // Without a focus the start value is chosen so that a forward step lands on control 0
            // and a backward step on the last. Adding n keeps the left side of % from going
            // negative.
            i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + n) % n;
            if (focusable(controls[static_cast<size_t>(i)].def.kind)) {
                focus = i;
                return;
            }
        }
    }
};

// Copies the template and builds the pixel layout. The proc is not called yet; run_dialog sends
// Init once the object is complete.
Dialog::Dialog(const DialogTemplate& t, DialogProc proc) : impl_(std::make_unique<Impl>()) {
    impl_->tpl = t;
    impl_->proc = std::move(proc);
    impl_->width = dialog_units_to_px_x(t.width);
    impl_->height = dialog_units_to_px_y(t.height);
    for (const DialogControl& d : t.controls) {
        Impl::Control c;
        c.def = d;
        // The right and bottom edges are converted from d.x + d.w and d.y + d.h, not from a
        // rounded size, so controls that touch in the template also touch in pixels. With an
        // average width of 6, say, x = 5 and w = 5 give 8 to 15, while adding a rounded width of 8
        // would end at 16.
        c.rect = {dialog_units_to_px_x(d.x), dialog_units_to_px_y(d.y), dialog_units_to_px_x(d.x + d.w),
                  dialog_units_to_px_y(d.y + d.h)};
        c.text = to_cp1252(d.text);
        impl_->controls.push_back(std::move(c));
    }
    // The first control that takes the focus has it.
    impl_->move_focus(1);
}

Dialog::~Dialog() = default;

void Dialog::list_clear(int id) {
    if (Impl::Control* c = impl_->find(id)) {
        c->items.clear();
        c->items_utf8.clear();
        // The old index would point past the emptied items when the field is drawn.
        c->selection = -1;
    }
}

// Returns the new row's index, or -1 when the id is unknown or not a list. The selection is left
// alone.
int Dialog::list_add(int id, const std::string& text) {
    Impl::Control* c = impl_->find(id);
    if (!c || c->def.kind != DialogControlKind::List) return -1;
    c->items.push_back(to_cp1252(text));
    c->items_utf8.push_back(text);
    return static_cast<int>(c->items.size()) - 1;
}

int Dialog::list_count(int id) const {
    const Impl::Control* c = impl_->find(id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

// An index out of range clears the selection. No Command is sent, so a proc can call this without
// being called back.
void Dialog::list_select(int id, int index) {
    if (Impl::Control* c = impl_->find(id))
        c->selection = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
}

int Dialog::list_selection(int id) const {
    const Impl::Control* c = impl_->find(id);
    return c ? c->selection : -1;
}

std::string Dialog::list_text(int id, int index) const {
    const Impl::Control* c = impl_->find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->items_utf8.size())) return "";
    return c->items_utf8[static_cast<size_t>(index)];
}

// Sets the mark without sending Command, unlike a click or Space.
void Dialog::set_checked(int id, bool on) {
    if (Impl::Control* c = impl_->find(id)) c->checked = on;
}

bool Dialog::checked(int id) const {
    const Impl::Control* c = impl_->find(id);
    return c && c->checked;
}

void Dialog::set_picture(int id, DialogPicture picture) {
    Impl::Control* c = impl_->find(id);
    if (!c) return;
    // Negative sizes are tested first because the casts would wrap them: -1 x -1 multiplies to 1
    // as size_t and would match a picture of one pixel.
    if (picture.width < 0 || picture.height < 0 ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        log("dialog: picture of control %d refused (size does not match)", id);
        return;
    }
    c->picture = std::move(picture);
}

// Draw reads the Windows-1252 copy, so it is renewed together with the definition's text.
void Dialog::set_text(int id, const std::string& text) {
    if (Impl::Control* c = impl_->find(id)) {
        c->def.text = text;
        c->text = to_cp1252(text);
    }
}

// The first result stands and later calls are ignored. This sets the flag only; the loop that
// feeds events has to look at ended() and stop.
void Dialog::end(int result) {
    if (impl_->ended) return;
    impl_->ended = true;
    impl_->result = result;
}

// Destroy is sent while the dialog still counts as open, so the proc can read its controls. If the
// proc calls end() there, its result is kept and the end(0) after it does nothing.
void Dialog::destroy() {
    if (impl_->ended) return;
    send(DialogMessage::Destroy, 0);
    end(0);
}

bool Dialog::ended() const { return impl_->ended; }
int Dialog::result() const { return impl_->result; }
int Dialog::width_px() const { return impl_->width; }
int Dialog::height_px() const { return impl_->height; }
const DialogTemplate& Dialog::dialog_template() const { return impl_->tpl; }

// Runs the proc before returning. It may alter controls or end the dialog, so callers check
// ended() again before going on.
void Dialog::send(DialogMessage message, int id) {
    if (impl_->proc) impl_->proc(*this, message, id);
}

Rect Dialog::control_rect(int id) const {
    const Impl::Control* c = impl_->find(id);
    return c ? c->rect : Rect{};
}

// Sends the Command of the first default button without moving the focus or showing it pressed. A
// template without one sends id 1.
void Dialog::press_default() {
    for (const Impl::Control& c : impl_->controls)
        if (c.def.kind == DialogControlKind::DefaultButton) {
            send(DialogMessage::Command, c.def.id);
            return;
        }
    send(DialogMessage::Command, 1);
}

void Dialog::handle(const Event& e) {
    Impl& m = *impl_;
    if (m.ended) return;
    // Turns a control's index into the id the proc knows; a negative index sends nothing.
    auto command = [&](int index) {
        if (index >= 0) send(DialogMessage::Command, m.controls[static_cast<size_t>(index)].def.id);
    };
    // Both arguments are copies, which matters because close_list resets m.dropped. The list is
    // closed before the proc runs. A row out of range just closes it; a valid row sends Command
    // even when it was already selected.
    auto pick = [&](int index, int row) {
        Impl::Control& c = m.controls[static_cast<size_t>(index)];
        m.close_list();
        if (row < 0 || row >= static_cast<int>(c.items.size())) return;
        c.selection = row;
        command(index);
    };
    // The release of the mouse ends here too. A check box flips before its Command, so the proc
    // reads the new state from checked(); a list does nothing.
    auto activate = [&](int index) {  // Space or Enter on the focused control
        Impl::Control& c = m.controls[static_cast<size_t>(index)];
        if (c.def.kind == DialogControlKind::CheckBox) {
            c.checked = !c.checked;
            command(index);
        } else if (is_button(c.def.kind)) {
            command(index);
        }
    };

    switch (e.type) {
    case EventType::Quit:
        // Closing the window is cancel; a dialog that ignores cancel goes all the same.
        m.close_list();
        send(DialogMessage::Command, 2);
        // Does nothing when the proc already ended the dialog on Command 2, so that result is
        // kept.
        destroy();
        break;
    case EventType::KeyUp:
        if (e.code == KEY_LSHIFT || e.code == KEY_RSHIFT) m.shift = false;
        if (e.code == KEY_LALT || e.code == KEY_RALT) m.alt = false;
        break;
    case EventType::KeyDown: {
        const int code = e.code;
        // Modifiers are noted before the open list takes the keys, so that Alt+Down also works
        // while it is open.
        if (code == KEY_LSHIFT || code == KEY_RSHIFT) {
            m.shift = true;
            break;
        }
        if (code == KEY_LALT || code == KEY_RALT) {
            m.alt = true;
            break;
        }
        // An open list takes every other key: Escape and Tab close it instead of cancelling the
        // dialog or moving the focus. The arrows move just the highlight; the selection changes,
        // and the proc hears of it, when a row is picked.
        if (m.dropped >= 0) {
            Impl::Control& c = m.controls[static_cast<size_t>(m.dropped)];
            const int last = static_cast<int>(c.items.size()) - 1;
            if (code == KEY_UP) m.hot = std::max(0, m.hot - 1);
            else if (code == KEY_DOWN && !m.alt) m.hot = std::min(last, m.hot + 1);
            else if (code == KEY_HOME) m.hot = 0;
            else if (code == KEY_END) m.hot = last;
            else if (code == KEY_ENTER || code == KEY_KP_ENTER || code == KEY_F4 || (code == KEY_DOWN && m.alt))
                pick(m.dropped, m.hot);
            else if (code == KEY_ESCAPE || code == KEY_TAB) m.close_list();
            // Returns at once if the key closed the list.
            m.keep_hot_visible();
            break;
        }
        const Impl::Control* f = m.focus >= 0 ? &m.controls[static_cast<size_t>(m.focus)] : nullptr;
        if (code == KEY_TAB) {
            m.move_focus(m.shift ? -1 : 1);
        } else if (code == KEY_ESCAPE) {
            send(DialogMessage::Command, 2);
        } else if (code == KEY_ENTER || code == KEY_KP_ENTER) {
            // Enter presses the focused button; from any other control it presses the default one.
            if (f && is_button(f->def.kind)) command(m.focus);
            else press_default();
        } else if (code == KEY_SPACE) {
            if (f) activate(m.focus);
        } else if (f && f->def.kind == DialogControlKind::List) {
            // On a closed list the keys change the selection directly, with a Command for each
            // change.
            Impl::Control& c = m.controls[static_cast<size_t>(m.focus)];
            const int last = static_cast<int>(c.items.size()) - 1;
            int sel = c.selection;
            if (code == KEY_F4 || (code == KEY_DOWN && m.alt)) {
                m.open_list(m.focus);
                break;
            }
            // From no selection (-1) both directions land on row 0: up by max(0, -2), down by
            // min(last, 0).
            if (code == KEY_UP || code == KEY_LEFT) sel = std::max(0, sel - 1);
            else if (code == KEY_DOWN || code == KEY_RIGHT) sel = std::min(last, sel + 1);
            else if (code == KEY_HOME) sel = 0;
            else if (code == KEY_END) sel = last;
            // last is -1 for an empty list, where Up or Home would otherwise select a missing row
            // 0. At either end of the list sel stays the same and no Command is sent.
            if (last >= 0 && sel != c.selection) {
                c.selection = sel;
                command(m.focus);
            }
        } else if (code == KEY_UP || code == KEY_LEFT) {
            m.move_focus(-1);
        } else if (code == KEY_DOWN || code == KEY_RIGHT) {
            m.move_focus(1);
        }
        break;
    }
    case EventType::MouseMotion:
        if (m.dropped >= 0) {
            const Impl::Control& c = m.controls[static_cast<size_t>(m.dropped)];
            const Rect r = m.drop_rect(c);
            if (inside(r, e.x, e.y)) {
                // Subtracting 1 skips the frame line. With rows 13 pixels high and top_row 2, say,
                // a pointer 30 below the top is on row 2 + 29 / 13 = 4.
                const int row = m.top_row + (e.y - r.top - 1) / kRowHeight;
                if (row >= 0 && row < static_cast<int>(c.items.size())) m.hot = row;
            }
        }
        break;
    case EventType::MouseDown: {
        if (e.code != 0) break;
        // A press while a list is open goes no further than that list: it picks a row or closes
        // the list, and a control under the pointer is neither focused nor pressed. A press on the
        // field therefore closes the list without opening it again.
        if (m.dropped >= 0) {
            const Impl::Control& c = m.controls[static_cast<size_t>(m.dropped)];
            const Rect r = m.drop_rect(c);
            if (inside(r, e.x, e.y)) {
                pick(m.dropped, m.top_row + (e.y - r.top - 1) / kRowHeight);
            } else {
                const bool on_field = inside(m.field_rect(c), e.x, e.y);
                m.close_list();
                if (!on_field) break;  // the click only closes the list
            }
            break;
        }
        // Searches from last to first because draw paints in ascending order: where controls
        // overlap, the one on top gets the press.
        for (int i = static_cast<int>(m.controls.size()) - 1; i >= 0; --i) {
            const Impl::Control& c = m.controls[static_cast<size_t>(i)];
            if (!focusable(c.def.kind)) continue;
            // The space reserved for the dropped rows must not react while the list is closed.
            const Rect r = c.def.kind == DialogControlKind::List ? m.field_rect(c) : c.rect;
            if (!inside(r, e.x, e.y)) continue;
            m.focus = i;
            if (c.def.kind == DialogControlKind::List) m.open_list(i);
            else m.pressed = i;
            break;
        }
        break;
    }
    case EventType::MouseUp: {
        if (e.code != 0 || m.pressed < 0) break;
        const int i = m.pressed;
        // Cleared before the proc can run. Letting go outside the control cancels the press; the
        // focus it took on the press stays.
        m.pressed = -1;
        if (inside(m.controls[static_cast<size_t>(i)].rect, e.x, e.y)) activate(i);
        break;
    }
    default:
        break;
    }
}

void Dialog::draw(Surface& target) const {
    const Impl& m = *impl_;
    Painter p(target);
    const Rect all{0, 0, m.width, m.height};
    p.fill(all, kFace);
    if (!m.tpl.caption) p.edge(all, kLightEdge, kDark, kLight, kShadow);

    // Centres the font's line height and steps down by the ascent. In a field 20 high with a font
    // of height 13 and ascent 11, say, the baseline is at 3 + 11 = 14 from the top.
    auto centred_baseline = [](const Rect& r) { return r.top + (r.height() - kDialogFontHeight) / 2 + kDialogFontAscent; };
    for (size_t i = 0; i < m.controls.size(); ++i) {
        const Impl::Control& c = m.controls[i];
        const Rect& r = c.rect;
        const bool focused = static_cast<int>(i) == m.focus;
        switch (c.def.kind) {
        case DialogControlKind::Text:
            p.text(r.left, r.top + kDialogFontAscent, c.text, kText, all);
            break;
        case DialogControlKind::CentredText:
            p.text(r.left + (r.width() - text_width(c.text)) / 2, r.top + kDialogFontAscent, c.text, kText, all);
            break;
        case DialogControlKind::Picture:
            p.picture(r.left, r.top, c.picture, all);
            break;
        case DialogControlKind::DefaultButton:
        case DialogControlKind::Button: {
            Rect b = r;
            const bool down = static_cast<int>(i) == m.pressed;
            // The default button (or the focused one) wears a dark frame.
            const bool framed = focused || (c.def.kind == DialogControlKind::DefaultButton &&
                                            (m.focus < 0 || !is_button(m.controls[static_cast<size_t>(m.focus)].def.kind)));
            p.fill(b, kFace);
            // The frame marks the button that Enter would press, so the default button loses it
            // while another button has the focus, matching the Enter case in handle.
            if (framed) {
                p.frame(b, kDark, kDark);
                b = {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
            }
            if (down) p.frame(b, kShadow, kShadow);
            else p.edge(b, kLight, kDark, kLightEdge, kShadow);
            // A pressed label moves one pixel right and down with the button's sunken look.
            const int off = down ? 1 : 0;
            p.text(b.left + (b.width() - text_width(c.text)) / 2 + off, centred_baseline(b) + off, c.text, kText, b);
            if (focused) p.dotted({b.left + 3, b.top + 3, b.right - 3, b.bottom - 3});
            break;
        }
        case DialogControlKind::CheckBox: {
            const int top = r.top + (r.height() - kCheckSize) / 2;
            const Rect box{r.left, top, r.left + kCheckSize, top + kCheckSize};
            p.fill(box, kWindow);
            p.edge(box, kShadow, kLight, kDark, kLightEdge);
            if (c.checked) {
                // The 7 x 7 mark sits 3 pixels in from each side of the box: 3 + 7 + 3 = 13, which
                // clears the two-pixel edge.
                static const char* const mark[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 7; ++x)
                        if (mark[y][x] == '#') p.pixel(box.left + 3 + x, box.top + 3 + y, kText);
            }
            const int tx = r.left + kCheckSize + 4;
            p.text(tx, centred_baseline(r), c.text, kText, all);
            if (focused)
                p.dotted({tx - 2, centred_baseline(r) - kDialogFontAscent - 1, tx + text_width(c.text) + 2,
                          centred_baseline(r) - kDialogFontAscent + kDialogFontHeight + 1});
            break;
        }
        case DialogControlKind::List: {
            const Rect f = m.field_rect(c);
            p.fill(f, kWindow);
            p.edge(f, kShadow, kLight, kDark, kLightEdge);
            const Rect b{f.right - 2 - kDropButton, f.top + 2, f.right - 2, f.bottom - 2};
            p.fill(b, kFace);
            p.edge(b, kLightEdge, kDark, kLight, kShadow);
            const int ax = b.left + (b.width() - 7) / 2, ay = b.top + (b.height() - 4) / 2;
            // The arrow's lines are 7, 5, 3 and 1 pixels wide, each starting one pixel further
            // right.
            for (int k = 0; k < 4; ++k) p.hline(ax + k, ax + 7 - k, ay + k, kText);
            const Rect text_area{f.left + 3, f.top + 3, b.left - 1, f.bottom - 3};
            if (c.selection >= 0) {
                // While this list is open the highlight belongs to its hot row, so the field goes
                // back to plain colours.
                const bool lit = focused && static_cast<int>(i) != m.dropped;
                if (lit) p.fill(text_area, kSelection);
                p.text(text_area.left + 1, centred_baseline(f), c.items[static_cast<size_t>(c.selection)],
                       lit ? kSelectionText : kText, text_area);
            }
            if (focused && c.selection < 0) p.dotted(text_area);
            break;
        }
        }
    }

    // The dropped list lies over everything else.
    if (m.dropped >= 0) {
        const Impl::Control& c = m.controls[static_cast<size_t>(m.dropped)];
        const Rect r = m.drop_rect(c);
        p.fill(r, kWindow);
        p.frame(r, kDark, kDark);
        const int rows = m.dropped_rows(c);
        for (int k = 0; k < rows; ++k) {
            const int row = m.top_row + k;
            // dropped_rows is at least 1 even without items, so the row has to be checked before
            // it is used as an index.
            if (row >= static_cast<int>(c.items.size())) break;
            const Rect line{r.left + 1, r.top + 1 + k * kRowHeight, r.right - 1, r.top + 1 + (k + 1) * kRowHeight};
            const bool lit = row == m.hot;
            if (lit) p.fill(line, kSelection);
            p.text(line.left + 2, line.top + kDialogFontAscent, c.items[static_cast<size_t>(row)],
                   lit ? kSelectionText : kText, line);
        }
    }
}

// Reuses the surface while the size stays the same; draw fills the whole dialog area first, so
// nothing of an earlier picture shows through.
void keep_dialog_picture(const Dialog& d) {
    if (!g_last_picture || g_last_picture->width() != d.width_px() || g_last_picture->height() != d.height_px())
        g_last_picture = std::make_unique<Surface>(d.width_px(), d.height_px(), PixelFormat::RGB565);
    d.draw(*g_last_picture);
}

// Null until a picture has been kept. The surface remains owned here, and the pointer dies when a
// dialog of another size is kept.
const Surface* last_dialog_picture() { return g_last_picture.get(); }

namespace {

// Headless or scripted: the script's events of frame 0 answer the dialog; the mouse
// starts at the dialog's top-left corner and moves by the events' dx, dy.
int run_headless(Dialog& d) {
    // Taken before the first event, so there is a picture even when no event comes.
    keep_dialog_picture(d);
    set_next_frame_number(0);
    int cx = 0, cy = 0;
    // The budget ends the loop if events keep coming and none of them ends the dialog.
    for (int budget = 100000; !d.ended() && budget > 0; --budget) {
        Event e;
        if (!poll_event(e)) break;
        if (e.type == EventType::MouseMotion) {
            // The inner max keeps the upper bound from falling below 0 for a dialog of zero size,
            // since std::clamp needs its bounds in order.
            cx = std::clamp(cx + e.dx, 0, std::max(0, d.width_px() - 1));
            cy = std::clamp(cy + e.dy, 0, std::max(0, d.height_px() - 1));
        }
        // Every event gets the tracked position, so a button press lands where the motions before
        // it have led.
        e.x = cx;
        e.y = cy;
        d.handle(e);
        // Skipped once the dialog has ended, so the kept picture shows it as it was before the
        // closing event.
        if (!d.ended()) keep_dialog_picture(d);
    }
    // With no more events the default button answers. If the proc does not end the dialog on that,
    // it ends with 0 and no Destroy message.
    if (!d.ended()) d.press_default();
    if (!d.ended()) d.end(0);
    return d.result();
}

}  // namespace

int run_dialog(const DialogTemplate& t, const DialogProc& proc) {
    Dialog d(t, proc);
    d.send(DialogMessage::Init, 0);
    // The proc may end the dialog during Init; then no window opens and no picture is kept.
    if (d.ended()) return d.result();
    // A scripted run (--script or --frames) is answered by its script, window or not.
    const bool scripted = !options().script.empty() || options().frames >= 0;
    // Without a display a window would wait unseen for ever: answered as headless.
    if (!headless() && !scripted && display_present() && run_dialog_window(d)) return d.result();
    // Also reached when run_dialog_window returns false. The same Dialog carries on, so Init is
    // not sent a second time.
    return run_headless(d);
}

}  // namespace plat
