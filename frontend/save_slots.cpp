/*
 * Turns the game state into slot files and back. Saving puts a 36-byte header before a body taken
 * from the globals; loading checks the header and size, prepares the new state in separate buffers
 * and then hands it over. save_kind picks career or arcade for loading and saving, and slot_titles
 * carries the title between the page and the file. One field list, career_fields, serves both
 * reading and writing. Old saves are widened to the current layout by block_from_old, and
 * prepare_save_slots drives that conversion before read_slot_titles reads the titles.
 */
#include "frontend/save_slots.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "events/common/replay_file.h"
#include "frontend/career.h"
#include "frontend/generation.h"
#include "frontend/menu_page.h"
#include "game/career.h"
#include "game/competition.h"
#include "platform/files.h"
#include "platform/le_bytes.h"

char slot_titles[SAVE_SLOTS][SLOT_TITLE_BYTES];

namespace {

constexpr const char* kEmptyTitle = "Vacio";
constexpr size_t kOldBlockBytes = kOldRecordBytes;  // 16,492
constexpr size_t kBlockTablesOffset = 12;            // MiVPartida within the competition block
// A table of 4-byte entries takes 19 * 4 = 76 bytes in the old layout and 31 * 4 = 124 in the
// current one; the offsets in block_from_old follow from these two strides.
constexpr int kOldEvents = 19;
constexpr size_t kOldTeamBytes = 76 + 8 * kAthleteBytes;  // 1,580
// The joints as stored: regions 2, 1, 0, 6, 3, 4, 5.
constexpr int kJointOrder[7] = {2, 1, 0, 6, 3, 4, 5};

// Tests bit 0 alone: save_kind 1 is a career, while 2, the value prepare_save_slots sets for
// arcade, is not.
bool career_kind() { return (save_kind & 1) != 0; }

// ---- the career fields after the game block, in file order ----

struct out_bytes {
    std::vector<uint8_t>& out;
    // Takes a reference although it only reads v, so that career_fields can make the same call on
    // a writer and on a reader.
    void i32(int32_t& v) {
        uint8_t b[4];
        plat::write_le32(b, static_cast<uint32_t>(v));
        out.insert(out.end(), b, b + 4);
    }
    void f32(float& v) {
        uint8_t b[4];
        plat::write_le_float(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void raw(void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    bool has(size_t) const { return true; }
};

struct in_bytes {
    // The reads below do not look at left: the caller compares sizes beforehand or asks has(),
    // otherwise left, being unsigned, would wrap past zero.
    const uint8_t* p;
    size_t left;
    void i32(int32_t& v) {
        v = static_cast<int32_t>(plat::read_le32(p));
        p += 4, left -= 4;
    }
    void f32(float& v) {
        v = plat::read_le_float(p);
        p += 4, left -= 4;
    }
    void raw(void* dst, size_t n) {
        std::memcpy(dst, p, n);
        p += n, left -= n;
    }
    bool has(size_t n) const { return left >= n; }
};

template <class IO, size_t N>
void f32s(IO& io, float (&a)[N]) {
    for (float& v : a) io.f32(v);
}
template <class IO, size_t N>
void i32s(IO& io, int32_t (&a)[N]) {
    for (int32_t& v : a) io.i32(v);
}

// The player's name and the advisers' stacks, held apart from the block.
struct career_messages {
    int32_t athlete_count;
    int32_t athlete[kStackSize];
    int32_t doctor_top;
    int32_t doctor[kStackSize];
    int32_t trainer_top;
    int32_t trainer[kStackSize];
    int32_t manager_top;
    int32_t manager[kStackSize];
    char name[sizeof manager_name];

    // Copies the globals in. read_career starts from such a copy and held_state keeps one during a
    // conversion.
    void take() {
        athlete_count = athlete_msgs_count, doctor_top = doctor_msgs_top;
        trainer_top = trainer_msgs_top, manager_top = manager_msgs_top;
        std::memcpy(athlete, athlete_msgs, sizeof athlete);
        std::memcpy(doctor, doctor_msgs, sizeof doctor);
        std::memcpy(trainer, trainer_msgs, sizeof trainer);
        std::memcpy(manager, manager_msgs, sizeof manager);
        std::memcpy(name, manager_name, sizeof name);
    }
    // The reverse of take(), field for field; a member added to one must be added to the other, or
    // it is lost on a load or a restore.
    void put() const {
        athlete_msgs_count = athlete_count, doctor_msgs_top = doctor_top;
        trainer_msgs_top = trainer_top, manager_msgs_top = manager_top;
        std::memcpy(athlete_msgs, athlete, sizeof athlete);
        std::memcpy(doctor_msgs, doctor, sizeof doctor);
        std::memcpy(trainer_msgs, trainer, sizeof trainer);
        std::memcpy(manager_msgs, manager, sizeof manager);
        std::memcpy(manager_name, name, sizeof name);
    }
};

// Everything up to and including best_qualified (the reader has checked
// that it is all there).
template <class IO>
void career_fields(IO& io, career_block& c, career_messages& m) {
    // The order of these calls is the file layout. Adding, dropping or moving one makes existing
    // career slots read wrongly, and the total must stay equal to kCareerFieldBytes.
    f32s(io, c.care);
    f32s(io, c.plan);
    i32s(io, c.today);
    i32s(io, c.next_date);
    io.i32(c.next_class);
    io.i32(c.next_min);
    i32s(io, c.last_date);
    io.i32(m.athlete_count);
    i32s(io, m.athlete);
    io.i32(m.doctor_top);
    i32s(io, m.doctor);
    io.i32(m.trainer_top);
    i32s(io, m.trainer);
    io.i32(m.manager_top);
    i32s(io, m.manager);
    io.raw(m.name, sizeof m.name);
    io.raw(c.next_name, sizeof c.next_name);  // 65 bytes: what follows is unaligned
    io.i32(c.specialty);
    io.f32(c.strength);
    io.f32(c.speed);
    io.f32(c.acceleration);
    io.f32(c.jump);
    io.f32(c.endurance);
    io.f32(c.reflexes);
    io.f32(c.fatigue);
    f32s(io, c.effectiveness);
    // Caps and pools alternate in memory but are grouped in the file, so the six floats are stored
    // as points[1], [3], [5], then [0], [2], [4].
    for (int k = 0; k < 3; ++k) io.f32(c.points[2 * k + 1]);  // the caps
    for (int k = 0; k < 3; ++k) io.f32(c.points[2 * k]);      // the pools
    io.f32(c.day_length);
    f32s(io, c.plan_factor);
    io.f32(c.checkup_days);
    // The file position and the region number differ: the first float stored belongs to joints[2]
    // and the fourth to joints[6].
    for (int r : kJointOrder) io.f32(c.joints[r]);
    f32s(io, c.wear_ratio);
    for (int k = 0; k < 4; ++k) io.f32(c.bonus[k]);
    io.raw(c.spare_a, sizeof c.spare_a);
    io.raw(c.spare_b, sizeof c.spare_b);
    i32s(io, c.region_state);
    i32s(io, c.region_prev);
    io.raw(c.spare_c, sizeof c.spare_c);
    io.i32(c.days_since_checkup);
    io.i32(c.checkup_countdown);
    i32s(io, c.month_count);
    // Inside this loop and the one over entered, m is a row of the table and hides the
    // career_messages parameter.
    for (auto& m : c.month_slots) i32s(io, m);
    io.i32(c.shown_month);
    for (auto& m : c.entered) i32s(io, m);
    io.i32(c.peak_low);
    io.i32(c.peak_high);
    io.i32(c.athlete_class);
    io.i32(c.best_qualified);
}

// What is left of a career body without team_sex and team_country (8), the game block and the
// tail: 31,561 - 8 - 28,320 - 12. Old and current bodies share this part, so read_career uses it
// for both.
constexpr size_t kCareerFieldBytes = kCareerBodyBytes - 8 - 28320 - kCareerTailBytes;  // 3,221

// The competition block (current layout) for a body's team_sex, team_country
// and game block; the old block is laid over the block of the state held now.
std::vector<uint8_t> block_from_old(int32_t h, int32_t sex, int32_t country, const uint8_t* old) {
    std::vector<uint8_t> b;
    // The current state comes first as a base: whatever the old layout has no room for, such as
    // events 19 to 30, keeps the values held now.
    write_competition_state(b);
    plat::write_le32(b.data(), static_cast<uint32_t>(h));
    plat::write_le32(b.data() + 4, static_cast<uint32_t>(sex));
    plat::write_le32(b.data() + 8, static_cast<uint32_t>(country));
    uint8_t* m = b.data() + kBlockTablesOffset;
    const size_t table = kOldEvents * 4;
    std::memcpy(m + 0, old + 0, table);      // world records
    // Each table moves from a 76-byte stride to a 124-byte one, so the second starts at 76 in the
    // old block and at 124 here; the last 48 bytes of each 124 are left from the base.
    std::memcpy(m + 124, old + 76, table);   // olympic records
    std::memcpy(m + 248, old + 152, table);  // event_open
    std::memcpy(m + 372, old + 228, table);  // event_qualified
    // Just these 8 bytes of the 124 between 496 and 620 come from the old block.
    std::memcpy(m + 496, old + 304, 8);      // the two words kept there
    std::memcpy(m + 620, old + 312, table);  // min_marks
    std::memcpy(m + 744, old + 388, table);  // best_marks
    std::memcpy(m + 868, old + 464, kOldEvents * 12);  // medals
    for (int t = 0; t < kTeamCount; ++t) {
        // Teams start after the medals: 464 + 19 * 12 = 692 in the old block, 868 + 31 * 12 =
        // 1,240 in the current one. Old team 1 is therefore read from 692 + 1,580 = 2,272.
        const uint8_t* from = old + 692 + t * kOldTeamBytes;
        uint8_t* to = m + 1240 + t * kTeamBytes;
        // Eight athletes are copied; any further bytes of the current team record keep their base
        // values.
        std::memcpy(to, from, kOldTeamBytes);  // every field before p, then p[0..7]
    }
    return b;
}

// The career body's game part and fields; `block_bytes` is 28,320 or the
// old 16,492. Checked before anything changes.
bool read_career(const uint8_t* body, size_t size, size_t block_bytes) {
    // For a current body this is 8 + 28,320 + 3,221 + 12 = 31,561, and for an old one 19,733. Up
    // to 12 bytes may be absent, since the tail alone is optional.
    const size_t full = 8 + block_bytes + kCareerFieldBytes + kCareerTailBytes;
    if (!body || size < full - kCareerTailBytes || size > full) {
        debug_log("Cuerpo de carrera de %zu bytes (se esperan %zu a %zu): no se carga", size, full - kCareerTailBytes,
                  full);
        return false;
    }
    const int32_t sex = static_cast<int32_t>(plat::read_le32(body));
    const int32_t country = static_cast<int32_t>(plat::read_le32(body + 4));
    std::vector<uint8_t> block;
    if (block_bytes == kCompetitionBytes) {
        block.resize(kBlockBytes);
        // A career body carries no handicap, so the present one fills the first word and comes
        // through the load unchanged.
        plat::write_le32(block.data(), static_cast<uint32_t>(handicap));
        std::memcpy(block.data() + 4, body, 8 + kCompetitionBytes);
    } else {
        block = block_from_old(handicap, sex, country, body + 8);
    }
    // Work on copies of the career and its messages: the fields are read into them, and a block
    // refused further down leaves both globals as they were.
    auto c = std::make_unique<career_block>(career);
    auto msgs = std::make_unique<career_messages>();
    msgs->take();
    // The size check above guarantees at least the 3,221 bytes that career_fields takes without
    // checking.
    in_bytes in{body + 8 + block_bytes, size - 8 - block_bytes};
    career_fields(in, *c, *msgs);
    // The tail may be cut: an injury and the doctor's verdict read as 1, the
    // skin keeps its value.
    if (in.has(4)) in.i32(c->injured); else c->injured = 1;
    // Each tail field needs four whole bytes. With a body of 31,555 bytes, 6 are left for the
    // tail: injured is read, the 2 remaining are not enough, so doctor_status becomes 1 and
    // skin_number stays.
    if (in.has(4)) in.i32(c->doctor_status); else c->doctor_status = 1;
    if (in.has(4)) in.i32(c->skin_number);
    // Only the first 19 records travel with a career.
    float world[kEventCount], olympic[kEventCount];
    // Kept before read_competition_state, which takes in the whole block, so that entries 19 to 30
    // can be put back after it.
    std::memcpy(world, world_records_men, sizeof world);
    std::memcpy(olympic, olympic_records_men, sizeof olympic);
    // The last point of refusal: career and the messages are replaced only once the block has been
    // accepted.
    if (!read_competition_state(block.data(), block.size())) return false;
    for (int e = kOldEvents; e < kEventCount; ++e) {
        world_records_men[e] = world[e];
        olympic_records_men[e] = olympic[e];
    }
    career = *c;
    msgs->put();
    // Runs after both the career and its messages are in place, so it sees the loaded values.
    career_check_loaded();
    PonCompeticiones();
    return true;
}

void empty_slot_bytes(std::vector<uint8_t>& out) {
    // The zero fill also sets the used flag to 0 and ends the title: 5 letters are followed by 31
    // zero bytes.
    out.assign(kSlotHeaderBytes, 0);
    std::memcpy(out.data(), kEmptyTitle, std::strlen(kEmptyTitle));
}

bool exists(const char* name) { return !plat::resolve_read(name).empty(); }

// The used flag of a current slot: 0 empty, 1 used, -1 missing or unreadable.
int slot_used(bool career, int slot) {
    char name[32];
    slot_file_name(career, false, slot, name, sizeof name);
    std::vector<uint8_t> data;
    if (!exists(name) || !plat::read_file(name, data) || data.size() < kSlotHeaderBytes) return -1;
    // The flag is returned as stored, so a damaged file can give a value other than 0 or 1;
    // prepare_save_slots tests for that range.
    return static_cast<int>(plat::read_le32(data.data() + SLOT_TITLE_BYTES));
}

void set_title(int slot, const uint8_t* from) {
    std::memcpy(slot_titles[slot], from, SLOT_TITLE_BYTES);
    slot_titles[slot][SLOT_TITLE_BYTES - 1] = 0;  // read as a C string
}

void set_empty_title(int slot) {
    // Clears all 32 bytes first, because save_slot writes the whole array and the end of a longer
    // earlier title would otherwise reach the file.
    std::memset(slot_titles[slot], 0, SLOT_TITLE_BYTES);
    std::snprintf(slot_titles[slot], SLOT_TITLE_BYTES, "%s", kEmptyTitle);
}

// What a conversion may change beyond the slot files, put back afterwards.
struct held_state {
    int32_t handicap, team_sex, team_country;
    float world[kEventCount], olympic[kEventCount];
    career_block career;
    career_messages messages;
    // Put back only when no slot was converted; after a conversion a new competition is generated
    // instead.
    competition_state partida;
};

}  // namespace

void slot_file_name(bool career, bool old_layout, int slot, char* out, size_t size) {
    // Career slot 3 gives "sav\manag003.sav", or "backup\manag003.sav" for the old layout. The
    // longest name for slots 0 to 7 has 19 characters, within the 32-byte buffers used here.
    std::snprintf(out, size, "%s\\%s%03d.sav", old_layout ? "backup" : "sav", career ? "manag" : "arcad", slot);
}

void write_career_body(std::vector<uint8_t>& out) {
    // The men's first 19 records go with the career; entries 19..30 of the
    // competition stay as they are.
    float world[kEventCount], olympic[kEventCount];
    // Taken before write_competition_state and put back after it, in MiVPartida and in the written
    // bytes alike, so that the saved block and the memory agree on entries 19 to 30.
    std::memcpy(world, MiVPartida.world_records, sizeof world);
    std::memcpy(olympic, MiVPartida.olympic_records, sizeof olympic);
    std::vector<uint8_t> block;
    write_competition_state(block);
    for (int e = kOldEvents; e < kEventCount; ++e) {
        MiVPartida.world_records[e] = world[e];
        MiVPartida.olympic_records[e] = olympic[e];
        // The tables start after three 4-byte words, so the world record of event 19 lies at 12 +
        // 76 = 88 and its olympic record 124 bytes further, at 212.
        plat::write_le_float(block.data() + kBlockTablesOffset + 4 * e, world[e]);
        plat::write_le_float(block.data() + kBlockTablesOffset + 124 + 4 * e, olympic[e]);
    }
    // Skipping the first 4 of 28,332 bytes leaves team_sex, team_country and the 28,320-byte game
    // block, the start that read_career expects.
    out.insert(out.end(), block.begin() + 4, block.end());  // no handicap in a career
    out_bytes o{out};
    career_block& c = career;
    career_messages m;
    m.take();
    career_fields(o, c, m);
    // The writer puts out the full tail, in the order in which read_career looks for it.
    o.i32(c.injured);
    o.i32(c.doctor_status);
    o.i32(c.skin_number);
}

bool read_career_body(const uint8_t* body, size_t size) { return read_career(body, size, kCompetitionBytes); }

bool read_career_body_old(const uint8_t* body, size_t size) { return read_career(body, size, kOldBlockBytes); }

int load_slot(int slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return -1;
    const bool career_slot = career_kind();
    char name[32];
    slot_file_name(career_slot, false, slot, name, sizeof name);
    std::vector<uint8_t> data;
    // A missing file counts as an empty slot, not as a failure; the title is reset so that the
    // page does not show an old one.
    if (!exists(name)) {
        set_empty_title(slot);
        return 0;
    }
    if (!plat::read_file(name, data)) {
        debug_log("%s: no se puede leer", name);
        return -1;
    }
    if (data.size() < kSlotHeaderBytes) {
        debug_log("%s: %zu bytes, sin cabecera: no se carga", name, data.size());
        return -1;
    }
    const int32_t used = static_cast<int32_t>(plat::read_le32(data.data() + SLOT_TITLE_BYTES));
    // Any flag but 0 or 1 means the header is not to be relied on, so the body is not looked at.
    if (used != 0 && used != 1) {
        debug_log("%s: usado = %d: no se carga", name, used);
        return -1;
    }
    if (used == 0) {
        set_title(slot, data.data());
        return 0;
    }
    const uint8_t* body = data.data() + kSlotHeaderBytes;
    const size_t size = data.size() - kSlotHeaderBytes;
    if (career_slot) {
        if (!read_career_body(body, size)) {
            debug_log("%s: partida de carrera rechazada", name);
            return -1;
        }
    } else {
        // An arcade body has no optional tail: exactly 28,332 bytes are accepted, whereas a career
        // body may be up to 12 short.
        if (size != kArcadeBodyBytes) {
            debug_log("%s: cuerpo de %zu bytes (se esperan %zu): no se carga", name, size, kArcadeBodyBytes);
            return -1;
        }
        if (!read_competition_state(body, size)) return -1;
    }
    // Set after the body has been accepted, so a refused file leaves the title in memory alone.
    set_title(slot, data.data());
    debug_log("Partida %d cargada de %s", slot, name);
    return 1;
}

bool save_slot(int slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return false;
    const bool career_slot = career_kind();
    std::vector<uint8_t> out(kSlotHeaderBytes, 0);
    // The title may have just been typed; the last byte is forced to zero so that at most 31
    // characters are stored.
    slot_titles[slot][SLOT_TITLE_BYTES - 1] = 0;
    std::memcpy(out.data(), slot_titles[slot], SLOT_TITLE_BYTES);
    plat::write_le32(out.data() + SLOT_TITLE_BYTES, 1);
    if (career_slot)
        write_career_body(out);
    else
        write_competition_state(out);
    char name[32];
    slot_file_name(career_slot, false, slot, name, sizeof name);
    // The header and body are complete in memory before this single write, so a failure leaves the
    // earlier save in place.
    if (!plat::write_file_atomic(name, out.data(), out.size())) {
        debug_log("%s: no se puede grabar; el fichero anterior se queda", name);
        return false;
    }
    debug_log("Partida %d grabada en %s", slot, name);
    return true;
}

int load_backup_slot(int slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return -1;
    const bool career_slot = career_kind();
    char name[32];
    slot_file_name(career_slot, true, slot, name, sizeof name);
    std::vector<uint8_t> data;
    // Unlike load_slot, a missing file is -1 here, which prepare_save_slots treats as nothing to
    // convert; 0 is kept for an old slot that exists and is empty.
    if (!exists(name) || !plat::read_file(name, data)) return -1;
    if (data.size() < kSlotHeaderBytes) {
        debug_log("%s: %zu bytes, sin cabecera: no se convierte", name, data.size());
        return -1;
    }
    const int32_t used = static_cast<int32_t>(plat::read_le32(data.data() + SLOT_TITLE_BYTES));
    if (used != 0 && used != 1) {
        debug_log("%s: usado = %d: no se convierte", name, used);
        return -1;
    }
    if (used == 0) {
        set_title(slot, data.data());
        return 0;
    }
    const uint8_t* body = data.data() + kSlotHeaderBytes;
    const size_t size = data.size() - kSlotHeaderBytes;
    bool ok = false;
    if (career_slot) {
        ok = read_career_body_old(body, size);
    } else if (size != kOldArcadeBodyBytes) {
        debug_log("%s: cuerpo de %zu bytes (se esperan %zu): no se convierte", name, size, kOldArcadeBodyBytes);
    } else {
        // An old arcade body starts with handicap, team_sex and team_country, 12 bytes in all, and
        // the 16,492-byte game block follows.
        const std::vector<uint8_t> block =
            block_from_old(static_cast<int32_t>(plat::read_le32(body)), static_cast<int32_t>(plat::read_le32(body + 4)),
                           static_cast<int32_t>(plat::read_le32(body + 8)), body + 12);
        ok = read_competition_state(block.data(), block.size());
    }
    if (!ok) {
        debug_log("%s: rechazado, no se convierte", name);
        return -1;
    }
    // Also needed by the conversion: save_slot takes the title for the new file from slot_titles.
    set_title(slot, data.data());
    return 1;
}

void prepare_save_slots() {
    // load_backup_slot and save_slot read the kind from save_kind, so the loop below has to change
    // it; the caller's value returns at the end.
    const int32_t kept_kind = save_kind;
    std::vector<uint8_t> empty;
    empty_slot_bytes(empty);
    const bool backup = plat::directory_exists("backup");
    int converted = 0;
    std::unique_ptr<held_state> held;
    for (int kind = 0; kind < 2; ++kind) {
        const bool career_slot = kind == 0;  // the career slots first
        save_kind = career_slot ? 1 : 2;
        for (int n = 0; n < SAVE_SLOTS; ++n) {
            char name[32], old_name[32];
            slot_file_name(career_slot, false, n, name, sizeof name);
            slot_file_name(career_slot, true, n, old_name, sizeof old_name);
            if (backup && exists(old_name)) {
                const int used = slot_used(career_slot, n);
                // Goes on only for 0 (empty) and -1 (missing or unreadable). A flag such as 7
                // counts as occupied, so a file that cannot be judged is not overwritten.
                if (used == 1 || used < -1 || used > 1) {
                    debug_log("%s ya tiene una partida: %s se queda sin convertir", name, old_name);
                    continue;
                }
                // Loading an old slot overwrites the running game, so the state is kept once,
                // before the first conversion; later slots must not replace it with converted
                // data.
                if (!held) {
                    held = std::make_unique<held_state>();
                    held->handicap = handicap, held->team_sex = team_sex, held->team_country = team_country;
                    std::memcpy(held->world, world_records_men, sizeof held->world);
                    std::memcpy(held->olympic, olympic_records_men, sizeof held->olympic);
                    held->career = career;
                    held->messages.take();
                    held->partida = MiVPartida;
                    // What the old layout lacks takes the values of a fresh competition.
                    Arcade_Genera_Partida();
                }
                const int r = load_backup_slot(n);
                if (r == 1) {
                    if (!save_slot(n)) continue;  // the old file stays for the next visit
                    ++converted;
                    debug_log("%s convertido en %s", old_name, name);
                } else if (r == 0) {
                    // An empty old slot has nothing to carry over: an existing current file stays,
                    // and a missing one is created empty.
                    if (!exists(name) && !plat::write_file_atomic(name, empty.data(), empty.size())) continue;
                } else {
                    continue;  // refused: the old file stays
                }
                // Reached only after the old slot was saved in the new layout or was found empty;
                // the failing branches continue before it, so their old file stays.
                plat::remove_file(old_name);
                continue;
            }
            if (exists(name)) {
                // The first slot found ends the pass for this kind. With 000 present, a missing
                // 005 is not created; its title then reads "Vacio" and load_slot returns 0.
                if (!backup) break;  // a folder that has slots is left as it is
                continue;
            }
            if (!plat::write_file_atomic(name, empty.data(), empty.size())) debug_log("No se puede crear %s", name);
        }
    }
    if (backup) {
        // Files kept back above can keep the folder from being removed; while it is there, the
        // next call tries them again.
        if (!plat::remove_directory("backup")) debug_log("La carpeta backup se queda");
    }
    if (held) {
        // Undoes what the loaded slots did to the globals, before any new competition is generated
        // below.
        handicap = held->handicap, team_sex = held->team_sex, team_country = held->team_country;
        std::memcpy(world_records_men, held->world, sizeof world_records_men);
        std::memcpy(olympic_records_men, held->olympic, sizeof olympic_records_men);
        career = held->career;
        held->messages.put();
        if (converted == 0) MiVPartida = held->partida;  // nothing converted: no new competition
    }
    // The converted slots are on disk; the state in memory starts afresh.
    if (converted > 0) Arcade_Genera_Partida();
    save_kind = kept_kind;
}

void read_slot_titles() {
    // The order matters: a conversion leaves its own titles in slot_titles, and the refresh
    // replaces them with those of the kind save_kind names.
    prepare_save_slots();
    refresh_slot_titles();
}

void refresh_slot_titles() {
    const bool career_slot = career_kind();
    for (int n = 0; n < SAVE_SLOTS; ++n) {
        char name[32];
        slot_file_name(career_slot, false, n, name, sizeof name);
        std::vector<uint8_t> data;
        // The used flag is not looked at, because an empty slot stores "Vacio" as its title; a
        // file shorter than the header is shown as empty.
        if (exists(name) && plat::read_file(name, data) && data.size() >= kSlotHeaderBytes)
            set_title(n, data.data());
        else
            set_empty_title(n);
    }
}
