// The sprints' members in the generated data set: every member the races
// open, the clips' lengths and root motion, the athletes' levels, and the
// lane paths against the blocks and the track.
#include <cmath>
#include <string>
#include <vector>

#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/o3d.h"
#include "events/races/sprint.h"
#include "race_fixture.h"
#include "tools/kit/stadium.h"

namespace {

using race_test::RaceFixture;

// A parse failure is recorded with EXPECT and does not stop the caller, which still gets whatever
// the parse left in f. Callers therefore assert on the object and key counts before they index
// into them.
o3d::File read_o3d(pack& p, const char* member) {
    o3d::File f;
    std::vector<uint8_t> bytes = o3d::read_model_file(member, &p);
    std::string error;
    EXPECT_TRUE(o3d::parse(bytes.data(), bytes.size(), f, &error)) << member << ": " << error;
    return f;
}

using RaceData = RaceFixture;

// Only the size of each member is asked for, so this proves that the names exist and are not
// empty, not that their contents decode. The clips and paths are parsed by the tests further down.
TEST_F(RaceData, EveryMemberOpens) {
    struct row {
        const char* archive;
        std::vector<const char*> members;
    };
    // The rows are a plain list and not a map, so an archive may appear twice, as data.dat does,
    // and is then simply opened again.
    std::vector<row> rows;
    for (const char* a : {"100m.dat", "200m.dat", "400m.dat"})
        rows.push_back({a,
                        {"basicos.ini", "estatico.o3d", "antesala.o3d", "correr.o3d", "llegada.o3d", "prep1.o3d",
                         "final1.o3d", "final2.o3d", "final3.o3d", "finalv.o3d", "finald.o3d", "anda.o3d", "topes.o3d",
                         "conos.o3d", "angulo1.bmp", "barrita.bmp", "barrita2.bmp", "moviola.bmp", "Pause.bmp",
                         "cursor.bmp", "r.bmp", "roja.bmp", "amarilla.bmp"}});
    rows.push_back({"figurant.dat",
                    {"puconos.o3d", "variado1.o3d", "variado2.o3d", "ayudante.o3d", "ayudant2.o3d", "ayudant3.o3d",
                     "ayudant4.o3d", "sombra1.o3d", "sombra2.o3d", "sombra3.o3d", "sombra4.o3d"}});
    rows.push_back({"data.dat", {"radar_m2.o3d", "d0.bmp", "d7.bmp"}});
    rows.push_back({"marcador.dat", {"presind.bmp", "finalcar.bmp", "separad.bmp", "barload.bmp", "f1.bmp", "f10.bmp"}});
    rows.push_back({"language.dat", {"1.bmp", "2.bmp", "3.bmp", "falta.bmp"}});
    rows.push_back({"sonidos\\varios.dat", {"bip.wav", "pistola.wav"}});
    // opened for the sprint by the framework: the reactions, the dial, the tutorial box
    rows.push_back({"finales.dat", {"ganar1.o3d", "perder1.o3d"}});
    rows.push_back({"data.dat", {"radar.o3d", "radar_m.o3d", "spatut.ini"}});
    rows.push_back({"tutorial.dat", {"ayudatu.bmp"}});
    rows.push_back({"manager\\base.dat", {"fnt.bmp"}});
    for (const row& r : rows) {
        pack p(r.archive);
        for (const char* m : r.members) EXPECT_GT(p.member_size(m), 0u) << r.archive << " " << m;
    }
    // the tuning has all eight keys
    pack p("100m.dat");
    // Presence is all that counts here: get_string gives null for an absent key, and the values
    // themselves are not compared.
    inifile ini("basicos.ini", &p);
    for (const char* k : {"USE_CPU", "USE_TECLADO", "JUGADORES", "REPLAY", "MAX_VELOCIDAD_TIOS", "MAX_VELOCIDAD_TIAS",
                          "IMPULSO", "VEL_VELOCIMETRO"})
        EXPECT_NE(ini.get_string("BASE", k), nullptr) << k;
}

TEST_F(RaceData, ClipsAreLongEnough) {
    struct row {
        const char* clip;
        int frames;
    };
    // These are minimum key counts, so a longer clip passes. The single-key rows are poses, and
    // the walk and the drive below read antesala.o3d up to key 302, which its minimum of 304
    // covers.
    const row rows[] = {{"estatico.o3d", 1},  {"antesala.o3d", 304}, {"correr.o3d", 2},   {"llegada.o3d", 116},
                        {"prep1.o3d", 533},   {"final1.o3d", 1},     {"final2.o3d", 1},   {"final3.o3d", 1},
                        {"finalv.o3d", 356},  {"finald.o3d", 356},   {"anda.o3d", 31}};
    for (const char* a : {"100m.dat", "200m.dat", "400m.dat"}) {
        pack p(a);
        for (const row& r : rows) {
            const o3d::File f = read_o3d(p, r.clip);
            EXPECT_GE(f.key_count, r.frames) << a << " " << r.clip;
            // An assertion and not an expectation, because the next two checks read object 0, the
            // root, and would index an empty vector.
            ASSERT_FALSE(f.objects.empty());
            EXPECT_EQ(f.objects[0].name, "BASE");
            EXPECT_NEAR(f.objects[0].keys[0].py, 97.0f, 0.01f) << r.clip;
        }
        // the drive carries a runner more than 60 cm; the walk about 88
        const o3d::File start = read_o3d(p, "antesala.o3d");
        // The root's pz in each key is a step and not a position, so the distance is the sum over
        // the keys. Forward is negative z, hence the subtraction: 34 steps of -2 would give a
        // drive of 68, above the 60 required.
        float drive = 0, walk = 0;
        for (int k = 269; k < 303; ++k) drive -= start.objects[0].keys[k].pz;
        for (int k = 0; k < 246; ++k) walk -= start.objects[0].keys[k].pz;
        EXPECT_GT(drive, 60.0f);
        EXPECT_NEAR(walk, 88.0f, 10.0f);
    }
}

// The player's reactions: long enough for their end frames, on the race
// clips' skeleton; the tutorial's texts of the sprint.
TEST_F(RaceData, ReactionsAndTutorialTexts) {
    // A reaction is played on the same athletes as the race clips, so correr.o3d serves as the
    // reference: equal object counts and equal names at each index mean that index i is the same
    // bone in both.
    pack race("100m.dat");
    const o3d::File run = read_o3d(race, "correr.o3d");
    pack finals("finales.dat");
    struct row {
        const char* clip;
        int frames;
    };
    for (const row& r : {row{"ganar1.o3d", 158}, row{"perder1.o3d", 141}}) {
        const o3d::File f = read_o3d(finals, r.clip);
        EXPECT_GE(f.key_count, r.frames) << r.clip;
        // The counts must match before the names are compared, since the loop runs over f and
        // indexes run with the same i.
        ASSERT_EQ(f.objects.size(), run.objects.size()) << r.clip;
        for (size_t i = 0; i < f.objects.size(); ++i) EXPECT_EQ(f.objects[i].name, run.objects[i].name) << r.clip;
    }
    pack data("data.dat");
    inifile ini("spatut.ini", &data);
    EXPECT_GT(ini.get_int("VELOCIDAD", "NUM"), 0);
    EXPECT_NE(ini.get_string("VELOCIDAD", "TITULO"), nullptr);
    EXPECT_NE(ini.get_string("VELOCIDAD", "texto1"), nullptr);
}

// The root's first height has to be the same in the four levels of one athlete, or the figure
// would jump up or down when one level replaces another.
TEST_F(RaceData, AthleteLevelsStandAtOneHeight) {
    for (const char* a : {"models\\hombre1.dat", "models\\hombre2.dat", "models\\mujer1.dat", "models\\mujer2.dat",
                          "models\\hgordo.dat", "models\\mgorda.dat"}) {
        pack p(a);
        float first = 0;
        // The order matters: alta.o3d must come first, because its initial letter is what sets the
        // reference height the later levels are compared with. Each archive gets its own
        // reference.
        for (const char* level : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"}) {
            const o3d::File f = read_o3d(p, level);
            ASSERT_FALSE(f.objects.empty());
            if (level[0] == 'a') first = f.objects[0].keys[0].py;
            EXPECT_FLOAT_EQ(f.objects[0].keys[0].py, first) << a << " " << level;
        }
    }
}

// The path files are numbered by lane while start_blocks is indexed by slot, so lane_order links
// the two. A wrong entry in it would pair a path with another runner's blocks and fail the
// distance checks.
TEST_F(RaceData, LanePathsMeetTheBlocks) {
    const char* const archives[3] = {"100m.dat", "200m.dat", "400m.dat"};
    const char* const patterns[3] = {"cam100-%d.o3d", "cam200-%d.o3d", "cam400-%d.o3d"};
    for (int e = 0; e < 3; ++e) {
        pack p(archives[e]);
        for (int slot = 0; slot < 8; ++slot) {
            char name[32];
            std::snprintf(name, sizeof name, patterns[e], lane_order[slot]);
            const o3d::File f = read_o3d(p, name);
            ASSERT_EQ(f.objects.size(), 1u) << name;
            const std::vector<o3d::Key>& k = f.objects[0].keys;
            ASSERT_GE(k.size(), 3u);
            const float bx = start_blocks[e][0][slot], bz = start_blocks[e][1][slot];
            // Direction and length of the path's first segment. Dividing by len below gives a unit
            // step, so the 88 is in track units whatever the spacing of the keys.
            const float dx = k[1].px - k[0].px, dz = k[1].pz - k[0].pz, len = std::sqrt(dx * dx + dz * dz);
            // The point reached by walking 88 units from the path's first key, about the length of
            // the walk in antesala.o3d. It must fall within 5 units of the blocks, or the runner
            // would stop beside them.
            const float ax = k[0].px + 88 * dx / len, az = k[0].pz + 88 * dz / len;
            EXPECT_LT(std::hypot(ax - bx, az - bz), 5.0f) << name;
            // the polyline passes by the blocks
            float nearest = 1e9f;
            // Distance from the blocks to each segment, keeping the smallest.
            for (size_t j = 0; j + 1 < k.size(); ++j) {
                const float sx = k[j + 1].px - k[j].px, sz = k[j + 1].pz - k[j].pz;
                const float l2 = sx * sx + sz * sz;
                // Position of the blocks' projection along the segment, 0 at its start and 1 at
                // its end. A segment of zero length would divide by zero and uses its start
                // instead.
                float t = l2 > 0 ? ((bx - k[j].px) * sx + (bz - k[j].pz) * sz) / l2 : 0;
                // Clamping keeps the nearest point on the segment. For a segment from (0, 0) to
                // (100, 0) and blocks at (150, 10), t is 1.5 and becomes 1, so the distance is
                // measured to the end: about 51, not 10.
                t = std::max(0.0f, std::min(1.0f, t));
                nearest = std::min(nearest, std::hypot(k[j].px + t * sx - bx, k[j].pz + t * sz - bz));
            }
            EXPECT_LT(nearest, 20.0f) << name;
            // inside its lane (the 200 m outer lanes' starts are off the present bend: left out)
            const int lane = lane_order[slot];
            // Distance from the track's centre line, measured according to where the blocks stand:
            // straight across on the straights, and from the bend's centre on the curves. The 100
            // m always uses the straight form, since its start lies beyond the west bend's centre
            // line.
            float off;
            if (e == 0) {  // the home straight and its spur west
                off = std::fabs(bz - stadium::kAxisZ);
            } else if (bx < stadium::kWestX) {
                off = std::hypot(bx - stadium::kWestX, bz - stadium::kAxisZ);
            } else if (bx > stadium::kEastX) {
                off = std::hypot(bx - stadium::kEastX, bz - stadium::kAxisZ);
            } else {
                off = std::fabs(bz - stadium::kAxisZ);
            }
            // Lane 1 has its centre half a lane width outside the inner edge, and each further
            // lane adds one width. Being less than half a width from it means being inside the
            // lane.
            const float centre = stadium::kInnerEdge + stadium::kLaneWidth * (static_cast<float>(lane) - 0.5f);
            if (e != 1 || lane <= 4) {
                EXPECT_LT(std::fabs(off - centre), stadium::kLaneWidth / 2) << name;
            }
            // The 100 m path has to continue beyond the finish at x 2273, so that a runner still
            // has somewhere to go after crossing it.
            if (e == 0) {
                EXPECT_GT(k.back().px, 2273.0f) << name;
            }
            if (e == 2) {
                EXPECT_GE(k.size(), 490u) << name;
            }
        }
    }
}

}  // namespace
