// The ceremonies' and reactions' members of the data set: every one exists,
// every clip has the keys the code waits for and its model's skeleton.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include <string>
#include <vector>

#include "ceremony_fixture.h"
#include "engine/scene/o3d.h"

namespace ceremony_test {
namespace {

// Two helpers over the ceremony fixture. The tests compare a clip with its model by loading both
// through read and matching their object lists from names.
class CeremonyData : public Ceremonies {
protected:
    // Fails the same way for an absent or empty member and for one that does not parse; the
    // parser's reason is dropped. The raw bytes are freed before returning and callers go on using
    // *f, so a parsed file must not point into them.
    static bool read(const char* archive, const std::string& member, o3d::File* f) {
        pack p(archive);
        if (!p.member_size(member.c_str())) return false;
        size_t n = 0;
        uint8_t* b = p.load(member.c_str(), &n);
        std::string why;
        const bool ok = o3d::parse(b, n, *f, &why);
        std::free(b);
        return ok;
    }
    // Object names in file order, upper-cased so that spelling differences in case do not count.
    // Comparing two results therefore checks the number, order and names of the objects at once.
    static std::vector<std::string> names(const o3d::File& f) {
        std::vector<std::string> v;
        for (const o3d::Object& o : f.objects) {
            std::string n = o.name;
            // The inner cast keeps bytes above 127 from reaching toupper as negative values, which
            // is undefined behaviour.
            for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            v.push_back(n);
        }
        return v;
    }
};

TEST_F(CeremonyData, ClipsHaveTheirKeysAndSkeletons) {
    o3d::File base;
    ASSERT_TRUE(read("models\\hombre1.dat", "alta.o3d", &base));
    const std::vector<std::string> athlete = names(base);
    struct clip {
        const char* archive;
        std::string member;
        // A lower bound: a longer clip passes, a shorter one fails.
        int min_keys;
        const char* model;  // the skeleton's model (archive, member), null: the athlete
        const char* model_member;
    };
    std::vector<clip> clips;
    // The empty suffix gives the plain name, ganar1.o3d.
    for (const char* v : {"", "b", "c", "d"}) {
        clips.push_back({"finales.dat", std::string("ganar1") + v + ".o3d", 158, nullptr, nullptr});
        // Of the four perder1 clips only variant d must reach 310 keys, the figure the perder2
        // clips share. For the empty suffix *v is the terminating zero, so it takes 158.
        clips.push_back({"finales.dat", std::string("perder1") + v + ".o3d", *v == 'd' ? 310 : 158, nullptr, nullptr});
    }
    for (const char* v : {"", "b", "c"}) clips.push_back({"finales.dat", std::string("perder2") + v + ".o3d", 310, nullptr, nullptr});
    clips.push_back({"finales.dat", "record.o3d", 439, nullptr, nullptr});
    for (int i = 1; i <= 6; ++i) clips.push_back({"figurant.dat", "podio" + std::to_string(i) + ".o3d", 595, nullptr, nullptr});
    for (int i = 1; i <= 4; ++i)
        clips.push_back({"finales.dat", "fotoani" + std::to_string(i) + ".o3d", 439, "finales.dat", nullptr});
    clips.push_back({"400m.dat", "estatico.o3d", 1, nullptr, nullptr});
    clips.push_back({"400m.dat", "correr.o3d", 2, nullptr, nullptr});
    for (const clip& c : clips) {
        SCOPED_TRACE(c.member);
        o3d::File f;
        // A fatal check: the first unreadable clip ends the whole test, while wrong key counts or
        // skeletons are reported and the loop goes on.
        ASSERT_TRUE(read(c.archive, c.member, &f));
        EXPECT_GE(f.key_count, c.min_keys);
        if (c.model) {
            o3d::File m;
            // Drops the seven letters of "fotoani" and keeps the number and extension:
            // fotoani3.o3d is checked against foto3.o3d. A clip with a model must keep that prefix
            // length.
            const std::string n = "foto" + c.member.substr(7);
            ASSERT_TRUE(read(c.model, n, &m));
            EXPECT_EQ(names(f), names(m));
        } else {
            // the skeet shooter's reactions (variant c) carry his shotgun after the skeleton
            std::vector<std::string> want = athlete;
            // The extra name goes last because the comparison is ordered; the same object anywhere
            // else in the clip would fail.
            if (c.member == "ganar1c.o3d" || c.member == "perder1c.o3d" || c.member == "perder2c.o3d")
                want.push_back("ESCOPETA");
            EXPECT_EQ(names(f), want);
        }
    }
    for (const char* a : {"arco.dat", "plato.dat", "precisi.dat"})
        for (const char* m : {"podio1.o3d", "podio2.o3d", "podio3.o3d", "podia1.o3d", "podia2.o3d", "podia3.o3d"}) {
            o3d::File f;
            ASSERT_TRUE(read(a, m, &f)) << a << " " << m;
            EXPECT_EQ(names(f), athlete) << a << " " << m;
        }
    for (const char* a : {"models2\\nadador.dat", "models2\\nadadora.dat"})
        for (const char* m : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"}) {
            o3d::File f;
            ASSERT_TRUE(read(a, m, &f)) << a << " " << m;
            EXPECT_EQ(names(f), athlete);
            EXPECT_EQ(f.materials[0].texture, "skin.bmp");
        }
    for (int lane = 1; lane <= 8; ++lane) {
        o3d::File f;
        // The lane cameras, cam400-1 to cam400-8, are held to a key count only, as they have no
        // athlete's skeleton to match.
        ASSERT_TRUE(read("400m.dat", "cam400-" + std::to_string(lane) + ".o3d", &f));
        EXPECT_GE(f.key_count, 498);
    }
}

TEST_F(CeremonyData, MembersExist) {
    struct member {
        const char* archive;
        const char* name;
    };
    std::vector<member> members = {
        {"data.dat", "radar.o3d"},     {"data.dat", "radar_m.o3d"},  {"data.dat", "spatut.ini"},
        {"data.dat", "d0.bmp"},        {"data.dat", "d2.bmp"},       {"tutorial.dat", "ayudatu.bmp"},
        {"manager\\base.dat", "fnt.bmp"}, {"finales.dat", "foto1.o3d"}, {"finales.dat", "foto4.o3d"},
        {"figurant.dat", "podio.o3d"}, {"figurant.dat", "podion.o3d"}, {"figurant.dat", "podioh.o3d"},
        {"figurant.dat", "podioa.o3d"}, {"figurant.dat", "podiop.o3d"}, {"figurant.dat", "podiopr.o3d"},
        {"sonidos\\samples.dat", "08_1.wav"}, {"sonidos\\samples.dat", "02_2.wav"},
    };
    for (const char* a : {"espa.wav", "alemania.wav", "brasil.wav", "cuba.wav", "usa.wav", "francia.wav",
                          "reinouni.wav", "kenia.wav", "italia.wav", "japon.wav"})
        members.push_back({"sonidos\\himnos.dat", a});
    for (const member& m : members) {
        pack p(m.archive);
        EXPECT_GT(p.member_size(m.name), 0u) << m.archive << " " << m.name;
    }
    // every skin of the athletes' archive has its swimwear
    std::vector<std::string> skins;
    {
        pack all("models\\skins.dat");
        pack swim("models2\\SKINS.DAT");
        for (int c = 1; c <= 10; ++c) {
            char name[16];
            // Two digits with a leading zero: h01_1.bmp up to h10_1.bmp.
            std::snprintf(name, sizeof name, "h%02d_1.bmp", c);
            EXPECT_GT(swim.member_size(name), 0u) << name;
        }
        EXPECT_GT(swim.member_size("MHGBR_01.BMP"), 0u);
        EXPECT_GT(swim.member_size("M0810.BMP"), 0u);
    }
    // the anthems: 20-30 s of 22,050 Hz mono 16-bit
    pack anthems("sonidos\\himnos.dat");
    for (const char* a : {"espa.wav", "japon.wav"}) {
        // Takes off the usual 44-byte WAV header. At 22,050 samples of two bytes, a second is
        // 44,100 bytes, so the limits are 882,000 and 1,323,000 bytes. A missing member of size 0
        // wraps round to over four billion and fails the upper limit.
        const uint32_t bytes = anthems.member_size(a) - 44;
        EXPECT_GE(bytes / 44100.0, 20.0) << a;
        EXPECT_LE(bytes / 44100.0, 30.0) << a;
    }
}

TEST_F(CeremonyData, SetUpTablePerFamily) {
    struct family {
        int event;
        int venue;
        // Expected position of the first body, then the camera's position and angle. The camera
        // stands 189.6 below the body in z and 6.3 above it in x, except for event 29, where the x
        // offset is 5.3.
        float body_x, body_z, cam_x, cam_z, angle;
    };
    const family families[] = {
        {5, 1, 0, 0, 6.3f, -189.6f, 1.5708f},
        {20, 10, 1665.368f, -100.863f, 1671.668f, -290.463f, 3.1416f},
        {27, 11, 2693.121f, 174.086f, 2699.421f, -15.514f, 3.1416f},
        {28, 12, 2198.347f, 676.076f, 2204.647f, 486.476f, 3.1416f},
        {29, 13, -3409.821f, -842.662f, -3404.521f, -1032.262f, 3.1416f},
        {30, 14, 1495.365f, 347.242f, 1501.665f, 157.642f, 3.1416f},
    };
    for (const family& f : families) {
        SCOPED_TRACE(f.event);
        // The event is set before the venue is chosen and the podium built, since the expected
        // venue differs with each row.
        current_event = f.event;
        choose_venue();
        free_venue();
        // Two places held and the third marked empty with -1, so each round covers both the filled
        // and the vacant case.
        podium_places[0] = 0, podium_places[1] = 1, podium_places[2] = -1;
        ASSERT_EQ(Initpodium(), 1);
        EXPECT_EQ(g_estadio, f.venue);
        // Fatal, because the position checks below dereference both bodies.
        ASSERT_NE(ceremony_bodies[0], nullptr);
        ASSERT_NE(ceremony_bodies[1], nullptr);
        EXPECT_EQ(ceremony_bodies[2], nullptr) << "a place nobody holds stays empty";
        EXPECT_EQ(ceremony_shadows[2], nullptr);
        EXPECT_NEAR(ceremony_bodies[0]->x, f.body_x, 0.01f);
        EXPECT_NEAR(ceremony_bodies[0]->z, f.body_z, 0.01f);
        EXPECT_NEAR(ceremony_shadows[1]->x, ceremony_bodies[1]->x, 0.01f);
        if (f.event == 5) EXPECT_NEAR(ceremony_bodies[1]->x, -75.0f, 0.01f);
        // Shadows lie at height 5 except for event 20, whose podium stands on higher ground at
        // 306.629.
        EXPECT_NEAR(ceremony_shadows[1]->y, f.event == 20 ? 306.629f : 5.0f, 0.01f);
        EXPECT_NEAR(ceremony_cx, f.cam_x, 0.01f);
        EXPECT_NEAR(ceremony_cz, f.cam_z, 0.01f);
        EXPECT_NEAR(ceremony_angle, f.angle, 1e-4);
        EXPECT_EQ(ceremony_anims->anim_count(), 3);
        // Each round must leave the list headed by sys->head empty, or objects of one family would
        // still be linked when the next is set up.
        Endpodium();
        EXPECT_EQ(sys->head, nullptr);
    }
    EXPECT_STREQ(anthem_file("REINO UNIDO"), "reinouni.wav");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the A
    // would be read as part of \xD1.
    EXPECT_STREQ(anthem_file("ESPA\xD1" "A"), "espa.wav");
    EXPECT_STREQ(anthem_file("JAPON"), "japon.wav");
    // Matching is case-sensitive: "Italia" gets the same fallback, espa.wav, as a country that is
    // not in the table.
    EXPECT_STREQ(anthem_file("Italia"), "espa.wav");
    EXPECT_STREQ(anthem_file("ATLANTIDA"), "espa.wav");
}

}  // namespace
}  // namespace ceremony_test
