// The animation library: skeletal animations shared by several models. Each
// animation is an O3D file whose objects carry one key per frame; the library
// keeps the names, keys and parent table. Models map their sub-objects to the
// library's objects by name (complex2::set_animlib).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/o3d.h"

class pack;

class animlib {
public:
    static constexpr int kMaxAnims = 128;

    struct animation {
        float frame_count = 0;
        std::vector<std::vector<o3d::Key>> keys;  // per object, frame_count keys each
    };

    animlib() = default;
    ~animlib();
    animlib(const animlib&) = delete;
    animlib& operator=(const animlib&) = delete;

    // From a member of the archive (a game file without one).
    int load_base(const char* file, pack* p);
    int add_anim(const char* file, pack* p, int keep_root);
    // On a file already in memory; name is for the log.
    int load_base_data(const char* name, const uint8_t* data, size_t size);
    int add_anim_data(const char* name, const uint8_t* data, size_t size, int keep_root);

    void root_to_deltas(int anim);
    void zero_root(int anim);
    void free_anim(int anim);

    int anim_count() const { return anim_count_; }
    int object_count() const { return object_count_; }
    int root_index() const { return root_index_; }
    bool base_loaded() const { return base_loaded_; }
    float base_root_height() const { return base_root_height_; }
    int relative(int anim) const { return valid(anim) ? relative_[static_cast<size_t>(anim)] : 0; }
    const std::string& object_name(int i) const { return names_[static_cast<size_t>(i)]; }
    int parent(int i) const { return i >= 0 && i < static_cast<int>(parents_.size()) ? parents_[static_cast<size_t>(i)] : -1; }
    // Index of the base object of that (upper-cased) name, -1 when none.
    int find_object(const std::string& upper_name) const;
    // The animation, or null for an index outside the table or a freed one.
    animation* get(int anim);
    const o3d::Key& base_key(int i) const { return base_keys_[static_cast<size_t>(i)]; }

private:
    bool valid(int anim) const { return anim >= 0 && anim < anim_count_; }
    int load_base_file(const char* name, const o3d::File& f);

    int root_index_ = 0;
    int relative_[kMaxAnims] = {};
    animation anims_[kMaxAnims];
    int anim_count_ = 0;
    int object_count_ = 0;
    std::vector<std::string> names_;
    bool base_loaded_ = false;
    std::vector<o3d::Key> base_keys_;
    float base_root_height_ = 0;
    std::vector<int32_t> parents_;
};
