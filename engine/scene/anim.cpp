/*
 * Parses O3D files into a base skeleton of object names and first keys, then appends animations
 * whose key lists are stored by object index. The file loaders read the bytes and pass them to the
 * _data functions, which return -1 on failure, 1 for a base, or the index of the new animation.
 * When no base is loaded, the next animation that parses supplies it. root_index_ and parents_ are
 * shared by the whole library and rewritten by each accepted animation, so root_to_deltas and
 * zero_root use the root of the latest one.
 */
#include "engine/scene/anim.h"

#include "engine/core/debug_log.h"
#include "platform/text.h"

animlib::~animlib() {
    for (int i = 0; i < anim_count_; ++i) free_anim(i);
}

// With duplicate names the lowest index wins.
int animlib::find_object(const std::string& upper_name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == upper_name) return static_cast<int>(i);
    return -1;
}

// free_anim leaves an empty key list, which is how a freed slot is recognised here.
animlib::animation* animlib::get(int anim) {
    if (!valid(anim)) return nullptr;
    animation& a = anims_[static_cast<size_t>(anim)];
    return a.keys.empty() ? nullptr : &a;
}

int animlib::load_base_file(const char*, const o3d::File& f) {
    object_count_ = static_cast<int>(f.objects.size());
    names_.clear();
    base_keys_.clear();
    base_root_height_ = 0;
    for (const o3d::Object& o : f.objects) {
        names_.push_back(plat::upper_ascii(o.name));
        // An object without keys still gets a default entry, so base_keys_ and names_ keep the
        // same indexes.
        base_keys_.push_back(o.keys.empty() ? o3d::Key{} : o.keys[0]);
        if (names_.back() == "BASE") base_root_height_ = base_keys_.back().py;
    }
    base_loaded_ = true;
    return 1;
}

int animlib::load_base(const char* file, pack* p) {
    const std::vector<uint8_t> b = o3d::read_model_file(file, p);
    return load_base_data(file ? file : "", b.data(), b.size());
}

int animlib::add_anim(const char* file, pack* p, int keep_root) {
    const std::vector<uint8_t> b = o3d::read_model_file(file, p);
    return add_anim_data(file ? file : "", b.data(), b.size(), keep_root);
}

int animlib::load_base_data(const char* name, const uint8_t* data, size_t size) {
    o3d::File f;
    std::string why;
    if (!o3d::parse(data, size, f, &why)) {
        debug_log("objeto %s no valido.", name);
        debug_log("%s: %s", name, why.c_str());
        return -1;
    }
    return load_base_file(name, f);
}

int animlib::add_anim_data(const char* name, const uint8_t* data, size_t size, int keep_root) {
    o3d::File f;
    std::string why;
    if (!o3d::parse(data, size, f, &why)) {
        debug_log("objeto %s no valido.", name);
        debug_log("%s: %s", name, why.c_str());
        return -1;
    }
    if (anim_count_ >= kMaxAnims) {
        debug_log("Se desbordaron las animaciones");
        return -1;
    }
    // Done before the counts are compared, so a file that becomes the base matches itself.
    if (!base_loaded_) load_base_file(name, f);
    debug_log("A\xF1" "adiendo anim: %s", name);
    const int n = static_cast<int>(f.objects.size());
    // A difference alone is only logged: with a base of 20 objects, a file of 22 loads and one of
    // 18 is refused below.
    if (n != object_count_)
        debug_log("Numero de objetos en animacion %s(%d) distinta que en base(%d)", name, n, object_count_);
    // A model maps its sub-objects by the base's indexes; an animation with
    // fewer objects than the base cannot serve them and is refused.
    if (n < object_count_ || n == 0) {
        debug_log("objeto %s no valido.", name);
        return -1;
    }
    const int index = anim_count_;
    animation& a = anims_[static_cast<size_t>(index)];
    a.frame_count = static_cast<float>(f.key_count);
    a.keys.clear();
    root_index_ = 0;
    for (int i = 0; i < n; ++i) {
        o3d::Object& o = f.objects[static_cast<size_t>(i)];
        const std::string up = plat::upper_ascii(o.name);
        debug_log("objeto %d de nombre %s", i, up.c_str());
        if (up == "BASE") root_index_ = i;
        // Moving empties the file's objects, so the base must have copied its first keys before
        // this loop.
        a.keys.push_back(std::move(o.keys));
    }
    // Without a parent table every entry stays -1, and each object then counts as a root below.
    parents_.assign(static_cast<size_t>(n), -1);
    if (f.has_parents)
        for (int i = 0; i < n; ++i) parents_[static_cast<size_t>(i)] = f.parents[static_cast<size_t>(i)];
    if (!keep_root)
        for (int i = 0; i < n; ++i)
            if (parents_[static_cast<size_t>(i)] == -1) {
                o3d::Key& last = a.keys[static_cast<size_t>(i)].back();
                last.px = 0;
                last.pz = 0;
            }
    relative_[index] = 0;
    ++anim_count_;
    return index;
}

// Key 0 stays absolute and the rest become steps: heights 10, 12, 15 turn into 10, 2, 3. The
// relative_ flag stops a second call from differencing them again.
void animlib::root_to_deltas(int anim) {
    animation* a = get(anim);
    if (!a || relative_[anim]) return;
    relative_[anim] = 1;
    if (root_index_ < 0 || static_cast<size_t>(root_index_) >= a->keys.size()) return;
    std::vector<o3d::Key>& k = a->keys[static_cast<size_t>(root_index_)];
    // Differences between the values read from the file: walk backwards.
    for (size_t i = k.size(); i-- > 1;) k[i].py = k[i].py - k[i - 1].py;
}

// Only the first key changes, and its height py is kept.
void animlib::zero_root(int anim) {
    animation* a = get(anim);
    if (!a || root_index_ < 0 || static_cast<size_t>(root_index_) >= a->keys.size()) return;
    o3d::Key& k = a->keys[static_cast<size_t>(root_index_)][0];
    k.px = 0;
    k.pz = 0;
}

// anim_count_ does not drop, so other animations keep their indexes and a freed slot still counts
// towards kMaxAnims.
void animlib::free_anim(int anim) {
    if (!valid(anim)) return;
    anims_[static_cast<size_t>(anim)] = animation{};
    relative_[anim] = 0;
}
