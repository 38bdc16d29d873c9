// The hammer's archive ("martillo.dat"): tuning, the thrower standing and
// his throw (the winds, three turns, the delivery and the follow-through),
// the hammer in the hand following the right hand round the thrower, the
// flying hammer and its wire falling flat after the landing, the circle in
// its cage with the sector lines and boards, the ground arrow, the puffs
// and the HUD pictures; and the officials of "figurant.dat" by the cage.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/scene/math3d.h"
#include "tools/kit/athlete.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/hammer.h"

namespace hammer_data {

float head_heading(int f) {
    constexpr float kPi = 3.14159265f;
    float h;
    if (f < 163) {
        h = 0.6f + 0.35f * std::sin(2 * kPi * static_cast<float>(f) / 81.5f);  // two winds
    } else if (f < 287) {
        h = 0.6f - 6 * kPi * (1 - static_cast<float>(f - 163) / 124.0f);  // three turns
    } else if (f < 296) {
        h = 0.6f + 0.4f * static_cast<float>(f - 287) / 8.0f;  // still facing the -z net
    } else if (f < 346) {
        h = 1.10f + 0.95f * static_cast<float>(f - 296) / 49.0f;  // the field
    } else if (f < 348) {
        h = 2.15f + 0.07f * static_cast<float>(f - 346);
    } else if (f <= 356) {
        h = 2.30f + 0.025f * static_cast<float>(f - 348);  // past the +z side of the opening
    } else {
        h = 2.50f + 0.3f * std::fmin(1.0f, static_cast<float>(f - 356) / 40.0f);
    }
    return throw_props::wrap_heading(h);
}

}  // namespace hammer_data

namespace {

using kit::Bytes;
namespace hd = hammer_data;
constexpr float kPi = 3.14159265f;

Bytes basicos() {
    return throw_props::basicos({hd::kAngInit, hd::kAngVelocidad, hd::kVelVelocimetro, hd::kMaxMen,
                                 hd::kMaxWomen, hd::kCpuAngulo, hd::kCpuMaxdis});
}

using throw_props::ramp;

// The thrower at frame f: the whole body turned to the head's heading, both
// arms out in front holding the handle.
athlete::body_pose pose_at(int fr) {
    athlete::body_pose p;
    const float theta = throw_props::turn_for(hd::head_heading(fr < 0 ? 0 : fr));
    p.j[athlete::BASE].y = theta;
    const float stretch = 0.9f + 0.4f * ramp(fr, 163, 287) - 0.5f * ramp(fr, 357, 400);
    p.j[athlete::BRAZOD].x = -stretch;
    p.j[athlete::BRAZOI].x = -stretch;
    p.j[athlete::BRAZOD].z = 0.25f;
    p.j[athlete::BRAZOI].z = -0.25f;
    const float crouch = ramp(fr, 150, 170) * (1 - ramp(fr, 340, 360));
    p.root_y = athlete::kHipHeight - 10 * crouch;
    p.root_x = 0, p.root_z = 0;  // on the spot
    return p;
}

Bytes stand_clip() {
    return kit::write_o3d(athlete::make_clip(60, [](int) { return pose_at(0); }));
}

Bytes throw_clip() {
    o3d::File f = athlete::make_clip(hd::kThrowFrames, [](int fr) { return pose_at(fr > 409 ? 409 : fr); });
    // the head's key: exactly the heading the release is judged by
    const int head = athlete::index_of("CABEZA");
    for (int fr = 0; fr < hd::kThrowFrames; ++fr) {
        o3d::Key& k = f.objects[static_cast<size_t>(head)].keys[static_cast<size_t>(fr)];
        const float t = throw_props::turn_for(hd::head_heading(fr));
        k.qx = 0, k.qy = std::sin(t * 0.5f), k.qz = 0, k.qw = std::cos(t * 0.5f);
    }
    return kit::write_o3d(f);
}

// The steel head, a ball, added to o's vertices and faces with each vertex
// moved by `move`; returns the index of its first vertex.
template <class Move>
int add_head(o3d::Object& o, Move move) {
    throw_props::mesh b;
    b.ball(10, 6, 10, 0x505058);
    const o3d::File ball = b.done();
    const int base = static_cast<int>(o.vertices.size());
    for (o3d::Vertex v : ball.objects[0].vertices) {
        move(v);
        o.vertices.push_back(v);
    }
    for (o3d::Face fc : ball.objects[0].faces) {
        for (int& i : fc.v) i += base;
        o.faces.push_back(fc);
    }
    return base;
}

// The hammer in the hand: the handle at the origin, the wire out along the
// body's front (-z) dipping a little, the steel head at its end.
o3d::File hand_hammer_mesh(int keys) {
    throw_props::mesh m(keys);
    const float hx = 0, hy = -30, hz = -118;
    m.box(-6, -1, 0, 1, 0, 12, 2, 2, 0x303030);  // the handle's grip
    m.box(0, 0, 0, 0, 1, 4, 2, 2, 0x303030);
    m.box(0, -1, -2, 0, -1, 118, 1, 1, 0xC0C0C0);  // the wire, from the handle to the head
    o3d::Object& o = m.obj();
    const int base = add_head(o, [&](o3d::Vertex& v) { v.x += hx, v.y += hy - 10, v.z += hz; });
    // the wire itself dips to the head
    for (o3d::Vertex& v : o.vertices)
        if (v.z < -2 && v.z > -119 && static_cast<size_t>(&v - &o.vertices[0]) < static_cast<size_t>(base))
            v.y += hy * (-v.z / 118.0f);
    return m.done();
}

void key_at_hand(o3d::Key& k, int fr) {
    const athlete::body_pose p = pose_at(fr);
    const std::vector<o3d::Key> keys = athlete::pose_keys(p);
    float at[3];
    athlete::model_position(keys, athlete::index_of("MANOD"), at);
    k.px = at[0], k.py = at[1], k.pz = at[2];
    const o3d::Key& b = keys[static_cast<size_t>(athlete::index_of("BASE"))];
    k.qx = b.qx, k.qy = b.qy, k.qz = b.qz, k.qw = b.qw;
}

Bytes hand_base() {
    o3d::File f = hand_hammer_mesh(1);
    key_at_hand(f.objects[0].keys[0], 0);
    return kit::write_o3d(f);
}

Bytes hand_clip() {
    o3d::File f = hand_hammer_mesh(hd::kHandFrames);
    for (int fr = 0; fr < hd::kHandFrames; ++fr) key_at_hand(f.objects[0].keys[static_cast<size_t>(fr)], fr);
    return kit::write_o3d(f);
}

// The flying hammer: the head's centre at the origin, the wire and handle
// trailing along +z; `lie` turns the wire down to the grass over the clip.
o3d::File flying_mesh(int keys) {
    throw_props::mesh m(keys);
    m.box(0, -0.5f, 10, 0, 1, 110, 1, 1, 0xC0C0C0);
    m.box(0, -1, 121, 1, 0, 2, 12, 2, 0x303030);
    add_head(m.obj(), [](o3d::Vertex& v) { v.y -= 10; });
    return m.done();
}

void turn_x(o3d::Key& k, float a) {
    k.qx = std::sin(a * 0.5f), k.qy = 0, k.qz = 0, k.qw = std::cos(a * 0.5f);
}

Bytes flying_clip() {
    o3d::File f = flying_mesh(hd::kFlyingFrames);
    for (int fr = 0; fr < hd::kFlyingFrames; ++fr)  // the wire flutters behind the head
        turn_x(f.objects[0].keys[static_cast<size_t>(fr)], 0.5f + 0.12f * std::sin(2 * kPi * static_cast<float>(fr) / 14.0f));
    return kit::write_o3d(f);
}

Bytes fall_clip() {
    o3d::File f = flying_mesh(hd::kFallFrames);
    for (int fr = 0; fr < hd::kFallFrames; ++fr)  // down flat beside the head by frame 20
        turn_x(f.objects[0].keys[static_cast<size_t>(fr)], 0.5f * (1 - ramp(fr, 0, 20)));
    return kit::write_o3d(f);
}

Bytes cage() {
    return kit::write_o3d(throw_props::discus_cage(martillo::kCircleX, martillo::kCircleZ, 400, -20 * kPi / 180,
                                                   40 * kPi / 180, 30 * kPi / 180, 8000, 50, 80, 106.75f, 500));
}

Bytes officials() {
    const uint32_t blazer = 0x202A50, grey = 0x505058;
    const float cx = martillo::kCircleX, cz = martillo::kCircleZ;
    return kit::write_o3d(throw_props::officials({
        {cx - 250, cz - 650, 0.3f, blazer, grey},
        {cx + 150, cz - 700, -0.2f, blazer, grey},
        {cx - 300, cz + 650, 2.8f, 0x2040C0, 0x202020},
        {cx - 450, cz + 600, 3.0f, 0xC02020, 0x303030},
    }));
}

const bool registered = [] {
    const char* a = "martillo.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "lanzamie.o3d", stand_clip});
    kit::add_row({a, "lanzamit.o3d", throw_clip});
    kit::add_row({a, "martillo.o3d", hand_base});
    kit::add_row({a, "martillt.o3d", hand_clip});
    kit::add_row({a, "martcaes.o3d", flying_clip});
    kit::add_row({a, "martcae.o3d", fall_clip});
    kit::add_row({a, "lanzdis.o3d", cage});
    kit::add_row({a, "_flecha.bmp", throw_props::ground_arrow});
    field_art::add_splash_rows(a);
    field_art::add_hud_rows(a);
    kit::add_row({"figurant.dat", "pistmart.o3d", officials});
    return true;
}();

}  // namespace
