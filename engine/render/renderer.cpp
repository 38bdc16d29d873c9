/*
 * Turns transformed faces into device draws, keeps the table of named, reference-counted textures
 * they use, and sets the device's render states. A frame runs begin_scene, add_face for its faces,
 * then end_scene. Opaque faces gather in one vertex buffer that is drawn when the texture changes,
 * a state setter needs it or it fills up; colour-keyed and translucent faces wait in four batches
 * until end_scene, which draws them after the opaque ones. Textures are found by an upper-cased
 * key name, and the handle given back joins the slot number in the low byte to flags above it,
 * which add_face reads to choose a path.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "engine/core/debug_log.h"
#include "engine/files/image.h"
#include "engine/files/pack.h"

using plat::Blend;
using plat::Primitive;
using plat::RS;
using plat::TexFormat;
using plat::TLVertex;

namespace {

constexpr int kSlotMask = 0xFF;
// The low byte of a handle that means "no texture". Slot searches stop before this number, so no
// loaded texture can have it.
constexpr int kNoTexture = renderer::NO_TEXTURE;

// Packs one intensity as an opaque or half-transparent grey. The fraction is cut off: 200.7 with
// alpha 128 gives 0x80C8C8C8.
uint32_t grey(float intensity, uint32_t alpha) {
    float i = intensity;
    // Written as "not greater" because a NaN fails every comparison; converting a NaN or an
    // out-of-range float to an integer is undefined.
    if (!(i > 0.0f)) i = 0.0f;  // also NaN
    if (i > 255.0f) i = 255.0f;
    const uint32_t g = static_cast<uint32_t>(i);
    return alpha << 24 | g << 16 | g << 8 | g;
}

int fog_byte(float f) {
    if (!(f > 0.0f)) return 0;
    if (f > 255.0f) return 255;
    return static_cast<int>(f);
}

// Names compared without regard to case.
bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the shorter name's end, so the two are equal only if both ended there:
    // "abc" against "abcd" compares 0 with 'd'.
    return *a == *b;
}

// The texture's key name: the two renamed files, then upper case. False when
// the name does not fit the 12-character name fields.
bool texture_key_name(const char* name, char out[renderer::NAME_CHARS + 1]) {
    if (!name) return false;
    static const struct { const char* from; const char* to; } renames[] = {
        {"_hierros6.bmp", "_hier6.bmp"},
        {"amarillo2.bmp", "amaril2.bmp"},
    };
    // Runs before the length test because both old names have 13 characters and would be refused;
    // their replacements have 10 and 11.
    for (const auto& r : renames)
        if (same_name(name, r.from)) name = r.to;
    const size_t n = std::strlen(name);
    // An empty name is refused too. A key put through this function again comes out the same,
    // which lets loadtexture hand its key on to functions that build the key themselves.
    if (n == 0 || n > static_cast<size_t>(renderer::NAME_CHARS)) return false;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    out[n] = 0;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- creation

renderer::renderer(plat::Surface* back_buffer, bool force_rgb) : back_buffer_(back_buffer) {
    bool has_3d = false;
    for (const auto& a : plat::display_adapters()) has_3d = has_3d || a.has_3d;
    // Without a back buffer the object still exists, but device_ stays null and create() is not
    // run.
    if (!back_buffer_) {
        debug_log("No se pudo crear el dipositivo 3d.");
        return;
    }
    // Without a 3D adapter, or on request, drawing goes to a surface owned here, of the same size
    // and format. back_buffer_ is redirected to it, so grab_texture reads from it as well.
    if (!has_3d || force_rgb) {
        system_back_buffer = std::make_unique<plat::Surface>(back_buffer_->width(), back_buffer_->height(),
                                                             back_buffer_->format());
        back_buffer_ = system_back_buffer.get();
        system_memory_ = true;
        debug_log("Usa el sistema RGB");
    }
    // Made after the choice above, since it draws into whichever surface back_buffer_ now names.
    // The thread count is held to 1..4: an unknown core count of 0 gives 1, 12 cores give 4.
    auto device = std::make_unique<plat::RasterDevice>(back_buffer_);
    // The bands of a frame are shared out over a few threads; the picture is
    // the same for any count.
    device->set_threads(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4));
    device_ = std::move(device);
    create();
}

renderer::renderer(plat::Surface* back_buffer, std::unique_ptr<plat::Device3D> device, bool system_memory)
    : back_buffer_(back_buffer), device_(std::move(device)), system_memory_(system_memory) {
    if (device_) create();
}

// Installs another device and hands the old one to the caller. Null comes back when the call is
// refused, and also when there was no device before; a refused device is destroyed with the
// parameter.
std::unique_ptr<plat::Device3D> renderer::swap_device(std::unique_ptr<plat::Device3D> device) {
    if (!device || in_scene) return nullptr;
    if (device_) {
        // The old device finishes its work and lets go of its texture before it leaves this
        // object's control.
        device_->flush();
        device_->set_texture(nullptr);
    }
    std::swap(device_, device);
    // The new device has nothing bound. No slot equals -1, so the next opaque face is sure to bind
    // its texture.
    current_texture_ = opaque_texture_ = -1;
    // Only a first device goes through create(), which picks the texture format and sizes the
    // buffers. A later one gets the states alone and works with the format and blend choice
    // already made.
    if (device_created) init_states();
    else create();
    return device;
}

void renderer::create() {
    debug_log("Zbuffer encontrado!!!");
    const plat::DeviceCaps caps = device_->caps();
    // Decides between additive blending (One) and ordinary alpha blending (InvSrcAlpha) wherever
    // translucent faces are drawn.
    dest_one_ = caps.dest_blend_one;
    // 565 is preferred because source pixels come in that layout and can be copied as they are;
    // 555 needs a conversion for each texel. With neither, the device is dropped.
    if (caps.format_565) {
        opaque_format_ = TexFormat::RGB565;
    } else if (caps.format_555) {
        opaque_format_ = TexFormat::RGB555;
    } else {
        debug_log("Error al buscar el formato de textura.");
        device_.reset();
        return;
    }
    init_states();
    // add_face stores three vertices and only then tests for a full buffer, so OPAQUE_VERTICES has
    // to be a multiple of three.
    opaque_.resize(OPAQUE_VERTICES);
    max_alpha_.items.resize(BATCH_CAPACITY);
    max_color_.items.resize(BATCH_CAPACITY);
    max_alpha_clp_.items.resize(BATCH_CAPACITY);
    max_color_clp_.items.resize(BATCH_CAPACITY);
    device_created = 1;
}

// Opens and closes a scene of its own, so it must not run while a frame is open; swap_device
// refuses during a scene for this reason.
void renderer::init_states() {
    if (!device_->begin_scene()) debug_log("No se puede iniciar la escena");
    device_->set(RS::ZEnable, 1);
    // Depth is 16 / view z, so nearer is larger: a point at z 2 has depth 8 and beats one at z 4
    // with depth 4. At equal depth the later face wins.
    device_->set(RS::ZFunc, plat::Cmp::GreaterEqual);
    device_->set(RS::CullMode, plat::Cull::None);
    device_->set(RS::SpecularEnable, 0);
    device_->set(RS::SrcBlend, Blend::SrcAlpha);
    device_->set(RS::DestBlend, dest_one_ ? Blend::One : Blend::InvSrcAlpha);
    // On the system surface the filters and dithering are left as the device has them; filter_mip
    // and filter_linear keep to the same rule.
    if (!system_memory_) {
        const plat::Filter f = mip_levels_on ? plat::Filter::MipLinear : plat::Filter::Linear;
        device_->set(RS::TextureMag, f);
        device_->set(RS::TextureMin, f);
        device_->set(RS::DitherEnable, 1);
    }
    if (!device_->end_scene()) debug_log("No se puede finalziar la escena");
}

renderer::~renderer() {
    // Order matters: unbind first, then free the textures, and the device that created them last.
    if (device_) device_->set_texture(nullptr);
    for (auto& t : textures_) t.reset();
    device_.reset();
}

// ---------------------------------------------------------------- textures

plat::Texture* renderer::texture(int slot) const {
    // Gives null for kNoTexture and for numbers outside the table, so binding such a slot simply
    // unbinds.
    return slot >= 0 && slot < MAX_TEXTURES && slot != kNoTexture ? textures_[slot].get() : nullptr;
}
const char* renderer::texture_name(int slot) const {
    return slot >= 0 && slot < MAX_TEXTURES ? texture_names_[slot] : "";
}
int renderer::texture_refs(int slot) const {
    return slot >= 0 && slot < MAX_TEXTURES ? texture_refs_[slot] : 0;
}

// Converts one row of 565 texels to 4444. With a colour key a texel's neighbours are read from src
// as well, so dst must not be the same row.
void renderer::convert_row_4444(uint16_t* dst, const uint16_t* src, int width, int flags, uint16_t key) {
    for (int x = 0; x < width; ++x) {
        const uint16_t p = src[x];
        // Tested first, so a keyed texel becomes fully transparent even when alpha is taken from
        // blue.
        if ((flags & TEX_COLOUR_KEYED) && p == key) {
            dst[x] = 0;
            continue;
        }
        if (flags & TEX_ALPHA_FROM_BLUE) {
            // White, with the upper four of the five blue bits as alpha: blue 31 gives 0xFFFF,
            // blue 16 gives 0x8FFF.
            dst[x] = static_cast<uint16_t>(((p & 0x1F) >> 1) << 12 | 0x0FFF);
            continue;
        }
        uint16_t alpha = 10;
        if (flags & TEX_COLOUR_KEYED) {
            // Neighbours wrap round the ends of the row: at x = 0 the one before is the row's last
            // texel.
            const uint16_t before = src[x > 0 ? x - 1 : width - 1];
            const uint16_t after = src[x + 1 < width ? x + 1 : 0];
            if (before != key && after != 0) alpha = 15;
        }
        // Keeps the top four bits of each 565 channel. With alpha 10, 0xF81F (full red and blue)
        // becomes 0xAF0F.
        dst[x] = static_cast<uint16_t>(alpha << 12 | ((p >> 12) & 0xF) << 8 | ((p >> 7) & 0xF) << 4 | ((p >> 1) & 0xF));
    }
}

int renderer::find_texture(const char* name) {
    char key[NAME_CHARS + 1];
    if (!texture_key_name(name, key)) return -1;
    for (int i = 0; i < MAX_TEXTURES; ++i)
        if (textures_[i] && std::strcmp(texture_names_[i], key) == 0) return i;
    return -1;
}

int renderer::loadtexture(const char* name, pack* pk, int flags) {
    char key[NAME_CHARS + 1];
    if (!texture_key_name(name, key)) {
        debug_log("Nombre de textura no valido: %s", name ? name : "(null)");
        return -1;
    }
    // A known name takes a reference, a full table refuses: no file is read.
    bool free_slot = false;
    // kNoTexture is the bound here as well, so the answer agrees with the slot search in
    // load_texture_pixels.
    for (int i = 0; i < kNoTexture && !free_slot; ++i) free_slot = !textures_[i];
    // Null pixels are fine on this path: load_texture_pixels either finds the name and adds a
    // reference, or reports the full table, both before it looks at the pixels.
    if (find_texture(key) >= 0 || !free_slot) return load_texture_pixels(key, 0, 0, nullptr, flags);
    if (!pk) {
        debug_log("No puedo crear la superficie de textura.");
        return -1;
    }
    // A divisor of 4 passes 0.25 for both factors.
    const float f = 1.0f / static_cast<float>(texture_divisor);
    image_ptr img(pk->gp(key, f, f));
    if (!img) {
        debug_log("No puedo crear la superficie de textura.");
        return -1;
    }
    return load_texture_pixels(key, img->width, img->height, img->pixels(), flags);
}

// Registers 565 pixels, stored row after row without gaps, under a name. Returns the handle, or -1
// with the table unchanged.
int renderer::load_texture_pixels(const char* name, int width, int height, const uint16_t* pixels, int flags) {
    char key[NAME_CHARS + 1];
    if (!texture_key_name(name, key)) {
        debug_log("Nombre de textura no valido: %s", name ? name : "(null)");
        return -1;
    }
    debug_log("La textura cargada se llama:%s", key);
    // The low byte is cleared to make room for the slot: flags 0 in slot 5 give the handle 0x8005,
    // since a texture that is not translucent also gets the mipmap bit.
    int hflags = flags & ~kSlotMask;
    if (!(hflags & TEX_TRANSLUCENT)) hflags |= TEX_MIPMAPPED;
    for (int i = 0; i < MAX_TEXTURES; ++i) {
        if (textures_[i] && std::strcmp(texture_names_[i], key) == 0) {
            // One more reference would overflow the 16-bit range, so the load is refused.
            if (texture_refs_[i] == INT16_MAX) return -1;
            ++texture_refs_[i];
            // The flags in the handle are those of this call; the texels stay as the first load
            // converted them.
            return hflags | i;
        }
    }
    int slot = -1;
    for (int i = 0; i < kNoTexture && slot < 0; ++i)
        if (!textures_[i]) slot = i;
    if (slot < 0) {
        debug_log("Se desbordaron las texturas");
        return -1;
    }
    if (!device_ || !pixels || width <= 0 || height <= 0) {
        debug_log("No puedo crear la superficie de textura.");
        return -1;
    }
    const bool translucent = hflags & TEX_TRANSLUCENT;
    // The mipmap bit stays in the handle even when mip levels are switched off and a single level
    // is made.
    const int levels = (hflags & TEX_MIPMAPPED) && mip_levels_on ? 3 : 1;
    const TexFormat format = translucent ? TexFormat::ARGB4444 : opaque_format_;
    std::unique_ptr<plat::Texture> tex = device_->create_texture(width, height, format, levels);
    if (!tex || !tex->valid()) {
        debug_log("No puedo crear la superficie de textura.");
        return -1;
    }
    uint16_t* dst = tex->lock(0);
    if (!dst) {
        debug_log("No puedo bloquear la superficie de textura.");
        return -1;
    }
    for (int y = 0; y < height; ++y) {
        const uint16_t* s = pixels + static_cast<size_t>(y) * width;
        uint16_t* d = dst + static_cast<size_t>(y) * width;
        if (translucent) {
            convert_row_4444(d, s, width, hflags, texture_key);
        } else if (format == TexFormat::RGB565) {
            std::memcpy(d, s, static_cast<size_t>(width) * 2);
        } else {
            for (int x = 0; x < width; ++x) d[x] = convert_555(s[x]);
        }
    }
    tex->unlock(0);
    if (translucent && (hflags & TEX_COLOUR_KEYED)) tex->set_colour_key(0xF000);
    // Each smaller level is made from the one just above it, so level 1 must be finished before
    // level 2 reads it. Source and target are locked together.
    for (int l = 1; l < tex->levels(); ++l) {
        const uint16_t* src = tex->lock(l - 1);
        uint16_t* d = tex->lock(l);
        plat::downsample_level(d, tex->width(l), tex->height(l), src, tex->width(l - 1), tex->height(l - 1), format);
        tex->unlock(l);
        tex->unlock(l - 1);
    }
    // The slot is filled only now, after everything that can fail, so an early return leaves no
    // half-made entry.
    textures_[slot] = std::move(tex);
    std::memcpy(texture_names_[slot], key, sizeof key);
    texture_refs_[slot] = 1;
    return hflags | slot;
}

// Takes a slot number, not a handle; set_envmap masks off the flags before calling.
void renderer::unloadtexture(int slot) {
    if (slot < 0 || slot >= MAX_TEXTURES || !textures_[slot] || texture_refs_[slot] <= 0) {
        debug_log("unloadtexture: textura %d no cargada", slot);
        return;
    }
    // The texture goes with its last reference: loaded twice, it needs two calls.
    if (--texture_refs_[slot] > 0) return;
    // Vertices still waiting use this texture, so they are drawn before it is freed.
    if (opaque_texture_ == slot) {
        flush_opaque(true);
        opaque_texture_ = -1;
    }
    if (device_) device_->set_texture(nullptr);
    current_texture_ = -1;
    opaque_texture_ = -1;
    textures_[slot].reset();
    texture_names_[slot][0] = 0;
}

// The texels are in the texture's own format: 4444 if it was loaded as translucent, otherwise the
// 565 or 555 chosen in create(). A successful call is to be paired with unlock_texture under the
// same name.
uint16_t* renderer::lock_texture(const char* name, int* row_length, int* height) {
    const int slot = find_texture(name);
    if (slot < 0) return nullptr;
    plat::Texture* t = textures_[slot].get();
    uint16_t* p = t->lock(0);
    if (!p) {
        debug_log("No puedo bloquear la superficie de textura.");
        return nullptr;
    }
    if (row_length) *row_length = t->width(0);
    if (height) *height = t->height(0);
    return p;
}

void renderer::unlock_texture(const char* name) {
    const int slot = find_texture(name);
    if (slot >= 0) textures_[slot]->unlock(0);
}

namespace {
// Nearest-neighbour stretch of a whole surface into a rectangle of a texture
// (clipped to the texture), skipping keyed source pixels when asked.
void stretch_into_texture(plat::Texture& t, int left, int top, int right, int bottom, const plat::Surface& src,
                          bool use_key, uint16_t key) {
    // The size of the whole rectangle before clipping; the scale depends on it, so clipping cuts
    // the picture without squeezing it.
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || src.width() <= 0 || src.height() <= 0) return;
    uint16_t* d = t.lock(0);
    if (!d) {
        debug_log("No puedo bloquear la superficie de textura.");
        return;
    }
    const int tw = t.width(0), th = t.height(0);
    const int x0 = std::max(left, 0), x1 = std::min(right, tw), y0 = std::max(top, 0), y1 = std::min(bottom, th);
    // the source column of each texel column, worked out once
    std::vector<int> columns(static_cast<size_t>(std::max(x1 - x0, 0)));
    // Measured from the unclipped left edge. For a rectangle from -10 to 10 and a source 40 wide,
    // x = 0 reads column 10 * 40 / 20 = 20. The product is 64-bit so that it cannot overflow.
    for (int x = x0; x < x1; ++x)
        columns[static_cast<size_t>(x - x0)] = static_cast<int>(static_cast<int64_t>(x - left) * src.width() / w);
    for (int y = y0; y < y1; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y - top) * src.height() / h);
        const uint16_t* s = src.row(sy);
        uint16_t* out = d + static_cast<size_t>(y) * tw;
        for (int x = x0; x < x1; ++x) {
            const uint16_t p = s[columns[static_cast<size_t>(x - x0)]];
            // A keyed pixel leaves the texel that was there before.
            if (use_key && p == key) continue;
            out[x] = plat::display_to_texel(p, src.format(), t.format());
        }
    }
    t.unlock_rows(0, y0, y1);
}
}  // namespace

void renderer::grab_texture(const char* name, int left, int top, int right, int bottom) {
    const int slot = find_texture(name);
    if (slot < 0 || !back_buffer_) return;
    if (device_) device_->flush();  // the picture so far
    // No key is used, so every texel of the clipped rectangle is replaced.
    stretch_into_texture(*textures_[slot], left, top, right, bottom, *back_buffer_, false, 0);
}

void renderer::bmp_to_texture(const char* name, int x, int y, int width, int height, const char* bitmap) {
    // Two tables are involved: the target is a loaded texture, the source an entry of bitmaps with
    // its own key colour. If either name is unknown, nothing happens.
    const int slot = find_texture(name);
    char key[NAME_CHARS + 1];
    if (slot < 0 || !texture_key_name(bitmap, key)) return;
    for (int i = 0; i < MAX_BITMAPS; ++i) {
        if (bitmaps[i] && std::strcmp(bitmap_names[i], key) == 0) {
            stretch_into_texture(*textures_[slot], x, y, x + width, y + height, *bitmaps[i], true, bitmap_keys[i]);
            return;
        }
    }
}

int renderer::set_envmap(int32_t& handle, const char* name, pack* pk, int flags) {
    // The old map is released first, which can free a slot for the new one. If the load then
    // fails, the handle is -1 and the old map is not brought back.
    if (handle != -1) unloadtexture(handle & kSlotMask);
    const int h = loadtexture(name, pk, flags);
    // Without the translucent bit, add_face does not put faces with this handle in the translucent
    // batches.
    handle = h < 0 ? -1 : (h & ~TEX_TRANSLUCENT);
    return handle;
}
int renderer::set_envmap1(const char* name, pack* pk, int flags) { return set_envmap(envmap1, name, pk, flags); }
int renderer::set_envmap2(const char* name, pack* pk, int flags) { return set_envmap(envmap2, name, pk, flags); }

void renderer::set_texture_divisor(int n) {
    debug_log("Se entablece un multiplicador de %d", n);
    n = std::clamp(n, 1, 8);
    // Steps are powers of two: 1 gives 1, 3 gives 4, 8 gives 128. Textures already loaded keep
    // their size.
    texture_divisor = 1 << (n - 1);
}

// ---------------------------------------------------------------- scene

int renderer::begin_scene() {
    // A second begin inside an open scene returns 0 and leaves the faces gathered so far alone.
    if (in_scene) return 0;
    // Set before the device is asked, so it stays 1 even when the device fails; end_scene has to
    // be called before a new scene can begin.
    in_scene = 1;
    faces_added = 0;
    // Emptied here and not in end_scene, so batch_count still tells the last frame's numbers
    // between scenes.
    max_alpha_.count = max_color_.count = max_alpha_clp_.count = max_color_clp_.count = 0;
    if (!device_ || !device_->begin_scene()) {
        debug_log("No puedo iniciar la escena 3d.");
        return 0;
    }
    return 1;
}

void renderer::flush_opaque(bool wait) {
    if (opaque_count_ == 0) return;
    if (!device_ || !device_->draw(primitive_, opaque_.data(), opaque_count_, wait))
        debug_log("No puedo pintar el poligono.");
    // Emptied even when the draw failed: those faces are lost, not drawn again later.
    opaque_count_ = 0;
}

// Pending vertices carry no texture of their own, so the caller must flush them before binding
// another.
void renderer::bind(int slot) {
    opaque_texture_ = slot;
    current_texture_ = -1;
    if (device_) device_->set_texture(texture(slot));
}

TLVertex renderer::make_vertex(const vertex& v, float u, float tv, uint32_t diffuse, int fog) const {
    TLVertex t;
    t.x = v.sx;
    t.y = v.sy;
    t.z = v.depth;
    t.rhw = v.rhw;
    t.diffuse = diffuse;
    // Fog travels in the top byte of the specular colour. It must already be 0..255, which callers
    // ensure with fog_byte or a clamp.
    t.specular = static_cast<uint32_t>(fog) << 24;
    t.u = u;
    t.v = tv;
    return t;
}

uint32_t renderer::light_diffuse(uint32_t alpha) const {
    // Limits the channel when it is read, NaN included, because set_light_colour stores its values
    // unchecked.
    auto ch = [](float c) {
        if (!(c > 0.0f)) return 0u;
        if (c > 255.0f) return 255u;
        return static_cast<uint32_t>(c);
    };
    return alpha << 24 | ch(light_r_) << 16 | ch(light_g_) << 8 | ch(light_b_);
}

void renderer::set_light_colour(float r, float g, float b) {
    // Clipped translucent faces take the light when they are added, unclipped ones when end_scene
    // draws them, so a change in mid-scene reaches the unclipped ones already waiting.
    light_r_ = r;
    light_g_ = g;
    light_b_ = b;
}

void renderer::add_face(const face* f) {
    // Counts calls, including faces refused on the next line for a missing corner.
    ++faces_added;
    if (!f || !f->c[0].v || !f->c[1].v || !f->c[2].v) return;
    const int32_t tex = f->texture;
    const bool vertex_fog = f->render_flags & 4;
    auto fog_of = [&](const vertex& v) { return vertex_fog ? fog_byte(v.fog) : std::clamp(base_fog_factor, 0, 255); };

    // Tested before translucency: a face with both bits goes to the keyed batches.
    if (tex & TEX_COLOUR_KEYED) {
        if (!(tex & TEX_CLIPPED)) {
            if (max_color_.count < max_color_.capacity) {
                deferred_face& d = max_color_.items[max_color_.count];
                // The copied face still points at the original vertices. The drawing code must
                // read positions and colours from d.v and take only u and v_ from d.f.
                d.f = *f;
                for (int i = 0; i < 3; ++i) d.v[i] = *f->c[i].v;
            }
            // Counts on past the capacity. Faces beyond it are not drawn this frame, but the total
            // tells end_scene how far to grow the batch.
            ++max_color_.count;
        } else {
            // Clipped faces are converted to device vertices at once, so nothing of the caller's
            // needs to last until end_scene.
            if (max_color_clp_.count < max_color_clp_.capacity) {
                ready_face& r = max_color_clp_.items[max_color_clp_.count];
                for (int i = 0; i < 3; ++i) {
                    const vertex& v = *f->c[i].v;
                    r.v[i] = make_vertex(v, f->c[i].u, f->c[i].v_, grey(v.r, 128), fog_of(v));
                }
                r.texture = tex;
            }
            ++max_color_clp_.count;
        }
        return;
    }
    if (tex & TEX_TRANSLUCENT) {
        if (!(tex & TEX_CLIPPED)) {
            // The vertices are copied too: the second viewport of a split
            // screen transforms them again before the batch is drawn.
            if (max_alpha_.count < max_alpha_.capacity) {
                deferred_face& d = max_alpha_.items[max_alpha_.count];
                d.f = *f;
                for (int i = 0; i < 3; ++i) d.v[i] = *f->c[i].v;
            }
            ++max_alpha_.count;
        } else {
            if (max_alpha_clp_.count < max_alpha_clp_.capacity) {
                ready_face& r = max_alpha_clp_.items[max_alpha_clp_.count];
                const int fog = std::clamp(base_fog_factor, 0, 255);
                for (int i = 0; i < 3; ++i) {
                    const vertex& v = *f->c[i].v;
                    // The face either shows its own grey intensity or takes the colour of the
                    // light; both use alpha 128, about half.
                    const uint32_t diffuse = (tex & TEX_VERTEX_COLOUR) ? grey(v.r, 128) : light_diffuse(128);
                    r.v[i] = make_vertex(v, f->c[i].u, f->c[i].v_, diffuse, fog);
                }
                r.texture = tex;
            }
            ++max_alpha_clp_.count;
        }
        return;
    }
    const int slot = tex & kSlotMask;  // kNoTexture binds none
    if (slot != opaque_texture_) {
        // The old texture is still bound here, as the pending vertices need.
        flush_opaque(true);
        bind(slot);
    }
    for (int i = 0; i < 3; ++i) {
        const vertex& v = *f->c[i].v;
        opaque_[opaque_count_++] = make_vertex(v, f->c[i].u, f->c[i].v_, grey(v.r, 255), fog_of(v));
    }
    // The texture does not change here, so the device is not asked to wait.
    if (opaque_count_ >= OPAQUE_VERTICES) flush_opaque(false);
}

void renderer::reserved(int, int, int, int, int) {}

void renderer::draw_one(const TLVertex* v, int tex, bool translucent, int& last_texture, bool& multiplicative) {
    const int slot = tex & kSlotMask;
    // Both ways of saying "untextured" become -1, for which texture() gives null.
    const int want = (tex == -1 || slot == kNoTexture) ? -1 : slot;
    if (want != last_texture) {
        // Batches keep slot numbers, so the texture used is the one the slot holds at end_scene.
        device_->set_texture(texture(want));
        last_texture = want;
    }
    if (translucent) {
        const bool mult = tex & TEX_MULTIPLICATIVE;
        if (mult != multiplicative) {
            // Zero and SrcColor multiply the picture by the face: a channel of 200 under a face
            // value of 128 becomes about 100. States are touched only when the kind of face
            // changes.
            if (mult) {
                device_->set(RS::SrcBlend, Blend::Zero);
                device_->set(RS::DestBlend, Blend::SrcColor);
            } else {
                device_->set(RS::SrcBlend, Blend::SrcAlpha);
                device_->set(RS::DestBlend, dest_one_ ? Blend::One : Blend::InvSrcAlpha);
            }
            multiplicative = mult;
        }
    }
    if (!device_->draw(primitive_, v, 3, true)) debug_log("No puedo pintar el poligono.");
}

void renderer::draw_batch_faces(const deferred_face* faces, int n, bool translucent) {
    // -2 matches neither a slot nor -1, so the first face sets the texture even when it has none.
    int last = -2;
    bool mult = false;
    for (int i = 0; i < n; ++i) {
        const deferred_face& d = faces[i];
        const int32_t tex = d.f.texture;
        TLVertex t[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t diffuse;
            int fog;
            if (translucent) {
                diffuse = (tex & TEX_VERTEX_COLOUR) ? grey(d.v[k].r, 128) : light_diffuse(128);
                // Translucent faces use the one base fog value and ignore vertex fog; keyed faces
                // may use either.
                fog = std::clamp(base_fog_factor, 0, 255);
            } else {
                diffuse = grey(d.v[k].r, 128);
                fog = (d.f.render_flags & 4) ? fog_byte(d.v[k].fog) : std::clamp(base_fog_factor, 0, 255);
            }
            t[k] = make_vertex(d.v[k], d.f.c[k].u, d.f.c[k].v_, diffuse, fog);
        }
        draw_one(t, tex, translucent, last, mult);
    }
    // The next batch starts out assuming normal blending, so a batch that ended on a
    // multiplicative face has to put it back.
    if (mult) {
        device_->set(RS::SrcBlend, Blend::SrcAlpha);
        device_->set(RS::DestBlend, dest_one_ ? Blend::One : Blend::InvSrcAlpha);
    }
}

void renderer::draw_ready_faces(const ready_face* faces, int n, bool translucent) {
    int last = -2;
    bool mult = false;
    for (int i = 0; i < n; ++i) draw_one(faces[i].v, faces[i].texture, translucent, last, mult);
    if (mult) {
        device_->set(RS::SrcBlend, Blend::SrcAlpha);
        device_->set(RS::DestBlend, dest_one_ ? Blend::One : Blend::InvSrcAlpha);
    }
}

int renderer::end_scene() {
    if (!in_scene) return 0;
    in_scene = 0;
    // The scene counts as closed, with 1 returned, even without a device.
    if (!device_) return 1;
    // Opaque faces come first so that the keyed and translucent ones blend over a finished picture
    // and are tested against its depth.
    flush_opaque(true);
    opaque_texture_ = -1;

    device_->set(RS::AlphaBlendEnable, 1);
    device_->set(RS::ColorKeyEnable, 1);
    // Each batch sets its own source blend: a multiplicative face of an
    // earlier frame must not leak into this one.
    device_->set(RS::SrcBlend, Blend::SrcAlpha);
    // Keyed faces need ordinary alpha blending; where additive blending is supported, the resting
    // state is One and has to be changed for them.
    if (dest_one_) device_->set(RS::DestBlend, Blend::InvSrcAlpha);
    // The count may exceed what was stored, so it is cut to the capacity before the items are
    // read.
    draw_batch_faces(max_color_.items.data(), std::min(max_color_.count, max_color_.capacity), false);
    draw_ready_faces(max_color_clp_.items.data(), std::min(max_color_clp_.count, max_color_clp_.capacity), false);

    if (dest_one_) device_->set(RS::DestBlend, Blend::One);
    device_->set(RS::ColorKeyEnable, 0);
    // Translucent faces are still tested against depth but do not write it, so one cannot hide
    // another drawn after it.
    device_->set(RS::ZWriteEnable, 0);
    device_->set(RS::SrcBlend, Blend::SrcAlpha);
    draw_batch_faces(max_alpha_.items.data(), std::min(max_alpha_.count, max_alpha_.capacity), true);
    draw_ready_faces(max_alpha_clp_.items.data(), std::min(max_alpha_clp_.count, max_alpha_clp_.capacity), true);

    device_->set(RS::ZWriteEnable, 1);
    device_->set(RS::AlphaBlendEnable, 0);
    device_->set_texture(nullptr);
    if (!device_->end_scene()) debug_log("No puedo finalizar la escena 3d.");

    auto grow = [](auto& b) {
        if (b.count > b.capacity) {
            // Roughly doubles the demand, in whole tens: 1234 faces give 123 * 20 = 2460. It takes
            // effect from the next frame.
            b.capacity = b.count / 10 * 20;
            b.items.resize(b.capacity);
        }
    };
    grow(max_alpha_);
    grow(max_color_);
    grow(max_alpha_clp_);
    grow(max_color_clp_);
    return 1;
}

int renderer::batch_capacity(int b) const {
    switch (b) {
        case 0: return max_alpha_.capacity;
        case 1: return max_color_.capacity;
        case 2: return max_alpha_clp_.capacity;
        case 3: return max_color_clp_.capacity;
        default: return 0;
    }
}
// The number of faces offered in the current or last scene, which can be larger than
// batch_capacity for the same index.
int renderer::batch_count(int b) const {
    switch (b) {
        case 0: return max_alpha_.count;
        case 1: return max_color_.count;
        case 2: return max_alpha_clp_.count;
        case 3: return max_color_clp_.count;
        default: return 0;
    }
}

void renderer::log_batches() {
    debug_log("max_alpha\t\t\t%d", max_alpha_.capacity);
    debug_log("max_color\t\t\t%d", max_color_.capacity);
    debug_log("max_alpha_clp\t%d", max_alpha_clp_.capacity);
    debug_log("max_color_clp\t%d", max_color_clp_.capacity);
}

// ---------------------------------------------------------------- render states

void renderer::no_op() {}
void renderer::no_op_2() {}

void renderer::clear_zbuffer() {
    // With clearing switched off, depth values carry over from one frame to the next.
    if (!zbuffer_clearing || !device_) return;
    if (!device_->clear_depth()) debug_log("No puedo borrar el zbuffer");
}

// A state set in a scene of its own, or in the open one.
void renderer::scene_state(RS state, uint32_t value) {
    if (!device_) return;
    // Inside a frame the scene is already open and must stay open, so it is opened and closed here
    // only when none was.
    const bool own = !in_scene;
    if (own && !device_->begin_scene()) debug_log("No se puede iniciar la escena");
    device_->set_render_state(state, value);
    if (own && !device_->end_scene()) debug_log("No se puede finalziar la escena");
}

void renderer::mono_on() { scene_state(RS::MonoEnable, 1); }
void renderer::mono_off() { scene_state(RS::MonoEnable, 0); }
void renderer::fog_on(uint32_t rgb) {
    scene_state(RS::FogEnable, 1);
    // Only the 24 colour bits are passed on; a top byte in rgb is dropped.
    scene_state(RS::FogColor, rgb & 0xFFFFFF);
}
void renderer::fog_off() { scene_state(RS::FogEnable, 0); }

void renderer::filter_mip() {
    if (system_memory_ || !device_) return;
    // Faces still pending were added under the old filter and are drawn with it.
    flush_opaque(true);
    device_->set(RS::TextureMag, plat::Filter::MipLinear);
    device_->set(RS::TextureMin, plat::Filter::MipLinear);
}

void renderer::filter_linear() {
    if (system_memory_ || !device_) return;
    flush_opaque(true);
    device_->set(RS::TextureMag, plat::Filter::Linear);
    device_->set(RS::TextureMin, plat::Filter::Linear);
}

// The states below apply to the faces added from now on: the opaque
// vertices still pending are drawn first with the states they were added under.
void renderer::set_wireframe(int on) {
    // Faces in the four batches take the primitive, depth and bias settings in force when
    // end_scene draws them.
    flush_opaque(true);
    primitive_ = on ? Primitive::LineStrip : Primitive::TriangleList;
}

void renderer::set_zbuffer(int on) {
    if (!device_) return;
    flush_opaque(true);
    // Testing and writing switch together: with both off, faces cover each other in drawing order.
    device_->set(RS::ZEnable, on ? 1 : 0);
    device_->set(RS::ZWriteEnable, on ? 1 : 0);
}

void renderer::set_zbias(int bias) {
    if (!device_) return;
    flush_opaque(true);
    // Values outside the range are brought to its ends: -3 becomes 0, 40 becomes 16. Clamping
    // before the cast keeps a negative bias from turning into a huge unsigned one.
    device_->set_render_state(RS::ZBias, static_cast<uint32_t>(std::clamp(bias, 0, 16)));
}
