// The ceremonies' and the shared attempt routines' members: the podiums and
// their clips, the reactions, the record ceremony's clip and photographers,
// the swimmers, the ranges' standing shooters, the rhythm dial, the tutorial
// box and texts, and the anthems and record fanfare.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kit/athlete.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/ceremony_props.h"
#include "tools/kit/ini_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/shotgun.h"
#include "tools/kit/sound_maker.h"
#include "tools/kit/stadium.h"
#include "tools/mkdata/countries.h"

namespace {

using kit::Bytes;
using kit::Image24;

Bytes o3d(const o3d::File& f) { return kit::write_o3d(f); }

// ---- the tutorial ----

struct tutorial_text {
    int x, y;
    int t;
    const char* text;  // UTF-8 here; only blanks and characters of the tutorial font
};
// One section of the tutorial file: name becomes the section's name and title its TITULO value.
// The number of texts is free, as spatut_ini writes the count.
struct tutorial_section {
    const char* name;
    const char* title;
    std::vector<tutorial_text> texts;
};

// The list is built on the first call and then kept, so the reference stays valid and the call
// does not depend on the order in which files initialise their statics.
const std::vector<tutorial_section>& tutorial_sections() {
    static const std::vector<tutorial_section> s = {
        {"SALTO", "TRIPLE SALTO",
         {{90, 40, 0, "Bienvenido al triple salto. Corre hacia la tabla y encadena tres saltos: hop, step y jump."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra para ganar velocidad. Con el ratón mantén el botón izquierdo mientras la aguja está en la zona verde."},
          {90, 300, 12, "Cerca de la tabla mantén la tecla Arriba para subir el ángulo de cada salto y suéltala para saltar."},
          {90, 300, 20, "Si pisas más allá de la tabla el salto es nulo. Tienes tres intentos."}}},
        {"LANZAMIENTO", "LANZAMIENTO DE DISCO",
         {{90, 40, 0, "Bienvenido al lanzamiento de disco. Gira dentro del círculo y suelta el disco con fuerza."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra para girar más rápido. Con el ratón mantén el botón izquierdo mientras la aguja está en verde."},
          {90, 300, 12, "Mantén la tecla Arriba para subir el ángulo de salida y suéltala para lanzar. Unos 40 grados dan la mejor marca."}}},
        {"SALTO2", "SALTO DE ALTURA",
         {{90, 40, 0, "Bienvenido al salto de altura. Corre hacia el listón y sáltalo sin derribarlo."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra para tomar impulso. Con el ratón mantén el botón izquierdo en la zona verde."},
          {90, 300, 12, "Pulsa la tecla Arriba en el momento justo para batir y pasar el listón de espaldas."}}},
        {"VELOCIDAD", "100 METROS",
         {{90, 40, 0, "Bienvenido a los 100 metros. Espera al disparo: si sales antes es salida nula."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra tan rápido como puedas. Con el ratón mantén el botón izquierdo mientras la aguja está en verde."},
          {90, 300, 12, "Mantén el ritmo hasta cruzar la meta: la carrera se decide en los últimos metros."}}},
        {"FONDO", "1500 METROS",
         {{90, 40, 0, "Bienvenido al medio fondo. Reparte tus fuerzas a lo largo de la carrera."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra para acelerar; sin pulsar descansas. Con el ratón mantén el botón izquierdo en la zona verde."},
          {90, 300, 12, "Vigila la barra de energía: si se vacía irás más despacio. Guarda fuerzas para la última vuelta."}}},
        {"RELEVOS", "RELEVOS 4X100",
         {{90, 40, 0, "Bienvenido a los relevos. Cuatro atletas corren una posta cada uno."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra para correr. Con el ratón mantén el botón izquierdo mientras la aguja está en verde."},
          {90, 300, 12, "Cuando aparezca la señal de relevo mantén la tecla Arriba (con el ratón, el botón derecho) hasta que el testigo haya pasado a tu compañero."},
          {90, 300, 18, "Si la sueltas antes de tiempo tu compañero sale despacio. Cada nuevo atleta sale parado: vuelve a correr enseguida."}}},
        {"NATACION", "50 METROS LIBRES",
         {{90, 40, 0, "Bienvenido a la natación. Espera la señal de salida sobre el poyete: si te lanzas antes es salida nula."},
          {90, 40, 5, "Con el teclado pulsa K y L una tras otra para dar brazadas. Con el ratón mantén el botón izquierdo mientras la aguja está en la zona verde."},
          {90, 300, 12, "Cuando aparezca la señal de respirar pulsa la tecla Arriba; con el ratón, haz clic con el botón derecho."},
          {90, 300, 18, "Si respiras tarde nadarás más despacio, y si respiras antes de tiempo perderás velocidad. Los virajes son automáticos."}}},
        {"HALTEROFILIA", "HALTEROFILIA",
         {{90, 40, 0, "Bienvenido a la halterofilia. Elige el peso con Derecha e Izquierda (o moviendo el ratón) y confirma con L (o el botón derecho)."},
          {90, 40, 5, "Pulsa K y L una tras otra para subir la barra (o el botón izquierdo mientras la aguja está en verde)."},
          {90, 300, 12, "En cada pausa pulsa Arriba (o el botón derecho) para seguir, y sigue pulsando hasta que el levantamiento valga."}}},
        {"TIROARCO", "TIRO CON ARCO",
         {{90, 40, 0, "Bienvenido al tiro con arco. Tensa el arco y apunta al centro de la diana."},
          {90, 40, 5, "Mueve el ratón o las flechas para apuntar. El viento desvía la flecha: corrige la mira."},
          {90, 300, 12, "Mantén el botón izquierdo o la tecla K para tensar y suéltalo para disparar."}}},
        {"TIROPLATO", "TIRO AL PLATO",
         {{90, 40, 0, "Bienvenido al tiro al plato. El tirador apunta solo al plato que vuela."},
          {90, 40, 5, "Mantén pulsada la tecla Arriba (o el botón derecho) un tercio de segundo."},
          {90, 300, 12, "Suéltala cuando la mira se ponga roja para romper el plato."}}},
    };
    return s;
}

Bytes spatut_ini() {
    kit::IniWriter w;
    for (const tutorial_section& s : tutorial_sections()) {
        // The title is written as it stands, without the cp1252 conversion that the texts get, so
        // it must stay plain ASCII, as all the present ones are.
        w.section(s.name).key("NUM", static_cast<int>(s.texts.size())).key("TITULO", s.title);
        for (size_t i = 0; i < s.texts.size(); ++i) {
            // Keys count from 1 and share their number: the fourth text of SALTO is written as
            // texto4, x4, y4 and t4, under a NUM of 4.
            const std::string n = std::to_string(i + 1);
            const tutorial_text& t = s.texts[i];
            w.key("texto" + n, kit::cp1252(t.text)).key("x" + n, t.x).key("y" + n, t.y).key("t" + n, t.t);
        }
    }
    return w.bytes();
}

Bytes tutorial_box() {
    Image24 p(460, 160, 0x102A5A);
    // Dividing by 159, the last row, lets the weight run the full way from 0 to 255.
    for (int y = 0; y < 160; ++y) p.fill_rect(0, y, 460, 1, kit::mix(0x183A78, 0x0C2048, y * 255 / 159));
    // Three nested one-pixel frames, with the middle one gold. Step k moves all four sides in by
    // k: for k = 2 the top is on row 2, the bottom on row 157 and the right side in column 457.
    for (int k = 0; k < 3; ++k) {
        const uint32_t c = k == 1 ? 0xF0C830 : 0x6080C0;
        p.fill_rect(k, k, 460 - 2 * k, 1, c);
        p.fill_rect(k, 159 - k, 460 - 2 * k, 1, c);
        p.fill_rect(k, k, 1, 160 - 2 * k, c);
        p.fill_rect(459 - k, k, 1, 160 - 2 * k, c);
    }
    return kit::write_bmp(p);
}

// ---- anthems ----

// A dignified tune per country: its own key, tempo and melody, brass with
// timpani; phrases end on the tonic and the sound fades to silence, so it
// loops without a click.
Bytes anthem(int country) {
    // Semitones of the major scale above the tonic, one entry for each of its seven degrees.
    static const int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
    // Five semitones per country, wrapped into one octave. As 5 and 12 share no factor, up to
    // twelve countries get different keys: country 0 stays on C, country 1 goes up 5 to about
    // 174.6 Hz, and country 3 goes 15, which wraps to 3.
    const double tonic = 130.81 * std::pow(2.0, (country * 5 % 12) / 12.0);  // C3 up by fourths
    // Five tempos, from 66 to 94 beats a minute in steps of 7. Countries 0 and 5 share one but
    // differ in key.
    const double beat = 60.0 / (66 + 7 * (country % 5));
    // The fewest whole bars that last at least 24 seconds. At 66 beats a minute a bar takes 3.64
    // seconds, so 6.6 rounds up to 7 bars.
    const int bars = static_cast<int>(std::ceil(24.0 / (beat * 4)));
    // The extra 0.6 seconds follow the last bar, in which the longest sound, the bass, is given
    // 3.8 of the 4 beats. That leaves quiet before the loop point.
    const double seconds = bars * 4 * beat + 0.6;
    kit::Sound s(seconds);
    // The seed depends on the country alone, so building again gives the same tune. The arithmetic
    // is unsigned because it is meant to wrap.
    uint32_t g = 2166136261u ^ static_cast<uint32_t>(country * 7919);
    auto next = [&g] {
        g = g * 1103515245u + 12345u;
        // Takes bits 16 to 30 of the state, a number from 0 to 32767. The low bits of such a
        // generator repeat after short cycles and would make the tune monotonous.
        return static_cast<int>(g >> 16 & 0x7FFF);
    };
    // The melody's position in scale steps from the tonic. It lives outside the loops so that a
    // bar goes on from where the last one ended.
    int degree = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            const bool last = bar == bars - 1;
            // The last bar has one long note, on the tonic, in place of a melody.
            if (last && b > 0) break;
            // One note in four may last two beats, but not from the bar's last beat, where it
            // would cross the bar line. next() stands first in the test, so a number is drawn even
            // when the note cannot be doubled; moving it would change all the tunes.
            const bool half = (next() % 4 == 0) && b < 3 && !last;
            // A note that starts on the last beat of every fourth bar goes home to the tonic.
            // Otherwise the melody moves by at most two steps and is held between -2 and 9.
            if (last || (bar % 4 == 3 && b == 3)) degree = 0;
            else degree = std::max(-2, std::min(9, degree + (next() % 5) - 2));
            // The split needs care below zero, as % keeps the sign in C++. Degree -2 gives octave
            // -1 and scale step 5, which is 9 - 12 = -3 semitones; degree 9 gives octave 1 and
            // step 2, or 16 semitones. The -1 is enough because degree never falls under -2.
            const int oct = degree < 0 ? -1 : degree / 7;
            const int deg = ((degree % 7) + 7) % 7;
            const double f = tonic * 2 * std::pow(2.0, oct + kScale[deg] / 12.0);
            // A note lasts 3.5, 2 or 1 beats, shortened by 5 percent so that repeated notes stay
            // apart.
            const double d = (last ? 3.5 : half ? 2 : 1) * beat * 0.95;
            const double t = t0 + b * beat;
            // Four harmonics, each weaker in proportion to its number, give the tone its brassy
            // edge.
            for (int h = 1; h <= 4; ++h) s.tone(t, d, f * h, f * h, 0.42 / h, 0.03, 0.12);
            // Skips the beat that the two-beat note has already filled.
            if (half) ++b;
        }
        // bass on the tonic or the fifth, a timpani roll at each bar
        const double bass = tonic * (bar % 2 ? 1.5 : 1.0);
        s.tone(t0, 4 * beat * 0.95, bass, bass, 0.3, 0.05, 0.3).tone(t0, 4 * beat * 0.95, bass * 2, bass * 2, 0.12, 0.05, 0.3);
        s.tone(t0, 0.5, tonic / 2, tonic / 2 * 0.95, 0.5, 0.002, 0.45).noise(t0, 0.3, 0.25, 0.9, 0.1, g);
    }
    return s.wav(0.8);
}

Bytes record_fanfare() {
    kit::Sound s(15.0);
    const double notes[6] = {392.0, 523.25, 659.25, 783.99, 659.25, 783.99};
    for (int rep = 0; rep < 3; ++rep)
        for (int i = 0; i < 6; ++i) {
            // The phrase of six notes starts every 4.6 seconds. Its last note begins at 2.25 and
            // lasts 1.8, so it ends at 4.05 and leaves a breath; the third phrase is over at
            // 13.25, inside the 15 seconds. That third one is played a whole tone higher, a factor
            // of 1.12246.
            const double t = rep * 4.6 + i * 0.45, f = notes[i] * (rep == 2 ? 1.12246 : 1.0);
            const double d = i == 5 ? 1.8 : 0.42;
            for (int h = 1; h <= 3; ++h) s.tone(t, d, f * h, f * h, 0.45 / h, 0.02, 0.1);
            s.tone(t, 0.3, 98, 90, 0.4, 0.002, 0.28);
        }
    s.crowd(0.25, 8081);
    return s.wav(0.8);
}

// ---- swimmers ----

o3d::File swimmer(int level, bool women) {
    o3d::File f = athlete::model(level, women ? athlete::build::slim : athlete::build::normal);
    // All materials point to one texture name, so a single skin image dresses the whole body. The
    // swimmers' archives carry a skin.bmp of their own, and SKINS.DAT holds others made by the
    // same swimwear painter.
    for (o3d::Material& m : f.materials) m.texture = "skin.bmp";
    return f;
}

Image24 swimwear(uint32_t colour, uint32_t tone) {
    Image24 p = athlete::skin_texture(colour, colour, tone);
    // The cap must be painted before the strap, whose rectangle lies inside it.
    p.fill_rect(32, 32, 32, 32, kit::mix(colour, 0xF0F0F0, 60));  // the cap
    p.fill_rect(40, 40, 16, 4, 0x303848);                         // the goggles' strap
    return p;
}

// The 32-bit FNV-1a hash. It is fixed by the name alone, so a skin keeps its look from build to
// build, and it tells upper from lower case. The cast to an unsigned byte gives the same result
// whether or not char is signed.
uint32_t name_hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// ---- the ranges' standing shooters ----

o3d::File shooter(bool women) {
    o3d::File f = athlete::model(0, women ? athlete::build::slim : athlete::build::normal);
    // Replaces the model's whole material list with two entries, the body's skin and then the bib.
    // The three shooting archives each get these textures under the same names.
    f.materials = {{1, 1, 1, women ? "tiradora.bmp" : "tirador.bmp"}, {1, 1, 1, "tirodors.bmp"}};
    return f;
}

// ---- the background runners' track (the 400 m race's members) ----

// A full lap of lane L, 500 evenly spaced keys, key 0 88 units behind the
// finish line on the home straight.
std::vector<kit::point3> lap(int lane) {
    const std::vector<kit::point3> pts = stadium::lane_path(lane, 50.0f);
    const size_t n = pts.size();
    // Running distance along the closed path: at[i] is the way from point 0 to point i. The extra
    // entry, at[n], includes the piece from the last point back to the first and so is the length
    // of the lap.
    std::vector<double> at(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const kit::point3 &a = pts[i], &b = pts[(i + 1) % n];
        at[i + 1] = at[i] + std::hypot(b.x - a.x, b.z - a.z);
    }
    const double length = at[n];
    // the start: the point nearest to 88 behind the line in this lane
    size_t start = 0;
    double best = 1e30;
    // Key 0 will lie on a point of the path, the nearest one to the wanted place, not at exactly
    // 88 units. On a tie the first point found is kept.
    for (size_t i = 0; i < n; ++i) {
        const double d = std::hypot(pts[i].x - (stadium::kFinishX - 88.0f), pts[i].z - stadium::lane_z(lane));
        if (d < best) best = d, start = i;
    }
    std::vector<kit::point3> out;
    const int keys = 500;
    // seg and walked carry over from key to key, so the path is walked once and not searched again
    // for each key. walked is the distance from the start to the beginning of segment seg.
    size_t seg = start;
    double walked = 0;
    for (int k = 0; k < keys; ++k) {
        // Keys stand at k / 500 of the lap, so the last one stops a step short of the start and
        // does not repeat key 0. On a lap of 400 units they would be 0.8 apart, the last at 399.2.
        const double want = length * k / keys;
        while (true) {
            // seg goes on counting past the end of the list, and the remainder brings it back to
            // the first points, since the start is usually not point 0.
            const size_t i = seg % n;
            const double len = at[i + 1] - at[i];
            if (walked + len >= want || len <= 0) {
                // The fraction of the segment at which the key falls. With segments of 10 units
                // and a key wanted at 23, two segments are passed, walked is 20 and t is 0.3.
                const double t = len > 0 ? (want - walked) / len : 0;
                const kit::point3 &a = pts[i], &b = pts[(i + 1) % n];
                out.push_back({static_cast<float>(a.x + (b.x - a.x) * t), 0, static_cast<float>(a.z + (b.z - a.z) * t)});
                break;
            }
            walked += len;
            ++seg;
        }
    }
    return out;
}

o3d::File run_19() {
    o3d::File f = athlete::run_cycle();
    // Holds the root object at one depth in all its keys, whatever the run cycle had there. The
    // index is used unchecked, so the model must have an object called BASE.
    for (o3d::Key& k : f.objects[static_cast<size_t>(athlete::index_of("BASE"))].keys) k.pz = -19.0f;
    return f;
}

// The lambda is called on the spot to initialise the constant, so all the rows below are added
// during static initialisation. The true it returns merely gives the variable a value.
const bool ceremonies_registered = [] {
    // the 400 m members the background runners use; the races' own tables
    // make them too, and theirs are kept
    kit::add_row({"400m.dat", "estatico.o3d", [] { return o3d(athlete::idle()); }, kit::Store::Deflate, true});
    kit::add_row({"400m.dat", "correr.o3d", [] { return o3d(run_19()); }, kit::Store::Deflate, true});
    // Eight paths, cam400-1.o3d to cam400-8.o3d. The lane is captured by value because the loop
    // variable is gone when the row's lambda runs.
    for (int lane = 1; lane <= 8; ++lane)
        kit::add_row({"400m.dat", "cam400-" + std::to_string(lane) + ".o3d",
                      [lane] { return o3d(kit::make_path(lap(lane))); }, kit::Store::Deflate, true});

    // the rhythm dial
    kit::add_row({"data.dat", "radar.o3d", [] { return o3d(props::dial()); }});
    kit::add_row({"data.dat", "radar_m.o3d", [] { return o3d(props::needle()); }});
    kit::add_row({"data.dat", "radar.bmp", [] { return kit::write_bmp(props::dial_texture()); }});
    kit::add_row({"data.dat", "radarm.bmp", [] { return kit::write_bmp(props::needle_texture()); }});
    // the tutorial
    kit::add_row({"data.dat", "spatut.ini", spatut_ini});
    kit::add_row({"tutorial.dat", "ayudatu.bmp", tutorial_box});

    // the reactions (variant 3, "d", is the pool's: in the water after the touch)
    const char* const suffix[4] = {"", "b", "c", "d"};
    // variant 2 plays on the skeet shooter: his clips carry the shotgun's track
    auto reaction = [](int kind, int v, int frames) {
        o3d::File f = props::reaction(kind, v, frames);
        if (v == 2) shotgun::add_track(f);
        return f;
    };
    // Kinds 0, 1 and 2 are the win and the two defeats on land, while the pool variant uses kinds
    // 3 and 4. The helper lambda is captured by value, as it is a local of this function.
    for (int v = 0; v < 4; ++v) {
        kit::add_row({"finales.dat", std::string("ganar1") + suffix[v] + ".o3d",
                      [v, reaction] { return o3d(reaction(v == 3 ? 3 : 0, v, 160)); }});
        // The pool's defeat runs for 312 frames and the others under this name for 160.
        const int lost_frames = v == 3 ? 312 : 160;
        kit::add_row({"finales.dat", std::string("perder1") + suffix[v] + ".o3d",
                      [v, lost_frames, reaction] { return o3d(reaction(v == 3 ? 4 : 1, v, lost_frames)); }});
        // The second defeat has no pool version, so perder2d.o3d is not made.
        if (v < 3)
            kit::add_row({"finales.dat", std::string("perder2") + suffix[v] + ".o3d", [v, reaction] { return o3d(reaction(2, v, 312)); }});
    }
    // the record ceremony
    kit::add_row({"finales.dat", "record.o3d", [] { return o3d(props::record_celebration(440)); }});
    // Each of the four photographers has a model, a clip and a texture. The clips are 440 frames
    // long, the same as the athlete's celebration, so the scene stays in step; one camera texture
    // is made for all.
    for (int n = 1; n <= 4; ++n) {
        kit::add_row({"finales.dat", "foto" + std::to_string(n) + ".o3d", [n] { return o3d(props::photographer(n)); }});
        kit::add_row({"finales.dat", "fotoani" + std::to_string(n) + ".o3d", [n] { return o3d(props::photographer_clip(n, 440)); }});
        kit::add_row({"finales.dat", "fotog" + std::to_string(n) + ".bmp", [n] { return kit::write_bmp(props::photographer_texture(n)); }});
    }
    kit::add_row({"finales.dat", "camara.bmp", [] { return kit::write_bmp(props::camera_texture()); }});

    // the podiums and their clips
    using props::podium_kind;
    struct podium_row {
        const char* name;
        podium_kind kind;
        float x, y, z;
    };
    static const podium_row kPodiums[] = {
        {"podio.o3d", podium_kind::athletics, 0, 0, 0},
        {"podion.o3d", podium_kind::row_along_z, 1665.368f, 301.629f, -100.863f},
        {"podioh.o3d", podium_kind::row_along_z, 2693.121f, 0, 174.086f},
        {"podioa.o3d", podium_kind::row_along_z, 2198.347f, 0, 676.076f},
        {"podiop.o3d", podium_kind::row_along_z, -3409.821f, 0, -842.662f},
        {"podiopr.o3d", podium_kind::row_along_z, 1495.365f, 0, 347.242f},
    };
    // The row is copied so that the lambda owns it and does not hold a reference to the loop
    // variable.
    for (const podium_row& p : kPodiums) {
        const podium_row r = p;
        kit::add_row({"figurant.dat", r.name, [r] { return o3d(props::podium(r.kind, r.x, r.y, r.z)); }});
    }
    kit::add_row({"figurant.dat", "podio.bmp", [] { return kit::write_bmp(props::podium_texture()); }});
    // Two sets of three clips: podio1 to podio3 for the athletics podium and podio4 to podio6 for
    // the kind that runs along z. The five podiums of that kind get one set between them.
    for (int i = 0; i < 3; ++i) {
        kit::add_row({"figurant.dat", "podio" + std::to_string(i + 1) + ".o3d",
                      [i] { return o3d(props::podium_clip(podium_kind::athletics, i, 600)); }});
        kit::add_row({"figurant.dat", "podio" + std::to_string(i + 4) + ".o3d",
                      [i] { return o3d(props::podium_clip(podium_kind::row_along_z, i, 600)); }});
    }

    // the ranges' shooters: podium bodies and reaction stands
    for (const char* archive : {"arco.dat", "plato.dat", "precisi.dat"}) {
        // In these archives podio1.o3d is a shooter's body, while in figurant.dat the same name is
        // a clip. The three numbers hold the same model; podio is the man and podia the woman.
        for (int i = 1; i <= 3; ++i) {
            kit::add_row({archive, "podio" + std::to_string(i) + ".o3d", [] { return o3d(shooter(false)); }});
            kit::add_row({archive, "podia" + std::to_string(i) + ".o3d", [] { return o3d(shooter(true)); }});
        }
        kit::add_row({archive, "tirador.bmp", [] { return kit::write_bmp(athlete::skin_texture(0x405A30, 0x5A4A30)); }});
        kit::add_row({archive, "tiradora.bmp", [] { return kit::write_bmp(athlete::skin_texture(0x306A5A, 0x4A3A2A, 0xE0B090)); }});
        kit::add_row({archive, "tirodors.bmp", [] { return kit::write_bmp(athlete::bib_texture(7)); }});
    }

    // the swimmers and their skins
    for (int women = 0; women < 2; ++women) {
        const char* archive = women ? "models2\\nadadora.dat" : "models2\\nadador.dat";
        // Four levels of detail for each archive, named by athlete::model_member. The skin added
        // after them is the same for men and women.
        for (int level = 0; level < 4; ++level)
            kit::add_row({archive, athlete::model_member(level), [level, women] { return o3d(swimmer(level, women != 0)); }});
        kit::add_row({archive, "skin.bmp", [] { return kit::write_bmp(swimwear(0x2050C0, 0xC08A68)); }});
    }
    const uint32_t tones[8] = {0xE0B090, 0xC08A68, 0x8A5A3C, 0x5A3A28, 0xE8BC98, 0xB07C58, 0x7A4C30, 0x4A2E20};
    // The two lists run in parallel, so each name pushed needs a colour pushed with it. A colour
    // of 0 means that none is given and one is derived from the name.
    std::vector<std::string> skins;
    std::vector<uint32_t> colours;
    for (int women = 0; women < 2; ++women)
        for (int c = 1; c <= mkdata::kCountries; ++c)
            for (int k = 1; k <= mkdata::kSkinsPerCountry; ++k) {
                char name[16];
                // Numbers in the name count from 1 and the table from 0, hence c - 1. The first
                // man's skin is h01_1.bmp.
                std::snprintf(name, sizeof name, "%c%02d_%d.bmp", women ? 'm' : 'h', c, k);
                skins.push_back(name);
                colours.push_back(mkdata::kCountryTable[c - 1].vest);
            }
    for (int women = 0; women < 2; ++women)
        for (int v = 1; v <= 8; ++v)
            for (int n = 1; n <= 10; ++n) {
                char name[16];
                // Eight groups of ten for each sex, from H0101.BMP to H0810.BMP for the men. They
                // belong to no country, so their colour is left at 0.
                std::snprintf(name, sizeof name, "%c%02d%02d.BMP", women ? 'M' : 'H', v, n);
                skins.push_back(name);
                colours.push_back(0);
            }
    for (int women = 0; women < 2; ++women)
        for (int c = 0; c < mkdata::kCountries; ++c)
            for (int kind = 0; kind < 2; ++kind)
                for (int n = 1; n <= 2; ++n) {
                    char name[16];
                    // Kind 0 wears the country's vest colour and kind 1 a plain grey. The buffer
                    // holds 15 characters and the fixed part takes 9, so a country code of up to 6
                    // fits; snprintf would cut a longer one.
                    std::snprintf(name, sizeof name, "M%c%s_%d%d.BMP", women ? 'M' : 'H', mkdata::kCountryTable[c].code, kind, n);
                    skins.push_back(name);
                    colours.push_back(kind == 0 ? mkdata::kCountryTable[c].vest : 0x707880);
                }
    for (size_t i = 0; i < skins.size(); ++i) {
        const std::string name = skins[i];
        const uint32_t h = name_hash(name);
        // The mask adds at most 7F to each channel, so the largest result is 9FAFBF and no channel
        // carries into the next. As 0 means "none given", a pure black vest would also get a
        // colour from its name.
        const uint32_t colour = colours[i] ? colours[i] : (0x203040 + (h & 0x7F7F7F));
        // The tone follows from the name too, so renaming a skin, even by changing the case of a
        // letter, may change its tone.
        const uint32_t tone = tones[h % 8];
        kit::add_row({"models2\\SKINS.DAT", name, [colour, tone] { return kit::write_bmp(swimwear(colour, tone)); }});
    }

    // the anthems and the record fanfare
    const char* const anthems[10] = {"espa.wav",    "alemania.wav", "brasil.wav", "cuba.wav",   "usa.wav",
                                     "francia.wav", "reinouni.wav", "kenia.wav",  "italia.wav", "japon.wav"};
    // The index goes to anthem as the country, so a file's place in the list decides its key,
    // tempo and melody. Moving a name gives it another tune.
    for (int c = 0; c < 10; ++c) kit::add_row({"sonidos\\himnos.dat", anthems[c], [c] { return anthem(c); }});
    kit::add_row({"sonidos\\samples.dat", "08_1.wav", record_fanfare});
    return true;
}();

}  // namespace
