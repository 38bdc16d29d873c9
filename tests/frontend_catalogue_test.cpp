// The event catalogue and the shared helpers of events/common.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "events/common/catalogue.h"
#include "game/competition.h"

namespace {

// Checks the catalogue's tables and the helpers around them: the split of the 31 events into
// groups, the length and index limits of the event names, and the mapping of statistics and
// country indexes. The functions under test work on global tables. A case that changes one of them
// therefore copies the old contents first and puts them back at its end, so the order in which
// tests run does not matter.
TEST(Catalogue, SevenGroupsCoverEveryEventOnce) {
    ASSERT_EQ(event_group_count(), 7);
    const int sizes[7] = {7, 4, 4, 4, 8, 3, 1};
    const int firsts[7] = {0, 5, 9, 13, 19, 28, 27};
    // A multiset, so an event listed in two groups shows as a count of 2 below instead of
    // vanishing. The sizes add up to 7+4+4+4+8+3+1 = 31.
    std::multiset<int> all;
    for (int g = 0; g < 7; ++g) {
        EXPECT_EQ(event_group_size(g), sizes[g]) << g;
        EXPECT_EQ(event_group_member(g, 0), firsts[g]) << g;
        for (int i = 0; i < event_group_size(g); ++i) all.insert(event_group_member(g, i));
        EXPECT_EQ(event_group_member(g, event_group_size(g)), -1);
    }
    EXPECT_EQ(event_group_member(0, 5), 17);
    EXPECT_EQ(event_group_size(7), 0);
    EXPECT_EQ(event_group_size(-1), 0);
    EXPECT_EQ(event_group_member(-1, 0), -1);
    EXPECT_EQ(all.size(), 31u);
    for (int e = 0; e < 31; ++e) EXPECT_EQ(all.count(e), 1u) << e;
}

TEST(Catalogue, EventNames) {
    // The names are the run's: other tests (free play) fill them. Start from
    // an empty table and give back what was there.
    char men[31][32], women[31][32];
    std::memcpy(men, event_names_men, sizeof men);
    std::memcpy(women, event_names_women, sizeof women);
    for (int e = 0; e <= 32; ++e) set_event_name("", e);

    ASSERT_EQ(event_name_count(), 33);
    // 31 characters and the closing zero exactly fill a row of 32; the longer name has to lose its
    // last nine.
    const std::string exact(31, 'a'), longer(40, 'b');
    set_event_name("110 m vallas", 3);
    // Entries 31 and 32 hold women's names only: 31 replaces the women's name of event 3, and 32
    // that of event 15.
    set_event_name("100 m vallas", 31);
    set_event_name("3000 m", 32);
    set_event_name(exact.c_str(), 0);
    set_event_name(longer.c_str(), 30);
    set_event_name("fuera", 33);
    set_event_name("fuera", -1);
    EXPECT_STREQ(event_name(3, 0), "110 m vallas");
    EXPECT_STREQ(event_name(3, 1), "100 m vallas");
    EXPECT_STREQ(event_name(15, 1), "3000 m");
    EXPECT_STREQ(event_name(15, 0), "") << "the women's entry leaves the men's name alone";
    EXPECT_EQ(event_name(0, 1), exact) << "31 characters are kept whole";
    EXPECT_EQ(event_name(30, 0), std::string(31, 'b')) << "40 are cut to 31";
    EXPECT_STREQ(event_name(3, 2), "") << "no other sex";
    EXPECT_STREQ(event_name(31, 0), "");
    for (int e = 0; e < 31; ++e)
        if (e != 0 && e != 3 && e != 15 && e != 30)
            EXPECT_STREQ(event_name(e, 0), "") << "entries out of range write nothing: " << e;

    std::memcpy(event_names_men, men, sizeof men);
    std::memcpy(event_names_women, women, sizeof women);
}

TEST(CompetitionState, StatisticsInKeyOrderAndCountryIndexes) {
    athlete_record a{};
    // Each key stores its own index plus 0.5, so a field tied to the wrong key reads a wrong
    // number: key 7 must arrive in b_fortaleza as 7.5.
    for (int k = 0; k < kStatCount; ++k) set_athlete_stat(a, k, static_cast<float>(k) + 0.5f);
    EXPECT_EQ(a.b_fuerza, 0.5f);
    EXPECT_EQ(a.b_fortaleza, 7.5f);
    EXPECT_EQ(a.e_fatiga, 12.5f);
    EXPECT_EQ(athlete_stat(a, 9), 9.5f);
    EXPECT_EQ(athlete_stat(a, 13), 0.0f);
    EXPECT_STREQ(k_stat_keys[12], "E_FATIGA");

    const int32_t saved = country_count;
    country_count = 10;
    for (auto [in, out] : {std::pair{0, 0}, {9, 9}, {10, 0}, {-1, 0}, {12, 0}}) EXPECT_EQ(checked_country_index(in, "t"), out) << in;
    country_count = saved;
}

}  // namespace
