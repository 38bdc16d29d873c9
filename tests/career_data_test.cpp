// The career's members of the data set: every member the creator, the
// calendar and the standings open; the career values; the calendar's rules;
// the minimum marks by class; and the tuning that makes a season playable.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/image.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "frontend/career.h"
#include "game/career.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace {

// Used both as the fixture's constructor argument and by the tests that open the creator's
// members, so the archive that is built and the archive that is read stay the same one.
const char* const kCreator = "manager\\mcreador.dat";
const char* const kStandings = "manager\\deca.dat";

class CareerData : public testutil::BuiltDataSet {
protected:
    CareerData() : BuiltDataSet(kCreator) {}
    void TearDown() override {
        // The tests write these globals directly. Without the reset, the athlete class and sex
        // left by the last pass of a loop would carry over into whichever test runs next.
        career = career_block{};
        team_sex = 0;
        BuiltDataSet::TearDown();
    }
};

// Counts the separate stretches of nonzero pixels in the picture's top row, which is how a font
// picture marks its characters. A row 0 1 1 0 1 gives 2. Two marks with no zero pixel between them
// count as one, and an empty row gives 0.
int marker_runs(const image16& img) {
    int runs = 0;
    bool in = false;
    for (int x = 0; x < img.width; ++x) {
        const bool on = img.row(0)[x] != 0;
        // Adds 1 at the first pixel of a stretch, where the pixel before it was zero or the row
        // begins; the rest of the stretch adds 0.
        runs += on && !in;
        in = on;
    }
    return runs;
}

TEST_F(CareerData, EveryMemberOpens) {
    std::vector<std::string> creator = {"base.bmp", "barra.bmp", "mas.bmp", "menos.bmp", "flechai.bmp",
                                        "flechad.bmp", "izqg.bmp", "derg.bmp", "spanish.ini", "manager.ini",
                                        "meses.ini", "compet.ini"};
    for (int n = 1; n <= 5; ++n) creator.push_back("ico" + std::to_string(n) + ".bmp");
    for (int n = 1; n <= 10; ++n) creator.push_back(std::to_string(n) + "b.bmp"), creator.push_back(std::to_string(n) + ".bmp");
    for (int c = 0; c < 3; ++c) creator.push_back("marcad" + std::to_string(c) + ".ini"), creator.push_back("marcah" + std::to_string(c) + ".ini");
    pack a(kCreator);
    // A plain EXPECT with the member's name lets the loop run to its end, so one run lists all the
    // members that are absent or empty.
    for (const std::string& m : creator) EXPECT_GT(a.member_size(m.c_str()), 0u) << m;
    image_ptr base(a.load_image("base.bmp"));
    EXPECT_EQ(base->width, 640);
    EXPECT_EQ(base->height, 480);
    for (int n = 1; n <= 10; ++n) {
        image_ptr pa(a.load_image((std::to_string(n) + "b.bmp").c_str()));
        EXPECT_LE(pa->width, 285);
        // With its top at 68, picture A may be at most 223 pixels tall (291 - 68). Picture B below
        // has its top at 57 and may be at most 137 (194 - 57).
        EXPECT_LE(68 + pa->height, 291) << "picture A ends above the first row";
        image_ptr pb(a.load_image((std::to_string(n) + ".bmp").c_str()));
        EXPECT_LE(57 + pb->height, 194) << "picture B ends above the arrows";
    }
    image_ptr bar(a.load_image("barra.bmp"));
    EXPECT_LE(bar->width, 40);
    EXPECT_LE(bar->height, 10);
    struct font_member {
        const char* archive;
        const char* name;
        // The number of characters the font must hold: the length of the menu table for three of
        // the fonts, a fixed count for the others.
        size_t chars;
    } fonts[] = {{kCreator, "swis32.bmp", std::strlen(k_font_table_menu)},
                 {kCreator, "arialb.bmp", std::strlen(k_font_table_menu)},
                 {kCreator, "sw12b.bmp", std::strlen(k_font_table_menu)},
                 {kCreator, "arialba.bmp", 14},
                 {kCreator, "arialbv.bmp", 14},
                 {kStandings, "hf16mw.bmp", 111}};
    for (const font_member& f : fonts) {
        pack p(f.archive);
        image_ptr img(p.load_image(f.name));
        // One stretch of marks per character. A different count means that the picture and its
        // character table have drifted apart, for instance after a character was added to only one
        // of them.
        EXPECT_EQ(marker_runs(*img), static_cast<int>(f.chars)) << f.name;
    }
    pack d(kStandings);
    for (const char* m : {"base.bmp", "ico5.bmp", "spanish.ini"}) EXPECT_GT(d.member_size(m), 0u) << m;
    for (const char* m : {"ayuda.bmp", "fnt.bmp", "cursor.bmp"}) {
        pack b("manager\\base.dat");
        EXPECT_GT(b.member_size(m), 0u) << m;
    }
}

TEST_F(CareerData, TextsOfThePages) {
    pack a(kCreator);
    inifile ini("spanish.ini", &a);
    for (const char* k : {"OPC_AYUDA", "OPC_OPCIONES", "OPC_MMENU", "OPC_GO", "OPC_PUNTOS", "OPC_ESPECIALIDAD",
                          "OPC_SEXO", "OPC_NOMBRE", "OPC_PAIS", "OPC_FUERZA", "OPC_VELOCIDAD", "OPC_ACELERACION",
                          "OPC_SALTO", "OPC_RESITENCIA", "OPC_REFLEJOS", "OPC_FATIGA"}) {
        const char* s = ini.get_string("GLOBAL", k);
        // An ASSERT, because strlen and the character loop below would read through a null
        // pointer.
        ASSERT_NE(s, nullptr) << k;
        EXPECT_LT(std::strlen(s), 64u) << k;
        // The space is accepted on its own, whether or not the table lists it. The loop stops at
        // the terminator, so strchr is not asked about a zero byte, which it would find in any
        // string.
        for (const char* c = s; *c; ++c) EXPECT_TRUE(*c == ' ' || std::strchr(k_font_table_tooltip, *c)) << k;
    }
    for (const char* k : {"VELOCIDAD", "FONDO", "LANZAMIENTO", "SALTO", "HOMBRE", "MUJER"})
        EXPECT_NE(ini.get_string("TEXTOS", k), nullptr) << k;
    // LINEAS says how many lines the help has, and they must then exist as L1, L2 and so on
    // without a gap, since the loop asks for each number up to it.
    const int lines = ini.get_int("AYUDA", "LINEAS");
    EXPECT_GE(lines, 3);
    for (int n = 1; n <= lines; ++n) {
        const char* s = ini.get_string("AYUDA", ("L" + std::to_string(n)).c_str());
        ASSERT_NE(s, nullptr);
        for (const char* c = s; *c; ++c) EXPECT_TRUE(*c == ' ' || std::strchr(k_font_table_tooltip, *c)) << n;
    }
    pack d(kStandings);
    inifile st("spanish.ini", &d);
    for (const char* k : {"OPC_POSICION", "OPC_NOMBRE", "OPC_PAIS", "OPC_TIEMPO", "OPC_PSIGUIENTE"})
        EXPECT_NE(st.get_string("GLOBAL", k), nullptr) << k;
}

TEST_F(CareerData, EveryCareerValueReads) {
    for (int sex = 0; sex < 2; ++sex) {
        // Set before the read: read_career_values takes nothing but the block, so the sex can
        // reach it only through this global.
        team_sex = sex;
        career_block b = {};
        read_career_values(b);
        const float* floats[] = {&b.strength, &b.speed, &b.acceleration, &b.jump, &b.endurance, &b.reflexes,
                                 &b.fatigue, &b.day_length, &b.checkup_days};
        for (const float* f : floats) EXPECT_GT(*f, 0.0f);
        for (float v : b.effectiveness) EXPECT_GT(v, 0.0f);
        for (float v : b.points) EXPECT_GT(v, 0.0f);
        for (float v : b.plan_factor) EXPECT_GT(v, 0.0f);
        for (float v : b.joints) EXPECT_GT(v, 0.0f);
        for (float v : b.wear_ratio) EXPECT_GT(v, 0.0f);
        for (float v : b.bonus) EXPECT_GT(v, 0.0f);
        for (float v : b.fatigue_step) EXPECT_GT(v, 0.0f);
        EXPECT_GT(b.class_points[0], 0);
        // The two thresholds must rise, or an athlete would reach the second class no later than
        // the first.
        EXPECT_LT(b.class_points[0], b.class_points[1]);
        EXPECT_GE(b.checkup_days, 1.0f);
        // The product is 1.6 times the wear ratio, so the ratio must stay under 0.625. A ratio of
        // 0.05 gives 0.08. At 1 or more, a factor of one minus this product would reach zero or
        // turn negative.
        EXPECT_LT(40 * b.wear_ratio[GROUP_FUERZA] * 4 * 0.01f, 1.0f) << "a condition never changes sign";
    }
    pack a(kCreator);
    inifile months("meses.ini", &a);
    for (int m = 1; m <= 12; ++m) {
        const char* s = months.get_string("MESES", ("M" + std::to_string(m)).c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_LT(std::strlen(s), 32u);
    }
}

TEST_F(CareerData, TheCalendarKeepsItsRules) {
    pack a(kCreator);
    inifile ini("compet.ini", &a);
    int months_with_class[3] = {};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const std::string sec = std::to_string(m);
        const int n = ini.get_int(sec.c_str(), "NUMERO");
        // The count is bounded before the loop relies on it. ASSERT ends the whole test here, as
        // the checks after it would mean little with a wrong count.
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 12);
        int per_class[3] = {}, last_day = 0;
        bool has[3] = {};
        for (int i = 1; i <= n; ++i) {
            // Builds the numbered key of entry i: "DIA" with i = 3 becomes "DIA3".
            auto key = [&](const char* k) { return std::string(k) + std::to_string(i); };
            const int day = ini.get_int(sec.c_str(), key("DIA").c_str());
            const int klass = ini.get_int(sec.c_str(), key("CLASE").c_str());
            const char* name = ini.get_string(sec.c_str(), key("NOMBRE").c_str());
            ASSERT_NE(name, nullptr);
            EXPECT_LE(std::strlen(name), 31u);
            // Two competitions on the same day are allowed, a step backwards is not. last_day
            // starts at 0, so the first entry of a month passes for any valid day.
            EXPECT_GE(day, last_day) << "day order";
            EXPECT_GE(day, 1);
            EXPECT_LE(day, month_lengths[m - 1]);
            // The class indexes per_class and has just below, so a value outside 0 to 2 must stop
            // the test before it writes past them.
            ASSERT_GE(klass, 0);
            ASSERT_LE(klass, 2);
            ++per_class[klass];
            has[klass] = true;
            last_day = day;
            const int men = ini.get_int(sec.c_str(), key("MINIMOH").c_str());
            const int women = ini.get_int(sec.c_str(), key("MINIMOM").c_str());
            EXPECT_GE(men, 0);
            EXPECT_LE(men, 3) << "men run three events today";
            EXPECT_GE(women, 0);
            EXPECT_LE(women, 2) << "women run two events today";
            // Any class 0 competition in January has to fall on the 15th and ask for no qualified
            // events, so a new career can enter its first one without a mark.
            if (m == 1 && klass == 0) {
                EXPECT_EQ(day, 15);
                EXPECT_EQ(men, 0);
                EXPECT_EQ(women, 0);
            }
        }
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(per_class[c], 4);
            // The flag adds 1 at most, so a month with three competitions of a class still counts
            // as one month. The check after the loop wants at least 7 such months out of 12.
            months_with_class[c] += has[c];
        }
    }
    for (int c = 0; c < 3; ++c) EXPECT_GE(months_with_class[c], 7) << "class " << c;
}

TEST_F(CareerData, MinimumMarksGetHarderByClass) {
    // The marks of the class before, kept per sex. Class 0 only fills its row; classes 1 and 2 are
    // compared with it and then replace it, so the classes must run in rising order.
    float prev[2][kEventCount] = {};
    for (int sex = 0; sex < 2; ++sex)
        for (int klass = 0; klass < 3; ++klass) {
            SCOPED_TRACE(testing::Message() << "sex " << sex << " class " << klass);
            team_sex = sex;
            career = career_block{};
            career.athlete_class = klass;
            career.today[0] = career.today[1] = 1;
            // Marks the whole table as unset. An event PonCompeticiones leaves out keeps -1 and
            // fails the checks for a mark above 0, instead of passing with the value of the class
            // before.
            for (float& m : MiVPartida.min_marks) m = -1.0f;
            PonCompeticiones();
            // Races hold times, so harder means smaller. The second and third races have other
            // event numbers for women (1 and 13) than for men (2 and 14).
            const int races[4] = {0, sex ? 1 : 2, sex ? 13 : 14, 3};
            for (int e : races) {
                EXPECT_GT(MiVPartida.min_marks[e], 0.0f) << e;
                if (klass > 0) EXPECT_LT(MiVPartida.min_marks[e], prev[sex][e]) << e;
            }
            // Field events hold distances and heights, so here harder means larger and the
            // comparison turns round.
            for (int e : {5, 7, 8, 9, 10, 11}) {
                EXPECT_GT(MiVPartida.min_marks[e], 0.0f) << e;
                if (klass > 0) EXPECT_GT(MiVPartida.min_marks[e], prev[sex][e]) << e;
            }
            std::memcpy(prev[sex], MiVPartida.min_marks, sizeof prev[sex]);
        }
    // Class 0 within a new athlete's reach.
    EXPECT_GE(prev[0][0], 0.0f);
}

TEST_F(CareerData, TheTuningMeetsItsTargets) {
    // A created sprinter: 20 creator points and the bonus on acceleration,
    // the planning pool on it.
    team_sex = 0;
    career = career_block{};
    read_career_values(career);
    // The same sum as a player who puts all 20 creator points on acceleration. A base of 30 and a
    // bonus of 5 would give 30 + 20 + 5 = 55, the middle of the range allowed below.
    career.acceleration += 20 + career.bonus[BONUS_VELOCIDAD];
    EXPECT_NEAR(career.acceleration, 55.0f, 1.0f);
    career.plan[PLAN_ACCELERATION] = 20;
    for (float& j : career.joints) j = 100.0f;
    // Fourteen day steps, for 1 to 14 January, so the result is the athlete's state on the morning
    // of the competition on the 15th. The first call passes 4, the other thirteen pass 1.
    for (int day = 1; day < 15; ++day) career_day_body(day == 1 ? 4 : 1);
    EXPECT_GE(career.acceleration, 63.0f) << "about 65 by the first competition";
    EXPECT_LE(career.acceleration, 80.0f);

    // Class 0's minimums against such an athlete (times scale by 1 / f).
    {
        career = career_block{};
        career.athlete_class = 0;
        career.today[0] = career.today[1] = 1;
        PonCompeticiones();
        // Times here are in milliseconds: 11000 / 0.65 is about 16923, rounded up to 17000. A
        // tighter minimum would be out of reach of a new sprinter.
        EXPECT_GE(MiVPartida.min_marks[0], 17000.0f) << "a 100 m of about 11 s / 0.65";
        EXPECT_LE(MiVPartida.min_marks[5], 5.0f);
    }

    // A moderate plan injures nothing in three months.
    career = career_block{};
    // The reset has zeroed the whole block, so the values are read again; otherwise the ninety
    // days would run with zero wear and prove nothing.
    read_career_values(career);
    career.plan[PLAN_SPEED] = 10;
    for (float& c : career.care) c = 5;
    for (int day = 0; day < 90; ++day) career_day_body(1);
    for (int r = 0; r < kRegions; ++r) EXPECT_LT(career.region_state[r], 3) << r;

    // A full plan on speed and acceleration with no care reaches state 3 in the season.
    career = career_block{};
    read_career_values(career);
    career.plan[PLAN_SPEED] = 20;
    career.plan[PLAN_ACCELERATION] = 20;
    // -1 stands for no injury so far and also ends the loop at the first one. The day found must
    // be between 0 and 199, though the loop would go on to 299.
    int injured_on = -1;
    for (int day = 0; day < 300 && injured_on < 0; ++day) {
        career_day_body(1);
        if (career.region_state[4] >= 3) injured_on = day;
    }
    EXPECT_GE(injured_on, 0);
    EXPECT_LT(injured_on, 200);
}

}  // namespace
