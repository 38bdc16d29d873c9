// Generation of a fresh competition, on the data set built with the program
// and on small fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/scene/complex2.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "game/athlete_db.h"
#include "frontend/generation.h"
#include "frontend/startup.h"
#include "frontend_fixture.h"
#include "platform/random.h"

namespace {

// Generates whole arcade competitions and checks the result field by field against the data files.
// The data pack has to be open before the model lists and countries are loaded from it, and both
// before Arcade_Genera_Partida fills the global MiVPartida. What it generates depends on globals
// for sex, countries, split mode and hidden content and on the random seed, so the cases set what
// they rely on and close_lists resets it. One group of cases uses the built data set, the other a
// small one written to scratch directories.
void open_lists() {
    data_pack = new pack("data.dat");
    load_model_lists();
    load_countries();
}
// Undoes open_lists and everything a case may have set. MissingSkinCountAndName calls it in its
// loop and TearDown calls it once more, so it must also work when nothing is open.
void close_lists() {
    FreeDatFile();
    delete data_pack;
    data_pack = nullptr;
    plat::unfix_random_seed();
    hidden_flags[0] = 0;
    team_sex = 0, team_country = 0, team_country_p2 = 0, split_mode = 0;
}

// nPais counts from 1 while the country tables count from 0. The first athlete stands for the
// team, as all of a team's athletes share one country.
int team_country_of(const team_record& t) { return t.p[0].nPais - 1; }

bool in_list(char* const* list, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i], name) == 0) return true;
    return false;
}

class Generation : public testutil::BuiltDataSet {
protected:
    Generation() : BuiltDataSet("data.dat") {}
    // The base class goes first because open_lists reads the "data.dat" it provides; TearDown runs
    // in the opposite order.
    void SetUp() override {
        BuiltDataSet::SetUp();
        team_sex = 0;  // the men's team, whatever ran before
        open_lists();
    }
    void TearDown() override {
        close_lists();
        BuiltDataSet::TearDown();
    }
};

TEST_F(Generation, TeamsAthletesAndEventStates) {
    ASSERT_EQ(country_count, 10);
    struct Case {
        int country, split, p2;
        int want0, want1;  // want1 -1: any
    };
    // The second team's country is fixed only in split mode, where it is team_country_p2. Country
    // 12 lies beyond the ten loaded and falls back to 0.
    const Case cases[] = {{3, 0, 0, 3, -1}, {2, 1, 7, 2, 7}, {9, 0, 0, 9, -1}, {12, 0, 0, 0, -1}};
    pack data("data.dat");
    inifile stats("hombres.ini", &data);
    for (uint32_t seed : {1u, 7u, 4242u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " country " << c.country << " split " << c.split);
            plat::fix_random_seed(seed);
            team_sex = 0, team_country = c.country, split_mode = c.split, team_country_p2 = c.p2;
            // A pattern other than zero, so a field the generation forgets to write does not pass
            // as a correct 0.
            std::memset(&MiVPartida, 0x5A, sizeof MiVPartida);
            Arcade_Genera_Partida();
            EXPECT_EQ(team_country_of(MiVPartida.e[0]), c.want0);
            if (c.want1 >= 0) {
                EXPECT_EQ(team_country_of(MiVPartida.e[1]), c.want1);
            }
            std::set<int> seen;
            for (int j = 0; j < 10; ++j) {
                const team_record& t = MiVPartida.e[j];
                const int k = team_country_of(t);
                ASSERT_TRUE(k >= 0 && k < 10);
                seen.insert(k);
                EXPECT_STREQ(t.name, country_names[k]);
                EXPECT_STREQ(t.initials, country_initials[k]);
                EXPECT_EQ(t.points, 0);
                EXPECT_EQ(t.place, 0);
                const std::string sec = std::to_string(k + 1);
                for (int i = 0; i < 14; ++i) {
                    const athlete_record& a = t.p[i];
                    EXPECT_EQ(a.nPais, k + 1);
                    EXPECT_STREQ(a.initials, country_initials[k]);
                    // Statistics belong to the country, not to the athlete: all 14 athletes of a
                    // team carry the same numbers from the section named after the country's
                    // 1-based number.
                    for (int s = 0; s < kStatCount; ++s)
                        ASSERT_EQ(athlete_stat(a, s), static_cast<float>(stats.get_int(sec.c_str(), k_stat_keys[s])));
                    // Places 5 and 7 of every team take their model from the heavy list, all
                    // others from the normal one.
                    if (i == 5 || i == 7)
                        EXPECT_TRUE(in_list(models_men_heavy, models_men_heavy_count, a.model)) << i << " " << a.model;
                    else
                        EXPECT_TRUE(in_list(models_men, models_men_count, a.model)) << i << " " << a.model;
                    EXPECT_GT(std::strlen(a.name), 0u);
                    EXPECT_GT(std::strlen(a.skin), 0u);
                }
            }
            // With ten countries and ten teams, each country must appear exactly once, also when
            // the player's choice has replaced a drawn one.
            EXPECT_EQ(seen.size(), 10u) << "ten different countries";
            std::set<int> open;
            for (int e = 0; e < kEventCount; ++e) {
                if (MiVPartida.event_open[e]) open.insert(e);
                // The flag has to be exactly 0 or 1; the fill pattern 0x5A would leave other bits
                // set.
                EXPECT_EQ(MiVPartida.event_open[e] & ~1, 0);
                EXPECT_EQ(MiVPartida.event_qualified[e], 0);
                EXPECT_EQ(MiVPartida.best_marks[e], 0.0f);
                EXPECT_EQ(MiVPartida.world_records[e], 0.0f);
                EXPECT_EQ(MiVPartida.olympic_records[e], 0.0f);
                EXPECT_EQ(MiVPartida.unused[e], 0);
                for (int m = 0; m < 3; ++m) EXPECT_EQ(MiVPartida.medals[e][m], 0);
            }
            // These are the first members of the seven event groups, as listed in the catalogue
            // test: a fresh competition opens one event in each group.
            EXPECT_EQ(open, (std::set<int>{0, 5, 9, 13, 19, 27, 28}));
            EXPECT_EQ(MiVPartida.min_marks[0], 10500.0f);
        }
    }
}

TEST_F(Generation, WomenAndHiddenContent) {
    pack data("data.dat");
    inifile stats("mujeres.ini", &data);
    team_sex = 1;
    team_country = 0;
    hidden_flags[0] = 1;
    Arcade_Genera_Partida();
    for (int j = 0; j < 10; ++j) {
        const team_record& t = MiVPartida.e[j];
        const int k = team_country_of(t);
        const std::string sec = std::to_string(k + 1);
        for (int s = 0; s < kStatCount; ++s) {
            const float file = static_cast<float>(stats.get_int(sec.c_str(), k_stat_keys[s]));
            // With the hidden flag set, the first seven statistics of countries 1 to 7 become 10.
            // Countries 0, 8 and 9 and the statistics from 7 on keep the file's values.
            const float want = k >= 1 && k <= 7 && s < 7 ? 10.0f : file;
            EXPECT_EQ(athlete_stat(t.p[3], s), want) << "country " << k << " statistic " << s;
        }
        EXPECT_TRUE(in_list(models_women_heavy, models_women_heavy_count, t.p[5].model));
        EXPECT_TRUE(in_list(models_women, models_women_count, t.p[0].model));
    }
    pack base("manager\\base.dat");
    inifile marks("marcatia.ini", &base);
    EXPECT_EQ(MiVPartida.min_marks[0], read_mark(marks, 0)) << "the women's minimum marks";
    // The men's minimum is 10500, so a larger value shows that the women's table was used.
    EXPECT_GT(MiVPartida.min_marks[0], 10500.0f);
}

// The independent model of the draws of team 0: a country (replaced by
// team_country), then per athlete a skin pick and a model pick, both modulo 12.
TEST_F(Generation, FirstTeamPicksAreGolden) {
    plat::fix_random_seed(99);
    team_country = 4;
    Arcade_Genera_Partida();
    uint32_t x = 99;
    // A separate copy of the generator: it advances the 32-bit state, letting it wrap, and returns
    // 15 of its upper bits. It shares no code with the game, so a changed generator or an added
    // draw shows as a difference.
    auto next = [&x] {
        x = x * 214013u + 2531011u;
        return static_cast<int>((x >> 16) & 0x7FFF);
    };
    // The draw is used up even though its result is replaced; without this step every later pick
    // would be off by one.
    next();  // team 0's country draw, replaced by team_country
    std::string got, want;
    for (int i = 0; i < 14; ++i) {
        const athlete_record& a = MiVPartida.e[0].p[i];
        got += std::string(a.skin) + " " + a.model + "\n";
        // The skin is drawn before the model. A draw of 0 to 11 is folded onto the country's eight
        // skins, so 8 to 11 give skins 1 to 4 again. For seed 99 the country draw is 361 and the
        // next one 23235; 23235 % 12 is 3, which gives skin 4 and "h05_4.bmp".
        const int skin = next() % 12 % 8 + 1;
        const int model = next() % 12;
        char buf[64];
        std::snprintf(buf, sizeof buf, "h05_%d.bmp", skin);
        want += std::string(buf) + " " +
                (i == 5 || i == 7 ? models_men_heavy[model % models_men_heavy_count] : models_men[model % models_men_count]) + "\n";
    }
    EXPECT_EQ(got, want);
    // Fixed texts besides the model, so an error made alike in the game and in the model above is
    // still caught.
    EXPECT_EQ(std::string(MiVPartida.e[0].p[0].skin) + " " + MiVPartida.e[0].p[1].skin + " " + MiVPartida.e[0].p[5].model,
              "h05_4.bmp h05_6.bmp models\\hgordo.dat");
    EXPECT_EQ(team_country_of(MiVPartida.e[1]), 3);
}

class GenerationFixture : public ::testing::Test {
protected:
    void SetUp() override { team_sex = 0; }  // the men's skins, whatever ran before
    void TearDown() override { close_lists(); }
    testutil::ScratchDirs dirs;
};

// A skin count of 0 and a missing one both lead to the first skin, PIEL1, for every athlete, and
// neither may upset the picks that divide by the count.
TEST_F(GenerationFixture, MissingSkinCountAndName) {
    struct Case {
        const char* name;
        int skins;  // of country 1: 0, or -1 for a missing key
    };
    for (const Case& c : {Case{"N_SKINS 0", 0}, Case{"no N_SKINS", -1}}) {
        SCOPED_TRACE(c.name);
        frontend_test::DataSpec spec;
        // A competition needs ten countries, so the default of two would end the program here.
        spec.countries = 10;
        spec.skins = 3;
        spec.odd_country = 0, spec.odd_skins = c.skins;
        spec.drop_name = true;
        frontend_test::write_data_set(dirs, spec);
        open_lists();
        team_country = 0;
        Arcade_Genera_Partida();
        const team_record& t = MiVPartida.e[0];
        for (int i = 0; i < 14; ++i) EXPECT_STREQ(t.p[i].skin, "h1_1") << i;
        EXPECT_STREQ(t.p[1].name, "") << "a missing name is an empty text";
        // NOMBRE keys count from 1, so p[2] takes NOMBRE3: the gap at NOMBRE2 leaves one name
        // empty and does not shift the following ones.
        EXPECT_STREQ(t.p[2].name, "M1-3");
        EXPECT_EQ(MiVPartida.min_marks[0], 10500.0f);
        // Each missing part reads as -1 and is still added up: -1 minute, -1 second and -1
        // hundredth give -60000 - 1000 - 10 = -61010. The first event is complete, and its 10
        // seconds and 50 hundredths give 10500.
        EXPECT_EQ(MiVPartida.min_marks[1], -61010.0f) << "missing keys read as they come";
        close_lists();
    }
}

// Fewer countries than a competition's ten teams: the game ends saying so
// (exit 1), as the start-up does, instead of playing on with the previous
// competition.
TEST_F(Generation, FewerThanTenCountriesEndsTheGame) {
    // The exit happens in a child process. Should the generation return instead, the watchdog
    // helper exits with 0, and after a hang with 99, so neither can pass for the expected 1.
    EXPECT_EXIT(frontend_test::run_with_watchdog([] {
                    country_count = 9;
                    Arcade_Genera_Partida();
                }),
                testing::ExitedWithCode(1), "the data has 9 countries, a competition needs 10");
    EXPECT_EQ(country_count, 10) << "the death ran in a child";
}

}  // namespace
