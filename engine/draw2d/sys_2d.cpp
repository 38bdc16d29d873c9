// The 2D overlays of sys: sprites, text items and the background bitmap
// drawn after the 3D scene, in 640 x 480 units scaled to the display, and
// the screenshots.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/render/renderer.h"
#include "engine/core/sys.h"
#include "platform/files.h"
#include "platform/le_bytes.h"

namespace {

// The anchor shifts: every flag present moves the point by the object's
// size, in the order of the flags. Halves round toward zero.
void anchor(int& x, int& y, int w, int h, int flags) {
    // The tests are not exclusive, so shifts add up: 0x08 with 0x20 centres like 0x40 alone, while
    // 0x08 with 0x40 moves x twice. With w = 101, 0x08 takes 50 from x.
    if (flags & 0x08) x -= w / 2;
    if (flags & 0x10) x -= w;
    if (flags & 0x20) y -= h / 2;
    if (flags & 0x40) { x -= w / 2; y -= h / 2; }
    if (flags & 0x80) { x -= w; y -= h / 2; }
    if (flags & 0x100) y -= h;
    if (flags & 0x200) { x -= w / 2; y -= h; }
    if (flags & 0x400) { x -= w; y -= h; }
}


}  // namespace

// ---------------------------------------------------------------- bitmaps

int sys::load_bmp(const char* file, pack* pk, uint16_t colour_key) {
    return rend ? rend->load_bmp(file, pk, colour_key) : -1;
}

// Sprites in use that refer to the bitmap go with it, hidden ones too, so none keeps the number of
// a released bitmap. The slots are cleared even without a renderer.
void sys::unload_bmp(int bitmap) {
    if (bitmap < 0 || bitmap >= renderer::MAX_BITMAPS) return;
    if (rend) rend->unload_bmp(bitmap);
    for (auto& s : sprites)
        if (s.state && s.bitmap == bitmap) s = sys_sprite{};
}

void sys::unload_all_bmp() {
    if (rend) rend->unload_all_bmp();
    remove_all_sprites();
}

// ---------------------------------------------------------------- sprites

int sys::add_sprite(int bitmap, int x, int y, int flags) {
    if (bitmap < 0 || bitmap >= renderer::MAX_BITMAPS) {
        debug_log("El bmp a añadir no ha sido cargado previamente");
        return -1;
    }
    plat::Surface* b = rend ? rend->bitmap(bitmap) : nullptr;
    if (!b) return -1;
    int slot = -1;
    // The loop stops at the first free slot, so the lowest one is reused. The slot number is the
    // handle the caller keeps, and it also sets the drawing order.
    for (int i = 0; i < MAX_SPRITES && slot < 0; ++i)
        if (sprites[i].state == 0) slot = i;
    if (slot < 0) {
        debug_log("No pudo mostrar mas bitmaps");
        return -1;
    }
    // The position is scaled to display pixels first, because the anchor uses the bitmap's size,
    // which is not scaled. At a scale of 1.5, x = 320 becomes 480, and a bitmap 100 wide with flag
    // 0x08 then starts at 430.
    int px = static_cast<int>(x * g_scale_x), py = static_cast<int>(y * g_scale_y);
    anchor(px, py, b->width(), b->height(), flags);
    sys_sprite& s = sprites[slot];
    // Bit 1 keeps the slot taken and bit 2 makes the sprite visible. Hiding clears only bit 2,
    // which leaves 1, so add_sprite does not hand the slot out again.
    s.state = 3;
    s.crop_right = s.crop_bottom = 0;
    s.x = static_cast<int16_t>(px);
    s.y = static_cast<int16_t>(py);
    s.bitmap = static_cast<int16_t>(bitmap);
    s.flags = static_cast<int16_t>(flags);
    return slot;
}

// Flags of -1 reuse the anchor stored by add_sprite; other flags serve for this move only and are
// not stored. A bad handle gives -1, but the handle comes back even when there is no bitmap and
// nothing moved.
int sys::move_sprite(int sprite, int x, int y, int flags) {
    if (sprite < 0 || sprite >= MAX_SPRITES) return -1;
    sys_sprite& s = sprites[sprite];
    plat::Surface* b = rend ? rend->bitmap(s.bitmap) : nullptr;
    if (!b) return sprite;  // left as it is
    int px = static_cast<int>(x * g_scale_x), py = static_cast<int>(y * g_scale_y);
    anchor(px, py, b->width(), b->height(), flags == -1 ? s.flags : flags);
    s.x = static_cast<int16_t>(px);
    s.y = static_cast<int16_t>(py);
    return sprite;
}

void sys::show_sprite(int sprite, int on) {
    if (sprite < 0 || sprite >= MAX_SPRITES) {
        debug_log("El handle del bmp al que se le va a cambiar el estado no es válido");
        return;
    }
    sys_sprite& s = sprites[sprite];
    if (s.bitmap < 0 || s.bitmap >= renderer::MAX_BITMAPS) return;
    if (!rend || !rend->bitmap(s.bitmap)) {
        debug_log("El bmp del hand al que se le cambia el status no está cargado");
        return;
    }
    if (on)
        s.state |= 2;
    else
        s.state &= ~2;
}

// Position, crop and flags stay as they were and the anchor is not worked out again. If the new
// bitmap has another size, a call to move_sprite is needed to place it by that size.
void sys::set_sprite_bmp(int sprite, int bitmap) {
    if (sprite < 0 || sprite >= MAX_SPRITES || bitmap < 0 || bitmap >= renderer::MAX_BITMAPS) return;
    if (!rend || !rend->bitmap(bitmap)) return;
    sprites[sprite].bitmap = static_cast<int16_t>(bitmap);
}

// The crops are counted in bitmap pixels and replace the earlier ones. With flags, the crop takes
// the place of the size in the anchor: 0x10 with a crop_right of 40 moves x from 200 to 160. The
// result is stored, so a further call with flags shifts the sprite again.
void sys::crop_sprite(int sprite, int crop_right, int crop_bottom, int flags) {
    if (sprite < 0 || sprite >= MAX_SPRITES) return;
    sys_sprite& s = sprites[sprite];
    s.crop_right = static_cast<int16_t>(crop_right);
    s.crop_bottom = static_cast<int16_t>(crop_bottom);
    if (flags) {
        int x = s.x, y = s.y;
        anchor(x, y, crop_right, crop_bottom, flags);
        s.x = static_cast<int16_t>(x);
        s.y = static_cast<int16_t>(y);
    }
}

void sys::remove_sprite(int sprite) {
    if (sprite < 0 || sprite >= MAX_SPRITES) return;
    debug_log("Se borra el bmp del slot: %d", sprite);
    sprites[sprite] = sys_sprite{};
}

void sys::remove_all_sprites() {
    for (auto& s : sprites) s = sys_sprite{};
}

// Sprites are drawn in slot order, so where two overlap the higher slot ends on top. Positions are
// already in display pixels and are not scaled here.
void sys::present_sprites() {
    if (!rend || !back) return;
    const int dw = back->width(), dh = back->height();
    for (const auto& s : sprites) {
        if (!(s.state & 2)) continue;
        plat::Surface* b = rend->bitmap(s.bitmap);
        if (!b) continue;
        plat::Rect r{0, 0, b->width() - s.crop_right, b->height() - s.crop_bottom};
        int x = s.x, y = s.y;
        // Clipping at the left and top skips source pixels instead of drawing at a negative
        // position: x = -10 with a 64 wide bitmap draws columns 10 to 63 at x = 0.
        if (x < 0) {
            r.left -= x;
            x = 0;
        }
        if (y < 0) {
            r.top -= y;
            y = 0;
        }
        // This must follow the left and top clipping, since it uses the corrected x and the
        // reduced width. On a 640 wide buffer, x = 600 leaves 40 columns of a 64 wide bitmap.
        if (x + r.width() > dw) r.right = r.left + (dw - x);
        if (y + r.height() > dh) r.bottom = r.top + (dh - y);
        // A sprite wholly off the screen ends with a width or height of zero or less and is
        // dropped here. So is one with a single row or column left.
        if (r.width() > 1 && r.height() > 1) back->blit(x, y, *b, r, true, rend->bitmap_keys[s.bitmap]);
    }
}

// ---------------------------------------------------------------- background

void sys::set_background(int bitmap) { background_bitmap = static_cast<int16_t>(bitmap); }
void sys::clear_background() { background_bitmap = -1; }

void sys::draw_background() {
    if (background_bitmap < 0 || !rend || !back) return;
    plat::Surface* b = rend->bitmap(background_bitmap);
    if (!b) return;
    // The whole bitmap when it fits, else as much as the back buffer holds.
    const int w = std::min(b->width(), back->width()), h = std::min(b->height(), back->height());
    back->blit(0, 0, *b, {0, 0, w, h});
}

// ---------------------------------------------------------------- fonts

int sys::load_font(const char* file, pack* pk, const char* table, int spacing) {
    return rend ? rend->load_font(file, pk, table, spacing) : -1;
}

int sys::load_font_unscaled(const char* file, pack* pk, const char* table, int spacing) {
    return rend ? rend->load_font_unscaled(file, pk, table, spacing) : -1;
}

void sys::unload_font(int font) {
    // -1 is what load_font returns without a renderer, so that result can be passed here
    // unchecked.
    if (font == -1 || !rend) return;
    rend->unload_font(font);
}

// ---------------------------------------------------------------- text items

int sys::add_text(int x, int y, const char* text, int font, int flags) {
    int slot = -1;
    for (int i = 0; i < MAX_TEXT_ITEMS && slot < 0; ++i)
        if (!text_items[i].used) slot = i;
    if (slot < 0) return -1;
    sys_text_item& t = text_items[slot];
    t.x = static_cast<int>(x * g_scale_x);
    t.y = static_cast<int>(y * g_scale_y);
    t.text = text;
    t.font = font;
    t.flags = flags;
    t.used = 1;
    // Measured once, now, in display pixels.
    const int w = rend ? rend->text_width(text, font) : 0;
    // Only these two flags move a text, and only sideways; the others are stored without effect on
    // the position. With t.x = 480 and a width of 90, 0x08 gives 435. The width is not measured
    // again if the renderer's font changes later.
    if (flags & 0x08) t.x -= w >> 1;
    if (flags & 0x10) t.x -= w;
    return slot;
}

void sys::remove_text(int item) {
    if (item < 0 || item >= MAX_TEXT_ITEMS) return;
    text_items[item] = sys_text_item{};
}

void sys::remove_all_texts() {
    for (auto& t : text_items) t = sys_text_item{};
}

void sys::present_text_items() {
    // Switching text off keeps the items, so they show again once it is back on.
    if (!text_enabled) return;
    if (!rend) return;
    rend->no_op();
    for (const auto& t : text_items)
        if (t.used) rend->draw_text(t.x, t.y, t.text, t.font);
    rend->no_op_2();
}

// ---------------------------------------------------------------- screenshots

void sys::present_screenshot() { save_screenshot(); }

void sys::save_screenshot() {
    // The request is cleared before anything can fail, so a failed capture is not tried again on
    // its own.
    screenshot_request = 0;
    std::unique_ptr<uint8_t[]> rgb = rend ? rend->capture_screen() : nullptr;
    if (!rgb || !back) {
        debug_log("No puedo capturar la pantalla.");
        return;
    }
    const int w = back->width(), h = back->height();
    char name[300];
    std::snprintf(name, sizeof name, "%s\\SHOOT%d.BMP", screenshot_dir, static_cast<int>(screenshot_count));
    // The number is used up before the file is written, so a failed write leaves a gap in the
    // names.
    ++screenshot_count;

    // Rows are padded to 4 bytes as the format requires (no padding at the
    // display widths the game uses).
    const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    const size_t image = row * h;
    // The headers take 14 + 40 = 54 bytes. The zero fill matters: header fields not written below,
    // such as the compression, and the row padding must be 0.
    std::vector<uint8_t> file(54 + image, 0);
    uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    plat::write_le32(p + 2, static_cast<uint32_t>(54 + image));
    plat::write_le32(p + 10, 54);
    plat::write_le32(p + 14, 40);
    plat::write_le32(p + 18, static_cast<uint32_t>(w));
    // A positive height tells readers that the rows run bottom-up, which is why the loop below
    // starts with the last captured row. The two must change together.
    plat::write_le32(p + 22, static_cast<uint32_t>(h));
    plat::write_le16(p + 26, 1);
    plat::write_le16(p + 28, 24);
    plat::write_le32(p + 34, static_cast<uint32_t>(image));
    plat::write_le32(p + 38, 4724);
    plat::write_le32(p + 42, 4724);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgb.get() + static_cast<size_t>(h - 1 - y) * w * 3;  // bottom row first
        uint8_t* dst = p + 54 + row * y;
        for (int x = 0; x < w; ++x) {
            // The capture holds red, green, blue; the file wants blue, green, red.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    if (!plat::write_file_atomic(name, file.data(), file.size())) debug_log("No puedo crear el fichero de capturar.");
}

// ---------------------------------------------------------------- forwards

void sys::grab_texture(const char* name, int left, int top, int right, int bottom) {
    if (rend) rend->grab_texture(name, left, top, right, bottom);
}

void sys::bmp_to_texture(const char* name, int x, int y, int width, int height, const char* bitmap) {
    if (rend) rend->bmp_to_texture(name, x, y, width, height, bitmap);
}

// Without a renderer the result is null and the three outputs are left untouched, so callers must
// test the pointer before reading them.
uint16_t* sys::lock_bmp(int bitmap, int* row_length, int* height, int* bits) {
    return rend ? rend->lock_bmp(bitmap, row_length, height, bits) : nullptr;
}

void sys::unlock_bmp(int bitmap) {
    if (rend) rend->unlock_bmp(bitmap);
}

void sys::blit_bmp(int destination, int source) {
    if (rend) rend->blit_bmp(destination, source);
}

void sys::say_2_txt(const char* texture, int x, int y, const char* text, int font) {
    if (rend) rend->say_2_txt(texture, x, y, text, font);
}

// Sprites need no call of their own, since unload_all_bmp removes them as well. The background
// number is reset so that it cannot pick up a bitmap loaded later under the same number.
void sys::release_2d() {
    unload_all_bmp();
    remove_all_texts();
    background_bitmap = -1;
}
