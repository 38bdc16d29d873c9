// The athlete database: the draw of models and skins, the heavy tables, the
// record tables, "players.dat" and the limits of the data.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/files/pack.h"
#include "game/athlete_db.h"
#include "frontend/startup.h"
#include "frontend_fixture.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tools/kit/players_writer.h"

namespace {

using frontend_test::DataSpec;
using testutil::ScratchDirs;

// The athlete tables and data_pack are globals, so each test must give them back empty. A test
// calls open first to write its data set and load the pack, and only then builds the tables;
// TearDown frees both and checks the result.
class AthleteDb : public ::testing::Test {
protected:
    void open(const DataSpec& spec) {
        frontend_test::write_data_set(dirs, spec);
        data_pack = new pack("data.dat");
    }
    void TearDown() override {
        FreeDatFile();
        delete data_pack;
        data_pack = nullptr;
        // A seed fixed by one test must not decide the draws of the next.
        plat::unfix_random_seed();
        ExpectNothingLeft();
    }
    // Separate from TearDown, so a test that builds the tables several times can also check after
    // each FreeDatFile that counts are zero and name pointers null.
    static void ExpectNothingLeft() {
        EXPECT_EQ(athletes_men, nullptr);
        EXPECT_EQ(athletes_women, nullptr);
        EXPECT_EQ(athletes_men_heavy, nullptr);
        EXPECT_EQ(athletes_women_heavy, nullptr);
        EXPECT_EQ(country_count, 0);
        EXPECT_EQ(models_men_count, 0);
        for (int i = 0; i < kMaxCountries; ++i) EXPECT_EQ(country_names[i], nullptr);
        for (int i = 0; i < kMaxModels; ++i) EXPECT_EQ(models_men[i], nullptr);
    }
    ScratchDirs dirs;
};

// The (model, skin) pairs the draw gives, by an independent model of it:
// the game's generator, m drawn before s, a used pair drawn again.
std::vector<std::pair<int, int>> expected_pairs(uint32_t seed, int countries, int athletes, int models, int skins,
                                                bool skin_first) {
    uint32_t x = seed;
    auto next = [&x] {
        // The state wraps at 32 bits and bits 16 to 30 are the result. Seed 20001 gives the state
        // 4283005024, whose result is 32585; modulo 2 models that is 1, the first model in the
        // golden list below.
        x = x * 214013u + 2531011u;
        return static_cast<int>((x >> 16) & 0x7FFF);
    };
    std::vector<std::pair<int, int>> out;
    for (int c = 0; c < countries; ++c) {
        // Emptied for each country, so a look may come back in another country but not within one.
        std::set<int> used;
        for (int i = 0; i < athletes; ++i) {
            int m, s;
            // Both values are drawn again on a repeat, which uses up two more numbers each time.
            // The loop ends only if models times skins is at least the number of athletes. The key
            // m * 256 + s is unique while s stays below 256.
            do {
                if (skin_first) {
                    s = next() % skins;
                    m = next() % models;
                } else {
                    m = next() % models;
                    s = next() % skins;
                }
            } while (used.count(m * 256 + s));
            used.insert(m * 256 + s);
            out.emplace_back(m, s);
        }
    }
    return out;
}

TEST_F(AthleteDb, CreateDatFileDrawsDistinctLooksAndCopiesTheCountry) {
    open(DataSpec{});
    // Fixed right before the tables are built, so the first number drawn there is the first one
    // expected_pairs computes.
    plat::fix_random_seed(20001);
    CreateDatFile();
    ASSERT_EQ(country_count, 2);
    ASSERT_EQ(athletes_per_country, 4);
    ASSERT_EQ(athletes_men_count, 8);
    ASSERT_EQ(athletes_women_count, 8);
    EXPECT_STREQ(country_names[1], "PAIS 2");
    EXPECT_STREQ(country_initials[1], "CA1");
    EXPECT_STREQ(models_women[1], "MUJERES2");

    std::vector<std::pair<int, int>> men_pairs;
    for (int sex = 0; sex < 2; ++sex) {
        const athlete_record* t = sex ? athletes_women : athletes_men;
        const athlete_record* h = sex ? athletes_women_heavy : athletes_men_heavy;
        ASSERT_NE(h, nullptr);
        for (int c = 0; c < 2; ++c) {
            std::set<std::string> looks;
            for (int i = 0; i < 4; ++i) {
                // Athletes are stored in blocks by country: with four each, athlete 2 of country 1
                // is entry 6.
                const athlete_record& a = t[c * 4 + i];
                SCOPED_TRACE(testing::Message() << "sex " << sex << " country " << c << " athlete " << i);
                EXPECT_EQ(a.nPais, c + 1);
                EXPECT_STREQ(a.initials, frontend_test::country_code(c).c_str());
                // insert reports false for a look already in the set. With 2 models and 2 skins
                // there are just four looks, so the four athletes of a country must use them all.
                EXPECT_TRUE(looks.insert(std::string(a.model) + "|" + a.skin).second) << "model and skin shared";
                for (int k = 0; k < kStatCount; ++k)
                    EXPECT_EQ(athlete_stat(a, k), static_cast<float>(frontend_test::stat_value(c, k, sex)));
                EXPECT_STREQ(h[c * 4 + i].name, a.name) << "same athlete in the heavy table";
                EXPECT_STREQ(h[c * 4 + i].model, sex ? "mgorda" : "hgordo");
                EXPECT_STREQ(h[c * 4 + i].skin, (std::string(sex ? "m" : "h") + std::to_string(c + 1) + "_1").c_str());
                EXPECT_EQ(h[c * 4 + i].nPais, c + 1);
                // Turns the digit in each name back into the number drawn, '2' becoming 1; this
                // works for single digits only. Just the men are collected, as their draws come
                // first from the seed.
                if (sex == 0) men_pairs.emplace_back(a.model[7] - '1', a.skin[3] - '1');
            }
        }
    }
    // The draw order is pinned: model before skin, per athlete, both again on a used pair.
    const auto want = expected_pairs(20001, 2, 4, 2, 2, false);
    EXPECT_EQ(men_pairs, want);
    EXPECT_NE(want, expected_pairs(20001, 2, 4, 2, 2, true)) << "the golden tells the two orders apart";
    // Written out as literals, so a mistake shared by the game and the model above would still
    // show.
    const std::vector<std::pair<int, int>> golden = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(men_pairs, golden);
}

TEST_F(AthleteDb, RecordTables) {
    open(DataSpec{});
    CreateDatFile();
    // Event 0 keeps its record in milliseconds, 9790 being 9.79 seconds, while events 5 and 7
    // below hold their marks as plain values.
    EXPECT_EQ(world_records_men[0], 9790.0f);
    EXPECT_EQ(olympic_records_women[0], 9790.0f);
    EXPECT_EQ(world_records_men[5], 8.95f);
    EXPECT_EQ(world_records_men[7], 2.45f);
    EXPECT_EQ(world_records_men[1], -61010.0f) << "a time section with every key missing";
    EXPECT_EQ(world_records_men[6], -1.0f);
}

TEST_F(AthleteDb, TextsAreCutToTheirBuffers) {
    DataSpec spec;
    spec.long_name = std::string(40, 'X');
    open(spec);
    CreateDatFile();
    // The 40 letters are cut to 15, which leaves room for the terminator in a 16-byte buffer.
    EXPECT_EQ(std::string(country_names[0]), std::string(15, 'X'));
}

// "players.dat" in the user directory, then the start-up's database step.
class PlayersFile : public AthleteDb {
protected:
    void SetUp() override {
        DataSpec spec;
        // The start-up step refuses any other number of countries, so the default data set would
        // end the program here.
        spec.countries = 10;
        open(spec);
    }
    static std::vector<kit::Athlete> athletes(int n, char tag) {
        std::vector<kit::Athlete> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Four athletes to a country, numbered from 1: 40 athletes fill countries 1 to 10, the
            // last one (i = 39) landing in 10.
            v[i].country = static_cast<uint8_t>(i / 4 + 1);
            v[i].name = std::string(1, tag) + " Kit " + std::to_string(i);
            v[i].initials = "KIT";
            v[i].model = "models\\hombre1.dat";
            v[i].skin = "h01_1.bmp";
            // Each value tells its athlete and stat apart, as far as their sum goes, and a quarter
            // is exact in a float: athlete 2, stat 3 is 5.25.
            for (int k = 0; k < 13; ++k) v[i].stats[k] = static_cast<float>(i + k) + 0.25f;
        }
        return v;
    }
    void put_players(const kit::Bytes& b) {
        ASSERT_TRUE(plat::write_file_atomic("players.dat", b.data(), b.size()));
        // The file index may still describe the directory as it was before the write, so it is
        // dropped to make the new file visible.
        plat::invalidate_file_index();
    }
};

TEST_F(PlayersFile, RefusedFilesLeaveTheTablesToTheIniFiles) {
    // A valid file that the cases copy and damage in one place. A 12-byte header is followed by
    // 188-byte records, the 40 men before the 40 women.
    const kit::Bytes good = kit::write_players(athletes(40, 'M'), athletes(40, 'W'));
    struct Case {
        const char* name;
        std::function<kit::Bytes()> make;  // null: no file
    };
    // Offsets count records across both sexes: 12 + 188 * 41 is the country byte of the second
    // woman, and 12 that of the first man. The name starts one byte into a record, so filling its
    // 64 bytes removes the terminator. The 36 athletes per sex make a well-formed file, but ten
    // countries of four need 40.
    const Case cases[] = {
        {"missing", nullptr},
        {"DAX magic", [&] { kit::Bytes b = good; b[2] = 'X'; return b; }},
        {"8 bytes", [&] { return kit::Bytes(good.begin(), good.begin() + 8); }},
        {"men 0", [&] { return kit::write_players({}, athletes(40, 'W')); }},
        {"women 0", [&] { return kit::write_players(athletes(40, 'M'), {}); }},
        {"counts unlike the countries", [&] { return kit::write_players(athletes(36, 'M'), athletes(36, 'W')); }},
        {"truncated records", [&] { return kit::Bytes(good.begin(), good.end() - 1); }},
        {"name without NUL", [&] { kit::Bytes b = good; std::memset(&b[12 + 188 * 3 + 1], 'A', 64); return b; }},
        {"country 0", [&] { kit::Bytes b = good; b[12 + 188 * 41] = 0; return b; }},
        {"country 11", [&] { kit::Bytes b = good; b[12] = 11; return b; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so the "missing" case and any failed write start
        // without one.
        std::remove((dirs.user() + "/players.dat").c_str());
        plat::invalidate_file_index();
        if (c.make) put_players(c.make());
        init_athlete_database();
        ASSERT_NE(athletes_men, nullptr);
        ASSERT_NE(athletes_men_heavy, nullptr) << "built from the ini files";
        EXPECT_EQ(athletes_women_count, 40);
        // Names from the ini files look like "M1-1", while the file's would be "M Kit 0", so this
        // shows which source filled the table.
        EXPECT_STREQ(athletes_men[0].name, "M1-1");
        EXPECT_EQ(world_records_men[0], 9790.0f);
        FreeDatFile();
        ExpectNothingLeft();
    }
}

TEST_F(PlayersFile, AValidFileIsReadByteForByte) {
    const auto men = athletes(40, 'M'), women = athletes(40, 'W');
    const kit::Bytes file = kit::write_players(men, women);
    put_players(file);
    init_athlete_database();
    ASSERT_NE(athletes_men, nullptr);
    EXPECT_EQ(athletes_men_heavy, nullptr) << "the heavy tables come only from the ini files";
    EXPECT_EQ(athletes_women_heavy, nullptr);
    ASSERT_EQ(athletes_men_count, 40);
    ASSERT_EQ(athletes_women_count, 40);
    EXPECT_EQ(std::memcmp(athletes_men, file.data() + 12, 188 * 40), 0);
    // The women's records start after the header and 40 men, at byte 12 + 7520 = 7532.
    EXPECT_EQ(std::memcmp(athletes_women, file.data() + 12 + 188 * 40, 188 * 40), 0);
    EXPECT_EQ(country_count, 10) << "countries, lists and records from the ini files all the same";
    EXPECT_EQ(world_records_men[0], 9790.0f);
}

class DataLimitsDeathTest : public AthleteDb {
protected:
    // In this style the child process starts the test program anew and runs this test up to the
    // statement under test, so it does not inherit threads in an unknown state. No data set is
    // opened here, as each case writes its own.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DataLimitsDeathTest, BadDataEndsTheProgram) {
    struct Case {
        const char* name;
        DataSpec spec;
        bool startup;  // the start-up's step (ten countries needed) or CreateDatFile
        const char* message;
    };
    DataSpec few_pairs;
    few_pairs.skins = 1;  // 2 models x 1 skin for 4 athletes
    DataSpec no_skins;
    no_skins.countries = 10;
    // odd_country counts from 0 but the message counts from 1, so 3 here is reported as country 4.
    no_skins.odd_country = 3, no_skins.odd_skins = 0;
    DataSpec nine;
    nine.countries = 9;
    DataSpec no_models;
    no_models.models = 0;
    DataSpec too_many;
    too_many.athletes = 64;
    // 2 models x 32 skins make 64 looks, enough for 64 athletes, so the run ends on the athlete
    // count and not on a lack of pairs.
    too_many.skins = 32;
    // The messages are matched as regular expressions, hence the escaped brackets around HOMBRES.
    const Case cases[] = {
        {"fewer pairs than athletes", few_pairs, false, "hskins.ini: country 1: 1 skins x 2 models are too few for 4"},
        {"a skin count of 0", no_skins, true, "hskins.ini: country 4: N_SKINS 0 outside"},
        {"nine countries", nine, true, "paises.ini: N_PAISES 9: a competition needs 10 countries"},
        {"no models", no_models, false, "models.ini: \\[HOMBRES\\] N_MODELS 0"},
        {"64 athletes", too_many, false, "paises.ini: N_JUGADORES 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirs local;
        frontend_test::write_data_set(local, c.spec);
        data_pack = new pack("data.dat");
        const bool startup = c.startup;
        // The statement runs in the child process, which must exit with code 1 and print the
        // message; the watchdog keeps a draw that never ends from hanging the test.
        EXPECT_EXIT(frontend_test::run_with_watchdog([startup] {
                        if (startup)
                            init_athlete_database();
                        else
                            CreateDatFile();
                    }),
                    testing::ExitedWithCode(1), c.message);
        // The parent never ran the database step, so just the pack has to go. The null pointer
        // lets TearDown delete it again without harm.
        delete data_pack;
        data_pack = nullptr;
    }
}

}  // namespace
