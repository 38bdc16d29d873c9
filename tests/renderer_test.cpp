/*
 * Checks the renderer from texture loading to the finished frame. Most tests build a Rig, whose
 * renderer draws into a RecordingDevice: faces go in through add_face(), and the recorded log,
 * states and draws show how they were batched, ordered and blended. Faces added in a scene may
 * stay pending until end_scene(), so draws are usually inspected after it. Texture tests follow a
 * name to its slot, flags and reference count, and compare converted texels with worked values.
 * One test uses the renderer's own device instead and compares the picture with a stored image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/pack_writer.h"
#include "tests/golden.h"

using plat::Blend;
using plat::Primitive;
using plat::RS;
using plat::TexFormat;

namespace {

// A device that records what the renderer asks of it.
class RecordingDevice : public plat::Device3D {
public:
    // A snapshot of one draw call. States and vertices are copied, because the device's state map
    // keeps changing and the caller's vertex buffer need not outlive the call.
    struct Draw {
        Primitive type;
        int count;
        bool wait;
        plat::Texture* texture;
        std::map<RS, uint32_t> states;  // the states in force
        std::vector<plat::TLVertex> v;
    };
    plat::DeviceCaps caps_;
    std::vector<std::string> log;
    std::vector<Draw> draws;
    // Holds the last value of each state since the device was made. A state that was never set has
    // no entry, which is different from an entry of 0.
    std::map<RS, uint32_t> states;
    plat::Texture* texture = nullptr;
    bool scene = false;
    bool fail_textures = false;

    plat::DeviceCaps caps() const override { return caps_; }
    bool begin_scene() override {
        // The call is logged before it is checked, so a refused begin, end or draw still shows up
        // in the log.
        log.push_back("begin");
        if (scene) return false;
        scene = true;
        return true;
    }
    bool end_scene() override {
        log.push_back("end");
        if (!scene) return false;
        scene = false;
        return true;
    }
    bool set_render_state(RS s, uint32_t v) override {
        log.push_back(std::string(plat::rs_name(s)) + "=" + std::to_string(v));
        states[s] = v;
        return true;
    }
    bool set_texture(plat::Texture* t) override {
        // Texture changes are not logged, so the exact log comparisons below say nothing about
        // them. They are seen through Draw::texture.
        texture = t;
        return true;
    }
    bool draw(Primitive type, const plat::TLVertex* v, int count, bool wait) override {
        log.push_back("draw " + std::to_string(count));
        // A draw outside a scene leaves a log line but no entry in draws.
        if (!scene) return false;
        draws.push_back({type, count, wait, texture, states, std::vector<plat::TLVertex>(v, v + count)});
        return true;
    }
    bool clear_depth() override {
        log.push_back("clearz");
        return true;
    }
    std::unique_ptr<plat::Texture> create_texture(int w, int h, TexFormat f, int levels) override {
        // Lets a test make texture creation fail without touching the renderer.
        if (fail_textures) return nullptr;
        return std::make_unique<plat::Texture>(w, h, f, levels);
    }
};

uint32_t u(Blend b) { return static_cast<uint32_t>(b); }

// A renderer on a recording device, with one triangle's vertices ready for use. The faces point
// into verts, so that vector must not be resized while they are in use.
struct Rig {
    plat::Surface back{64, 48};
    RecordingDevice* dev;
    std::unique_ptr<renderer> r;
    std::vector<vertex> verts;
    explicit Rig(plat::DeviceCaps caps = {}, bool system_memory = false) {
        auto d = std::make_unique<RecordingDevice>();
        d->caps_ = caps;
        // The renderer takes ownership of the device below, so the plain pointer is taken first.
        // It is valid as long as the renderer keeps that device.
        dev = d.get();
        r = std::make_unique<renderer>(&back, std::move(d), system_memory);
        verts.resize(3);
        // Gives the corners (10, 5), (30, 5) and (10, 25). Intensity and fog differ per vertex, so
        // a test can tell which one it reads: vertex 1 has intensity 101 and fog 51.
        for (int i = 0; i < 3; ++i) {
            vertex& v = verts[i];
            std::memset(&v, 0, sizeof v);
            v.sx = 10.0f + 20.0f * (i == 1);
            v.sy = 5.0f + 20.0f * (i == 2);
            v.depth = 0.5f;
            v.rhw = 1.0f;
            v.r = 100.0f + static_cast<float>(i);
            v.fog = 50.0f + static_cast<float>(i);
        }
        // Drops the log of the constructor's setup, so tests see just their own calls. The states
        // map is kept, so the starting states can still be read.
        dev->log.clear();
    }
    face make(int32_t texture, int32_t render_flags = 2) {
        face f{};
        f.render_flags = render_flags;
        // The u coordinates are 0, 0.25 and 0.5, with v at 0.5 throughout, so vertex 1 should
        // arrive with (0.25, 0.5).
        for (int i = 0; i < 3; ++i) f.c[i] = {&verts[i], 0.25f * static_cast<float>(i), 0.5f};
        f.texture = texture;
        return f;
    }
    void add(int32_t texture, int32_t render_flags = 2) {
        // The face is a local that is gone when add() returns, while its draw may come as late as
        // end_scene(). The renderer therefore cannot rely on the face's address.
        face f = make(texture, render_flags);
        r->add_face(&f);
    }
    int load(const char* name, int flags, int w = 4, int h = 4) {
        // All pixels are alike, as the callers of this helper look at handles, slots and names,
        // not at the picture.
        std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0x1234);
        return r->load_texture_pixels(name, w, h, px.data(), flags);
    }
};

}  // namespace

TEST(RendererCreation, HardwareAndSoftwarePaths) {
    plat::Surface back(64, 48);
    renderer hw(&back, false);
    EXPECT_EQ(hw.device_created, 1);
    EXPECT_FALSE(hw.system_memory_mode());
    // Without system memory the renderer draws straight into the surface it was given. With it, it
    // owns a second surface of the same size and reports that one as its back buffer.
    EXPECT_EQ(hw.back_buffer(), &back);

    renderer sw(&back, true);
    EXPECT_EQ(sw.device_created, 1);
    EXPECT_TRUE(sw.system_memory_mode());
    // Asserted, not just expected, because the lines below dereference it.
    ASSERT_TRUE(sw.system_back_buffer);
    EXPECT_EQ(sw.back_buffer(), sw.system_back_buffer.get());
    EXPECT_EQ(sw.system_back_buffer->width(), 64);
    EXPECT_EQ(sw.system_back_buffer->height(), 48);

    ASSERT_EQ(plat::display_adapters().size(), 1u);
    EXPECT_EQ(plat::display_adapters()[0].name, "the primary display");
    EXPECT_TRUE(plat::display_adapters()[0].has_3d);
}

TEST(RendererCreation, StatesOfEachPath) {
    for (bool sysmem : {false, true}) {
        auto d = std::make_unique<RecordingDevice>();
        RecordingDevice* dev = d.get();
        plat::Surface back(8, 8);
        renderer r(&back, std::move(d), sysmem);
        // The full log is compared, so the order counts too. The constructor wraps its state
        // changes in a scene of its own.
        std::vector<std::string> want = {"begin", "ZENABLE=1", "ZFUNC=7", "CULLMODE=1", "SPECULARENABLE=0",
                                         "SRCBLEND=5", "DESTBLEND=2"};
        // The texture filter and dither states belong to the hardware path. In system memory mode
        // they are left out here, and the filter calls below send nothing.
        if (!sysmem) {
            want.insert(want.end(), {"TEXTUREMAG=2", "TEXTUREMIN=2", "DITHERENABLE=1"});
        }
        want.push_back("end");
        EXPECT_EQ(dev->log, want) << sysmem;
        dev->log.clear();
        r.filter_mip();
        r.filter_linear();
        if (sysmem) {
            EXPECT_TRUE(dev->log.empty());
        } else {
            EXPECT_EQ(dev->log, (std::vector<std::string>{"TEXTUREMAG=4", "TEXTUREMIN=4", "TEXTUREMAG=2", "TEXTUREMIN=2"}));
        }
    }
    // Fog and mono states go in a scene of their own, or the open one.
    Rig fog;
    // The top byte of the colour is dropped: 0x12C0C0C0 becomes 0xC0C0C0, which is 12632256 in the
    // log. The two fog states each get their own scene.
    fog.r->fog_on(0x12C0C0C0);
    fog.r->mono_on();
    fog.r->begin_scene();
    // A scene is already open here, so the state goes straight into it and the log ends without
    // another begin or end.
    fog.r->fog_off();
    EXPECT_EQ(fog.dev->log, (std::vector<std::string>{"begin", "FOGENABLE=1", "end", "begin", "FOGCOLOR=12632256", "end",
                                                       "begin", "MONOENABLE=1", "end", "begin", "FOGENABLE=0"}));
    fog.dev->log.clear();
    fog.r->log_batches();
    fog.r->reserved(1, 2, 3, 4, 5);
    fog.r->no_op();
    fog.r->no_op_2();
    EXPECT_TRUE(fog.dev->log.empty());
    // Without destination ONE the translucent faces blend with INVSRCALPHA.
    plat::DeviceCaps caps;
    // Set before the renderer is built, because the constructor chooses the blend from the caps.
    caps.dest_blend_one = false;
    Rig rig(caps);
    EXPECT_EQ(rig.dev->states[RS::DestBlend], u(Blend::InvSrcAlpha));
}

TEST(RendererFaces, RoutingByHandleFlags) {
    struct Case {
        int32_t handle;
        int batch;  // -1 opaque, else batch index (0 max_alpha, 1 max_color, 2 max_alpha_clp, 3 max_color_clp)
        uint32_t diffuse_alpha;
    };
    // 0x100 makes a face translucent, and 0x200 with it colour-keyed. 0x8000 moves either kind to
    // its clipped batch, but alone it leaves the face opaque. In -1 all the bits are set, so it
    // takes the colour-keyed clipped way, and its 0x1000 bit has no effect there.
    const Case cases[] = {
        {0x200 | 0x100 | 3, 1, 128},     // colour-keyed
        {0x200 | 0x100 | 0x8000 | 3, 3, 128},
        {0x100 | 4, 0, 128},             // translucent
        {0x100 | 0x8000 | 4, 2, 128},
        {0x100 | 0x1000 | 4, 0, 128},    // multiplicative translucent
        {-1, 3, 128},                    // no texture: colour-keyed path, clipped batch
        {0x8000 | 5, -1, 255},           // plain
        {5, -1, 255},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that no batch or state is carried over from the one before.
        Rig rig;
        rig.r->begin_scene();
        // Render flag 4 is the fog bit: with it the colour-keyed and opaque faces take each
        // vertex's own fog value.
        rig.add(c.handle, 2 | 4);
        for (int b = 0; b < 4; ++b) EXPECT_EQ(rig.r->batch_count(b), b == c.batch ? 1 : 0) << std::hex << c.handle;
        EXPECT_EQ(rig.r->faces_added, 1);
        // Even the opaque face is still pending here, as neither a texture change nor a full
        // buffer has forced it out.
        EXPECT_TRUE(rig.dev->draws.empty());
        rig.r->end_scene();
        ASSERT_EQ(rig.dev->draws.size(), 1u) << std::hex << c.handle;
        const auto& d = rig.dev->draws[0];
        EXPECT_EQ(d.count, 3);
        EXPECT_EQ(d.v[0].diffuse >> 24, c.diffuse_alpha) << std::hex << c.handle;
        const bool deferred = c.batch >= 0;
        // The opaque path may never have set this state, and at() would throw on a missing entry.
        // A missing one counts as 0.
        EXPECT_EQ(d.states.count(RS::AlphaBlendEnable) ? d.states.at(RS::AlphaBlendEnable) : 0u, deferred ? 1u : 0u);
        if (c.batch == 1 || c.batch == 3) {
            EXPECT_EQ(d.states.at(RS::ColorKeyEnable), 1u);
            EXPECT_EQ(d.states.at(RS::DestBlend), u(Blend::InvSrcAlpha));
            EXPECT_EQ(d.states.at(RS::SrcBlend), u(Blend::SrcAlpha));
            EXPECT_EQ(d.v[1].diffuse & 0xFFFFFF, 0x656565u);  // intensity 101 as grey
            EXPECT_EQ(d.v[1].specular >> 24, 51u);            // per-vertex fog
        }
        if (c.batch == 0 || c.batch == 2) {
            // Translucent faces are drawn without colour key and without depth writes, and they
            // ignore the vertex intensity: the diffuse colour is the light colour, white by
            // default.
            EXPECT_EQ(d.states.at(RS::ColorKeyEnable), 0u);
            EXPECT_EQ(d.states.at(RS::ZWriteEnable), 0u);
            // With 0x1000 the face multiplies what is already on the screen (Zero, SrcColor).
            // Without it, its colour is added to the picture (SrcAlpha, One).
            const bool mult = c.handle & 0x1000;
            EXPECT_EQ(d.states.at(RS::SrcBlend), mult ? u(Blend::Zero) : u(Blend::SrcAlpha));
            EXPECT_EQ(d.states.at(RS::DestBlend), mult ? u(Blend::SrcColor) : u(Blend::One));
            EXPECT_EQ(d.v[1].diffuse & 0xFFFFFF, 0xFFFFFFu);  // the light colour
            EXPECT_EQ(d.v[1].specular >> 24, 255u);           // the base fog factor
        }
        if (c.batch == -1) {
            EXPECT_EQ(d.v[1].diffuse, 0xFF656565u);
            EXPECT_EQ(d.v[1].specular >> 24, 51u);
        }
        EXPECT_FLOAT_EQ(d.v[1].u, 0.25f);
        EXPECT_FLOAT_EQ(d.v[1].v, 0.5f);
    }
}

TEST(RendererFaces, EndSceneOrderAndStates) {
    Rig rig;
    // Differs from the default of 255, so the check on the specular alpha below can tell where the
    // value came from.
    rig.r->base_fog_factor = 200;
    // The faces are added out of order on purpose. The translucent one comes first but must be
    // drawn last, after the opaque and colour-keyed ones.
    rig.r->begin_scene();
    rig.add(0x100 | 1);   // translucent
    rig.add(0x200 | 0x100 | 2);
    rig.add(0x8000 | 3);  // opaque
    rig.add(0x8000 | 3);
    rig.add(0x8000 | 4);  // new texture: the first run is drawn
    rig.add(0x200 | 0x100 | 0x8000 | 2, 2);
    rig.r->end_scene();
    // The two faces with texture 3 go out as one draw of 6 vertices, then texture 4 with 3. The
    // colour-keyed batches follow under one set of states, then the translucent face. Depth writes
    // and blending are restored before the scene ends, so the next scene's opaque faces start from
    // the right states.
    const std::vector<std::string> want = {
        "begin",          "draw 6",         "draw 3",          "ALPHABLENDENABLE=1", "COLORKEYENABLE=1",
        "SRCBLEND=5",     "DESTBLEND=6",    "draw 3",          "draw 3",             "DESTBLEND=2",
        "COLORKEYENABLE=0", "ZWRITEENABLE=0", "SRCBLEND=5",    "draw 3",             "ZWRITEENABLE=1",
        "ALPHABLENDENABLE=0", "end"};
    EXPECT_EQ(rig.dev->log, want);
    // The clipped colour-keyed face without the fog bit takes the base fog factor.
    EXPECT_EQ(rig.dev->draws[3].v[0].specular >> 24, 200u);
    // The scene is already closed, so a second end_scene() returns 0.
    EXPECT_EQ(rig.r->end_scene(), 0);
}

TEST(RendererFaces, MultiplicativeFaceDoesNotLeakIntoLaterFaces) {
    Rig rig;
    rig.r->begin_scene();
    // Both faces land in the same batch, so the blend has to be switched back between two
    // neighbouring draws and not just between batches.
    rig.add(0x100 | 0x1000 | 1);
    rig.add(0x100 | 1);
    rig.r->end_scene();
    ASSERT_EQ(rig.dev->draws.size(), 2u);
    EXPECT_EQ(rig.dev->draws[1].states.at(RS::SrcBlend), u(Blend::SrcAlpha));
    EXPECT_EQ(rig.dev->draws[1].states.at(RS::DestBlend), u(Blend::One));
    // Next frame: the colour-keyed face blends with SRCALPHA / INVSRCALPHA.
    rig.dev->draws.clear();
    rig.r->begin_scene();
    // The previous frame left the additive blend set, so the colour-keyed pass has to set its own
    // factors again.
    rig.add(0x200 | 0x100 | 1);
    rig.r->end_scene();
    ASSERT_EQ(rig.dev->draws.size(), 1u);
    EXPECT_EQ(rig.dev->draws[0].states.at(RS::SrcBlend), u(Blend::SrcAlpha));
    EXPECT_EQ(rig.dev->draws[0].states.at(RS::DestBlend), u(Blend::InvSrcAlpha));
}

TEST(RendererFaces, OpaqueBufferFlushesAt1500Vertices) {
    Rig rig;
    rig.r->begin_scene();
    // 499 faces are 1497 vertices, one triangle short of the limit. The next face makes 1500 and
    // sends the buffer out at once.
    for (int i = 0; i < 499; ++i) rig.add(0x8000 | 7);
    EXPECT_TRUE(rig.dev->draws.empty());
    rig.add(0x8000 | 7);
    ASSERT_EQ(rig.dev->draws.size(), 1u);
    EXPECT_EQ(rig.dev->draws[0].count, 1500);
    // A flush in the middle of a scene does not ask to wait. The last draw, made by end_scene(),
    // does.
    EXPECT_FALSE(rig.dev->draws[0].wait);
    rig.add(0x8000 | 7);
    rig.r->end_scene();
    ASSERT_EQ(rig.dev->draws.size(), 2u);
    EXPECT_EQ(rig.dev->draws[1].count, 3);
    EXPECT_TRUE(rig.dev->draws[1].wait);
}

TEST(RendererFaces, FullBatchDropsFacesAndGrows) {
    Rig rig;
    // Returns the draws of one frame. Each translucent face is a draw of its own even when the
    // textures match, so this is also the number of faces that got through.
    auto frame = [&](int n) {
        rig.dev->draws.clear();
        rig.r->begin_scene();
        for (int i = 0; i < n; ++i) rig.add(0x100 | 1);
        rig.r->end_scene();
        return static_cast<int>(rig.dev->draws.size());
    };
    // The batch starts with room for 1200 faces, so 105 of the 1305 are dropped in this frame.
    EXPECT_EQ(frame(1305), 1200);
    // Dropped faces are counted too.
    EXPECT_EQ(rig.r->faces_added, 1305);
    EXPECT_EQ(rig.r->batch_capacity(0), 2600);
    // Just the batch that overflowed has grown; the colour-keyed one keeps its size.
    EXPECT_EQ(rig.r->batch_capacity(1), 1200);
    // The larger batch now holds all 1305, so nothing is dropped and it does not grow again.
    EXPECT_EQ(frame(1305), 1305);
    EXPECT_EQ(rig.r->batch_capacity(0), 2600);
}

TEST(RendererFaces, WireframeAndDepthSwitches) {
    Rig rig;
    rig.r->begin_scene();
    rig.add(0x8000 | 1);
    rig.r->set_wireframe(1);  // the pending face keeps its triangles
    rig.add(0x8000 | 1);
    rig.add(0x200 | 0x100 | 1);
    // The pending opaque line face is drawn before the depth test is switched off, so its draw
    // still has ZEnable 1. The colour-keyed face waits for end_scene() and is drawn with 0.
    rig.r->set_zbuffer(0);
    rig.r->end_scene();
    ASSERT_EQ(rig.dev->draws.size(), 3u);
    EXPECT_EQ(rig.dev->draws[0].type, Primitive::TriangleList);
    EXPECT_EQ(rig.dev->draws[1].type, Primitive::LineStrip);
    EXPECT_EQ(rig.dev->draws[1].states.at(RS::ZEnable), 1u);
    EXPECT_EQ(rig.dev->draws[2].type, Primitive::LineStrip);
    EXPECT_EQ(rig.dev->draws[2].states.at(RS::ZEnable), 0u);
    // Outside a scene: the faces wait for the next one, nothing breaks.
    rig.r->set_wireframe(0);
    rig.dev->draws.clear();
    rig.add(0x8000 | 2);
    // Inside a scene the change of texture would draw the first face. Here there is no scene, so
    // nothing may go to the device yet.
    rig.add(0x8000 | 3);
    EXPECT_TRUE(rig.dev->draws.empty());
    rig.r->clear_zbuffer();
    rig.r->zbuffer_clearing = 0;
    rig.r->clear_zbuffer();
    // Counts over the whole test: the first clear_zbuffer() reaches the device, the one with
    // zbuffer_clearing at 0 does not, and begin_scene() adds none.
    EXPECT_EQ(std::count(rig.dev->log.begin(), rig.dev->log.end(), "clearz"), 1);
}

TEST(RendererTextures, SharedNamesAndReferenceCounts) {
    Rig rig;
    const int a = rig.load("pista.bmp", 0);
    // A handle is the slot in the low byte plus flags. Loaded without flags, the texture is marked
    // with 0x8000.
    EXPECT_EQ(a, 0x8000 | 0);
    const int b = rig.load("PISTA.BMP", 0x100 | 0x200);
    EXPECT_EQ(b, 0x100 | 0x200 | 0);  // same slot, the flags of this call
    EXPECT_EQ(rig.r->texture_refs(0), 2);
    EXPECT_EQ(rig.r->find_texture("Pista.bmp"), 0);
    EXPECT_EQ(rig.load("cielo.bmp", 0x100), 0x100 | 1);
    // The name was loaded twice, so one unload just lowers the count and the texture stays. The
    // second frees the slot.
    rig.r->unloadtexture(0);
    EXPECT_EQ(rig.r->find_texture("pista.bmp"), 0);
    rig.r->unloadtexture(0);
    EXPECT_EQ(rig.r->find_texture("pista.bmp"), -1);
    EXPECT_EQ(rig.r->texture(0), nullptr);
    // An extra unload and a full handle are refused.
    rig.r->unloadtexture(0);
    // The count stops at 0 and does not go negative.
    EXPECT_EQ(rig.r->texture_refs(0), 0);
    // unloadtexture() takes a bare slot number. 0x101 is a handle with its flag still on, so slot
    // 1 keeps its reference.
    rig.r->unloadtexture(0x100 | 1);
    rig.r->unloadtexture(-1);
    EXPECT_EQ(rig.r->texture_refs(1), 1);
    // The freed slot is reused.
    EXPECT_EQ(rig.load("otra.bmp", 0) & 0xFF, 0);
}

TEST(RendererTextures, TableFullNamesAndFailures) {
    Rig rig;
    // Slot 255 means "no texture": the table holds 255.
    for (int i = 0; i < renderer::NO_TEXTURE; ++i) {
        const std::string name = "t" + std::to_string(i) + ".bmp";
        ASSERT_EQ(rig.load(name.c_str(), 0) & 0xFF, i);
    }
    // Slots 0 to 254 are taken, so the 256th name is refused with -1 and no existing texture is
    // pushed out.
    EXPECT_EQ(rig.load("t255.bmp", 0), -1);
    EXPECT_EQ(rig.r->find_texture("t254.bmp"), 254);
    EXPECT_EQ(rig.r->find_texture("t255.bmp"), -1);
    EXPECT_EQ(rig.r->texture(renderer::NO_TEXTURE), nullptr);
    EXPECT_EQ(rig.r->texture_refs(100), 1);
    // With the table full, untextured faces of every batch still draw
    // without a texture.
    ASSERT_TRUE(rig.r->begin_scene());
    rig.add(renderer::NO_TEXTURE);                    // opaque
    rig.add(0x100 | renderer::NO_TEXTURE);            // translucent
    rig.add(0x200 | 0x100 | renderer::NO_TEXTURE);    // colour-keyed
    // The one face with a real texture, there to show that the untextured ones do not take it
    // over: three of the four draws have a null texture.
    rig.add(7);
    rig.r->end_scene();
    ASSERT_EQ(rig.dev->draws.size(), 4u);
    int untextured = 0;
    for (const auto& d : rig.dev->draws) untextured += d.texture == nullptr;
    EXPECT_EQ(untextured, 3);
    // A known name still finds its slot when the table is full.
    EXPECT_EQ(rig.load("t7.bmp", 0), 0x8000 | 7);

    Rig names;
    // This name has 13 characters, one over the limit, but is accepted because the renaming to the
    // short form comes before the length check. The same goes for "amarillo2.bmp".
    EXPECT_EQ(names.load("_hierros6.bmp", 0), 0x8000);
    EXPECT_STREQ(names.r->texture_name(0), "_HIER6.BMP");
    EXPECT_EQ(names.load("amarillo2.bmp", 0), 0x8001);
    EXPECT_STREQ(names.r->texture_name(1), "AMARIL2.BMP");
    EXPECT_EQ(names.load("abcdefgh.bmp", 0), 0x8002);       // 12 characters
    EXPECT_EQ(names.load("abcdefghi.bmp", 0), -1);          // 13
    EXPECT_EQ(names.load("", 0), -1);
    // A null name is refused like an empty one.
    EXPECT_EQ(names.r->load_texture_pixels(nullptr, 1, 1, nullptr, 0), -1);
    EXPECT_EQ(names.r->find_texture("abcdefghijklmnopqrstuvwxyz.bmp"), -1);

    Rig fail;
    fail.dev->fail_textures = true;
    EXPECT_EQ(fail.load("a.bmp", 0), -1);
    // A failed creation must not leave its name in the table, or a later load would find a slot
    // with no texture.
    EXPECT_EQ(fail.r->find_texture("a.bmp"), -1);
}

TEST(RendererTextures, DisplayPixelsToTexels) {
    // Grabbed screens and text drawn into textures take this one rule: 5-5-5
    // green widens with its top bit repeated below.
    using plat::PixelFormat;
    struct Case {
        uint16_t pixel;
        PixelFormat from;
        TexFormat to;
        uint16_t texel;
    };
    // Green 16 widens to 16 x 2 + 1 = 33, and 33 << 5 is 0x0420; green 15 has its top bit clear
    // and gives 30. Going to 5-5-5, colours other than black get the top bit, so 0x07E0 becomes
    // 0x83E0. Going to 4-4-4-4, each channel keeps its top 4 bits under alpha 15.
    const Case cases[] = {
        {0x7FFF, PixelFormat::RGB555, TexFormat::RGB565, 0xFFFF},  // white stays white
        {0x0200, PixelFormat::RGB555, TexFormat::RGB565, 0x0420},  // green 16 of 31: 33 of 63
        {0x01E0, PixelFormat::RGB555, TexFormat::RGB565, 0x03C0},  // green 15: 30
        {0x7C1F, PixelFormat::RGB555, TexFormat::RGB565, 0xF81F},
        {0x0000, PixelFormat::RGB555, TexFormat::RGB565, 0x0000},
        {0x1234, PixelFormat::RGB565, TexFormat::RGB565, 0x1234},
        {0x07E0, PixelFormat::RGB565, TexFormat::RGB555, 0x83E0},
        {0x0000, PixelFormat::RGB565, TexFormat::RGB555, 0x0000},  // black stays 0
        {0x7FFF, PixelFormat::RGB555, TexFormat::RGB555, 0xFFFF},
        {0xFFFF, PixelFormat::RGB565, TexFormat::ARGB4444, 0xFFFF},
        {0x0200, PixelFormat::RGB555, TexFormat::ARGB4444, 0xF080},
        {0x8410, PixelFormat::RGB565, TexFormat::ARGB4444, 0xF888},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::display_to_texel(c.pixel, c.from, c.to), c.texel)
            << std::hex << c.pixel << " from " << static_cast<int>(c.from) << " to " << static_cast<int>(c.to);
}

TEST(RendererTextures, Conversion4444) {
    struct Case {
        const char* what;
        int flags;
        std::vector<uint16_t> row;
        std::vector<uint16_t> want;
    };
    // In the "keyed" row the red and blue pixels each touch a 0 and get alpha 10, while green lies
    // between two coloured pixels and gets 15. In the "blue" row 0x0010 is blue 16, whose top 4
    // bits are 8, giving 0x8FFF.
    const Case cases[] = {
        // Without 0x200: alpha 10 everywhere, colour from the top 4 bits.
        {"plain", 0x100, {0x0000, 0xFFFF, 0x8410}, {0xA000, 0xAFFF, 0xA888}},
        // Key pixels (0) become 0; edges (next to a key) alpha 10; interior 15;
        // the row wraps, so the first pixel's left neighbour is the last.
        {"keyed", 0x300, {0x0000, 0xF800, 0x07E0, 0x001F, 0x0000}, {0x0000, 0xAF00, 0xF0F0, 0xA00F, 0x0000}},
        {"wrap", 0x300, {0xFFFF, 0xFFFF, 0x0000}, {0xAFFF, 0xAFFF, 0x0000}},
        {"interior", 0x300, {0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}},
        // 0x400: white with alpha from blue's top 4 bits.
        {"blue", 0x500, {0x001F, 0x0010, 0xF800}, {0xFFFF, 0x8FFF, 0x0FFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> out(c.row.size());
        renderer::convert_row_4444(out.data(), c.row.data(), static_cast<int>(c.row.size()), c.flags, 0);
        EXPECT_EQ(out, c.want) << c.what;
    }
    // Loaded textures: 0x100|0x200 get the key 0xF000; opaque ones stay 5-6-5.
    Rig rig;
    const uint16_t px[4] = {0x0000, 0xF800, 0x07E0, 0x0000};
    const int h = rig.r->load_texture_pixels("k.bmp", 4, 1, px, 0x300);
    // The handle carries flags above the slot, so it is masked before the lookup.
    plat::Texture* t = rig.r->texture(h & 0xFF);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->format(), TexFormat::ARGB4444);
    EXPECT_TRUE(t->has_colour_key());
    EXPECT_EQ(t->colour_key(), 0xF000);
    const int o = rig.r->load_texture_pixels("o.bmp", 4, 1, px, 0);
    EXPECT_EQ(rig.r->texture(o & 0xFF)->format(), TexFormat::RGB565);
    // An opaque texture keeps its 5-6-5 pixels unchanged.
    EXPECT_EQ(rig.r->texture(o & 0xFF)->lock()[1], 0xF800);
    EXPECT_FALSE(rig.r->texture(o & 0xFF)->has_colour_key());
}

TEST(RendererTextures, Conversion555AndMipLevels) {
    plat::DeviceCaps caps;
    // Without 5-6-5 support, opaque textures have to fall back to 5-5-5.
    caps.format_565 = false;
    Rig rig(caps);
    const uint16_t px[4] = {0x0000, 0xFFFF, 0x07E0, 0x0821};
    const int h = rig.r->load_texture_pixels("o.bmp", 2, 2, px, 0);
    plat::Texture* t = rig.r->texture(h & 0xFF);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->format(), TexFormat::RGB555);
    const uint16_t* p = t->lock();
    EXPECT_EQ(p[0], 0x0000);  // black stays 0 (no top bit)
    EXPECT_EQ(p[1], 0xFFFF);
    EXPECT_EQ(p[2], 0x83E0);
    // 0x0821 is red 1, green 1, blue 1. Green loses its lowest bit and becomes 0, which leaves
    // 0x0401, and the top bit makes 0x8401.
    EXPECT_EQ(p[3], 0x8401);
    EXPECT_EQ(t->levels(), 1);
    // With the mip-level switch on, mip-mapped textures get 3 levels, built
    // by the 2x2 box filter; translucent ones keep 1.
    Rig mip;
    // Set before the load, since the number of levels is fixed when the texture is created.
    mip.r->mip_levels_on = 1;
    std::vector<uint16_t> img(16 * 16);
    // The width is even, so this gives alternating black and red columns, and each 2x2 block holds
    // two of each.
    for (int i = 0; i < 256; ++i) img[i] = (i & 1) ? 0xF800 : 0x0000;
    const int m = mip.r->load_texture_pixels("m.bmp", 16, 16, img.data(), 0);
    plat::Texture* mt = mip.r->texture(m & 0xFF);
    ASSERT_EQ(mt->levels(), 3);
    EXPECT_EQ(mt->width(2), 4);
    EXPECT_EQ(mt->lock(1)[0], 0x7800);  // (0xF800 x 2) / 4
    // Level 1 is one even colour, so averaging it again changes nothing.
    EXPECT_EQ(mt->lock(2)[0], 0x7800);
    const int tr = mip.r->load_texture_pixels("t.bmp", 16, 16, img.data(), 0x100);
    EXPECT_EQ(mip.r->texture(tr & 0xFF)->levels(), 1);
}

TEST(RendererTextures, LockGrabEnvmapsAndDivisor) {
    Rig rig;
    const uint16_t px[4] = {1, 2, 3, 4};
    rig.r->load_texture_pixels("tv.bmp", 2, 2, px, 0);
    int rows = 0, height = 0;
    uint16_t* p = rig.r->lock_texture("TV.BMP", &rows, &height);
    ASSERT_TRUE(p);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(height, 2);
    p[0] = 0xFFFF;
    rig.r->unlock_texture("tv.bmp");
    // The write through the locked pointer went to the 16-bit texels. After the unlock it must
    // also show in the 32-bit copy in argb.
    EXPECT_EQ(rig.r->texture(0)->level(0).argb[0], 0xFFFFFFFFu);
    EXPECT_EQ(rig.r->lock_texture("none.bmp", &rows, &height), nullptr);
    // grab_texture stretches the whole back buffer into the rectangle.
    rig.back.fill(0x07E0);
    // The right and bottom edges are exclusive: in the 2x2 texture this covers column 0, texels 0
    // and 2, while texel 1 keeps its old value of 2.
    rig.r->grab_texture("tv.bmp", 0, 0, 1, 2);
    EXPECT_EQ(rig.r->texture(0)->lock()[0], 0x07E0);
    EXPECT_EQ(rig.r->texture(0)->lock()[2], 0x07E0);
    EXPECT_EQ(rig.r->texture(0)->lock()[1], 2);
    rig.r->grab_texture("tv.bmp", -5, -5, 50, 50);  // clipped to the texture

    // 3 is rounded up to 4, and a negative value ends up as 1, so the divisor cannot become zero
    // or negative.
    rig.r->set_texture_divisor(3);
    EXPECT_EQ(rig.r->texture_divisor, 4);
    rig.r->set_texture_divisor(1);
    EXPECT_EQ(rig.r->texture_divisor, 1);
    rig.r->set_texture_divisor(-7);
    EXPECT_EQ(rig.r->texture_divisor, 1);
}

TEST(RendererOutput, FrameThroughTheRasterizer) {
    // Opaque, colour-keyed and translucent faces through our own device.
    plat::Surface back(48, 32);
    // This constructor makes the renderer's own device, so the result is real pixels in back and
    // not a log.
    renderer r(&back, false);
    back.fill(0x0000);
    std::vector<uint16_t> img(8 * 8);
    // A checkerboard of yellow and blue, so that wrong texture coordinates would show in the
    // picture.
    for (int i = 0; i < 64; ++i) img[i] = ((i / 8 + i % 8) & 1) ? 0xFFE0 : 0x001F;
    const int opaque = r.load_texture_pixels("suelo.bmp", 8, 8, img.data(), 0);
    // The two outer columns on each side are 0, the colour key, so the floor should show through
    // there. Just the red middle stays.
    for (int i = 0; i < 64; ++i) img[i] = (i % 8 < 2 || i % 8 > 5) ? 0 : 0xF800;
    const int keyed = r.load_texture_pixels("valla.bmp", 8, 8, img.data(), 0x300);
    for (int i = 0; i < 64; ++i) img[i] = 0x07E0;
    const int glass = r.load_texture_pixels("cristal.bmp", 8, 8, img.data(), 0x100);
    ASSERT_GE(opaque, 0);
    ASSERT_GE(keyed, 0);
    ASSERT_GE(glass, 0);
    r.fog_on(0x404040);
    r.clear_zbuffer();
    // Four vertices for each of the three quads. They live outside the lambda, because the faces
    // point to them until the scene ends.
    std::vector<vertex> vs(12);
    for (auto& v : vs) {
        std::memset(&v, 0, sizeof v);
        v.rhw = 1.0f;
        v.r = 255.0f;
        v.fog = 255.0f;
    }
    auto quad = [&](int base, float x0, float y0, float x1, float y1, float z, int tex) {
        vertex* v = &vs[base];
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            v[i].sx = xs[i];
            v[i].sy = ys[i];
            v[i].depth = z;
            // The top edge has fog 255 and the bottom edge 96, so the fog must change smoothly
            // down the quad.
            v[i].fog = i < 2 ? 255.0f : 96.0f;
        }
        const float us[4] = {0, 1, 1, 0}, vv[4] = {0, 0, 1, 1};
        // Both triangles share the diagonal from corner 0 to corner 2.
        const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : tri) {
            face f{};
            f.render_flags = 2 | 4;
            for (int k = 0; k < 3; ++k) f.c[k] = {&v[t[k]], us[t[k]], vv[t[k]]};
            f.texture = tex;
            r.add_face(&f);
        }
    };
    r.begin_scene();
    // The quads overlap and their depth rises from 0.2 to 0.6, so blending, colour key and depth
    // test all have a part in the result.
    quad(0, 2, 2, 46, 30, 0.2f, opaque);
    quad(4, 8, 6, 30, 26, 0.4f, keyed);
    quad(8, 20, 10, 40, 20, 0.6f, glass);
    r.end_scene();
    EXPECT_TRUE(test::matches_golden("raster/renderer_frame", back));
}

TEST(RendererTextures, LoadsFromTheArchive) {
    testutil::ScratchDirs dirs;
    // Red with a green left half, so the two ends of the first row show that the image is not
    // mirrored and that red and blue are not swapped.
    kit::Image24 img(64, 32, 0xFF0000);
    img.fill_rect(0, 0, 32, 32, 0x00FF00);
    dirs.put("tex.dat", kit::write_pack({{"PISTA.BMP", kit::write_bmp(img), true},
                                         {"_HIER6.BMP", kit::write_bmp(kit::Image24(8, 8, 0x0000FF)), false}}));
    pack pk("tex.dat");
    Rig rig;
    const int h = rig.r->loadtexture("pista.bmp", &pk, 0);
    ASSERT_EQ(h, 0x8000);
    plat::Texture* t = rig.r->texture(0);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->lock()[0], 0x07E0);
    EXPECT_EQ(t->lock()[63], 0xF800);
    // Renamed on the way in; the second load of a name reads nothing.
    EXPECT_EQ(rig.r->loadtexture("_hierros6.bmp", nullptr, 0x100), -1);
    // The load with a null archive failed because the name was not in the table yet, and it left
    // no reference. After this one the name is known, so the next call can do without an archive.
    EXPECT_EQ(rig.r->loadtexture("_hierros6.bmp", &pk, 0x100), 0x101);
    EXPECT_EQ(rig.r->loadtexture("_HIER6.bmp", nullptr, 0x100), 0x101);
    EXPECT_EQ(rig.r->texture_refs(1), 2);
    // The divisor halves each direction of later loads.
    rig.r->set_texture_divisor(2);
    // The slot must be freed first. While the name is in the table, a load would return the old 64
    // x 32 texture and never use the new divisor.
    rig.r->unloadtexture(0);
    ASSERT_EQ(rig.r->loadtexture("pista.bmp", &pk, 0), 0x8000);
    EXPECT_EQ(rig.r->texture(0)->width(), 32);
    EXPECT_EQ(rig.r->texture(0)->height(), 16);
    // Environment maps: the previous one is released, 0x100 is cleared.
    EXPECT_EQ(rig.r->set_envmap1("pista.bmp", &pk, 0x100), 0x0000);
    // One reference is from loadtexture() and one from the environment map.
    EXPECT_EQ(rig.r->texture_refs(0), 2);
    EXPECT_EQ(rig.r->set_envmap1("_hier6.bmp", &pk, 0x100), 0x0001);
    // Setting the new map released the old one's reference, but the one from loadtexture() keeps
    // slot 0 alive.
    EXPECT_EQ(rig.r->texture_refs(0), 1);
    // The name has 19 characters, over the limit of 12, so the load fails and envmap2 holds -1.
    EXPECT_EQ(rig.r->set_envmap2("demasiado_largo.bmp", &pk, 0), -1);
    EXPECT_EQ(rig.r->envmap2, -1);
}

// Another device between scenes: the faces go to it, the textures stay, the
// old device comes back with its draws finished; never inside a scene.
TEST(RendererCreation, SwapDeviceBetweenScenes) {
    Rig rig;
    const int slot = rig.load("a.bmp", 0);
    ASSERT_GE(slot, 0);
    plat::Texture* texture = rig.r->texture(slot & 0xFF);
    auto second = std::make_unique<RecordingDevice>();
    // Taken before the move, to recognise the device once the renderer owns it.
    RecordingDevice* dev2 = second.get();
    // A null device is refused and the current one stays, so the return value here means that no
    // swap took place.
    EXPECT_EQ(rig.r->swap_device(nullptr), nullptr);
    rig.r->begin_scene();
    EXPECT_EQ(rig.r->swap_device(std::make_unique<RecordingDevice>()), nullptr) << "not inside a scene";
    rig.r->end_scene();
    // The old device is handed back to the caller, and keeping it in first is what makes rig.dev
    // usable below.
    std::unique_ptr<plat::Device3D> first = rig.r->swap_device(std::move(second));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), static_cast<plat::Device3D*>(rig.dev));
    EXPECT_EQ(rig.r->device(), dev2);
    EXPECT_EQ(rig.dev->texture, nullptr) << "the old device lets go of its texture";
    // the new one got the starting states
    EXPECT_EQ(dev2->states[RS::ZEnable], 1u);
    EXPECT_EQ(dev2->states[RS::DestBlend], u(Blend::One));
    // Emptied so that any draw still sent to the old device after the swap would be noticed.
    rig.dev->draws.clear();
    rig.r->begin_scene();
    rig.add(0x8000 | (slot & 0xFF));
    rig.r->end_scene();
    EXPECT_TRUE(rig.dev->draws.empty());
    ASSERT_EQ(dev2->draws.size(), 1u);
    EXPECT_EQ(dev2->draws[0].texture, texture) << "the textures stay";
    // and back
    EXPECT_EQ(rig.r->swap_device(std::move(first)).get(), static_cast<plat::Device3D*>(dev2));
    // The swap back returned the second device as a temporary, which destroyed it at the end of
    // that statement. dev2 must not be used from here on.
    EXPECT_EQ(rig.r->device(), rig.dev);
}
