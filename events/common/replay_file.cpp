/*
 * Turns the competition state into a fixed little-endian block and back, and keeps replays as
 * numbered files made of a header, that block and raw frames. write_replay builds the whole file
 * in memory and saves it in one call; read_replay loads it and hands it to parse_replay, which
 * passes the block to read_competition_state. Values read from a block go into a temporary first,
 * and are bounded and their texts repaired before they replace the globals. In game mode 7 the
 * state about to be replaced is kept once, and restore_state_after_replay brings it back.
 */
#include "events/common/replay_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/files/pack.h"
#include "events/common/venue.h"
#include "game/athlete_db.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/files.h"

namespace {

// ---- little-endian writer and reader ----

struct writer {
    std::vector<uint8_t>& out;
    void u8(uint8_t v) { out.push_back(v); }
    // The value is shifted as unsigned, so negative numbers travel by their bit pattern, lowest
    // byte first: 300 goes out as 2C 01 00 00 in hex.
    void i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void f32(float v) {
        int32_t i;
        std::memcpy(&i, &v, 4);
        i32(i);
    }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
};

struct reader {
    const uint8_t* p;
    size_t left;
    bool ok = true;
    // Once a read runs short, ok stays false and every later read fails too, even one that would
    // fit. Numbers then read as 0 and byte fields stay as they were, so callers may read a whole
    // record and test ok once at the end.
    bool need(size_t n) {
        if (left < n) ok = false;
        return ok;
    }
    uint8_t u8() {
        if (!need(1)) return 0;
        --left;
        return *p++;
    }
    int32_t i32() {
        if (!need(4)) return 0;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
        p += 4;
        left -= 4;
        return static_cast<int32_t>(u);
    }
    // Every float of the block (statistics, records, marks) is brought into
    // +-kBlockFloatLimit: NaN and infinities read as 0, larger values take
    // the nearest bound. `bounded` counts them for the log.
    int bounded = 0;
    float f32() {
        const int32_t i = i32();
        float f;
        std::memcpy(&f, &i, 4);
        if (f != f || f == HUGE_VALF || f == -HUGE_VALF) {
            ++bounded;
            return 0.0f;
        }
        if (f > kBlockFloatLimit || f < -kBlockFloatLimit) {
            ++bounded;
            return f > 0 ? kBlockFloatLimit : -kBlockFloatLimit;
        }
        return f;
    }
    void bytes(void* dst, size_t n) {
        if (!need(n)) return;
        std::memcpy(dst, p, n);
        p += n;
        left -= n;
    }
};

// Fields are written one by one, so struct padding never reaches the file. get_athlete must read
// the same fields in the same order; a change to either one needs the same change in the other and
// in the size constant that the readers check.
void put_athlete(writer& w, const athlete_record& a) {
    w.u8(a.nPais);
    w.bytes(a.name, sizeof a.name);
    w.bytes(a.initials, sizeof a.initials);
    w.bytes(a.model, sizeof a.model);
    w.bytes(a.skin, sizeof a.skin);
    for (int i = 0; i < kStatCount; ++i) w.f32(athlete_stat(a, i));
}

// The text fields arrive at full width and may lack a final zero, so a record read here has to
// pass sanitize_athlete before its names are used as strings.
void get_athlete(reader& r, athlete_record& a) {
    a.nPais = r.u8();
    r.bytes(a.name, sizeof a.name);
    r.bytes(a.initials, sizeof a.initials);
    r.bytes(a.model, sizeof a.model);
    r.bytes(a.skin, sizeof a.skin);
    for (int i = 0; i < kStatCount; ++i) set_athlete_stat(a, i, r.f32());
}

void put_team(writer& w, const team_record& t) {
    w.i32(t.points);
    w.i32(t.total);
    w.i32(t.event_points);
    w.i32(t.place);
    w.i32(t.lane);
    for (float v : t.results) w.f32(v);
    w.f32(t.start_reaction);
    w.bytes(t.name, sizeof t.name);
    w.bytes(t.initials, sizeof t.initials);
    for (const athlete_record& a : t.p) put_athlete(w, a);
}

void get_team(reader& r, team_record& t) {
    t.points = r.i32();
    t.total = r.i32();
    t.event_points = r.i32();
    t.place = r.i32();
    t.lane = r.i32();
    for (float& v : t.results) v = r.f32();
    t.start_reaction = r.f32();
    r.bytes(t.name, sizeof t.name);
    r.bytes(t.initials, sizeof t.initials);
    for (athlete_record& a : t.p) get_athlete(r, a);
}

void put_competition(writer& w, const competition_state& c) {
    for (float v : c.world_records) w.f32(v);
    for (float v : c.olympic_records) w.f32(v);
    for (int32_t v : c.event_open) w.i32(v);
    for (int32_t v : c.event_qualified) w.i32(v);
    for (int32_t v : c.unused) w.i32(v);
    for (float v : c.min_marks) w.f32(v);
    for (float v : c.best_marks) w.f32(v);
    for (const auto& m : c.medals)
        for (int32_t v : m) w.i32(v);
    for (const team_record& t : c.e) put_team(w, t);
}

void get_competition(reader& r, competition_state& c) {
    for (float& v : c.world_records) v = r.f32();
    for (float& v : c.olympic_records) v = r.f32();
    for (int32_t& v : c.event_open) v = r.i32();
    for (int32_t& v : c.event_qualified) v = r.i32();
    for (int32_t& v : c.unused) v = r.i32();
    for (float& v : c.min_marks) v = r.f32();
    for (float& v : c.best_marks) v = r.f32();
    for (auto& m : c.medals)
        for (int32_t& v : m) v = r.i32();
    for (team_record& t : c.e) get_team(r, t);
}

template <size_t N>
bool terminate(char (&field)[N]) {
    // A field with a zero somewhere in it is left alone. Otherwise its last character is
    // overwritten, and true tells the caller that text was lost.
    if (std::memchr(field, 0, N)) return false;
    field[N - 1] = '\0';
    return true;
}

// Takes the nearest bound: with the range 0..1, a value of 5 becomes 1 and -3 becomes 0.
int32_t clamp_i(int32_t v, int32_t lo, int32_t hi, const char* what) {
    if (v >= lo && v <= hi) return v;
    const int32_t c = v < lo ? lo : hi;
    debug_log("%s %d fuera de %d..%d: se toma %d", what, v, lo, hi, c);
    return c;
}

// Settings, MiVPartida and the men's records a watched replay replaced.
struct kept_state {
    // These are the globals that read_competition_state overwrites. A new global set there has to
    // be added here, and to the keep and restore functions, or watching a replay would leave it
    // changed.
    int32_t handicap, team_sex, team_country;
    competition_state partida;
    float world_men[kEventCount], olympic_men[kEventCount];
};
std::unique_ptr<kept_state> g_kept;

}  // namespace

// ---------------------------------------------------------------- names

bool safe_model_name(const char* name) {
    if (!name || !name[0]) return false;
    // Folders inside a relative path are accepted, as in models\hombre1.dat. A name that starts at
    // a root or a drive is refused, and so is one with two dots in a row, a colon or a control
    // character anywhere.
    if (name[0] == '\\' || name[0] == '/') return false;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    if (std::strstr(name, "..")) return false;
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || *c == ':') return false;
    return true;
}

bool safe_skin_name(const char* name) {
    if (!name || !name[0]) return false;
    const size_t n = std::strlen(name);
    // A skin is a bare file name of at most 12 characters, so unlike a model it may hold no slash
    // of either kind; h03_1.bmp has 9.
    if (n > 12) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == '\\' || c == '/' || c == ':') return false;
    }
    return std::strstr(name, "..") == nullptr;
}

void sanitize_athlete(athlete_record& a, int sex) {
    // The single | makes all four calls run; with || the first cut field would end the test and
    // leave the later ones unterminated. This has to come first, because the checks below read
    // model and skin as strings.
    if (terminate(a.name) | terminate(a.initials) | terminate(a.model) | terminate(a.skin))
        debug_log("Atleta con textos sin terminar: se cortan");
    if (a.nPais < 1 || a.nPais > 10) {
        debug_log("Atleta con pais %d fuera de 1..10: se toma 1", a.nPais);
        a.nPais = 1;
    }
    if (!safe_model_name(a.model)) {
        const char* first = sex == 1 ? (models_women_count > 0 ? models_women[0] : nullptr)
                                     : (models_men_count > 0 ? models_men[0] : nullptr);
        debug_log("Modelo \"%s\" rechazado: se toma \"%s\"", a.model, first ? first : "");
        copy_text(a.model, sizeof a.model, first ? first : (sex == 1 ? "models\\mujer1.dat" : "models\\hombre1.dat"));
    }
    if (!safe_skin_name(a.skin)) {
        char skin[16];
        // The country was brought into 1..10 above, so the number always fits two digits: country
        // 3 with sex 0 gives h03_1.bmp, with sex 1 m03_1.bmp.
        std::snprintf(skin, sizeof skin, "%c%02d_1.bmp", sex == 1 ? 'm' : 'h', a.nPais);
        debug_log("Piel \"%s\" rechazada: se toma \"%s\"", a.skin, skin);
        copy_text(a.skin, sizeof a.skin, skin);
    }
}

namespace {
// A model archive that opens and holds the body levels; a file that is not
// an archive is refused here, before the loader would stop the program.
bool model_usable(const char* name) {
    if (!safe_model_name(name)) return false;
    const std::string host = plat::resolve_read(name);
    // An empty path skips the signature test and leaves the decision to the member sizes below.
    // All four body levels must be present with a size above zero.
    if (!host.empty()) {
        std::FILE* f = std::fopen(host.c_str(), "rb");
        char magic[4] = {};
        const bool archive = f && std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "PACK", 4) == 0;
        if (f) std::fclose(f);
        if (!archive) return false;
    }
    pack p(name);
    for (const char* level : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"})
        if (p.member_size(level) == 0) return false;
    return true;
}
}  // namespace

// Goes further than the name checks by looking for the model and skin themselves. It edits the
// athletes behind competitor_athletes in place, so those pointers must already lead to the loaded
// state. Models are checked for all eight slots, skins only for the first `skinned`. The result
// counts replacements, not athletes: one who loses both model and skin adds 2.
int replay_check_athletes(int skinned) {
    int changed = 0;
    pack skins("MODELS\\SKINS.DAT");
    for (int i = 0; i < 8; ++i) {
        athlete_record* a = competitor_athletes[i];
        if (!a) continue;
        if (!model_usable(a->model)) {
            const char* first = team_sex == 1 ? (models_women_count > 0 ? models_women[0] : nullptr)
                                              : (models_men_count > 0 ? models_men[0] : nullptr);
            const char* fallback = first ? first : (team_sex == 1 ? "models\\mujer1.dat" : "models\\hombre1.dat");
            debug_log("Repeticion: el modelo \"%s\" no existe: se toma \"%s\"", a->model, fallback);
            copy_text(a->model, sizeof a->model, fallback);
            ++changed;
        }
        if (i < skinned && (!safe_skin_name(a->skin) || skins.member_size(a->skin) == 0)) {
            char skin[16];
            std::snprintf(skin, sizeof skin, "%c%02d_1.bmp", team_sex == 1 ? 'm' : 'h', a->nPais);
            debug_log("Repeticion: la piel \"%s\" no existe: se toma \"%s\"", a->skin, skin);
            copy_text(a->skin, sizeof a->skin, skin);
            ++changed;
        }
    }
    return changed;
}

void sanitize_team(team_record& t, int sex) {
    if (terminate(t.name) | terminate(t.initials)) debug_log("Equipo con textos sin terminar: se cortan");
    for (athlete_record& a : t.p) sanitize_athlete(a, sex);
}

// ---------------------------------------------------------------- block

void write_competition_state(std::vector<uint8_t>& out) {
    // The men's records live in their own arrays, so they are copied into MiVPartida before it is
    // written. Saving therefore changes MiVPartida as well; read_competition_state copies them
    // back the other way.
    std::memcpy(MiVPartida.world_records, world_records_men, sizeof MiVPartida.world_records);
    std::memcpy(MiVPartida.olympic_records, olympic_records_men, sizeof MiVPartida.olympic_records);
    out.reserve(out.size() + kBlockBytes);
    writer w{out};
    w.i32(handicap);
    w.i32(team_sex);
    w.i32(team_country);
    put_competition(w, MiVPartida);
}

bool read_competition_state(const uint8_t* data, size_t size) {
    debug_log("acp 1");
    if (!data || size < kBlockBytes) {
        debug_log("Bloque de competicion corto (%zu de %zu bytes): no se lee", size, kBlockBytes);
        return false;
    }
    // The reader is limited to the block, so bytes after it are ignored.
    reader r{data, kBlockBytes};
    int32_t h = r.i32(), sex = r.i32(), country = r.i32();
    // Everything is decoded into a separate copy, and no global is touched until the whole block
    // has been read; a failed read leaves the running game as it was.
    auto c = std::make_unique<competition_state>();
    get_competition(r, *c);
    if (!r.ok) return false;
    if (r.bounded > 0) debug_log("Bloque de competicion: %d valores fuera de rango: se acotan", r.bounded);
    debug_log("acp 5");
    handicap = clamp_i(h, 0, 2, "handicap");
    // The sex has to be settled before the teams are sanitized, since it decides which model and
    // skin replace a refused one.
    team_sex = clamp_i(sex, 0, 1, "team_sex");
    team_country = checked_country_index(country, "team_country");
    for (team_record& t : c->e) sanitize_team(t, team_sex);
    MiVPartida = *c;
    std::memcpy(world_records_men, MiVPartida.world_records, sizeof world_records_men);
    std::memcpy(olympic_records_men, MiVPartida.olympic_records, sizeof olympic_records_men);
    debug_log("acp 6");
    return true;
}

// Writes MiVPartida as it stands, without the settings and without first copying in the men's
// record arrays, as write_competition_state does.
void write_competition_record(std::vector<uint8_t>& out) {
    writer w{out};
    put_competition(w, MiVPartida);
}

// The record carries no sex of its own, so the caller supplies the one used to pick replacement
// models and skins. No global changes here, and `out` is written only on success.
bool read_competition_record(const uint8_t* data, size_t size, int sex, competition_state& out) {
    if (!data || size < kCompetitionBytes) {
        debug_log("Competicion corta (%zu de %zu bytes): no se lee", size, kCompetitionBytes);
        return false;
    }
    reader r{data, kCompetitionBytes};
    auto c = std::make_unique<competition_state>();
    get_competition(r, *c);
    if (!r.ok) return false;
    if (r.bounded > 0) debug_log("Competicion: %d valores fuera de rango: se acotan", r.bounded);
    for (team_record& t : c->e) sanitize_team(t, sex);
    out = *c;
    return true;
}

void write_athlete_record(std::vector<uint8_t>& out, const athlete_record& a) {
    writer w{out};
    put_athlete(w, a);
}

bool read_athlete_record(const uint8_t* data, size_t size, int sex, athlete_record& out) {
    if (!data || size < kAthleteBytes) return false;
    reader r{data, kAthleteBytes};
    athlete_record a{};
    get_athlete(r, a);
    if (!r.ok) return false;
    // Sanitizing happens on the local copy, so `out` receives either a repaired athlete or
    // nothing.
    sanitize_athlete(a, sex);
    out = a;
    return true;
}

// The older block has the same three settings, 12 bytes in all, followed by a record of another
// size. Only the settings and the men's records are taken from it; MiVPartida is left alone and
// the raw record is handed to the caller if wanted.
bool read_old_competition_state(const uint8_t* data, size_t size, std::vector<uint8_t>* old_record) {
    if (!data || size < 12 + kOldRecordBytes) {
        debug_log("Bloque antiguo corto (%zu bytes): no se lee", size);
        return false;
    }
    reader r{data, 12 + kOldRecordBytes};
    const int32_t h = r.i32(), sex = r.i32(), country = r.i32();
    std::vector<uint8_t> rec(kOldRecordBytes);
    r.bytes(rec.data(), rec.size());
    handicap = clamp_i(h, 0, 2, "handicap");
    team_sex = clamp_i(sex, 0, 1, "team_sex");
    team_country = checked_country_index(country, "team_country");
    // A second reader walks the copied record from its start: 19 world records in bytes 0 to 75,
    // then 19 Olympic ones in bytes 76 to 151. The rest is not interpreted.
    reader t{rec.data(), rec.size()};
    for (int i = 0; i < 19; ++i) world_records_men[i] = t.f32();
    for (int i = 0; i < 19; ++i) olympic_records_men[i] = t.f32();
    // The move comes last because the reader above still points into this buffer.
    if (old_record) *old_record = std::move(rec);
    return true;
}

// ---------------------------------------------------------------- replays

void replay_name(int number, char* out, size_t size) { std::snprintf(out, size, "rep\\rep%05d.sav", number); }

// Returns the lowest free number, so gaps are filled: with 0, 1 and 3 present it gives 2. The file
// index is dropped first so that files added since it was built are seen. When all 100000 numbers
// are taken the result is -1.
int next_replay_number() {
    plat::invalidate_file_index();
    for (int n = 0; n < 100000; ++n) {
        char name[32];
        replay_name(n, name, sizeof name);
        // Existence, not readability: a file that exists but cannot be read
        // still holds its number and is never overwritten.
        if (plat::resolve_read(name).empty()) return n;
    }
    return -1;
}

int write_replay(const char* title, int event, int venue, const void* frames, int frame_count, int record_size) {
    // A replay without frames is allowed, and then `frames` may be null; a negative count or size
    // is refused before a number is looked up.
    if (frame_count < 0 || record_size < 0 || (frame_count > 0 && !frames)) return -1;
    const int n = next_replay_number();
    if (n < 0) {
        debug_log("No quedan numeros de repeticion libres");
        return -1;
    }
    std::vector<uint8_t> out;
    out.reserve(kReplayFramesOffset + static_cast<size_t>(frame_count) * record_size);
    char t[52] = {};
    // Longer titles are cut, and since the array starts zeroed the unused part of its 52 bytes
    // goes to the file as zeros.
    std::snprintf(t, kReplayTitleChars + 1, "%s", title ? title : "");
    writer w{out};
    w.bytes(t, sizeof t);
    // Event, frame count and venue follow the title in this order, which parse_replay repeats;
    // with the 52 title bytes they make a 64-byte header.
    w.i32(event);
    w.i32(frame_count);
    w.i32(venue);
    // This appends to the same vector that w refers to, so the frames written next land directly
    // behind the block.
    write_competition_state(out);
    // Frames are copied as raw memory, without the byte ordering or float bounds used for the
    // block, so a reader must use the same record layout and size.
    if (frame_count > 0) w.bytes(frames, static_cast<size_t>(frame_count) * record_size);
    char name[32];
    replay_name(n, name, sizeof name);
    if (!plat::write_file_atomic(name, out.data(), out.size())) {
        debug_log("No puedo crear %s", name);
        return -1;
    }
    // Without this, lookups through the file index could miss the file just created.
    plat::invalidate_file_index();
    return n;
}

// In game mode 7 the state is kept before parsing, because parse_replay overwrites it. The length
// test there matches the one in parse_replay, so a file too short to be parsed leaves no kept
// state behind.
bool read_replay(int number, int record_size, int cap, replay_header* header, std::vector<uint8_t>* frames) {
    char name[32];
    replay_name(number, name, sizeof name);
    std::vector<uint8_t> data;
    if (!plat::read_file(name, data)) {
        debug_log("No puedo abrir %s", name);
        return false;
    }
    // Watching a replay must not change the running game: keep what it replaces.
    if (game_mode == 7 && data.size() >= kReplayFramesOffset) keep_state_before_replay();
    return parse_replay(data.data(), data.size(), record_size, cap, header, frames);
}

bool parse_replay(const uint8_t* data, size_t size, int record_size, int cap, replay_header* header,
                  std::vector<uint8_t>* frames) {
    if (!data || size < kReplayFramesOffset) {
        debug_log("Repeticion de %zu bytes, corta para cabecera y bloque", size);
        return false;
    }
    reader r{data, kReplayHeaderBytes};
    replay_header h{};
    r.bytes(h.title, sizeof h.title);
    h.title[sizeof h.title - 1] = '\0';
    h.event = r.i32();
    h.frames = r.i32();
    h.venue = r.i32();
    // The venue as stored stays available here even when the line below has to replace it with 1.
    h.venue_in_file = h.venue;
    if (h.venue < 0 || h.venue >= kVenueCount) {
        debug_log("Repeticion con estadio %d fuera de 0..14: se toma 1", h.venue);
        h.venue = 1;
    }
    // On success the globals now hold the replay's competition, even when the caller passed null
    // for both header and frames.
    if (!read_competition_state(data + kReplayHeaderBytes, kBlockBytes)) return false;
    // The count ends as the smallest of header, cap and data: a header of 500 with a cap of 400
    // and bytes for 350 records gives 350. A negative cap means no limit.
    int count = h.frames < 0 ? 0 : h.frames;
    if (cap >= 0 && count > cap) count = cap;
    // The length test at the top keeps this subtraction from wrapping. The division drops an
    // incomplete last record, and a record size of zero or less gives no frames.
    const size_t available = record_size > 0 ? (size - kReplayFramesOffset) / static_cast<size_t>(record_size) : 0;
    if (static_cast<size_t>(count) > available) count = static_cast<int>(available);
    if (count != h.frames) debug_log("Repeticion: %d imagenes en la cabecera, se leen %d", h.frames, count);
    h.frames = count;
    if (frames) {
        const size_t n = static_cast<size_t>(count) * static_cast<size_t>(record_size > 0 ? record_size : 0);
        frames->assign(data + kReplayFramesOffset, data + kReplayFramesOffset + n);
    }
    if (header) *header = h;
    return true;
}

void keep_state_before_replay() {
    if (g_kept) return;  // the first replaced state is the one to return to
    g_kept = std::make_unique<kept_state>();
    g_kept->handicap = handicap;
    g_kept->team_sex = team_sex;
    g_kept->team_country = team_country;
    g_kept->partida = MiVPartida;
    std::memcpy(g_kept->world_men, world_records_men, sizeof world_records_men);
    std::memcpy(g_kept->olympic_men, olympic_records_men, sizeof olympic_records_men);
}

bool restore_state_after_replay() {
    // False means nothing had been kept, and the globals stay untouched.
    if (!g_kept) return false;
    handicap = g_kept->handicap;
    team_sex = g_kept->team_sex;
    team_country = g_kept->team_country;
    MiVPartida = g_kept->partida;
    std::memcpy(world_records_men, g_kept->world_men, sizeof world_records_men);
    std::memcpy(olympic_records_men, g_kept->olympic_men, sizeof olympic_records_men);
    // Emptying the kept copy lets the next watched replay keep the state of its own moment;
    // otherwise keep_state_before_replay would hold on to this old one.
    g_kept.reset();
    return true;
}
