// The competition block and the replay files: layout at chosen offsets,
// round trips, numbering, the title cut, hostile files, the earlier format,
// and the state a watched replay must give back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "event_fixture.h"
#include "events/common/cpu_sim.h"
#include "events/common/hud.h"
#include "events/common/replay_file.h"
#include "datakit_util.h"
#include "game/athlete_db.h"
#include "frontend/generation.h"

namespace {

// Checks the binary form of the competition state and of the replay files built around it. The
// tests write a block or replay from the globals, inspect or damage bytes at fixed offsets, read
// it back and compare the globals again. The helpers work on real files in the test's user
// directory, under the names the replay code uses. A block must exist before it can be damaged,
// and the globals must be changed between writing and reading, or a read that did nothing would
// pass.
class CompetitionFiles : public event_test::EventFramework {
protected:
    // The number is padded to five digits, so 4 becomes /rep/rep00004.sav under the user
    // directory.
    std::string replay_path(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/rep/rep%05d.sav", n);
        return user_dir + name;
    }
    // Creates the folder first, as a fresh user directory need not have it. The stream is a
    // temporary, so the file is closed at the end of that statement, before the index is dropped;
    // without dropping it, the platform could go on working from a listing made before this file
    // existed.
    void put(const std::string& path, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        plat::invalidate_file_index();
    }
    std::vector<uint8_t> get(const std::string& path) const { return testutil::read_host(path); }
    // Copies the four bytes because an offset in the buffer need not be aligned for an int. There
    // is no bounds check, so a test has to assert the size of the buffer first.
    static int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
        int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static void set_i32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
};

TEST_F(CompetitionFiles, BlockLayoutAndRoundTrip) {
    Arcade_Genera_Partida();
    handicap = 2;
    team_sex = 1;
    team_country = 3;
    // Four different bytes per value, so a shifted offset or a swapped byte order cannot pass
    // unnoticed.
    MiVPartida.event_open[0] = 0x11223344;
    MiVPartida.medals[0][0] = 0x55667788;
    std::memcpy(MiVPartida.e[0].p[0].model, "models\\mujer2.dat", 18);
    world_records_men[4] = 46.5f;
    world_records_women[4] = 52.5f;
    std::vector<uint8_t> b;
    write_competition_state(b);
    ASSERT_EQ(b.size(), kBlockBytes);
    EXPECT_EQ(i32_at(b, 0), 2);
    EXPECT_EQ(i32_at(b, 4), 1);
    EXPECT_EQ(i32_at(b, 8), 3);
    // The twelve leading bytes hold handicap, sex and country. Offset 248 follows two tables of 31
    // four-byte records, and 868 follows seven such tables.
    EXPECT_EQ(i32_at(b, 12 + 248), 0x11223344);
    EXPECT_EQ(i32_at(b, 12 + 868), 0x55667788);
    // The offset adds up as 12 for the leading values, 1240 for the event tables, 76 for the
    // fields ahead of the first athlete and 69 for the model within it. The 18 bytes compared
    // include the terminator.
    EXPECT_EQ(std::memcmp(b.data() + 12 + 1240 + 76 + 69, "models\\mujer2.dat", 18), 0);
    float wr;
    std::memcpy(&wr, b.data() + 12 + 16, 4);
    EXPECT_FLOAT_EQ(wr, 46.5f);  // the men's table, also for a women's game

    const competition_state before = MiVPartida;
    // Everything the block carries is wiped or changed first, so the values checked below can only
    // come from the read.
    MiVPartida = {};
    handicap = team_sex = team_country = 0;
    world_records_men[4] = 1.0f;
    world_records_women[4] = 60.0f;
    ASSERT_TRUE(read_competition_state(b.data(), b.size()));
    EXPECT_EQ(std::memcmp(&before, &MiVPartida, sizeof before), 0);
    EXPECT_EQ(handicap, 2);
    EXPECT_EQ(team_sex, 1);
    EXPECT_EQ(team_country, 3);
    EXPECT_FLOAT_EQ(world_records_men[4], 46.5f);
    EXPECT_FLOAT_EQ(world_records_women[4], 60.0f);  // never part of the block
}

// A new replay takes the lowest free number: with 0, 2 and 3 present the next is 1, and once the
// gap is filled it is 4. A file that exists but cannot be opened still counts as taken, otherwise
// the next recording would replace it.
TEST_F(CompetitionFiles, NumberingNeverOverwrites) {
    const std::vector<uint8_t> junk = {1, 2, 3};
    EXPECT_EQ(next_replay_number(), 0);
    for (int n : {0, 2, 3}) put(replay_path(n), junk);
    EXPECT_EQ(next_replay_number(), 1);
    put(replay_path(1), junk);
    ::chmod(replay_path(1).c_str(), 0);  // exists but cannot be read
    EXPECT_EQ(next_replay_number(), 4);
    Arcade_Genera_Partida();
    const uint8_t frames[2 * 36] = {};
    EXPECT_EQ(write_replay("t", 5, 3, frames, 2, 36), 4);
    ::chmod(replay_path(1).c_str(), 0644);
    // Readable again by now, file 1 must still hold its three bytes, which shows that the write to
    // number 4 left it alone.
    EXPECT_EQ(get(replay_path(1)), junk);
    EXPECT_EQ(get(replay_path(4)).size(), kReplayFramesOffset + 2 * 36);
}

TEST_F(CompetitionFiles, TitleCutAndFieldsIntact) {
    Arcade_Genera_Partida();
    const std::string title(60, 'x');
    std::vector<uint8_t> frames(3 * 36);
    // The 108 bytes all differ, so lost, repeated or shifted frame data would show in the
    // comparisons below.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(write_replay(title.c_str(), 32, 3, frames.data(), 3, 36), 0);
    const std::vector<uint8_t> f = get(replay_path(0));
    ASSERT_EQ(f.size(), kReplayFramesOffset + frames.size());
    // The title field has 52 bytes: 51 characters and a terminator at index 51. A longer title
    // must be cut there, since the event number starts right behind it at 52, followed by the
    // frame count at 56 and the venue at 60.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data())), std::string(51, 'x'));
    EXPECT_EQ(f[51], 0);
    EXPECT_EQ(i32_at(f, 52), 32);
    EXPECT_EQ(i32_at(f, 56), 3);
    EXPECT_EQ(i32_at(f, 60), 3);
    EXPECT_EQ(std::memcmp(f.data() + kReplayFramesOffset, frames.data(), frames.size()), 0);

    replay_header h{};
    std::vector<uint8_t> back;
    ASSERT_TRUE(read_replay(0, 36, 1800, &h, &back));
    EXPECT_EQ(h.event, 32);
    EXPECT_EQ(h.frames, 3);
    EXPECT_EQ(h.venue, 3);
    EXPECT_EQ(back, frames);
}

// Only a file too short for its header and block is refused. A bad count or venue is corrected:
// the frames read are limited by zero, by the cap and by what the file really holds, so a count of
// 1000000000 with a cap of 1800 still gives the 4 stored frames. A venue of 99 or -3 becomes 1.
TEST_F(CompetitionFiles, HostileReplays) {
    Arcade_Genera_Partida();
    const uint8_t frames[4 * 36] = {7};
    ASSERT_EQ(write_replay("ok", 5, 2, frames, 4, 36), 0);
    const std::vector<uint8_t> good = get(replay_path(0));
    const competition_state before = MiVPartida;

    struct hostile {
        const char* name;
        size_t cut;             // 0: whole file
        int32_t count, venue;   // header values written
        int cap;
        bool accepted;
        int frames_read, venue_read;
    } cases[] = {
        {"truncated at 100 bytes", 100, 4, 2, 3, false, 0, 0},
        {"truncated inside the block", kReplayFramesOffset - 1, 4, 2, 3, false, 0, 0},
        {"negative count", 0, -5, 2, 3, true, 0, 2},
        {"huge count", 0, 1000000000, 2, 1800, true, 4, 2},
        {"count over the cap", 0, 4, 2, 3, true, 3, 2},
        {"venue outside the table", 0, 4, 99, 3, true, 3, 1},
        {"negative venue", 0, 4, -3, 3, true, 3, 1},
    };
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = good;
        // The header is patched before the cut, while the buffer is still whole, so both offsets
        // are sure to exist.
        set_i32(f, 56, c.count);
        set_i32(f, 60, c.venue);
        if (c.cut) f.resize(c.cut);
        put(replay_path(1), f);
        // Each row starts from the same state, so points loaded by one accepted file cannot make a
        // later row pass.
        MiVPartida = before;
        MiVPartida.e[3].points = 12345;  // changed only by an accepted file
        replay_header h{};
        std::vector<uint8_t> back;
        EXPECT_EQ(read_replay(1, 36, c.cap, &h, &back), c.accepted);
        if (!c.accepted) {
            // A refused file must leave the running competition as it was, so the length has to be
            // checked before anything is copied into the globals.
            EXPECT_EQ(MiVPartida.e[3].points, 12345);
            continue;
        }
        EXPECT_EQ(h.frames, c.frames_read);
        EXPECT_EQ(back.size(), static_cast<size_t>(c.frames_read) * 36);
        EXPECT_EQ(h.venue, c.venue_read);
        EXPECT_EQ(MiVPartida.e[3].points, before.e[3].points);
    }
}

TEST_F(CompetitionFiles, HostileAthleteTextsAndIndexes) {
    Arcade_Genera_Partida();
    std::vector<uint8_t> b;
    write_competition_state(b);
    // The first athlete starts 76 bytes into the team. Within an athlete the name begins at 1, the
    // model at 69 and the skin at 101, and the next athlete follows 188 bytes later.
    const size_t team0 = 12 + 1240, athlete0 = team0 + 76;
    std::memset(b.data() + athlete0 + 1, 'N', 64);          // name without terminator
    std::memcpy(b.data() + athlete0 + 69, "../../x\0", 8);  // model leaving the game
    std::memset(b.data() + athlete0 + 101, 'S', 35);        // skin without terminator, too long
    b[athlete0] = 40;                                        // country number
    std::memset(b.data() + team0 + 40, 'T', 32);            // team name without terminator
    set_i32(b, 0, 7);                                        // handicap
    set_i32(b, 4, -2);                                       // sex
    set_i32(b, 8, 99);                                       // country index
    const athlete_record* second = reinterpret_cast<const athlete_record*>(b.data() + athlete0 + 188);
    (void)second;
    // The second and third athletes carry the other ways out of the game's folder: a drive letter
    // and a leading backslash. Each literal is copied with its terminator, so the rest of the
    // field does not join the name.
    std::memcpy(b.data() + athlete0 + 188 + 69, "C:\\x.dat\0", 9);
    std::memcpy(b.data() + athlete0 + 2 * 188 + 69, "\\abs.dat\0", 9);
    // The read still succeeds, because bad fields are repaired one by one: handicap 7 becomes 2,
    // sex -2 and country 99 become 0, and the athlete's country 40 becomes 1. Only the size can
    // refuse the block, as the call with one byte less shows.
    ASSERT_TRUE(read_competition_state(b.data(), b.size()));
    const athlete_record& a = MiVPartida.e[0].p[0];
    // The field has 64 bytes and the last is forced to be the terminator, so 63 of the 64 letters
    // remain; the 32-byte team name keeps 31 in the same way.
    EXPECT_EQ(std::strlen(a.name), 63u);
    EXPECT_STREQ(a.model, models_men_count > 0 ? models_men[0] : "models\\hombre1.dat");
    EXPECT_LE(std::strlen(a.skin), 12u);
    EXPECT_TRUE(safe_skin_name(a.skin));
    EXPECT_EQ(a.nPais, 1);
    EXPECT_EQ(std::strlen(MiVPartida.e[0].name), 31u);
    EXPECT_TRUE(safe_model_name(MiVPartida.e[0].p[1].model));
    EXPECT_TRUE(safe_model_name(MiVPartida.e[0].p[2].model));
    EXPECT_EQ(handicap, 2);
    EXPECT_EQ(team_sex, 0);
    EXPECT_EQ(team_country, 0);
    EXPECT_FALSE(read_competition_state(b.data(), b.size() - 1));

    struct name_case {
        const char* text;
        bool model, skin;
    } names[] = {{"models\\hombre1.dat", true, false}, {"../x", false, false},    {"a\\..\\..\\b", false, false},
                 {"C:\\x", false, false},             {"/etc/passwd", false, false}, {"skin1.bmp", true, true},
                 {"h01_1.bmp", true, true},           {"averylongname.bmp", true, false}, {"", false, false}};
    // A model name may contain a folder but must not climb out or start from a root, even when it
    // first goes down, as in a\..\..\b. A skin name is held to more: at most 12 characters, so
    // averylongname.bmp passes as a model and fails as a skin.
    for (const name_case& n : names) {
        EXPECT_EQ(safe_model_name(n.text), n.model) << n.text;
        EXPECT_EQ(safe_skin_name(n.text), n.skin) << n.text;
    }
}

TEST_F(CompetitionFiles, OldFormatBlock) {
    std::vector<uint8_t> b(12 + kOldRecordBytes, 0);
    set_i32(b, 0, 1);
    set_i32(b, 4, 0);
    set_i32(b, 8, 2);
    // The older tables have 19 entries, 76 bytes each, with the Olympic records right behind the
    // world records. The values name their place: 118 can only be entry 18 of the first table and
    // 218 entry 18 of the second.
    for (int i = 0; i < 19; ++i) {
        const float w = 100.0f + i, o = 200.0f + i;
        std::memcpy(b.data() + 12 + 4 * i, &w, 4);
        std::memcpy(b.data() + 12 + 76 + 4 * i, &o, 4);
    }
    world_records_men[20] = 77.0f;
    std::vector<uint8_t> old;
    ASSERT_TRUE(read_old_competition_state(b.data(), b.size(), &old));
    // The caller gets the record bytes without the twelve leading ones, which have already gone
    // into handicap, sex and country.
    EXPECT_EQ(old.size(), kOldRecordBytes);
    EXPECT_EQ(handicap, 1);
    EXPECT_EQ(team_country, 2);
    EXPECT_FLOAT_EQ(world_records_men[0], 100.0f);
    EXPECT_FLOAT_EQ(world_records_men[18], 118.0f);
    EXPECT_FLOAT_EQ(olympic_records_men[18], 218.0f);
    // Entry 20 lies beyond the 19 that the older format knows, so the read must leave it as it
    // was.
    EXPECT_FLOAT_EQ(world_records_men[20], 77.0f);
    EXPECT_FALSE(read_old_competition_state(b.data(), 100, nullptr));
}

TEST_F(CompetitionFiles, AWatchedReplayGivesTheGameBack) {
    Arcade_Genera_Partida();
    world_records_men[5] = 8.95f;
    const uint8_t frames[36] = {};
    ASSERT_EQ(write_replay("r", 5, 2, frames, 1, 36), 0);
    world_records_men[5] = 9.10f;  // raised since the recording
    MiVPartida.best_marks[5] = 9.10f;
    game_mode = 7;
    // Reading puts the recorded competition into the globals, so the current one has to be set
    // aside first. Both outputs may be null when only the state matters.
    ASSERT_TRUE(read_replay(0, 36, 1800, nullptr, nullptr));
    EXPECT_FLOAT_EQ(world_records_men[5], 8.95f);  // the recorded game's records while it plays
    ASSERT_TRUE(restore_state_after_replay());
    EXPECT_FLOAT_EQ(world_records_men[5], 9.10f);
    EXPECT_FLOAT_EQ(MiVPartida.best_marks[5], 9.10f);
    // The saved state is handed back once. A second call finds nothing and says so, instead of
    // putting an outdated game over the current one.
    EXPECT_FALSE(restore_state_after_replay());
}


// Floats of a block (records, marks, statistics) are bounded when it is
// read: NaN and infinities read as 0, 3e38 as the largest value kept; a
// record shown as a time and a statistic the computer draws from then
// stay numbers.
TEST_F(CompetitionFiles, BlockFloatsAreBounded) {
    Arcade_Genera_Partida();
    std::vector<uint8_t> b;
    write_competition_state(b);
    const size_t records = 12, olympic = records + 4 * kEventCount;
    // The statistics begin 136 bytes into an athlete; thirteen floats take 52 bytes and end
    // exactly at the athlete's size of 188. Indexes 0 and 12 below are therefore the first and the
    // last of them.
    const size_t team0 = 12 + 1240, athlete0 = team0 + 76, stats0 = athlete0 + 136;
    const float nan = std::nanf(""), inf = HUGE_VALF;
    struct c {
        const char* what;
        size_t at;
        float stored, read;
        // A lambda without captures converts to this plain pointer. It is called only after the
        // block is read, so it returns the value kept and not the one from when the table was
        // built.
        float (*now)();
    } cases[] = {
        {"a 3e38 100 m record", records, 3e38f, kBlockFloatLimit, [] { return world_records_men[0]; }},
        {"a NaN long-jump record", records + 4 * 5, nan, 0.0f, [] { return world_records_men[5]; }},
        {"a -inf olympic record", olympic, -inf, 0.0f, [] { return olympic_records_men[0]; }},
        {"a -3e38 best mark", records + 4 * (6 * kEventCount + 5), -3e38f, -kBlockFloatLimit,
         [] { return MiVPartida.best_marks[5]; }},
        {"a 3e38 race time", team0 + 20, 3e38f, kBlockFloatLimit, [] { return MiVPartida.e[0].results[0]; }},
        {"a NaN attempt mark", team0 + 24, nan, 0.0f, [] { return MiVPartida.e[0].results[1]; }},
        {"a NaN start reaction", team0 + 36, nan, 0.0f, [] { return MiVPartida.e[0].start_reaction; }},
        {"a 3e38 first statistic", stats0, 3e38f, kBlockFloatLimit, [] { return athlete_stat(MiVPartida.e[0].p[0], 0); }},
        {"a NaN last statistic", stats0 + 4 * 12, nan, 0.0f, [] { return athlete_stat(MiVPartida.e[0].p[0], 12); }},
    };
    // All the bad values go into one block, so a single read has to repair each of them without
    // giving up at the first.
    for (const c& k : cases) std::memcpy(b.data() + k.at, &k.stored, 4);
    ASSERT_TRUE(read_competition_state(b.data(), b.size()));
    // Exact equality is meant: a value that is too large must become the limit itself, and a NaN
    // left in place would fail because it equals nothing.
    for (const c& k : cases) EXPECT_EQ(k.now(), k.read) << k.what;
    EXPECT_TRUE(logged("valores fuera de rango")) << log();
    // the record as the race shows it: digits, never a wrapped negative
    char text[32];
    // The largest record kept must still fit the integer arithmetic of the time display; an
    // overflow there would show as a minus sign.
    format_race_time(text, sizeof text, world_records_men[0]);
    EXPECT_EQ(std::strchr(text, '-'), nullptr) << text;
    // a statistic beyond any int, set after the block, still gives the
    // computer a finite mark
    for (int t = 1; t < 8; ++t) MiVPartida.e[t].p[2].e_concentracion = 3e38f;
    n_play = 8;
    // Runs the computer's attempts with one statistic far beyond the limit, set directly so that
    // the block reader cannot bound it. The simulation has to cope by itself, and all three
    // attempts of competitors 1 to 7 must be finite.
    simulate_cpu_jumps(5, 1);
    for (int t = 1; t < 8; ++t)
        for (int k = 1; k <= 3; ++k) EXPECT_TRUE(std::isfinite(MiVPartida.e[t].results[k])) << t << " " << k;
}

}  // namespace
