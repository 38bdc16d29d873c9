// The long jump's members in the generated data set and those of the
// field-event results page: every member opens, the clips have the keys the
// states wait for and their bases' skeletons, the run-up reaches the board,
// the tuning has every key.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"

namespace {

// Checks the built long jump data against the names, sizes and measures the event relies on. The
// fixture provides the data set, and each test opens the archives it needs from it. Models are
// read and parsed by one helper and then examined as objects, vertices or keys. The run-up test
// adds up the root's steps through three clips, as one continuous run. The crowd test measures the
// loudness of raw wave bytes.
struct LongJumpData : testutil::BuiltDataSet {
    LongJumpData() : BuiltDataSet("longjump.dat") {}
};

// A failed parse is reported but does not stop the test, so callers check for empty objects or
// keys before indexing them.
o3d::File model(pack& p, const char* member) {
    o3d::File f;
    const std::vector<uint8_t> b = o3d::read_model_file(member, &p);
    EXPECT_TRUE(o3d::parse(b.data(), b.size(), f)) << member;
    return f;
}

std::vector<std::string> names(const o3d::File& f) {
    std::vector<std::string> v;
    for (const o3d::Object& o : f.objects) {
        std::string n = o.name;
        // Upper case makes the comparison ignore case. The cast matters because toupper is
        // undefined for a negative char.
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        v.push_back(n);
    }
    return v;
}

TEST_F(LongJumpData, EveryMemberOpens) {
    struct row {
        const char* archive;
        std::vector<std::string> members;
    };
    // The loops below add members by index, 0 for longjump.dat and 2 for figurant.dat, so a new
    // row must not shift these two.
    std::vector<row> rows = {
        {"longjump.dat",
         {"basicos.ini", "liston.o3d", "cuadro.bmp", "marca.bmp", "fajuez.o3d", "faan.o3d", "okan.o3d", "antesal.o3d",
          "carrera.o3d", "ciclo.o3d", "salto.o3d", "saltonul.o3d", "long678.o3d", "barrita.bmp", "barrita2.bmp",
          "angulo1.bmp", "angulo2.bmp", "moviola.bmp", "Pause.bmp", "cursor.bmp", "r.bmp"}},
        {"marcador.dat", {"rinter.bmp", "vacio.bmp", "valido.bmp", "invalido.bmp", "f1.bmp", "f10.bmp"}},
        {"figurant.dat", {"pistsalt.o3d"}},
        {"manager\\resultad.dat", {"resalto.bmp", "ico1a.bmp", "ico5a.bmp", "hf16mw.bmp", "spanish.ini"}},
        {"manager\\base.dat", {"ayuda.bmp", "fnt.bmp", "cursor.bmp"}},
    };
    for (int k = 2; k <= 19; ++k) {
        char n[16];
        std::snprintf(n, sizeof n, "arena%02d.bmp", k);
        rows[0].members.push_back(n);
    }
    for (int k = 0; k <= 5; ++k) rows[2].members.push_back("figuand" + std::to_string(k) + ".o3d");
    for (const row& r : rows) {
        pack p(r.archive);
        for (const std::string& m : r.members) {
            SCOPED_TRACE(std::string(r.archive) + " " + m);
            // Ends the whole test at the first missing member, so later ones are not reported in
            // that run.
            ASSERT_GT(p.member_size(m.c_str()), 0u);
            // Images must also decode and models must have objects. Other members, such as the ini
            // files, are checked for size alone.
            if (m.size() > 4 && m.compare(m.size() - 4, 4, ".bmp") == 0) {
                image_ptr img(p.load_image(m.c_str()));
                EXPECT_TRUE(img);
            } else if (m.size() > 4 && m.compare(m.size() - 4, 4, ".o3d") == 0) {
                EXPECT_FALSE(model(p, m.c_str()).objects.empty());
            }
        }
    }
    // the power bar and its full copy are drawn over each other
    pack p("longjump.dat");
    image_ptr bar(p.load_image("barrita.bmp")), bar2(p.load_image("barrita2.bmp"));
    ASSERT_TRUE(bar && bar2);
    EXPECT_EQ(bar->width, bar2->width);
    EXPECT_EQ(bar->height, bar2->height);
}

// The figures and the furniture stand beside the runway and the pit, never on them.
TEST_F(LongJumpData, FiguresAndFurnitureKeepOffTheRunwayAndTheSand) {
    struct where {
        const char* archive;
        std::string member;
    };
    std::vector<where> models = {{"longjump.dat", "long678.o3d"}, {"figurant.dat", "pistsalt.o3d"}};
    for (int k = 0; k <= 5; ++k) models.push_back({"figurant.dat", "figuand" + std::to_string(k) + ".o3d"});
    for (const where& w : models) {
        SCOPED_TRACE(w.member);
        pack p(w.archive);
        const o3d::File f = model(p, w.member.c_str());
        int vertices = 0;
        for (const o3d::Object& o : f.objects)
            for (const o3d::Vertex& v : o.vertices) {
                ++vertices;
                // The runway reaches 61 to each side of z = -5495.4, and the sand, from x =
                // 2143.2, reaches 138. A vertex at z = -5400 is 95.4 away: clear at x = 2000, but
                // on the sand at x = 2200.
                const bool runway = v.x > -2300 && v.x < 2143.2f && std::fabs(v.z + 5495.4f) < 61;
                const bool sand = v.x >= 2143.2f && v.x < 3100 && std::fabs(v.z + 5495.4f) < 138;
                EXPECT_FALSE(runway || sand) << v.x << " " << v.z;
                // Reports one vertex per object and goes on with the next object, which keeps a
                // misplaced model from flooding the output.
                if (runway || sand) break;
            }
        // A model without vertices would otherwise pass.
        EXPECT_GT(vertices, 0);
    }
}

TEST_F(LongJumpData, TuningHasEveryKey) {
    pack p("longjump.dat");
    inifile ini("basicos.ini", &p);
    struct c {
        // A range of plus or minus 1e9 asks little more than that the key is there, while equal
        // bounds, as for LEN_JUMP, pin the value to within 1e-4.
        const char* key;
        float lo, hi;
    } keys[] = {
        {"USE_TECLADO", -1e9f, 1e9f},    {"REPLAY", -1e9f, 1e9f},          {"LEN_JUMP", 1000.0f, 1000.0f},
        {"ANG_INIT", 0.3491f, 0.3491f},  {"ANG_VELOCIDAD", 0.06f, 0.06f},  {"VEL_VELOCIMETRO", 0.2f, 0.4f},
        {"MAX_FUERZA_TIOS", 0.5f, 10.0f}, {"MAX_FUERZA_TIAS", 0.5f, 10.0f}, {"CPU_ANGULO", 0.01f, 10.0f},
        {"CPU_MAXDIS", 0.0f, 1000.0f},
    };
    for (const c& k : keys) {
        SCOPED_TRACE(k.key);
        ASSERT_NE(ini.get_string("BASE", k.key), nullptr);
        const float v = ini.get_float("BASE", k.key);
        // Needed for the keys with the very wide range, which would let -1 through.
        EXPECT_NE(v, -1.0f);
        EXPECT_GE(v, k.lo - 1e-4f);
        EXPECT_LE(v, k.hi + 1e-4f);
    }
    // Both keys share the range 0.5 to 10, so nothing above fixes their order.
    EXPECT_LT(ini.get_float("BASE", "MAX_FUERZA_TIAS"), ini.get_float("BASE", "MAX_FUERZA_TIOS"));
}

TEST_F(LongJumpData, ClipsHaveTheirKeysAndTheirBasesSkeleton) {
    pack p("longjump.dat");
    const o3d::File athlete = model(p, "antesal.o3d");
    const o3d::File judge = model(p, "fajuez.o3d");
    struct clip {
        const char* member;
        // A lower bound: longer clips pass. The run-up test reads keys 0 to 111 of antesal.o3d and
        // 0 to 87 of carrera.o3d, within the 113 and 89 asked for here.
        int min_keys;
        // Points at one of the two models above, which must outlive the table. For the base clips
        // themselves the name comparison is trivial and the key count is the real check.
        const o3d::File* base;
    } clips[] = {
        {"antesal.o3d", 113, &athlete}, {"carrera.o3d", 89, &athlete}, {"ciclo.o3d", 14, &athlete},
        {"salto.o3d", 125, &athlete},   {"saltonul.o3d", 80, &athlete}, {"faan.o3d", 100, &judge},
        {"okan.o3d", 100, &judge},
    };
    for (const clip& c : clips) {
        SCOPED_TRACE(c.member);
        const o3d::File f = model(p, c.member);
        EXPECT_GE(f.key_count, c.min_keys);
        EXPECT_EQ(names(f), names(*c.base)) << "the base's objects, in order";
    }
    // the base's hips stand at the models' height: the start's scale is 1
    ASSERT_FALSE(athlete.objects.empty());
    ASSERT_FALSE(athlete.objects[0].keys.empty());
    // Height of the first object at its first key. Each body's own value may differ from it by one
    // part in a thousand: for 100, from 99.9 to 100.1.
    const float hips = athlete.objects[0].keys[0].py;
    for (const char* archive : {"models\\hombre1.dat", "models\\mujer1.dat"}) {
        pack m(archive);
        for (const char* body : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"}) {
            SCOPED_TRACE(std::string(archive) + " " + body);
            const o3d::File b = model(m, body);
            ASSERT_FALSE(b.objects.empty());
            ASSERT_FALSE(b.objects[0].keys.empty());
            EXPECT_NEAR(b.objects[0].keys[0].py / hips, 1.0f, 1e-3f);
        }
    }
}

// The athlete runs towards +x at heading pi/2: the clips' root moves
// towards -z in the model.
// The root's keys hold the per-frame steps.
float step(const o3d::File& f, int k) { return -f.objects[0].keys[k].pz; }

TEST_F(LongJumpData, TheRunUpReachesTheBoard) {
    pack p("longjump.dat");
    const o3d::File walk = model(p, "antesal.o3d"), start = model(p, "carrera.o3d"), cycle = model(p, "ciclo.o3d");
    const int n = static_cast<int>(cycle.objects[0].keys.size());
    // Also keeps the modulo in the run below from dividing by zero.
    ASSERT_GE(n, 14);
    for (int k = 0; k < n; ++k) EXPECT_GT(step(cycle, k), 1.0f) << "the cycle steps forward at frame " << k;
    // from the start behind the board through the walk-in, the first strides
    // and the cycle: the zone, then the board, within a bounded run
    float x = 2014.0f - 4044.0f;
    for (int k = 0; k < 112; ++k) x += step(walk, k);
    for (int k = 0; k < 88; ++k) x += step(start, k);
    const float zone = 2014.0f - 1000.0f;
    EXPECT_LT(x, zone) << "the first strides end before the zone";
    int frames = 0, zone_frames = -1;
    // The limit ends the loop even if the steps never bring the athlete to the board.
    while (x <= 2014.0f && frames < 400) {
        // The cycle repeats: with 14 keys, frame 14 uses key 0 again.
        x += step(cycle, frames % n);
        ++frames;
        // Stored once, at the first crossing. The frame is already counted, so the value is at
        // least 1 and -1 still means the zone was not reached.
        if (zone_frames < 0 && x > zone) zone_frames = frames;
    }
    EXPECT_LT(frames, 400) << "the run never reached the board";
    EXPECT_GT(zone_frames, 0);
    // If the zone is entered at frame 40, the board may come at frame 61 at the earliest.
    EXPECT_GT(frames - zone_frames, 20) << "the zone lasts long enough to raise the angle";
}

// RMS of a 16-bit PCM wave's samples; -1 when it has no data chunk.
double wave_rms(const uint8_t* b, size_t n) {
    // Starts behind the 12-byte RIFF header and goes from chunk to chunk, as other chunks may come
    // before the samples.
    for (size_t at = 12; at + 8 <= n;) {
        // The top byte is widened before the shift, since a value of 128 or more moved up by 24
        // would not fit a signed int.
        const uint32_t size = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (static_cast<uint32_t>(b[at + 7]) << 24);
        if (std::memcmp(b + at, "data", 4) == 0) {
            double sum = 0;
            size_t count = 0;
            // Bounded by the file as well as by the chunk's own size, so a size too large for the
            // buffer does not read past its end. A last odd byte is left out.
            for (size_t i = at + 8; i + 1 < n && i + 1 < at + 8 + size; i += 2, ++count) {
                const int16_t v = static_cast<int16_t>(b[i] | (b[i + 1] << 8));
                sum += static_cast<double>(v) * v;
            }
            // An empty data chunk gives -1 too, which avoids dividing by zero.
            return count ? std::sqrt(sum / static_cast<double>(count)) : -1;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// The crowd after a landing rises with the whole metres jumped.
TEST_F(LongJumpData, CrowdSamplesRiseInExcitement) {
    pack p("sonidos\\saltos.dat");
    const char* order[7] = {"030301.wav", "030403.wav", "030401.wav", "030402.wav", "030404.wav", "030303.wav", "030302.wav"};
    // Starting from 0 makes a silent first sample fail, and also one for which wave_rms returns
    // -1.
    double last = 0;
    for (const char* m : order) {
        SCOPED_TRACE(m);
        size_t n = 0;
        uint8_t* b = p.load(m, &n);
        ASSERT_NE(b, nullptr);
        const double rms = wave_rms(b, n);
        // The caller owns the loaded buffer. It is freed before the comparison, as soon as the
        // loudness is known.
        std::free(b);
        EXPECT_GT(rms, last);
        last = rms;
    }
}

TEST_F(LongJumpData, ResultsPageTexts) {
    pack p("manager\\resultad.dat");
    inifile ini("spanish.ini", &p);
    for (const char* k : {"OPC_POSICION", "OPC_NOMBRE", "OPC_PAIS", "OPC_DISTANCIA", "OPC_AYUDA", "OPC_PSIGUIENTE", "NULO"}) {
        SCOPED_TRACE(k);
        const char* v = ini.get_string("GLOBAL", k);
        ASSERT_NE(v, nullptr);
        EXPECT_GT(std::strlen(v), 0u);
        // With the check above, each text must have 1 to 63 characters.
        EXPECT_LE(std::strlen(v), 63u);
    }
    const int lines = ini.get_int("AYUDA", "LINEAS");
    ASSERT_GT(lines, 0);
    // The lines count from 1: with LINEAS = 3 the keys L1, L2 and L3 must exist.
    for (int i = 1; i <= lines; ++i) EXPECT_NE(ini.get_string("AYUDA", ("L" + std::to_string(i)).c_str()), nullptr) << i;
    image_ptr page(p.load_image("resalto.bmp"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 640);
    EXPECT_EQ(page->height, 480);
}

}  // namespace
