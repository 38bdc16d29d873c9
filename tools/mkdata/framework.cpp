// The event framework's members: the fifteen venues (the eight further
// stadiums in their own colours, the pool, the lifting hall and the three
// ranges), the loading bar, the country tuning files, the simulation keys of
// the event archives, the four sound banks and the career's rival skins.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/hall.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/sound_maker.h"
#include "tools/kit/stadium.h"
#include "tools/mkdata/countries.h"
#include "tools/mkdata/long_jump.h"
#include "tools/mkdata/discus.h"
#include "tools/mkdata/shot_put.h"
#include "tools/mkdata/triple_jump.h"

namespace {

using kit::Bytes;
using kit::Image24;

// ---- stadiums 2..9: the same geometry, their own colours ----

struct stadium_look {
    const char* archive;
    // stadium_rows() mixes the first four into grada.bmp, muro.bmp, cielo.bmp and pista.bmp; frame
    // is not a tint but goes to the painter of marcp.bmp.
    uint32_t stand, wall, sky, track, frame;  // 0 keeps the first stadium's colour
};
// A new line here is enough to add a stadium: the registration at the end of the file walks the
// whole array and builds every member from it.
const stadium_look kStadiums[] = {
    {"estadio2.dat", 0x3060C0, 0x1E4E8C, 0x5080D0, 0xA8432E, 0xC0C0C0},
    {"estadio3.dat", 0xC03030, 0x8C1E1E, 0x7090C8, 0x9A3A2A, 0xE0B040},
    {"estadio4.dat", 0x30A050, 0x1E6C3A, 0x4878C0, 0x3A5AA8, 0x80C080},
    {"estadio5.dat", 0xE0C040, 0x8C7A1E, 0xA0B8E0, 0xA8432E, 0xF0E060},
    {"estadio6.dat", 0x8040A0, 0x5A1E7A, 0x304880, 0x7A7A7A, 0xA080C0},
    {"estadio7.dat", 0xE08030, 0x8C4E1E, 0xE0A070, 0xB04830, 0xF0A050},
    {"estadio8.dat", 0x40B0C0, 0x1E7A8C, 0x80C0E8, 0x3A6AB0, 0x60D0E0},
    {"estadio9.dat", 0xD0D0D0, 0x505050, 0x9AA8C0, 0x4A8A4A, 0xFFFFFF},
};

// A picture re-coloured towards a colour, keeping its light and shade.
Image24 tint(const Image24& src, uint32_t rgb, int amount) {
    Image24 out = src;
    for (uint32_t& p : out.px) {
        // Brightness from 0 to 255 in integers, with green weighing most and blue least. It is
        // taken from the old pixel before that pixel is replaced.
        const int lum = ((p >> 16 & 255) * 3 + (p >> 8 & 255) * 6 + (p & 255)) / 10;
        uint32_t target = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            // Scales the wanted colour by the pixel's brightness: at 128 the factor is 192 / 192
            // and the colour stays as given, at 0 it falls to a third, at 255 it rises to about
            // 1.66. A channel of 192 on a white pixel gives 192 * 319 / 192 = 319, which the next
            // line cuts to 255.
            const int c = static_cast<int>(rgb >> sh & 255) * (lum + 64) / 192;
            // Without the cap at 255 a bright channel would spill its ninth bit into the channel
            // above it.
            target |= static_cast<uint32_t>(c > 255 ? 255 : c) << sh;
        }
        p = kit::mix(p, target, amount);
    }
    return out;
}

// The stadium's geometry is the same in every one: built once.
const Bytes& stadium_interior() {
    // Built on the first call and kept for the rest of the run. The lambdas in stadium_rows()
    // return by value, so each archive gets its own copy and the kept one stays unchanged.
    static const Bytes b = kit::write_map_from_scene(stadium::interior(), 100);
    return b;
}
const Bytes& stadium_shadows() {
    static const Bytes b = kit::write_map_from_scene(stadium::shadows(), 100);
    return b;
}

// Lists the members of one stadium archive without making them: each row carries a lambda that
// does the work when called. The dome, geometry, shadows and cameras are the same for all eight;
// the differences lie in the textures, which are tinted or, for the board, painted with another
// frame colour.
std::vector<kit::Row> stadium_rows(const stadium_look& s) {
    const char* a = s.archive;
    std::vector<kit::Row> rows = {
        {a, "cupula.o3d", [] { return kit::write_o3d(stadium::dome()); }},
        {a, "interior.map", [] { return stadium_interior(); }},
        {a, "sombras.map", [] { return stadium_shadows(); }},
        {a, "camaras.ini", [] { return stadium::cameras_ini(); }},
    };
    for (const stadium::texture& t : stadium::textures()) {
        // The maker is copied out of the loop variable because the lambda outlives the loop and
        // may not refer to t.
        auto make = t.make;
        // A std::string, so that the comparisons below compare the text and not pointers.
        const std::string name = t.name;
        // 0 means no tint; a texture not named below keeps this value and is written as its maker
        // paints it.
        uint32_t colour = 0;
        int amount = 150;
        if (name == "grada.bmp") colour = s.stand;
        // The comma puts both assignments under the one if. Walls are coloured more strongly than
        // the default 150, the track further down more weakly at 120, which leaves more of its own
        // picture.
        if (name == "muro.bmp") colour = s.wall, amount = 200;
        if (name == "cielo.bmp") colour = s.sky;
        if (name == "pista.bmp") colour = s.track, amount = 120;
        // The board is painted afresh with its frame colour instead of being tinted as a whole.
        // The continue is needed, or the general row below would add the same member a second
        // time.
        if (name == "marcp.bmp") {
            const uint32_t frame = s.frame;
            rows.push_back({a, t.name, [frame] { return kit::write_bmp(stadium::board_picture(frame)); }});
            continue;
        }
        // Captures are by value, since the row is run after this function has returned.
        rows.push_back({a, t.name, [make, colour, amount] {
                            return kit::write_bmp(colour ? tint(make(), colour, amount) : make());
                        }});
    }
    return rows;
}

// ---- the pool, the hall and the ranges ----

struct hall_venue {
    const char* archive;
    hall::style style;
};
// The style values are positional: kind first, then the colours in the order hall::style takes
// them. Changing that order means changing all five lines here.
const hall_venue kHalls[] = {
    {"piscina.dat", {hall::kind::pool, 0xD8D8D0, 0x4A78A8, 0x2A5A9A, 0xB0B8C0, 0x4080C0}},
    {"ehaltero.dat", {hall::kind::lifting, 0x8A6A4A, 0x70303A, 0x5A3040, 0x403838, 0xC08040}},
    {"earco.dat", {hall::kind::archery, 0x4C8A38, 0x6A5030, 0x3A6A9A, 0, 0x60A040}},
    {"eplato.dat", {hall::kind::skeet, 0xB8A070, 0x7A6040, 0xA04030, 0, 0xC09050}},
    {"epreci.dat", {hall::kind::shooting, 0xC8B48A, 0x5A5A5A, 0x305A30, 0, 0x909090}},
};

// The counterpart of stadium_rows() for the indoor venues and ranges. The member names of the
// geometry and cameras are the same, but here interior, shadows and cameras are made from the
// venue's style, so nothing but the dome is common to all.
std::vector<kit::Row> hall_rows(const hall_venue& h) {
    // A copy for the lambdas to capture, so that they do not depend on the reference h.
    const hall::style st = h.style;
    const char* a = h.archive;
    std::vector<kit::Row> rows = {
        {a, "cupula.o3d", [] { return kit::write_o3d(stadium::dome()); }},
        {a, "interior.map", [st] { return kit::write_map_from_scene(hall::interior(st), 100); }},
        {a, "sombras.map", [st] { return kit::write_map_from_scene(hall::shadows(st), 100); }},
        {a, "camaras.ini", [st] { return hall::cameras_ini(st); }},
    };
    // This pass takes just the names; the pictures that come with them are dropped at the end of
    // the loop.
    for (const hall::texture& t : hall::textures(st)) {
        const std::string name = t.name;
        // Makes the hall's textures again and picks its own by name. That keeps no pictures in
        // memory between listing and writing, at the price of one full hall::textures() call per
        // member.
        rows.push_back({a, t.name, [st, name] {
                            for (const hall::texture& u : hall::textures(st))
                                if (name == u.name) return kit::write_bmp(u.picture);
                            // Reached when no texture has the name, which cannot happen while
                            // hall::textures() gives the same names for the same style.
                            return Bytes{};
                        }});
    }
    return rows;
}

// ---- marcador.dat ----

Bytes loading_bar() {
    Image24 p(198, 16);
    for (int x = 0; x < 198; ++x) {
        // The amount runs from 0 in the first column to exactly 255 in the last, 197 * 255 / 197,
        // so both end colours are reached.
        const uint32_t c = kit::mix(0xFFE020, 0xE02010, x * 255 / 197);
        // The top and bottom lines are lightened towards white to give the bar a rim.
        for (int y = 0; y < 16; ++y) p.set(x, y, y == 0 || y == 15 ? kit::mix(c, 0xFFFFFF, 140) : c);
    }
    // The side rims come last because they overwrite the corner pixels the loop above has set.
    for (int y = 0; y < 16; ++y) {
        p.set(0, y, 0xFFF0C0);
        p.set(197, y, 0xFFD0A0);
    }
    return kit::write_bmp(p);
}

// ---- country tuning ----

struct tuning_section {
    const char* name;
    double max;      // the power ceiling the values are scaled to (0: races)
    int family;      // 0 sprint, 1 distance, 2 jump, 3 throw, 4 lifting, 5 other
};
// The order here is the order of the sections in each country's file. A max of 0 goes with
// families 0 and 1, which use fixed steps; in families 2, 3 and 5 it would turn all four values
// into 0. Lifting does not use its max either.
const tuning_section kSections[] = {
    {"LONGITUD", long_jump_data::kMaxMen, 2}, {"TRIPLE", triple_jump_data::kMaxMen, 2}, {"ALTURA", 100, 2},  {"PERTIGA", 100, 2}, {"PESO", shot_put_data::kMaxMen, 3},
    {"DISCO", discus_data::kMaxMen, 3},    {"MARTILLO", 120, 3}, {"JAVALINA", 120, 3}, {"HALTEROFILIA", 1, 4},
    {"TIROPLATO", 100, 5}, {"100M", 0, 0},    {"200M", 0, 0},     {"400M", 0, 0},     {"110MV", 0, 0},
    {"400MV", 0, 0},      {"REL100M", 0, 0},  {"REL400M", 0, 0},  {"800M", 0, 1},     {"1500M", 0, 1},
    {"3000MO", 0, 1},     {"3000M", 0, 1},    {"5000M", 0, 1},    {"50ML", 0, 0},     {"100ML", 0, 0},
    {"50ME", 0, 0},       {"100ME", 0, 0},    {"50MB", 0, 0},     {"100MB", 0, 0},    {"50MM", 0, 0},
    {"100MM", 0, 0},
};

// A country's strength in a family: KEN in distance, CUB and USA in sprints
// and jumps, within 10 %.
double strength(const char* code, int family) {
    // Turned into a std::string so that == compares the letters and not the addresses.
    const std::string c = code;
    if (c == "KEN") return family == 1 ? 1.10 : 0.97;
    if (c == "CUB" || c == "USA") return family == 0 || family == 2 ? 1.08 : 1.0;
    if (c == "ALE") return family == 3 || family == 4 ? 1.05 : 1.0;
    return 1.0;
}

// Writes one section per entry of kSections. The country's strength k multiplies the two gains and
// divides the two losses, so it counts on both sides: for KEN in a distance race the tap gain
// becomes 0.06 * 1.10 = 0.066 and the steady loss 0.002 / 1.10, about 0.0018.
Bytes tuning_file(const mkdata::Country& country) {
    kit::IniWriter w;
    for (const tuning_section& s : kSections) {
        const double k = strength(country.code, s.family);
        double tap, green, red, decay;
        // Families 0 and 1 share one set of steps that does not depend on max.
        if (s.family <= 1) {
            tap = 0.06, green = 0.02, red = 0.015, decay = 0.002;
        } else if (s.family == 4) {
            tap = 0.15, green = 0.05, red = 0.03, decay = 0.02;
        } else {
            // Steps as fractions of the event's ceiling, so events with different ceilings behave
            // in proportion. For a max of 120 they are 8, 3, 2 and 0.4.
            tap = s.max / 15, green = s.max / 40, red = s.max / 60, decay = s.max / 300;
        }
        w.section(s.name);
        w.key("INC_TECLA_OK", tap * k).key("INC_PULSA_VERDE", green * k);
        w.key("DEC_PULSA_ROJO", red / k).key("DEC_TEMPORAL", decay / k);
        // A key of the distance races alone, 1.0 for KEN and 0.9 for the others. The std::string
        // on the right makes this a comparison of text.
        if (s.family == 1) w.key("RESISTENCIA", country.code == std::string("KEN") ? 1.0 : 0.9);
    }
    return w.bytes();
}

// ---- simulation keys of the event archives ----

struct sim_keys {
    const char* archive;
    // Written by basicos() as MAX_FUERZA_TIOS, MAX_FUERZA_TIAS, CPU_ANGULO and CPU_MAXDIS, in this
    // order.
    double men, women, angle, distance;
};
// Chosen so the database's athletes' typical computer marks fall in the
// events' usual ranges (men / women, metres): long jump 7.2-8.6 / 5.8-7.3,
// triple 15.0-17.8 / 12.5-15.2, shot 17-22.5 / 15-21, javelin 70-95 / 55-78,
// discus 55-72 / 50-74, hammer 65-85 / 55-75.
const sim_keys kSimKeys[] = {
    {"longjump.dat", 3.13, 2.77, 0.70, 100},
    {"lanzpeso.dat", 102, 99, 1.32, 0},      {"jabalina.dat", 735, 669, 0.14, 0},
    {"disco.dat", 600, 627, 0.16, 0},        {"martillo.dat", 760, 725, 0.10, 0},
    {"haltero.dat", 1, 1, 1, 0},             {"arco.dat", 1, 1, 1, 0},
    {"plato.dat", 1, 1, 1, 0},               {"precisi.dat", 1, 1, 1, 0},
};

Bytes basicos(const sim_keys& k) {
    kit::IniWriter w;
    w.section("BASE").key("MAX_FUERZA_TIOS", k.men).key("MAX_FUERZA_TIAS", k.women);
    w.key("CPU_ANGULO", k.angle).key("CPU_MAXDIS", k.distance);
    return w.bytes();
}

// ---- sound banks ----

uint32_t name_seed(const std::string& s) {
    // The 32-bit FNV-1a hash. It depends on the name alone, so a sound comes out the same in every
    // run.
    uint32_t h = 2166136261u;
    // The cast to uint8_t keeps a char above 127 from being sign-extended on platforms where char
    // is signed. The multiplication is meant to wrap around, which is defined for unsigned values.
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Each name gets a sound of its kind, made distinct by its seed.
enum class snd { chime, whistle, groan, cheer, thud, crowd, clap, call, horn, shout, rattle, bell, bump, murmur, excited };

// The long jump's crowd after a landing, by whole metres: each louder and
// more cheering than the one before (under 1 m, 1, 2, 3, 4, 5-6, 7 m or more).
int excitement(const std::string& name) {
    // The position in this list is the degree of excitement, so the order of the strings matters
    // and is not numeric. "030402" stands at index 3 and "030302" at 6, the loudest.
    const char* order[7] = {"030301", "030403", "030401", "030402", "030404", "030303", "030302"};
    for (int i = 0; i < 7; ++i)
        if (name.find(order[i]) != std::string::npos) return i;
    // A name outside the list gets the quietest level, so a new sample of kind excited needs its
    // place in the list too.
    return 0;
}

// Chooses a recipe by kind and varies it with a seed from the name. The name passed in includes
// the archive, so "010101.wav" of vel.dat and that of fondo.dat get different seeds. Horn and bell
// use neither seed nor v: two samples of one of these kinds would be identical.
Bytes make_sound(snd kind, const std::string& name) {
    const uint32_t seed = name_seed(name);
    // The remainder is 0 to 96, so v stays just below 1.
    const double v = (seed % 97) / 97.0;  // 0..1, per name
    switch (kind) {
    // Three rising notes: the base f between 520 and 780, then about a major third (1.26) and a
    // fifth (1.5) above it. The last one ends at 0.7 + 0.45 = 1.15 seconds, inside the 1.2 of the
    // sound.
    case snd::chime: {
        kit::Sound s(1.2);
        const double f = 520 + 260 * v;
        return s.tone(0, 0.35, f, f, 0.8).tone(0.35, 0.35, f * 1.26, f * 1.26, 0.8).tone(0.7, 0.45, f * 1.5, f * 1.5, 0.8).wav();
    }
    case snd::whistle: {
        kit::Sound s(0.9);
        return s.tone(0, 0.8, 2800 + 600 * v, 3000 + 600 * v, 0.9, 0.01, 0.05).noise(0, 0.8, 0.15, 0.3, 0.5, seed).wav();
    }
    case snd::groan: {
        kit::Sound s(1.6);
        // The tone slides down to half its starting frequency, from 320 to 160 when v is 0, under
        // a crowd.
        return s.crowd(0.6, seed).tone(0, 1.5, 320 + 80 * v, 160 + 40 * v, 0.5, 0.1, 0.4).wav(0.7);
    }
    case snd::cheer: {
        kit::Sound s(2.0 + v);
        // The noise takes seed + 1 so that it does not start from the crowd's own seed.
        return s.crowd(1.0, seed).noise(0.1, 1.8, 0.6, 0.2, 1.5, seed + 1).wav(0.8);
    }
    case snd::thud: {
        kit::Sound s(0.4);
        return s.noise(0, 0.35, 1, 0.95, 0.06 + 0.05 * v, seed).tone(0, 0.2, 90 + 40 * v, 50, 0.6, 0.001, 0.1).wav();
    }
    case snd::crowd: {
        kit::Sound s(3.0 + v);
        return s.crowd(1.0, seed).wav(0.6);
    }
    case snd::clap: {
        kit::Sound s(2.4);
        // Eight bursts 0.3 seconds apart, each with its own seed so that they are not copies of
        // one another. The last ends at 2.18 of the 2.4 seconds.
        for (int i = 0; i < 8; ++i) s.noise(i * 0.3, 0.08, 1, 0.2, 0.03, seed + i);
        return s.crowd(0.2, seed).wav(0.8);
    }
    case snd::call: {
        kit::Sound s(1.4);
        return s.crowd(0.5, seed).tone(0.1, 1.0, 400 + 200 * v, 600 + 200 * v, 0.6, 0.1, 0.3).wav(0.7);
    }
    case snd::horn: {
        kit::Sound s(1.2);
        return s.tone(0, 1.1, 233, 233, 0.6, 0.02, 0.2).tone(0, 1.1, 466, 466, 0.3, 0.02, 0.2).wav();
    }
    case snd::shout: {
        kit::Sound s(0.6);
        return s.tone(0, 0.5, 240 + 90 * v, 180 + 60 * v, 0.8, 0.02, 0.2).noise(0, 0.5, 0.3, 0.6, 0.2, seed).wav();
    }
    case snd::rattle: {
        kit::Sound s(0.8);
        for (int i = 0; i < 6; ++i) s.noise(i * 0.1, 0.1, 0.8, 0.4, 0.05, seed + i);
        return s.wav();
    }
    case snd::bell: {
        kit::Sound s(2.5);
        // Four strokes, each a tone with its octave. The last starts at 1.65 and ends at 2.15
        // seconds.
        for (int i = 0; i < 4; ++i) s.tone(i * 0.55, 0.5, 1320, 1320, 0.9, 0.002, 0.45).tone(i * 0.55, 0.5, 2640, 2640, 0.3, 0.002, 0.3);
        return s.wav();
    }
    case snd::bump: {
        kit::Sound s(0.3);
        return s.noise(0, 0.25, 1, 0.9, 0.05, seed).tone(0, 0.15, 140 + 60 * v, 80, 0.5, 0.001, 0.08).wav();
    }
    case snd::excited: {
        // Maps the seven levels to 0..1, and crowd, volume and extra noise all grow with it. Level
        // 3 gives t = 0.5: crowd 0.65, volume 0.525 and no noise, because the test below is strict
        // and the noise begins at level 4.
        const double t = excitement(name) / 6.0;
        kit::Sound s(2.5);
        s.crowd(0.3 + 0.7 * t, seed);
        if (t > 0.5) s.noise(0.1, 2.0, 0.8 * t, 0.2, 1.5, seed + 1);
        return s.wav(0.2 + 0.65 * t);
    }
    case snd::murmur: {
        kit::Sound s(2.0 + v);
        return s.crowd(0.4 + 0.6 * v, seed).wav(0.3 + 0.5 * v);
    }
    }
    // The switch handles every kind and returns from each case; this gives the function a result
    // for a value outside the enumeration.
    return {};
}

struct sample {
    const char* archive;
    const char* name;
    snd kind;
};
// The seven entries of kind excited are the ones listed in excitement(). The same member name may
// stand under two archives, since a row is made from both.
const sample kSamples[] = {
    {"sonidos\\samples.dat", "01_1.wav", snd::crowd},     {"sonidos\\samples.dat", "02_2.wav", snd::crowd},
    {"sonidos\\samples.dat", "06_2.wav", snd::clap},      {"sonidos\\samples.dat", "07_1.wav", snd::call},
    {"sonidos\\samples.dat", "07_2.wav", snd::call},      {"sonidos\\samples.dat", "07_3.wav", snd::horn},
    {"sonidos\\samples.dat", "11_1.wav", snd::whistle},   {"sonidos\\samples.dat", "14_19.wav", snd::shout},
    {"sonidos\\samples.dat", "14_13.wav", snd::shout},    {"sonidos\\samples.dat", "18_1.wav", snd::rattle},
    {"sonidos\\samples.dat", "bellring.wav", snd::bell},
    {"sonidos\\lanza.dat", "050101.wav", snd::chime},     {"sonidos\\lanza.dat", "050102.wav", snd::chime},
    {"sonidos\\lanza.dat", "050103.wav", snd::chime},     {"sonidos\\lanza.dat", "050201.wav", snd::whistle},
    {"sonidos\\lanza.dat", "050202.wav", snd::groan},     {"sonidos\\lanza.dat", "050203.wav", snd::groan},
    {"sonidos\\lanza.dat", "050204.wav", snd::groan},     {"sonidos\\lanza.dat", "050301.wav", snd::cheer},
    {"sonidos\\lanza.dat", "050302.wav", snd::cheer},     {"sonidos\\lanza.dat", "050401.wav", snd::cheer},
    {"sonidos\\lanza.dat", "050402.wav", snd::thud},
    {"sonidos\\saltos.dat", "030101.wav", snd::chime},    {"sonidos\\saltos.dat", "030102.wav", snd::chime},
    {"sonidos\\saltos.dat", "030103.wav", snd::chime},    {"sonidos\\saltos.dat", "03020101.wav", snd::thud},
    {"sonidos\\saltos.dat", "03020201.wav", snd::rattle}, {"sonidos\\saltos.dat", "03020202.wav", snd::rattle},
    {"sonidos\\saltos.dat", "03020203.wav", snd::thud},   {"sonidos\\saltos.dat", "03020204.wav", snd::rattle},
    {"sonidos\\saltos.dat", "03020205.wav", snd::thud},   {"sonidos\\saltos.dat", "030401.wav", snd::excited},
    {"sonidos\\saltos.dat", "030402.wav", snd::excited},   {"sonidos\\saltos.dat", "030403.wav", snd::excited},
    {"sonidos\\saltos.dat", "030404.wav", snd::excited},    {"sonidos\\saltos.dat", "030405.wav", snd::cheer},
    {"sonidos\\saltos.dat", "030406.wav", snd::cheer},    {"sonidos\\saltos.dat", "030301.wav", snd::excited},
    {"sonidos\\saltos.dat", "030302.wav", snd::excited},   {"sonidos\\saltos.dat", "030303.wav", snd::excited},
    {"sonidos\\saltos.dat", "030304.wav", snd::cheer},    {"sonidos\\saltos.dat", "040401.wav", snd::clap},
    {"sonidos\\saltos.dat", "040302.wav", snd::thud},
    {"sonidos\\vel.dat", "89.wav", snd::chime},           {"sonidos\\vel.dat", "89_BIS.wav", snd::chime},
    {"sonidos\\vel.dat", "90.wav", snd::chime},           {"sonidos\\vel.dat", "91.wav", snd::shout},
    {"sonidos\\vel.dat", "92.wav", snd::whistle},         {"sonidos\\vel.dat", "010101.wav", snd::murmur},
    {"sonidos\\vel.dat", "010102.wav", snd::murmur},      {"sonidos\\vel.dat", "010103.wav", snd::cheer},
    {"sonidos\\vel.dat", "010104.wav", snd::cheer},       {"sonidos\\vel.dat", "010105.wav", snd::cheer},
    {"sonidos\\vel.dat", "01030101.wav", snd::call},      {"sonidos\\vel.dat", "01030102.wav", snd::call},
    {"sonidos\\vel.dat", "01030103.wav", snd::call},      {"sonidos\\vel.dat", "01030201.wav", snd::call},
    {"sonidos\\vel.dat", "01030202.wav", snd::call},      {"sonidos\\vel.dat", "01020101.wav", snd::groan},
    {"sonidos\\vel.dat", "01020102.wav", snd::groan},     {"sonidos\\vel.dat", "010401.wav", snd::bump},
    {"sonidos\\vel.dat", "010402.wav", snd::rattle},      {"sonidos\\vel.dat", "010403.wav", snd::thud},
    {"sonidos\\vel.dat", "010404.wav", snd::groan},        {"sonidos\\vel.dat", "01060101.wav", snd::cheer},
    {"sonidos\\vel.dat", "01060201.wav", snd::clap},      {"sonidos\\vel.dat", "01060202.wav", snd::groan},
    {"sonidos\\fondo.dat", "010101.wav", snd::murmur},    {"sonidos\\fondo.dat", "010102.wav", snd::murmur},
    {"sonidos\\fondo.dat", "020101.wav", snd::call},      {"sonidos\\fondo.dat", "010403.wav", snd::thud},
    {"sonidos\\fondo.dat", "010404.wav", snd::thud},      {"sonidos\\fondo.dat", "01060101.wav", snd::cheer},
    {"sonidos\\fondo.dat", "01060201.wav", snd::clap},    {"sonidos\\fondo.dat", "01060202.wav", snd::groan},
    {"sonidos\\fondo.dat", "020301.wav", snd::bump},      {"sonidos\\fondo.dat", "020302.wav", snd::bump},
    {"sonidos\\fondo.dat", "020303.wav", snd::bump},      {"sonidos\\fondo.dat", "020501.wav", snd::cheer},
    {"sonidos\\fondo.dat", "020503.wav", snd::cheer},     {"sonidos\\fondo.dat", "020504.wav", snd::cheer},
    {"sonidos\\fondo.dat", "020505.wav", snd::cheer},     {"sonidos\\fondo.dat", "010103.wav", snd::cheer},
    {"sonidos\\fondo.dat", "010104.wav", snd::cheer},     {"sonidos\\fondo.dat", "89_BIS.wav", snd::chime},
};

// ---- career skins ----

const uint32_t kTones[8] = {0xE0B090, 0xC08A68, 0x8A5A3C, 0x5A3A28, 0xE8BC98, 0xB07C58, 0x7A4C30, 0x4A2E20};
// Two colours per club, passed as the vest and shorts of athlete::skin_texture(). The registration
// below counts clubs from 1 to 10, so club n is entry n - 1.
const uint32_t kClubs[10][2] = {{0x20A060, 0xF0F0F0}, {0xE0C020, 0x202020}, {0x8020A0, 0xF0F0F0},
                                {0xF07020, 0x202040}, {0x20B0D0, 0x102030}, {0xA02020, 0xF0F0F0},
                                {0x606060, 0xE0E0E0}, {0xF0F0F0, 0x20A040}, {0x202020, 0xE0C020},
                                {0xE060A0, 0x303030}};

// The lambda runs while the program's static objects are set up and registers the members listed
// above; the bool exists to give it a place to run. Mostly it stores functions, so files are made
// later, when a row is called.
const bool framework_registered = [] {
    for (const stadium_look& s : kStadiums)
        for (kit::Row& r : stadium_rows(s)) kit::add_row(std::move(r));
    for (const hall_venue& h : kHalls)
        for (kit::Row& r : hall_rows(h)) kit::add_row(std::move(r));
    kit::add_row({"marcador.dat", "barload.bmp", loading_bar});
    for (int c = 0; c < mkdata::kCountries; ++c) {
        const mkdata::Country& country = mkdata::kCountryTable[c];
        std::string file = country.code;
        // Turns the code into lower case by plain arithmetic, "KEN" into "ken", which holds for
        // the letters A to Z and nothing else.
        for (char& ch : file) ch = static_cast<char>(ch - 'A' + 'a');
        kit::add_row({"data.dat", file + ".ini", [c] { return tuning_file(mkdata::kCountryTable[c]); }});
    }
    for (const sim_keys& k : kSimKeys)
        if (std::string(k.archive) != "longjump.dat" && std::string(k.archive) != "lanzpeso.dat" &&
            std::string(k.archive) != "disco.dat")  // their own tables write their whole files
            kit::add_row({k.archive, "basicos.ini", [k] { return basicos(k); }, kit::Store::Deflate, true});
    for (const sample& s : kSamples) {
        const snd kind = s.kind;
        // Archive and name together form the text that make_sound() turns into its seed. Changing
        // the way they are joined would change the sounds.
        const std::string name = std::string(s.archive) + "/" + s.name;
        kit::add_row({s.archive, s.name, [kind, name] { return make_sound(kind, name); }});
    }
    // local rivals: skin tone and hair by variant, a club vest by number
    for (int women = 0; women < 2; ++women)
        for (int v = 1; v <= 8; ++v)
            for (int n = 1; n <= 10; ++n) {
                char name[16];
                std::snprintf(name, sizeof name, "%c%02d%02d.BMP", women ? 'M' : 'H', v, n);
                // The sex appears in the file name but is not captured: H0110.BMP and M0110.BMP
                // are painted from the same colours, variant 1 and club 10. Both numbers start at
                // 1, hence the - 1 when indexing.
                kit::add_row({"models\\skins.dat", name, [v, n] {
                                  return kit::write_bmp(athlete::skin_texture(kClubs[n - 1][0], kClubs[n - 1][1], kTones[v - 1]));
                              }});
            }
    // national kit (_0n) and training kit (_1n) of each code
    for (int women = 0; women < 2; ++women)
        for (int c = 0; c < mkdata::kCountries; ++c)
            for (int kit_kind = 0; kit_kind < 2; ++kit_kind)
                for (int n = 1; n <= 2; ++n) {
                    // Room for 15 characters and the final zero. With a three-letter code the name
                    // takes 12, as in MHKEN_01.BMP; snprintf would cut a longer one short.
                    char name[16];
                    std::snprintf(name, sizeof name, "M%c%s_%d%d.BMP", women ? 'M' : 'H', mkdata::kCountryTable[c].code,
                                  kit_kind, n);
                    kit::add_row({"models\\skins.dat", name, [c, kit_kind, n] {
                                      const mkdata::Country& k = mkdata::kCountryTable[c];
                                      // The last digit of the name chooses between two skin tones,
                                      // entries 1 and 2 of kTones.
                                      const uint32_t tone = kTones[n == 1 ? 1 : 2];
                                      // The national kit uses the country's vest and shorts
                                      // colours; the training kit has a fixed grey top and the
                                      // country's vest colour below.
                                      return kit::write_bmp(kit_kind == 0 ? athlete::skin_texture(k.vest, k.shorts, tone)
                                                                          : athlete::skin_texture(0x707880, k.vest, tone));
                                  }});
                }
    return true;
}();

}  // namespace
