/*
 * Loads jointed models at several levels of detail, plays key-framed animation on them and draws
 * them. load_level() turns parsed data into sub-objects whose faces point straight at vertices;
 * select() makes a level current, and bind_keys() points its sub-objects at the library's keys or
 * back at their own. draw() runs draw_pass() for each active viewport, then advance(). A pass
 * picks the level by distance, poses, transforms and submits it, and last places the attached
 * models, so a child must be drawn after its parent to use this frame's position.
 */
#include "engine/scene/complex2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/core/debug_log.h"
#include "engine/scene/math3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "platform/text.h"

// The front end's menu owns these; this weak definition lets the engine link
// without it.
__attribute__((weak)) int32_t hidden_flags[8] = {};

namespace {

// Null while there is no sys; loading then leaves materials untextured, and releasing or replacing
// textures does nothing.
renderer* the_renderer() { return sys ? sys->get_renderer() : nullptr; }

void set_identity(float* m) { mat_identity(m); }

// p x M for the rotation and translation of a 4x4 row-vector matrix.
void transform_point(const float* m, float x, float y, float z, float* out) {
    out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
    out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
    out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// atan(x / z) without the division by zero: the limit at z = 0.
float safe_atan_ratio(float x, float z) {
    if (z == 0.0f) return x == 0.0f ? 0.0f : (x > 0 ? 1.5707964f : -1.5707964f);
    return std::atan(x / z);
}

// The game's heading convention from atan: z < 0 turns half a circle back,
// negative results are taken from a full circle.
float wrap_heading(float a, float z) {
    // Example: x = 1, z = -1 gives atan = -0.785, then -3.927 after the half turn, and 6.283 -
    // 3.927 = 2.356, the heading in the correct quadrant.
    if (z < 0) a -= 3.1415f;
    if (a < 0) a = 6.283f - std::fabs(a);
    return a;
}

}  // namespace

complex2::complex2(const char* file, pack* p, int render_flags) {
    debug_log("complex2 INIT %s", file ? file : "");
    set_identity(rotation);
    add(file, p, render_flags, 0);
    SetLod(0);
}

complex2::complex2(const char* name, const std::vector<uint8_t>& data, int render_flags) {
    debug_log("complex2 INIT %s", name ? name : "");
    set_identity(rotation);
    add_data(name, data, render_flags, 0);
    SetLod(0);
}

complex2::~complex2() {
    debug_log("complex2 P1");
    for (auto& L : levels_) release_textures(*L);
    levels_.clear();
    debug_log("~complex2 END");
}

// Gives back one renderer reference per material, matching the one loadtexture() call made for it.
// The low byte of a texture word is the renderer's slot, and 255 there means untextured. Clearing
// the list keeps a second call from releasing the same slots again.
void complex2::release_textures(level& L) {
    renderer* r = the_renderer();
    if (!r) return;
    for (material& m : L.materials)
        if (m.texture >= 0 && (m.texture & 0xFF) != 255) r->unloadtexture(m.texture & 0xFF);
    L.materials.clear();
}

// A negative level number means the current level. The result is null when the number is past the
// end, so callers have to test it.
const complex2::level* complex2::lv(int l) const {
    if (l < 0) l = current_;
    return l < static_cast<int>(levels_.size()) ? levels_[static_cast<size_t>(l)].get() : nullptr;
}
complex2::level* complex2::lv(int l) {
    if (l < 0) l = current_;
    return l < static_cast<int>(levels_.size()) ? levels_[static_cast<size_t>(l)].get() : nullptr;
}

int complex2::object_count(int l) const {
    const level* L = lv(l);
    return L ? static_cast<int>(L->objects.size()) : 0;
}
mesh* complex2::sub_mesh(int i, int l) {
    level* L = lv(l);
    if (!L || i < 0 || i >= static_cast<int>(L->objects.size())) return nullptr;
    return &L->objects[static_cast<size_t>(i)]->m;
}
const std::string& complex2::sub_name(int i, int l) const {
    // A static empty string, because the function returns a reference that must outlive the call.
    static const std::string none;
    const level* L = lv(l);
    if (!L || i < 0 || i >= static_cast<int>(L->objects.size())) return none;
    return L->objects[static_cast<size_t>(i)]->name;
}
int complex2::parent_of(int i, int l) const {
    const level* L = lv(l);
    if (!L || i < 0 || i >= static_cast<int>(L->objects.size())) return -1;
    return L->objects[static_cast<size_t>(i)]->parent;
}
int complex2::root_index(int l) const {
    const level* L = lv(l);
    return L ? L->root : 0;
}
int complex2::library_index(int i, int l) const {
    const level* L = lv(l);
    if (!L || i < 0 || i >= static_cast<int>(L->objects.size())) return -1;
    return L->objects[static_cast<size_t>(i)]->lib_index;
}
float complex2::frame_count() const {
    const level* L = lv(-1);
    return L ? L->frame_count : 0;
}

void complex2::add(const char* file, pack* p, int render_flags, float switch_distance) {
    // Tested here as well as in add_data() so that a refused level does not cost a file read.
    if (levels_.size() >= static_cast<size_t>(kMaxLevels)) return;
    add_data(file, o3d::read_model_file(file, p), render_flags, switch_distance, p);
}

void complex2::add_data(const char* name, const std::vector<uint8_t>& data, int render_flags, float switch_distance,
                        pack* textures) {
    if (levels_.size() >= static_cast<size_t>(kMaxLevels)) return;
    auto L = std::make_unique<level>();
    // Kept squared because draw_pass() compares it with a squared camera distance: 500 is stored
    // as 250000.
    L->switch_d2 = switch_distance * switch_distance;
    // The level is pushed even when parsing fails. It then has no sub-objects, so the queries give
    // their empty answers and draw_pass() leaves early.
    load_level(*L, name ? name : "", data, render_flags, textures);
    levels_.push_back(std::move(L));
    debug_log("Niveles %d", static_cast<int>(levels_.size()));
    // A level added after an attachment follows the same sub-objects.
    level& added = *levels_.back();
    for (const child_link& c : children_) added.child_index.push_back(find_sub(added, c.subobject));
}

void complex2::load_level(level& L, const char* name, const std::vector<uint8_t>& data, int render_flags,
                          pack* textures) {
    debug_log("add 1");
    o3d::File f;
    std::string why;
    if (!o3d::parse(data.data(), data.size(), f, &why)) {
        debug_log("objeto %s no valido.", name);
        debug_log("%s: %s", name, why.c_str());
        return;
    }
    debug_log("add 2");
    // hidden_flags[3] wins over hidden_flags[2]. The factor is baked into the vertices and box of
    // the sub-object named CABEZA, so changing the flags later affects only levels loaded after
    // that.
    const float head_scale = hidden_flags[3] ? 2.0f : (hidden_flags[2] ? 0.5f : 1.0f);
    renderer* r = the_renderer();

    // Materials first: the faces take their texture words.
    for (const o3d::Material& m : f.materials) {
        material mt;
        mt.r = m.r;
        mt.g = m.g;
        mt.b = m.b;
        int32_t flags = 0;
        const std::string member = o3d::texture_member(m.texture, &flags);
        // 255 stays in place when the material names no texture or there is no renderer.
        mt.texture = 255;
        if (!member.empty() && r) mt.texture = r->loadtexture(member.c_str(), textures, flags);
        L.materials.push_back(mt);
    }
    debug_log("add 5");

    L.frame_count = static_cast<float>(f.key_count);
    for (size_t i = 0; i < f.objects.size(); ++i) {
        o3d::Object& src = f.objects[i];
        auto s = std::make_unique<sub_object>();
        s->name = plat::upper_ascii(src.name);
        s->parent = f.parent(i);
        const bool prelit = (src.flags & o3d::kObjectPrelit) != 0;
        const bool head = s->name == "CABEZA";
        float box[6];
        for (int a = 0; a < 6; ++a) box[a] = src.box[a] * (head ? head_scale : 1.0f);
        // Sized once, before any face is built: the faces and the mesh keep raw pointers into this
        // vector, and a later resize would leave them dangling.
        s->vertices.resize(src.vertices.size());
        for (size_t v = 0; v < src.vertices.size(); ++v) {
            vertex& d = s->vertices[v];
            d = o3d::engine_vertex(src.vertices[v], prelit);
            const float k = head ? head_scale : 1.0f;
            d.x *= k;
            d.y *= k;
            d.z *= k;
        }
        s->faces.resize(src.faces.size());
        for (size_t j = 0; j < src.faces.size(); ++j) {
            const o3d::Face& sf = src.faces[j];
            face& d = s->faces[j];
            d = face{};
            for (int c = 0; c < 3; ++c) {
                d.c[c].v = &s->vertices[static_cast<size_t>(sf.v[c])];
                // Texture coordinates are stored in the corner, not taken through the vertex, so
                // welding can redirect the corner to another vertex without disturbing the
                // mapping.
                d.c[c].u = src.vertices[static_cast<size_t>(sf.v[c])].u;
                d.c[c].v_ = src.vertices[static_cast<size_t>(sf.v[c])].v;
            }
            const vertex& p0 = *d.c[0].v;
            const vertex& p1 = *d.c[1].v;
            const vertex& p2 = *d.c[2].v;
            const float ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
            const float vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
            // Cross product of the edges p0-p1 and p0-p2. For (0,0,0), (1,0,0), (0,1,0) it gives
            // (0,0,1), so the corner order decides which side the normal is on. A triangle without
            // area keeps a zero normal, since the division is skipped.
            float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 0) {
                nx /= len;
                ny /= len;
                nz /= len;
            }
            d.nx = nx;
            d.ny = ny;
            d.nz = nz;
            // A face without a material (no table, or "NULL") is untextured.
            d.texture = f.materials.empty() ? 255 : L.materials[static_cast<size_t>(sf.material)].texture;
            // A failed load leaves a negative word in the material; the face takes the untextured
            // value instead.
            if (d.texture < 0) d.texture = 255;
            d.weld = 0;
        }
        mesh& m = s->m;
        m = mesh{};
        m.flags = 0x25 | (prelit ? MESH_PRELIT : 0);
        m.render_flags = render_flags;
        m.vertex_count = static_cast<int32_t>(s->vertices.size());
        m.face_count = static_cast<int32_t>(s->faces.size());
        m.radius = approx_dist6(box[0], box[1], box[2], box[3], box[4], box[5]) / 2;
        std::snprintf(m.name, sizeof m.name, "%s", s->name.c_str());
        m.vertices = s->vertices.empty() ? nullptr : s->vertices.data();
        m.faces = s->faces.empty() ? nullptr : s->faces.data();
        set_identity(s->matrix);
        // The mesh points at the matrix inside its own sub_object. This works because the
        // sub-objects are held by pointer: when L.objects grows, they stay where they are.
        m.matrix = s->matrix;
        for (int c = 0; c < 8; ++c) {
            m.box[c] = vertex{};
            // The corner number is a bit mask: bit 0 picks the maximum x, bit 1 the maximum y and
            // bit 2 the maximum z. Corner 5 is therefore max x, min y, max z.
            m.box[c].x = box[(c & 1) ? 3 : 0];
            m.box[c].y = box[(c & 2) ? 4 : 1];
            m.box[c].z = box[(c & 4) ? 5 : 2];
        }
        // The file's own keys stay with the sub-object even while library keys are in use, because
        // bind_keys() falls back to them and match_library() reads the root's height from them.
        s->file_keys = std::move(src.keys);
        s->keys = s->file_keys.data();
        s->key_count = static_cast<int>(s->file_keys.size());
        if (s->name == "BASE") L.root = static_cast<int>(i);
        L.objects.push_back(std::move(s));
    }
    debug_log("add 8");
    // Welding: every corner that points at a vertex of a group is moved to
    // the group's first vertex (lowest object x 1000 + vertex).
    for (const auto& group : f.welds) {
        if (group.empty()) continue;
        // Object 2 vertex 15 ranks as 2015 and object 3 vertex 4 as 3004, so the first is kept.
        // The lowest object matters: draw_pass() transforms and submits in index order, so the
        // shared vertex is already transformed when a later object's face uses it.
        const o3d::WeldEntry* canon = &group[0];
        for (const o3d::WeldEntry& e : group)
            if (e.object * 1000 + e.vertex < canon->object * 1000 + canon->vertex) canon = &e;
        vertex* target = &L.objects[static_cast<size_t>(canon->object)]->vertices[static_cast<size_t>(canon->vertex)];
        for (const o3d::WeldEntry& e : group) {
            if (&e == canon) continue;
            const vertex* from = &L.objects[static_cast<size_t>(e.object)]->vertices[static_cast<size_t>(e.vertex)];
            for (auto& obj : L.objects)
                for (face& fc : obj->faces)
                    for (auto& corner : fc.c)
                        if (corner.v == from) {
                            corner.v = target;
                            fc.weld = 1;
                        }
        }
    }
    debug_log("add 10");
}

// Pairs sub-objects with library tracks by name. A name the library lacks gets a negative index,
// which makes bind_keys() leave that sub-object on its own keys.
void complex2::match_library(level& L) {
    if (!lib_) return;
    for (auto& s : L.objects) {
        s->lib_index = lib_->find_object(s->name);
        if (s->lib_index < 0) debug_log("Objeto %s sin correspondencia!!!", s->name.c_str());
    }
    L.matched = true;
    // Ratio of this model's root height to the library's: 90 against 100 gives 0.9, and both the
    // posed root and the root motion shrink by that. It stays 1.0 when the library reports no base
    // height or the root has no keys of its own.
    root_motion_scale = 1.0f;
    const float base = lib_->base_root_height();
    if (base != 0.0f && L.root < static_cast<int>(L.objects.size())) {
        const sub_object& root = *L.objects[static_cast<size_t>(L.root)];
        if (!root.file_keys.empty()) root_motion_scale = root.file_keys[0].py / base;
    }
}

// Needs the indices from match_library(). With no library or no such animation it returns before
// touching the keys or the frame count, so the previous binding stays in force.
void complex2::bind_keys(level& L) {
    animlib::animation* a = lib_ ? lib_->get(current_anim) : nullptr;
    if (!a) return;
    vertical_motion = lib_->relative(current_anim);
    L.frame_count = a->frame_count;
    for (auto& s : L.objects) {
        if (s->lib_index >= 0 && static_cast<size_t>(s->lib_index) < a->keys.size() &&
            !a->keys[static_cast<size_t>(s->lib_index)].empty()) {
            auto& k = a->keys[static_cast<size_t>(s->lib_index)];
            // Points into the library's storage, which this object does not own: the library has
            // to outlive the binding, and models bound to the same animation share these keys.
            s->keys = k.data();
            s->key_count = static_cast<int>(k.size());
        } else {
            // Not in the library: the object keeps its own keys.
            s->keys = s->file_keys.data();
            s->key_count = static_cast<int>(s->file_keys.size());
        }
    }
}

// The level number must be valid; SetLod() checks it and draw_pass() derives it from the level
// list. Matching comes before binding because binding reads the indices that matching fills in.
void complex2::select(int l) {
    current_ = l;
    selected_ = true;
    level& L = *levels_[static_cast<size_t>(l)];
    if (lib_ && !L.matched) match_library(L);
    if (lib_ && current_anim >= 0) bind_keys(L);
}

void complex2::SetLod(int l) {
    if (l < 0 || l >= static_cast<int>(levels_.size())) {
        debug_log("Nivel de detalle %d erroneo", l);
        return;
    }
    // selected_ lets the very first call through even if current_ already holds that number;
    // without it the level would never be matched or bound.
    if (l == current_ && selected_) {
        debug_log("Es el mimso nivel");
        return;
    }
    select(l);
}

void complex2::set_animlib(animlib* lib) {
    lib_ = lib;
    // Only the current level is matched now. Clearing the mark makes select() match the others
    // when they are first used with this library.
    for (auto& L : levels_) L->matched = false;
    if (!levels_.empty()) match_library(*levels_[static_cast<size_t>(current_)]);
}

const o3d::Key& complex2::key_at(const sub_object& s, int f) const {
    static const o3d::Key none{};
    if (s.key_count <= 0) return none;
    // Frames outside the track stick to its ends: with 10 keys, frame 12 reads key 9. An empty
    // track yields a default key.
    if (f < 0) f = 0;
    if (f >= s.key_count) f = s.key_count - 1;
    return s.keys[f];
}

void complex2::set_anim(int anim, int blend_frames) {
    // Asking for the animation already playing does nothing, so callers may repeat the request
    // each frame without restarting it.
    if (!lib_ || anim == current_anim || anim < 0 || anim >= lib_->anim_count() || !lib_->get(anim)) return;
    level* L = lv(-1);
    if (blend_frames > 0 && L) {
        // The old pose is copied before bind_keys() replaces the key pointers, since afterwards
        // those keys are no longer reachable through the sub-objects. For 4 blend frames the step
        // is 0.25.
        blend_from_.clear();
        for (auto& s : L->objects) blend_from_.push_back(key_at(*s, static_cast<int>(frame)));
        blend_from_frame_ = frame;
        blend_counter = blend_frames;
        blend_step = 1.0f / static_cast<float>(blend_frames);
    }
    current_anim = anim;
    frame = 0;
    // The other levels take the animation when they are next selected.
    if (L) bind_keys(*L);
}

void complex2::set_frame(float f) {
    if (f >= 0 && f < frame_count()) frame = f;
}

void complex2::set_rotation(float p, float h, float r) {
    angle_x = p;
    angle_y = h;
    angle_z = r;
}

void complex2::set_scale(float sx, float sy, float sz) {
    scale_x = sx;
    scale_y = sy;
    scale_z = sz;
}

void complex2::move(float d) {
    travelled += d;
    // A non-zero distance moves the object along its heading, where heading 0 goes towards -z.
    // Zero asks for root motion instead: the root's key positions are taken as displacements of
    // the animation's frames.
    if (d != 0.0f) {
        x += d * std::sin(angle_y);
        z -= d * std::cos(angle_y);
        return;
    }
    const level* L = lv(-1);
    if (!L || L->objects.empty() || L->frame_count <= 0) return;
    int f = static_cast<int>(frame);
    // Several calls can fall within one whole frame at low speed; the displacement of a key is
    // applied on the first of them.
    if (f == last_motion_frame) return;
    last_motion_frame = f;
    const sub_object& root = *L->objects[static_cast<size_t>(L->root)];
    const o3d::Key& k = key_at(root, f);
    float dx = k.px * scale_x, dy = k.py * scale_y, dz = k.pz * scale_z;
    // When the coming step crosses into the next frame, that key is added now and marked as done.
    // At frame 3.6 with speed 0.5 the sum is 1.1, so keys 3 and 4 are both applied and the call at
    // frame 4.1 adds nothing. The modulo takes the last frame on to key 0.
    if (frame - static_cast<float>(f) + speed > 1.0f) {
        const int count = static_cast<int>(L->frame_count);
        const int n = count > 0 ? (f + 1) % count : 0;
        const o3d::Key& k2 = key_at(root, n);
        dx += k2.px * scale_x;
        if (vertical_motion) dy += k2.py * scale_y;
        dz += k2.pz * scale_z;
        last_motion_frame = n;
    }
    // The same turn as the heading matrix in update_matrix(), so the displacement follows the way
    // the model is drawn.
    const float a = angle_y;
    const float tx = dx * std::cos(a) - dz * std::sin(a);
    const float tz = dz * std::cos(a) + dx * std::sin(a);
    const float kk = root_motion_scale * (speed > 1.0f ? 1.0f : speed);
    x += tx * kk;
    z += tz * kk;
    if (vertical_motion) y += dy * kk;
}

void complex2::look_at(float tx, float ty, float tz, float factor) {
    // Measured from the target to the object, because heading 0 faces -z. A target straight ahead
    // on -z gives ex = 0, ez > 0 and heading 0.
    const float ex = x - tx, ez = z - tz;
    // Factor 1.0 sets just the heading, in the 0 to 6.283 range, and leaves angle_x alone. Other
    // factors ease both angles towards atan2 values, which run from minus to plus half a circle.
    if (factor == 1.0f) {
        angle_y = wrap_heading(-safe_atan_ratio(ex, ez), ez);
        return;
    }
    angle_x += factor * (std::atan2(y - ty, std::sqrt(ex * ex + ez * ez)) - angle_x);
    angle_y += factor * (-std::atan2(ex, ez) - angle_y);
}

void complex2::look_at_object(const object3d* other, float factor) {
    if (other) look_at(other->x, other->y, other->z, factor);
}

void complex2::set_visible(int on) {
    visible = on;
    for (auto& L : levels_)
        for (auto& s : L->objects) {
            if (on)
                s->m.flags |= MESH_VISIBLE;
            else
                s->m.flags &= ~MESH_VISIBLE;
        }
}

void complex2::set_flag(int flag) {
    debug_log("complex2::set_flag Niveles %d", level_count());
    for (auto& L : levels_)
        for (auto& s : L->objects) {
            s->m.flags |= flag;
            // Shadows are drawn without textures. The words in the faces are overwritten for good,
            // while the materials keep their references until they are released. The test is for
            // equality, so MESH_SHADOW has to be passed by itself.
            if (flag == MESH_SHADOW)
                for (face& f : s->faces) f.texture = 255;
        }
}

int complex2::set_texture(const char* file, pack* p, int texture_flags, const char* material_name) {
    renderer* r = the_renderer();
    if (!r || !file) return level_count();
    for (auto& Lp : levels_) {
        level& L = *Lp;
        if (material_name) {
            // The name is resolved to a renderer slot, and the material is then found by that
            // slot. A level without it ends the call with -1, although levels handled earlier keep
            // their new texture.
            const int slot = r->find_texture(material_name);
            int which = -1;
            for (size_t i = 0; i < L.materials.size(); ++i)
                if (slot >= 0 && L.materials[i].texture >= 0 && (L.materials[i].texture & 0xFF) == (slot & 0xFF))
                    which = static_cast<int>(i);
            if (which < 0) return -1;
            // The old word is saved because the faces are recognised by its slot after the
            // material has already been given the new one.
            const int32_t old = L.materials[static_cast<size_t>(which)].texture;
            r->unloadtexture(old & 0xFF);
            int32_t fresh = r->loadtexture(file, p, texture_flags);
            if (fresh < 0) fresh = 255;
            L.materials[static_cast<size_t>(which)].texture = fresh;
            for (auto& s : L.objects)
                for (face& f : s->faces)
                    if ((f.texture & 0xFF) == (old & 0xFF)) f.texture = fresh;
        } else {
            // Each level releases and loads for itself, so each holds its own reference and
            // release_textures() stays balanced. The whole level ends up with one material.
            release_textures(L);
            material m;
            m.texture = r->loadtexture(file, p, texture_flags);
            if (m.texture < 0) m.texture = 255;
            L.materials.push_back(m);
            for (auto& s : L.objects)
                for (face& f : s->faces) f.texture = m.texture;
        }
    }
    return level_count();
}

// Names are stored in upper case at loading and compared exactly, so the caller must convert the
// wanted name first.
int complex2::find_sub(const level& L, const std::string& upper_name) {
    for (size_t i = 0; i < L.objects.size(); ++i)
        if (L.objects[i]->name == upper_name) return static_cast<int>(i);
    return -1;
}

int complex2::get_subobj_index(const char* name, int l) const {
    const level* L = lv(l);
    const std::string want = plat::upper_ascii(name ? name : "");
    const int found = L ? find_sub(*L, want) : -1;
    if (found >= 0) return found;
    debug_log("get_subobj_index: Objeto %s no encontrado en jerarquia", want.c_str());
    return -1;
}

void complex2::get_subobj_pos(int index, float* ox, float* oy, float* oz) const {
    const level* L = lv(-1);
    if (!L || index < 0 || index >= static_cast<int>(L->objects.size())) {
        *ox = *oy = *oz = 0;
        return;
    }
    // This matrix was left by the latest draw_pass() and includes the object's position. Before
    // the first draw it is the identity, which gives 0, 0, 0.
    const float* m = L->objects[static_cast<size_t>(index)]->matrix;
    *ox = m[12];
    *oy = m[13];
    *oz = m[14];
}

// Fills locals with one 4x4 matrix per sub-object, in model space: neither the object's rotation
// nor its position is applied yet.
void complex2::pose(const level& L, int f, bool blend, std::vector<float>& locals) const {
    const size_t n = L.objects.size();
    locals.assign(n * 16, 0.0f);
    const bool blending = blend && blend_counter != 0;
    // e is the share of the old pose. Right after set_anim() with 4 blend frames it is 1, then
    // 0.75, 0.5 and 0.25 as advance() counts down, and at 0 blending stops. Rotations and root
    // positions are blended; the offsets of children come from the new key alone.
    const float e = static_cast<float>(blend_counter) * blend_step, w = 1.0f - e;
    for (size_t i = 0; i < n; ++i) {
        const sub_object& s = *L.objects[i];
        float* m = &locals[i * 16];
        const o3d::Key& k = key_at(s, f);
        const o3d::Key* from = blending && i < blend_from_.size() ? &blend_from_[i] : nullptr;
        float q[4] = {k.qx, k.qy, k.qz, k.qw};
        if (from) {
            const float q1[4] = {from->qx, from->qy, from->qz, from->qw};
            const float q2[4] = {k.qx, k.qy, k.qz, k.qw};
            quat_slerp(q1, q2, w, q);
        }
        m[15] = 1.0f;
        quat_to_mat(q, m);
        // A parent must come earlier in the list, since its matrix has to be finished before it is
        // used; anything else is treated as a root. Roots take the object's scale and
        // root_motion_scale. For the others the parent's matrix places the offset, while the
        // rotation is the key's own and is not multiplied by the parent's.
        if (s.parent < 0 || static_cast<size_t>(s.parent) >= i) {
            float px = k.px, py = k.py, pz = k.pz;
            if (from) {
                px = e * from->px + w * k.px;
                py = e * from->py + w * k.py;
                pz = e * from->pz + w * k.pz;
            }
            m[12] = px * scale_x * root_motion_scale;
            m[13] = py * scale_y * root_motion_scale;
            m[14] = pz * scale_z * root_motion_scale;
        } else {
            float p[3];
            transform_point(&locals[static_cast<size_t>(s.parent) * 16], k.px, k.py, k.pz, p);
            m[12] = p[0];
            m[13] = p[1];
            m[14] = p[2];
        }
    }
}

void complex2::update_matrix() {
    // A parent's draw_pass() has already written the rotation. The flag serves one pass and is
    // then cleared, so a child whose parent stops drawing goes back to its own angles.
    if (external_matrix) {
        external_matrix = 0;
        return;
    }
    const float cr = std::cos(angle_z), sr = std::sin(angle_z);
    const float cp = std::cos(angle_x), sp = std::sin(angle_x);
    const float ch = std::cos(angle_y), sh = std::sin(angle_y);
    float roll[16], pitch[16], heading[16], tmp[16];
    mat_identity(roll);
    mat_identity(pitch);
    mat_identity(heading);
    roll[0] = cr; roll[1] = sr; roll[4] = -sr; roll[5] = cr;
    pitch[5] = cp; pitch[6] = -sp; pitch[9] = sp; pitch[10] = cp;
    heading[0] = ch; heading[2] = sh; heading[8] = -sh; heading[10] = ch;
    mat_mul(tmp, roll, pitch);
    mat_mul(rotation, tmp, heading);
}

// Poses the model at frame f without drawing or blending. The result is turned by the rotation of
// the last update_matrix() but does not include x, y and z. dx may be null; if it is given, dy and
// dz must be given too.
void complex2::get_subobj_world(int index, float f, float* ox, float* oy, float* oz, float* dx, float* dy,
                                float* dz) const {
    const level* L = lv(-1);
    *ox = *oy = *oz = 0;
    if (dx) *dx = *dy = *dz = 0;
    if (!L || index < 0 || index >= static_cast<int>(L->objects.size())) return;
    const float count = L->frame_count;
    // One wrap in each direction: with 30 frames, 32 reads frame 2 and -1 reads frame 29.
    if (f >= count) f -= count;
    if (f < 0) f += count;
    std::vector<float> locals;
    pose(*L, static_cast<int>(f), false, locals);
    const float* m = &locals[static_cast<size_t>(index) * 16];
    const float* r = rotation;
    const float p[3] = {m[12], m[13], m[14]};
    *ox = p[0] * r[0] + p[1] * r[4] + p[2] * r[8];
    *oy = p[0] * r[1] + p[1] * r[5] + p[2] * r[9];
    *oz = p[0] * r[2] + p[1] * r[6] + p[2] * r[10];
    if (dx) {
        float d[3];
        // The sum of the three rows is where the sub-object's rotation sends the direction (1, 1,
        // 1).
        for (int j = 0; j < 3; ++j) d[j] = m[j] + m[4 + j] + m[8 + j];
        *dx = d[0] * r[0] + d[1] * r[4] + d[2] * r[8];
        *dy = d[0] * r[1] + d[1] * r[5] + d[2] * r[9];
        *dz = d[0] * r[2] + d[1] * r[6] + d[2] * r[10];
    }
}

float complex2::get_subobj_heading(int index, float f, float* ox, float* oz) const {
    const level* L = lv(-1);
    *ox = *oz = 0;
    if (!L || index < 0 || index >= static_cast<int>(L->objects.size())) return 0;
    // Reads the key directly, so the heading ignores parents, blending and the object's own
    // rotation. A frame past the end uses the last key.
    const o3d::Key& k = key_at(*L->objects[static_cast<size_t>(index)], static_cast<int>(f));
    const float q[4] = {k.qx, k.qy, k.qz, k.qw};
    float m[16];
    mat_identity(m);
    quat_to_mat(q, m);
    const float xv = m[0], zv = m[8];
    float a = safe_atan_ratio(xv, zv);
    debug_log("valores: xp:%f zp:%f tan: %f", xv, zv, a);
    a = wrap_heading(a, zv);
    *ox = xv;
    *oz = zv;
    return a;
}

void complex2::attach(complex2* child, const char* subobject) {
    // The child is not owned. draw_pass() writes to it through this pointer, so it has to be
    // detached before it is destroyed.
    if (!child || children_.size() >= static_cast<size_t>(kMaxChildren)) return;
    children_.push_back({child, plat::upper_ascii(subobject ? subobject : "")});
    // A level that lacks the sub-object still gets an entry, -1, because child_index must stay in
    // step with children_.
    for (size_t l = 0; l < levels_.size(); ++l)
        levels_[l]->child_index.push_back(get_subobj_index(subobject, static_cast<int>(l)));
}

// Removes the first link to the child and the matching index in each level. A child attached twice
// therefore needs two calls; attached_count() tells how many links remain.
void complex2::detach(const object3d* child) {
    for (size_t c = 0; c < children_.size(); ++c) {
        if (children_[c].obj != child) continue;
        children_.erase(children_.begin() + static_cast<long>(c));
        for (auto& L : levels_)
            if (c < L->child_index.size()) L->child_index.erase(L->child_index.begin() + static_cast<long>(c));
        return;
    }
}

int complex2::attached_count(const object3d* child) const {
    int n = 0;
    for (const child_link& c : children_)
        if (c.obj == child) ++n;
    return n;
}

void complex2::clear_root_motion() {
    level* L = lv(-1);
    if (!L || L->objects.empty()) return;
    sub_object& root = *L->objects[static_cast<size_t>(L->root)];
    // Writes through the bound keys. When they belong to the library, the animation itself
    // changes, for other models bound to it too.
    for (int i = 0; i < root.key_count; ++i) {
        root.keys[i].px = 0;
        root.keys[i].py = 0;
        root.keys[i].pz = 0;
    }
}

void complex2::draw_pass(camera& cam, pipeline& pipe, bool clear_stamps) {
    if (levels_.size() > 1) {
        // The last level whose switch distance is below the camera distance wins, so levels should
        // be added from near to far. With 0, 1000 and 3000 and the camera at 2000, level 1 is
        // chosen. If none qualifies, level 0 is used.
        const float ddx = cam.x - x, ddy = cam.y - y, ddz = cam.z - z;
        const float d2 = ddx * ddx + ddy * ddy + ddz * ddz;
        int choice = 0;
        for (size_t l = 0; l < levels_.size(); ++l)
            if (levels_[l]->switch_d2 < d2) choice = static_cast<int>(l);
        if (choice != current_ || (lib_ && !levels_[static_cast<size_t>(choice)]->matched)) select(choice);
    }
    level* L = lv(-1);
    if (!L || L->objects.empty()) return;
    update_matrix();
    std::vector<float>& locals = pose_scratch_;
    pose(*L, static_cast<int>(frame), true, locals);
    // The first sub-object speaks for the whole level, as set_flag() marks them all alike. The
    // shadow falls on height 0 unless the flag asks for the object's own height.
    const bool shadow = (L->objects[0]->m.flags & MESH_SHADOW) != 0;
    const float ground = (L->objects[0]->m.flags & MESH_SHADOW_AT_OWN_HEIGHT) ? y : 0.0f;
    // The vertices are marked as not transformed this frame, so that a second
    // viewport's pass does not leave them as the first one projected them (a
    // plain 0 would match the loop counter on the first frame). Only a level
    // whose stamps may hold this frame needs it.
    const int32_t now = g_frame_count;
    // stamp_lo to stamp_hi bounds the frame numbers the vertices may carry. If the current frame
    // lies outside, no vertex can pass for already transformed and the loop over them is saved.
    const bool clear = clear_stamps && (!L->stamps_known || (now >= L->stamp_lo && now <= L->stamp_hi));
    if (clear) {
        L->stamps_known = true;
        L->stamp_lo = L->stamp_hi = now - 1;
    }
    for (size_t i = 0; i < L->objects.size(); ++i) {
        sub_object& s = *L->objects[i];
        // Model space is turned by the object's rotation, and the position is added afterwards so
        // that it is not rotated as well.
        mat_mul(s.matrix, &locals[i * 16], rotation);
        s.matrix[12] += x;
        s.matrix[13] += y;
        s.matrix[14] += z;
        if (clear)
            for (vertex& v : s.vertices) v.stamp = now - 1;
        if (shadow)
            pipe.transform_shadow(&s.m, cam, ground);
        else
            pipe.transform(&s.m, cam);
        pipe.submit(&s.m);
    }
    // The transforms may have stamped vertices with the current frame, so the range is widened to
    // include it; skipping this would let a later pass miss a clear it needs.
    if (L->stamps_known) {
        L->stamp_lo = std::min(L->stamp_lo, now);
        L->stamp_hi = std::max(L->stamp_hi, now);
    }
    // Runs after the loop because it reads finished world matrices. A child whose sub-object is
    // absent from this level keeps the position it had.
    for (size_t c = 0; c < children_.size(); ++c) {
        const int idx = c < L->child_index.size() ? L->child_index[c] : -1;
        if (idx < 0 || idx >= static_cast<int>(L->objects.size())) continue;
        const float* m = L->objects[static_cast<size_t>(idx)]->matrix;
        complex2* child = children_[c].obj;
        if (orient_children) {
            // Twelve floats are the three rotation rows. The fourth row is reset since the
            // position travels separately, and external_matrix tells the child's next
            // update_matrix() to keep this rotation.
            std::memcpy(child->rotation, m, 12 * sizeof(float));
            child->rotation[12] = child->rotation[13] = child->rotation[14] = 0;
            child->rotation[15] = 1;
            child->external_matrix = 1;
        }
        child->set_position(m[12], m[13], m[14]);
    }
}

void complex2::draw() {
    if (!visible) return;
    const bool split = sys && sys->split == 1 && g_camera2 && g_pipeline2;
    if (split) {
        // The first pass consumes external_matrix, so it is restored for the second; otherwise the
        // other viewport would show an attached model at its own angles.
        const int keep = external_matrix;
        draw_pass(*g_camera2, *g_pipeline2, false);
        external_matrix = keep;
    }
    if (g_camera1 && g_pipeline1) draw_pass(*g_camera1, *g_pipeline1, true);
    // Called once however many viewports were drawn, so a split screen does not play the animation
    // at double speed.
    advance();
}

void complex2::advance() {
    // A hidden or paused model keeps both its frame and its blend where they are.
    if (event_paused || !visible) return;
    if (blend_counter) --blend_counter;
    frame += speed;
    const float count = frame_count();
    if (count <= 0) {
        frame = 0;
        return;
    }
    // One correction is enough while the speed is smaller than the frame count: with 30 frames,
    // 30.5 becomes 0.5, and with a negative speed -0.5 becomes 29.5.
    if (frame >= count) frame -= count;
    if (frame < 0) frame += count;
}
