// The save slots on disk and in memory, the old layout's conversion, and the
// save/load page driven by scripted clicks and characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "events/common/replay_file.h"
#include "freeplay_fixture.h"
#include "frontend/options.h"
#include "frontend/save_page.h"
#include "frontend/save_slots.h"
#include "game/career.h"
#include "platform/le_bytes.h"

namespace {

using namespace test;
namespace fs = std::filesystem;

// Shared ground for the slot tests. A test changes the global competition or career, writes it
// with save_slot, checks or damages the bytes on disk, then calls load_slot, which gives 1 for a
// loaded slot, 0 for an absent one and -1 for a refused one. Since the data lives in globals, a
// test has to change them between save and load, or the load would prove nothing.
class SaveSlots : public FreePlayFixture {
protected:
    // The settings are assigned before Arcade_Genera_Partida, and the marks after it, so that
    // generating cannot overwrite them. They give the arcade round trip known values to look for.
    // save_kind 2 selects the arcad files and 1 the manag files; tests start in arcade and switch
    // when they need a career.
    void SetUp() override {
        FreePlayFixture::SetUp();
        team_sex = 1;
        team_country = 7;
        handicap = 2;
        Arcade_Genera_Partida();
        MiVPartida.best_marks[0] = 9876.0f;
        MiVPartida.medals[0][0] = 3;
        MiVPartida.event_open[4] = 1;
        save_kind = 2;
        career = career_block{};
    }
    // These globals outlive the fixture object, so they are cleared here to keep one test's
    // settings out of the next. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        save_kind = 0;
        career = career_block{};
        team_sex = team_country = handicap = 0;
        FreePlayFixture::TearDown();
    }
    std::vector<uint8_t> file(const std::string& name) const {
        const std::string s = slurp(user_dir + "/" + name);
        return {s.begin(), s.end()};
    }
    // Puts a file in the user folder without going through save_slot, for damaged, cut or old
    // slots. The stream is a temporary, so it is flushed and closed at the end of its statement,
    // before the file index is dropped; the next lookup then finds the new file.
    void put_bytes(const std::string& name, const std::vector<uint8_t>& b) {
        fs::create_directories(fs::path(user_dir + "/" + name).parent_path());
        std::ofstream(user_dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        plat::invalidate_file_index();
    }
    // The competition as serialized bytes, so that a whole state can be compared with one
    // EXPECT_EQ. Tests that care about the career block compare it separately.
    static std::vector<uint8_t> state() {
        std::vector<uint8_t> b;
        write_competition_state(b);
        return b;
    }
    // Clearing the whole title first leaves no remains of a longer old title behind the NUL, and
    // snprintf cuts a text that is too long.
    static void set_title(int slot, const char* t) {
        std::memset(slot_titles[slot], 0, SLOT_TITLE_BYTES);
        std::snprintf(slot_titles[slot], SLOT_TITLE_BYTES, "%s", t);
    }
    // A career with distinct values everywhere, in range where the loader checks.
    static void fill_career() {
        // The message stacks, their counters and manager_name are globals outside career_block, so
        // they are filled separately below and must also be cleared separately by a test that
        // wipes the career.
        career_block& c = career;
        auto* bytes = reinterpret_cast<uint8_t*>(&c);
        // A byte pattern first, so that a field not set below still holds something recognizable:
        // byte 0 is 3, byte 36 is 255, byte 37 wraps to 6. The steps after it replace the fields
        // that need sensible values.
        for (size_t i = 0; i < sizeof c; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        float v = 1.5f;
        // v runs on through both arrays, so care gets 2.5 to 8.5 and plan 9.5 to 15.5; a swap of
        // the two would show.
        for (float* f : {c.care, c.plan}) for (int k = 0; k < 7; ++k) f[k] = v += 1.0f;
        for (int k = 0; k < 7; ++k) c.joints[k] = 90.0f + k, c.bonus[k] = 10.0f + k, c.plan_factor[k] = 0.5f + k;
        for (int k = 0; k < 5; ++k) c.effectiveness[k] = 40.0f + k, c.wear_ratio[k] = 0.01f * (k + 1);
        c.day_length = 2000.0f, c.checkup_days = 30.0f, c.checkup_countdown = 12, c.next_class = 1;
        for (int k = 0; k < 6; ++k) c.points[k] = 200.0f + k;
        c.today[0] = 3, c.today[1] = 5, c.today[2] = 1;
        c.next_date[0] = 10, c.next_date[1] = 6, c.next_date[2] = 1;
        c.last_date[0] = 2, c.last_date[1] = 5, c.last_date[2] = 1;
        athlete_msgs_count = 4, doctor_msgs_top = 5, trainer_msgs_top = 6, manager_msgs_top = 7;
        // The bases 0, 100, 200 and 300 tell the stacks apart: a 300 read from the file can only
        // be manager_msgs[0] here.
        for (int k = 0; k < kStackSize; ++k)
            athlete_msgs[k] = k, doctor_msgs[k] = 100 + k, trainer_msgs[k] = 200 + k, manager_msgs[k] = 300 + k;
        std::memset(manager_name, 0, sizeof manager_name);
        std::snprintf(manager_name, sizeof manager_name, "GESTOR");
        // Exactly 64 letters and a NUL at index 64. The name takes 65 bytes in the file, which is
        // what puts the fields after it off a four-byte boundary.
        std::memset(c.next_name, 'N', sizeof c.next_name);
        c.next_name[64] = 0;
        c.specialty = 2, c.athlete_class = 1, c.skin_number = 2, c.shown_month = 4;
        c.injured = 0, c.doctor_status = 3;
        for (int k = 0; k < 7; ++k) c.region_state[k] = k % 5, c.region_prev[k] = (k + 1) % 5;
        for (int m = 0; m < 12; ++m) {
            c.month_count[m] = m % 4;
            for (int s = 0; s < 4; ++s) c.month_slots[m][s] = (m + s) % 12;
            for (int e = 0; e < 16; ++e) c.entered[m][e] = (m + e) % 2;
        }
        c.strength = 11, c.speed = 12, c.acceleration = 13, c.jump = 14, c.endurance = 15, c.reflexes = 16,
        c.fatigue = 17;
    }
};

// These read the file by byte offset. Going through the little-endian readers instead of casting
// the pointer matters because many career fields are unaligned.
float float_at(const std::vector<uint8_t>& b, size_t at) { return plat::read_le_float(b.data() + at); }
int32_t int_at(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(plat::read_le32(b.data() + at)); }

TEST_F(SaveSlots, ArcadeRoundTrip) {
    const std::vector<uint8_t> before = state();
    set_title(3, "PARTIDA TRES");
    ASSERT_TRUE(save_slot(3));
    const std::vector<uint8_t> f = file("sav/arcad003.sav");
    // 32 bytes of title, 4 of the used mark and a body of 28,332 bytes. The exact size matters,
    // since a body of another length is refused on load.
    ASSERT_EQ(f.size(), 28368u);
    EXPECT_STREQ(reinterpret_cast<const char*>(f.data()), "PARTIDA TRES");
    EXPECT_EQ(int_at(f, 32), 1);
    // Other settings and a newly generated competition replace what was saved, so the comparison
    // with before can pass only if the load brings it all back.
    team_sex = 0, team_country = 1, handicap = 0;
    Arcade_Genera_Partida();
    set_title(3, "otro");
    ASSERT_EQ(load_slot(3), 1);
    EXPECT_STREQ(slot_titles[3], "PARTIDA TRES");
    EXPECT_EQ(handicap, 2);
    EXPECT_EQ(team_sex, 1);
    EXPECT_EQ(team_country, 7);
    EXPECT_EQ(MiVPartida.best_marks[0], 9876.0f);
    EXPECT_EQ(state(), before);
}

TEST_F(SaveSlots, CareerRoundTripFieldByField) {
    save_kind = 1;
    fill_career();
    // One record on each side of the limit: index 2 is among the 19 that travel in the slot, index
    // 25 is not. After the save both are changed, and only the first may come back.
    world_records_men[2] = 4321.0f;
    world_records_men[25] = 55.0f;
    const career_block saved = career;
    set_title(0, "CARRERA");
    ASSERT_TRUE(save_slot(0));
    const std::vector<uint8_t> f = file("sav/manag000.sav");
    // The 36-byte header and a body of 31,561 bytes. The last field is the four-byte skin number
    // at body offset 31,557.
    ASSERT_EQ(f.size(), 31597u);
    // The offsets below count from here, after the title and the used mark. In a career body the
    // competition comes first and the career's own fields start at 28,328.
    const size_t body = 36;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + body + 30108), 64), std::string(64, 'N'));
    // next_name starts at 30,108 and takes 65 bytes, hence 30,173.
    EXPECT_EQ(int_at(f, body + 30173), 2) << "specialty, unaligned";
    // points alternates pool and cap in memory, but the file groups them. points[1], a cap, comes
    // first, and points[0], a pool, follows three floats later: 30,225 + 12 = 30,237.
    EXPECT_EQ(float_at(f, body + 30225), 201.0f) << "the caps first";
    EXPECT_EQ(float_at(f, body + 30237), 200.0f) << "then the pools";
    // The file keeps the joints in another order than memory: file position k holds
    // joints[order[k]]. Position 3, for example, holds joints[6], which is 96.
    const int order[7] = {2, 1, 0, 6, 3, 4, 5};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(float_at(f, body + 30285 + 4 * k), 90.0f + order[k]);
    // The month counts and slots as the career held them, rebuilt by the calendar on a load.
    constexpr size_t kMonthsAt = 30521, kMonthsEnd = 30761;
    EXPECT_EQ(int_at(f, body + kMonthsAt + 4 * 3), 3);
    // The 12 counts take 48 bytes and the 12 x 4 slots 192, which together span 30,521 to 30,761.
    // Month 2, slot 1 is int 4 * 2 + 1 = 9 of the slots, and fill_career gave it (2 + 1) % 12 = 3.
    EXPECT_EQ(int_at(f, body + kMonthsAt + 48 + 4 * (4 * 2 + 1)), 3) << "month_slots[2][1]";
    EXPECT_EQ(int_at(f, body + kMonthsEnd), 4) << "shown_month";
    EXPECT_EQ(int_at(f, body + 28328 + 104 + 4 * 4), 4) << "athlete_msgs[4]";
    EXPECT_EQ(int_at(f, body + 28328 + 1316), 300) << "manager_msgs[0]";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + body + 30044)), "GESTOR");
    EXPECT_EQ(int_at(f, body + 31557), 2);
    EXPECT_EQ(float_at(f, body + 8 + 2 * 4), 4321.0f) << "the men's records in MiVPartida";
    career = career_block{};
    athlete_msgs_count = doctor_msgs_top = trainer_msgs_top = manager_msgs_top = 0;
    std::memset(athlete_msgs, 0, sizeof athlete_msgs);
    std::memset(manager_msgs, 0, sizeof manager_msgs);
    std::memset(manager_name, 0, sizeof manager_name);
    world_records_men[2] = 0;
    world_records_men[25] = 66.0f;
    // Restarting the log here leaves only this load's messages in it, so the check below cannot
    // trip over an earlier one.
    debug_log_restart();
    ASSERT_EQ(load_slot(0), 1);
    EXPECT_EQ(log().find("Carrera cargada"), std::string::npos) << "the saved career was in range";
    EXPECT_EQ(world_records_men[2], 4321.0f);
    EXPECT_EQ(world_records_men[25], 66.0f) << "records 19..30 are not carried";
    EXPECT_STREQ(manager_name, "GESTOR");
    EXPECT_EQ(athlete_msgs_count, 4);
    EXPECT_EQ(manager_msgs_top, 7);
    EXPECT_EQ(athlete_msgs[99], 99);
    EXPECT_EQ(manager_msgs[0], 300);
    EXPECT_EQ(career.athlete_class, saved.athlete_class);
    EXPECT_EQ(career.strength, saved.strength);
    // Saved again, every career field comes out as it went in, but the
    // month counts and slots, which the calendar rebuilt.
    ASSERT_TRUE(save_slot(0));
    const std::vector<uint8_t> g = file("sav/manag000.sav");
    ASSERT_EQ(g.size(), f.size());
    // The second comparison starts at the career's own fields and so leaves out the header and the
    // competition. It runs in two pieces around the month tables.
    const size_t fields = body + 28328;
    EXPECT_TRUE(std::equal(f.begin() + fields, f.begin() + body + kMonthsAt, g.begin() + fields));
    EXPECT_TRUE(std::equal(f.begin() + body + kMonthsEnd, f.end(), g.begin() + body + kMonthsEnd));
}

// The body ends with injured, doctor_status and skin_number, four bytes each, so every further cut
// of 4 drops one more. A missing injured or doctor_status loads as 1, and a missing skin_number
// leaves the value in memory alone. A short tail is still a successful load.
TEST_F(SaveSlots, ACutCareerTailFollowsTheRules) {
    save_kind = 1;
    fill_career();
    career.injured = 0, career.doctor_status = 3, career.skin_number = 2;
    set_title(1, "T");
    ASSERT_TRUE(save_slot(1));
    const std::vector<uint8_t> whole = file("sav/manag001.sav");
    struct cut_case {
        size_t cut;
        int32_t injured, doctor, skin;
    } const cases[] = {{4, 0, 3, 1}, {8, 0, 1, 1}, {12, 1, 1, 1}};
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.cut);
        put_bytes("sav/manag001.sav", {whole.begin(), whole.end() - c.cut});
        // The file holds skin 2, so a 1 in memory beforehand shows whether the value was read or
        // kept.
        career.skin_number = 1;
        ASSERT_EQ(load_slot(1), 1);
        EXPECT_EQ(career.injured, c.injured);
        EXPECT_EQ(career.doctor_status, c.doctor);
        EXPECT_EQ(career.skin_number, c.skin) << "keeps its value when the file ends";
    }
}

// A slot must be judged before anything is written to memory. Each case puts a bad file in slot 5
// and checks the competition, the career, the title and the file itself for changes, as well as
// the reason in the log.
TEST_F(SaveSlots, DamagedOrForeignSlotsAreRefusedWithNothingChanged) {
    set_title(2, "ARCADE");
    ASSERT_TRUE(save_slot(2));
    const std::vector<uint8_t> arcade = file("sav/arcad002.sav");
    save_kind = 1;
    fill_career();
    set_title(2, "CAREER");
    ASSERT_TRUE(save_slot(2));
    const std::vector<uint8_t> car = file("sav/manag002.sav");
    std::vector<uint8_t> used7 = arcade;
    // Offset 32 is the used mark after the title. The size stays right, so this case can be
    // refused only for the mark's value.
    plat::write_le32(used7.data() + 32, 7);
    // The sizes in the expected messages are those of the body, the file less its 36-byte header:
    // 100 gives 64, and 20,000 gives 19,964.
    struct refusal {
        const char* name;
        int kind;
        const char* file;
        std::vector<uint8_t> bytes;
        const char* log;
    } const cases[] = {
        {"career file under an arcade name", 2, "sav/arcad005.sav", car, "cuerpo de 31561 bytes"},
        {"arcade file under a career name", 1, "sav/manag005.sav", arcade, "Cuerpo de carrera de 28332 bytes"},
        {"100 bytes", 2, "sav/arcad005.sav", std::vector<uint8_t>(arcade.begin(), arcade.begin() + 100), "cuerpo de 64"},
        {"used = 7", 2, "sav/arcad005.sav", used7, "usado = 7"},
        {"career cut inside MiVPartida", 1, "sav/manag005.sav", std::vector<uint8_t>(car.begin(), car.begin() + 20000),
         "Cuerpo de carrera de 19964"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        save_kind = c.kind;
        put_bytes(c.file, c.bytes);
        const std::vector<uint8_t> memory = state();
        const career_block kept = career;
        set_title(5, "ANTES");
        debug_log_restart();
        EXPECT_EQ(load_slot(5), -1);
        EXPECT_NE(log().find(c.log), std::string::npos) << log();
        EXPECT_EQ(state(), memory);
        EXPECT_EQ(std::memcmp(&career, &kept, sizeof career), 0);
        EXPECT_STREQ(slot_titles[5], "ANTES");
        EXPECT_EQ(file(c.file), c.bytes);
    }
}

// Unlike a wrong size or used mark, a bad value inside a well-formed file does not refuse the
// slot: the loader brings it into range and, for the career values checked here, logs it.
TEST_F(SaveSlots, MissingSlotReadsEmptyAndOutOfRangeValuesLoadInRange) {
    set_title(6, "x");
    EXPECT_EQ(load_slot(6), 0);
    EXPECT_STREQ(slot_titles[6], "Vacio");
    set_title(6, "NUEVA");
    ASSERT_TRUE(save_slot(6));
    EXPECT_EQ(file("sav/arcad006.sav").size(), 28368u);
    // Out of range: team_country 40, a title without NUL; a career stack
    // count of 1000 and class 5.
    std::vector<uint8_t> a = file("sav/arcad006.sav");
    // All 32 title bytes become letters, so the loader has to end the string itself; 31 letters
    // remain.
    std::memset(a.data(), 'T', 32);
    // team_country is the third int of an arcade body, at body offset 8.
    plat::write_le32(a.data() + 36 + 8, 40);
    put_bytes("sav/arcad006.sav", a);
    ASSERT_EQ(load_slot(6), 1);
    EXPECT_EQ(std::strlen(slot_titles[6]), 31u);
    EXPECT_GE(team_country, 0);
    EXPECT_LT(team_country, country_count);
    save_kind = 1;
    fill_career();
    // These bad values are put in memory and saved, which shows that save_slot writes them as they
    // are and that correcting them is the loader's work. The count comes back as kStackLast and
    // class 5 as 2.
    athlete_msgs_count = 1000;
    career.athlete_class = 5;
    career.month_slots[3][2] = 99;
    std::memset(manager_name, 'M', sizeof manager_name);
    ASSERT_TRUE(save_slot(6));
    career = career_block{};
    debug_log_restart();
    ASSERT_EQ(load_slot(6), 1);
    EXPECT_EQ(athlete_msgs_count, kStackLast);
    EXPECT_EQ(career.athlete_class, 2);
    EXPECT_EQ(manager_name[63], 0);
    EXPECT_NE(log().find("athlete_msgs_count 1000"), std::string::npos);
    EXPECT_NE(log().find("class 5"), std::string::npos);
}

TEST_F(SaveSlots, AFailedWriteLeavesTheOtherSlotsAndNoTemporaryFile) {
    set_title(1, "UNO");
    ASSERT_TRUE(save_slot(1));
    const std::vector<uint8_t> one = file("sav/arcad001.sav");
    // A folder with the slot file's name makes the write fail, whatever the user's permissions
    // are.
    fs::create_directories(user_dir + "/sav/arcad002.sav");
    plat::invalidate_file_index();
    debug_log_restart();
    set_title(2, "DOS");
    EXPECT_FALSE(save_slot(2));
    EXPECT_NE(log().find("no se puede grabar"), std::string::npos);
    EXPECT_EQ(file("sav/arcad001.sav"), one);
    for (const auto& e : fs::directory_iterator(user_dir + "/sav"))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// A fresh folder gets 16 files that are only a header, 32 + 4 bytes with no body. The function
// works through both kinds of slot, so save_kind has to be put back afterwards.
TEST_F(SaveSlots, PrepareMakesAFreshFolderOnlyOnce) {
    prepare_save_slots();
    int n = 0;
    for (const auto& e : fs::directory_iterator(user_dir + "/sav")) {
        ++n;
        EXPECT_EQ(fs::file_size(e.path()), 36u);
    }
    EXPECT_EQ(n, 16);
    EXPECT_EQ(save_kind, 2) << "restored";
    fs::remove_all(user_dir + "/sav");
    put_bytes("sav/arcad000.sav", file("sav/arcad000.sav"));
    // Empty slots built by hand: the title Vacio and a used mark of 0. Their presence alone is
    // enough to stop the creation of the others.
    std::vector<uint8_t> empty(36, 0);
    std::memcpy(empty.data(), "Vacio", 5);
    put_bytes("sav/arcad000.sav", empty);
    put_bytes("sav/manag000.sav", empty);
    prepare_save_slots();
    n = 0;
    for (const auto& e : fs::directory_iterator(user_dir + "/sav")) ++n, (void)e;
    EXPECT_EQ(n, 2) << "with slot 0 present nothing is created";
}

// The old block is smaller than the current one: 19 events and 8 athletes a team. Conversion
// copies what the old file has over a generated competition, so the rest stays filled. The old
// file is removed once converted, and kept when its slot is in use.
TEST_F(SaveSlots, OldSlotsAreConvertedOnceIntoFreeSlotsOnly) {
    // An old arcade slot 1: three settings and the 16,492-byte block.
    std::vector<uint8_t> old(36 + 12 + 16492, 0);
    std::memcpy(old.data(), "VIEJA", 5);
    plat::write_le32(old.data() + 32, 1);
    uint8_t* b = old.data() + 36;
    plat::write_le32(b, 1), plat::write_le32(b + 4, 0), plat::write_le32(b + 8, 2);
    // The 19-entry tables and the medals, three ints an event, end at 464 + 19 * 12 = 692, where
    // the teams start. Ten teams of 1,580 bytes then reach 16,492, the size of the block.
    uint8_t* blk = b + 12;
    for (int e = 0; e < 19; ++e) {
        plat::write_le_float(blk + 4 * e, 1000.0f + e);
        plat::write_le32(blk + 152 + 4 * e, e % 2);
        plat::write_le_float(blk + 312 + 4 * e, 50.0f + e);
        plat::write_le_float(blk + 388 + 4 * e, 60.0f + e);
        plat::write_le32(blk + 464 + 12 * e, e);
    }
    plat::write_le32(blk + 304, 1234), plat::write_le32(blk + 308, 5678);
    for (int t = 0; t < 10; ++t) {
        uint8_t* team = blk + 692 + t * 1580;
        std::snprintf(reinterpret_cast<char*>(team + 40), 32, "EQUIPO %d", t);
        std::memcpy(team + 72, "XYZ", 4);
        for (int a = 0; a < 8; ++a) {
            // An athlete record is 188 bytes, and eight of them after the team's 76-byte head make
            // 76 + 8 * 188 = 1,580. The copy lengths below include the NUL.
            uint8_t* at = team + 76 + a * 188;
            at[0] = 2;
            std::snprintf(reinterpret_cast<char*>(at + 1), 64, "ATLETA %d %d", t, a);
            std::memcpy(at + 69, "models\\hombre1.dat", 19);
            std::memcpy(at + 101, "h02_1.bmp", 10);
        }
    }
    put_bytes("backup/arcad001.sav", old);
    // A used current slot 2 beside an old slot 2.
    set_title(2, "ACTUAL");
    ASSERT_TRUE(save_slot(2));
    const std::vector<uint8_t> current2 = file("sav/arcad002.sav");
    put_bytes("backup/arcad002.sav", old);
    const std::vector<uint8_t> memory = state();
    prepare_save_slots();
    EXPECT_EQ(file("sav/arcad002.sav"), current2) << "a used slot keeps its bytes";
    EXPECT_TRUE(fs::exists(user_dir + "/backup/arcad002.sav")) << "and its old file stays";
    EXPECT_FALSE(fs::exists(user_dir + "/backup/arcad001.sav"));
    ASSERT_EQ(file("sav/arcad001.sav").size(), 28368u);
    ASSERT_EQ(load_slot(1), 1);
    EXPECT_STREQ(slot_titles[1], "VIEJA");
    for (int e = 0; e < 19; ++e) {
        // Each table was filled from a different base, so a table read from the wrong offset would
        // give the wrong number here.
        EXPECT_EQ(MiVPartida.world_records[e], 1000.0f + e);
        EXPECT_EQ(MiVPartida.event_open[e], e % 2);
        EXPECT_EQ(MiVPartida.min_marks[e], 50.0f + e);
        EXPECT_EQ(MiVPartida.best_marks[e], 60.0f + e);
        EXPECT_EQ(MiVPartida.medals[e][0], e);
    }
    EXPECT_EQ(MiVPartida.unused[0], 1234);
    EXPECT_EQ(MiVPartida.unused[1], 5678);
    EXPECT_STREQ(MiVPartida.e[3].name, "EQUIPO 3");
    EXPECT_STREQ(MiVPartida.e[3].p[7].name, "ATLETA 3 7");
    EXPECT_NE(MiVPartida.e[3].p[8].name[0], 0) << "athletes 8..13 keep the generated values";
    EXPECT_NE(MiVPartida.min_marks[20], 0.0f) << "events 19..30 keep the generated values";
    // A second visit converts nothing and draws no new competition.
    const std::vector<uint8_t> after_load = state();
    prepare_save_slots();
    EXPECT_EQ(state(), after_load);
    (void)memory;
}

// ---- the save/load page ----------------------------------------------------------------

class SavePage : public SaveSlots {
protected:
    // Opens the page for saving with mode 0 or loading with mode 1. The titles are read from disk
    // before the page opens. A test that opens it twice has to call end_running_screen and
    // GEndMenu in between, to close the screen and the menu opened here.
    void open_grabar(int mode) {
        load_mode = mode;
        options_return_screen = Init_FreePlay;
        read_slot_titles();
        GOpenMenu();
        open(Init_Grabar);
        ASSERT_EQ(g_screen_loop, Loop_Grabar);
        ASSERT_TRUE(settle());
    }
};

TEST_F(SavePage, SavingTypesATitleAndEnterHeldDoesNotEndTheEdit) {
    open_grabar(0);
    click_widget(save_page_widgets().row[3]);
    EXPECT_EQ(save_page_widgets().selected, 3);
    // Enter starts the edit; its character stays while the key is held.
    plat::input_on_key(KEY_ENTER, true);
    plat::input_on_char(13);
    step(2);  // an empty slot's title is cleared first, then the edit starts
    EXPECT_TRUE(save_page_widgets().editing);
    step(3);
    plat::input_on_key(KEY_ENTER, false);
    step();
    EXPECT_TRUE(save_page_widgets().editing) << "the Enter that started the edit did not end it";
    type("ABC");
    // Now a character 13 that arrives during the edit does finish it: the slot is written and the
    // page returns to the configuration screen.
    plat::input_on_char(13);
    step(3);
    EXPECT_EQ(g_screen_loop, Loop_MConfiguracion);
    const std::vector<uint8_t> f = file("sav/arcad003.sav");
    ASSERT_EQ(f.size(), 28368u);
    EXPECT_STREQ(reinterpret_cast<const char*>(f.data()), "ABC");
    end_running_screen();
    GEndMenu();
    open_grabar(0);
    EXPECT_STREQ(slot_titles[3], "ABC");
}

TEST_F(SavePage, LoadingSetsTheFlagEmptyAndRefusedSlotsStay) {
    set_title(4, "CUATRO");
    ASSERT_TRUE(save_slot(4));
    // 100 bytes leave a body of 64, so slot 5 is refused, while slot 0 has no file at all. Both
    // must leave the page open and bCargado at 0.
    put_bytes("sav/arcad005.sav", std::vector<uint8_t>(100, 1));
    open_grabar(1);
    for (int row : {0, 5}) {
        SCOPED_TRACE(row);
        click_widget(save_page_widgets().row[row]);
        click_widget(save_page_widgets().action);
        step();
        EXPECT_EQ(g_screen_loop, Loop_Grabar);
        EXPECT_FALSE(save_page_widgets().editing);
        EXPECT_EQ(bCargado, 0);
    }
    click_widget(save_page_widgets().row[4]);
    click_widget(save_page_widgets().action);
    step();
    EXPECT_EQ(bCargado, 1);
    step(3);
    EXPECT_EQ(g_screen_loop, Loop_FreePlay) << "the panel goes back at once";
    // bCargado is a global that the page has set, so it is cleared by hand; otherwise the last
    // check would see the earlier load.
    bCargado = 0;
    end_running_screen();
    GEndMenu();
    open_grabar(1);
    click_widget(save_page_widgets().row[4]);
    key(KEY_ENTER);
    EXPECT_EQ(bCargado, 0) << "Enter leaves without loading";
}

}  // namespace
