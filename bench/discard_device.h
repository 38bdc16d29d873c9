// A 3D device that takes every draw and throws the triangles away: the
// race and every draw pass of the engine run, the rasterizer does not. The
// benchmarks and the long whole-race tests use it.
#pragma once
#include <memory>

#include "platform/device3d.h"

// Takes every draw and throws the triangles away.
class DiscardDevice final : public plat::Device3D {
public:
    plat::DeviceCaps caps() const override { return {}; }
    bool begin_scene() override {
        if (in_scene_) return false;
        in_scene_ = true;
        return true;
    }
    bool end_scene() override {
        if (!in_scene_) return false;
        in_scene_ = false;
        return true;
    }
    bool set_render_state(plat::RS, uint32_t) override { return true; }
    bool set_texture(plat::Texture*) override { return true; }
    bool draw(plat::Primitive, const plat::TLVertex* v, int count, bool) override {
        if (!in_scene_ || !v) return false;
        vertices += count;
        return true;
    }
    bool clear_depth() override { return true; }
    std::unique_ptr<plat::Texture> create_texture(int w, int h, plat::TexFormat f, int levels) override {
        auto t = std::make_unique<plat::Texture>(w, h, f, levels);
        return t->valid() ? std::move(t) : nullptr;
    }
    long long vertices = 0;

private:
    bool in_scene_ = false;
};
