// The skeet range's event archive ("Plato.dat"): the tuning, the clay, its
// burst, the two sights, the shooter with his shotgun (men and women), his
// clip (mounting the gun, the shot's recoil) and the replay pictures.
#include <cmath>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/field_art.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/shotgun.h"
#include "tools/kit/throw_props.h"
#include "tools/mkdata/skeet.h"

namespace {

using kit::Bytes;
namespace sd = skeet_data;

Bytes basicos() {
    kit::IniWriter w;
    w.section("BASE").key("MAX_VELOCIDAD_TIOS", 1.0).key("MAX_VELOCIDAD_TIAS", 1.0);
    w.key("IMPULSO", 1.0).key("VEL_VELOCIMETRO", 1.0);
    // the computer's simulated series read these
    w.key("MAX_FUERZA_TIOS", 1.0).key("MAX_FUERZA_TIAS", 1.0);
    w.key("CPU_ANGULO", 1.0).key("CPU_MAXDIS", 0.0);
    return w.bytes();
}

// The clay: an orange dome with a black rim, built on its side so the
// event's turn (-1.43117 about x) lays it nearly flat, dome up.
Bytes clay() {
    throw_props::mesh m(1);
    const float r = static_cast<float>(sd::kClayRadius);
    m.disc(0, 0, 0, r * 0.85f, r, 16, 0x101010);
    m.disc(0, 0.5f, 0, 0, r * 0.85f, 16, 0xF06010);
    m.disc(0, 3.0f, 0, 0, r * 0.55f, 16, 0xF87020);
    o3d::File f = m.done();
    const float a = 1.43117f, c = std::cos(a), s = std::sin(a);
    for (o3d::Object& o : f.objects) {
        for (o3d::Vertex& v : o.vertices) {
            const float y = v.y, z = v.z;
            v.y = y * c - z * s;
            v.z = y * s + z * c;
        }
        o.name = "PLATO";
        kit::fit_box(o);
    }
    return kit::write_o3d(f);
}

// A burst frame: orange shards flying out, a dust puff growing and fading.
Bytes burst(int k) {
    kit::Image24 p(64, 64, 0);
    const float t = static_cast<float>(k) / (sd::kBurstFrames - 1);
    const float puff = 6 + 22 * t, fade = 1 - t;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = x - 31.5f, dy = y - 31.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d < puff) {
                const int g = static_cast<int>(150 * fade * (1 - d / puff));
                if (g > 8) p.set(x, y, static_cast<uint32_t>(g << 16 | (g * 8 / 10) << 8 | (g * 6 / 10)));
            }
        }
    for (int n = 0; n < 10; ++n) {
        const float ang = 0.63f * n + 0.2f, dist = 4 + 26 * t;
        const int sx = static_cast<int>(31.5f + dist * std::cos(ang)), sy = static_cast<int>(31.5f + dist * std::sin(ang));
        if (fade > 0.05f) p.fill_rect(sx - 2, sy - 1, 4, 3, 0xFF7010);
    }
    return kit::write_bmp(p);
}

// The sights: a thin white ring and cross (not yet); a thick red ring with a
// bright centre (let go now).
Bytes sight(bool hit) {
    kit::Image24 p(64, 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = x - 31.5f, dy = y - 31.5f, d = std::sqrt(dx * dx + dy * dy);
            if (hit) {
                if (d > 20 && d < 29) p.set(x, y, 0xFF2010);
                if (d < 5) p.set(x, y, 0xFFF0A0);
            } else {
                if (d > 26 && d < 28.5f) p.set(x, y, 0xF0F0F0);
                if ((std::fabs(dx) < 1 || std::fabs(dy) < 1) && d < 24 && d > 6) p.set(x, y, 0xF0F0F0);
            }
        }
    return kit::write_bmp(p);
}

// The shooter's pose at a frame: 0..180 mounting the gun (arms from the
// carry up to the aim, the body turning into the stance), 180..190 the
// recoil, muzzle up, back towards the aim.
float smooth(float t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return t * t * (3 - 2 * t);
}

// The stance's turn: the side that brings the barrels to the model's +x.
float stance_turn() {
    static const float turn = [] {
        athlete::body_pose p;
        p.j[athlete::BASE].y = 0.785f;
        for (int arm : {athlete::BRAZOD, athlete::BRAZOI}) p.j[arm].x = 1.5f;
        float hand[3], base[3];
        const std::vector<o3d::Key> k = athlete::pose_keys(p);
        athlete::model_position(k, athlete::MANOD, hand);
        athlete::model_position(k, athlete::BASE, base);
        // the right hand is off the body's line: the body turns a further
        // 0.313 so that the hands, out in front, point 45 degrees off -z
        return hand[0] > base[0] ? 1.098f : -1.098f;
    }();
    return turn;
}

athlete::body_pose shooter_at(int f) {
    athlete::body_pose p;
    const float mount = smooth(static_cast<float>(f - 40) / 110.0f);
    float recoil = 0;
    if (f > sd::kAimedFrame) {
        const float t = static_cast<float>(f - sd::kAimedFrame) / (sd::kShotEnd - sd::kAimedFrame);
        recoil = t < 0.3f ? t / 0.3f : (1 - t) / 0.7f;
        if (f >= sd::kShotEnd) recoil = 0;
    }
    p.j[athlete::BASE].y = stance_turn() * smooth(static_cast<float>(f) / 60.0f);
    p.j[athlete::TORSO].x = -0.1f * mount - 0.12f * recoil;
    p.j[athlete::CABEZA].x = 0.15f * mount;
    p.j[athlete::BRAZOD].x = 0.5f + 1.0f * mount + 0.25f * recoil;
    p.j[athlete::ANTEBRAZOD].x = 0.6f - 0.6f * mount;
    p.j[athlete::BRAZOI].x = 0.4f + 1.15f * mount + 0.25f * recoil;
    p.j[athlete::ANTEBRAZOI].x = 0.3f - 0.3f * mount;
    // the feet apart in the stance
    p.j[athlete::MUSLOD].z = -0.12f * mount;
    p.j[athlete::MUSLOI].z = 0.12f * mount;
    return p;
}

Bytes shooter_clip() {
    o3d::File f = athlete::make_clip(sd::kShooterFrames, shooter_at);
    shotgun::add_track(f);
    return kit::write_o3d(f);
}

Bytes shooter_model(bool women) {
    o3d::File f = athlete::model(0, women ? athlete::build::slim : athlete::build::normal);
    f.materials[0].texture = women ? "tiradora.bmp" : "tirador.bmp";
    f.materials[1].texture = "tirodors.bmp";
    f.materials.push_back({1, 1, 1, "escopeta.bmp"});
    shotgun::add_model(f, static_cast<int>(f.materials.size()) - 1);
    return kit::write_o3d(f);
}

Bytes gun_texture() {
    kit::Image24 p(16, 16, 0x3A3A40);
    p.fill_rect(0, 8, 16, 8, 0x7A4A20);
    return kit::write_bmp(p);
}

const bool registered = [] {
    const char* a = "plato.dat";
    kit::add_row({a, "basicos.ini", basicos});
    kit::add_row({a, "elPlato.o3d", clay});
    for (int k = 0; k < sd::kBurstFrames; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Pla%04d.bmp", k);
        kit::add_row({a, name, [k] { return burst(k); }});
    }
    kit::add_row({a, "tiro1.bmp", [] { return sight(false); }});
    kit::add_row({a, "tiro2.bmp", [] { return sight(true); }});
    kit::add_row({a, "Alto.o3d", [] { return shooter_model(false); }});
    kit::add_row({a, "Alta.o3d", [] { return shooter_model(true); }});
    kit::add_row({a, "Disparo.o3d", shooter_clip});
    kit::add_row({a, "escopeta.bmp", gun_texture});
    kit::add_row({a, "moviola.bmp", field_art::replay_bar});
    kit::add_row({a, "Pause.bmp", field_art::pause_sign});
    kit::add_row({a, "cursor.bmp", field_art::cursor});
    kit::add_row({a, "r.bmp", field_art::replay_sign});
    return true;
}();

}  // namespace
