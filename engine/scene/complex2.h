// The display object for an O3D model: a hierarchy of named sub-objects (one
// mesh each), up to four levels of detail chosen by distance, skeletal
// animation from an animation library with blending and root motion, planar
// shadows, texture replacement and up to 32 attached objects that follow a
// sub-object (an implement in an athlete's hand).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/scene/o3d.h"
#include "engine/core/object3d.h"

class animlib;
class camera;
class pack;
class pipeline;

// Hidden-content flags of the main menu; entry 2 small heads, entry 3 large
// heads (the "CABEZA" sub-object of every model loaded is scaled).
extern int32_t hidden_flags[8];

class complex2 : public object3d {
public:
    static constexpr int kMaxLevels = 4;
    static constexpr int kMaxChildren = 32;

    complex2(const char* file, pack* p, int render_flags);
    // The same on a file already in memory (tools and tests); name for the log.
    complex2(const char* name, const std::vector<uint8_t>& data, int render_flags);
    ~complex2() override;

    void add(const char* file, pack* p, int render_flags, float switch_distance);
    void add_data(const char* name, const std::vector<uint8_t>& data, int render_flags, float switch_distance,
                  pack* textures = nullptr);
    void SetLod(int level);

    void set_animlib(animlib* lib);
    void set_anim(int anim, int blend_frames);
    void set_frame(float f);
    void set_speed(float s) { speed = s; }
    void move(float distance);
    void set_rotation(float pitch, float heading, float roll);
    void set_scale(float sx, float sy, float sz);
    void look_at(float tx, float ty, float tz, float factor);
    void look_at_object(const object3d* other, float factor);
    void set_visible(int on);
    void set_flag(int flag);
    int set_texture(const char* file, pack* p, int texture_flags, const char* material);

    // -1 when the name is not found (with a log line).
    int get_subobj_index(const char* name, int level = -1) const;
    void get_subobj_pos(int index, float* ox, float* oy, float* oz) const;
    void get_subobj_world(int index, float frame, float* ox, float* oy, float* oz, float* dx = nullptr,
                          float* dy = nullptr, float* dz = nullptr) const;
    float get_subobj_heading(int index, float frame, float* ox, float* oz) const;

    void attach(complex2* child, const char* subobject);
    void detach(const object3d* child);
    // How many times `child` is attached (each attach adds an entry).
    int attached_count(const object3d* child) const;
    void clear_root_motion();

    void draw() override;
    void advance() override;

    // Builds the object rotation matrix from the angles.
    void update_matrix();

    // ---- state ----
    float frame = 0;
    float speed = 1.0f;
    int current_anim = -1;
    float scale_x = 1, scale_y = 1, scale_z = 1;
    float root_motion_scale = 1;
    int last_motion_frame = -1;
    int vertical_motion = 0;
    int level_count() const { return static_cast<int>(levels_.size()); }
    int current_level() const { return current_; }
    float frame_count() const;
    int blend_counter = 0;
    float blend_step = 0;
    float rotation[16];
    int external_matrix = 0;
    int32_t orient_children = 1;
    float travelled = 0;

    // The meshes of a level (tests and the events' special cases).
    int object_count(int level = -1) const;
    mesh* sub_mesh(int index, int level = -1);
    const std::string& sub_name(int index, int level = -1) const;
    int parent_of(int index, int level = -1) const;
    int root_index(int level = -1) const;
    int library_index(int index, int level = -1) const;

private:
    struct material {
        float r = 1, g = 1, b = 1;
        int32_t texture = 255;
    };
    struct sub_object {
        std::string name;
        int parent = -1;
        int lib_index = -1;
        mesh m{};
        std::vector<vertex> vertices;
        std::vector<face> faces;
        float matrix[16];
        std::vector<o3d::Key> file_keys;
        o3d::Key* keys = nullptr;  // current key array
        int key_count = 0;
    };
    struct level {
        std::vector<std::unique_ptr<sub_object>> objects;
        int root = 0;
        std::vector<material> materials;
        float frame_count = 0;
        float switch_d2 = 0;
        bool matched = false;
        std::vector<int> child_index;
        // The frames the vertices' stamps lie in since they were last
        // cleared (unknown before the first clear): a pass has to clear them
        // again only when its frame falls in that range.
        bool stamps_known = false;
        int32_t stamp_lo = 0, stamp_hi = 0;
    };
    struct child_link {
        complex2* obj;
        std::string subobject;
    };
    static int find_sub(const level& L, const std::string& upper_name);

    const level* lv(int l) const;
    level* lv(int l);
    void load_level(level& L, const char* name, const std::vector<uint8_t>& data, int render_flags, pack* textures);
    void match_library(level& L);
    void bind_keys(level& L);
    void select(int level_index);
    const o3d::Key& key_at(const sub_object& s, int f) const;
    // Local matrices of every sub-object at frame f (with the blend when asked).
    void pose(const level& L, int f, bool blend, std::vector<float>& locals) const;
    void draw_pass(camera& cam, pipeline& pipe, bool clear_stamps);
    void release_textures(level& L);

    std::vector<std::unique_ptr<level>> levels_;
    std::vector<float> pose_scratch_;  // draw_pass's local matrices, kept between frames
    int current_ = 0;
    animlib* lib_ = nullptr;
    std::vector<o3d::Key> blend_from_;
    float blend_from_frame_ = 0;
    std::vector<child_link> children_;
    bool selected_ = false;
};
