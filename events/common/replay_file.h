// The competition block (game settings and the whole MiVPartida) carried by
// replay files and arcade save slots, and the replay files themselves:
// "rep\rep%05d.sav" = a 64-byte header, the block, then one record per frame.
// Everything is little-endian and written field by field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kAthleteBytes = 188;
inline constexpr size_t kTeamBytes = 2708;
inline constexpr size_t kCompetitionBytes = 28320;
inline constexpr size_t kBlockBytes = 12 + kCompetitionBytes;      // 28,332
inline constexpr size_t kReplayHeaderBytes = 64;
inline constexpr size_t kReplayFramesOffset = kReplayHeaderBytes + kBlockBytes;  // 28,396
inline constexpr size_t kOldRecordBytes = 16492;                   // the earlier save format
inline constexpr int kReplayTitleChars = 51;
inline constexpr int kVenueCount = 15;
// Every float a block carries (statistics, records, marks) lies within this.
inline constexpr float kBlockFloatLimit = 1.0e6f;

struct replay_header {
    char title[52];   // "%s/%s/%s": event title, competitor, mark; at most 51 characters
    int32_t event;    // current_event when recorded (32 for the women's 3000 m)
    int32_t frames;   // frame records that follow the block
    int32_t venue;    // g_estadio (a stored venue outside 0..14 reads as 1)
    int32_t venue_in_file = 0;  // the venue as stored, for events that refuse a bad one
};

// Appends the block to out: the men's record tables are first copied into
// MiVPartida, then handicap, team_sex, team_country and MiVPartida follow.
void write_competition_state(std::vector<uint8_t>& out);
// Reads a block of `size` bytes. The data is checked and brought into range
// (terminated texts, safe model and skin names, indexes clamped) before
// anything is replaced; floats bounded (kBlockFloatLimit, NaN 0); a short
// block replaces nothing and returns false.
// On success the men's record tables take the block's copies.
bool read_competition_state(const uint8_t* data, size_t size);
// The bare competition (kCompetitionBytes) as messages carry it: written
// from MiVPartida; read into `out` with the same checks as a block (teams
// sanitized for `sex`), the globals untouched. False on a short record.
void write_competition_record(std::vector<uint8_t>& out);
bool read_competition_record(const uint8_t* data, size_t size, int sex, struct competition_state& out);
// One athlete (kAthleteBytes), checked and sanitized the same way.
void write_athlete_record(std::vector<uint8_t>& out, const struct athlete_record& a);
bool read_athlete_record(const uint8_t* data, size_t size, int sex, struct athlete_record& out);
// The block of the earlier save format: three settings and the 16,492-byte
// record (kept in old_record for the converter); its first 19 world and
// olympic records go into the men's tables. False on a short block.
bool read_old_competition_state(const uint8_t* data, size_t size, std::vector<uint8_t>* old_record);

// The athlete and team texts brought to a safe form: terminated fields, a
// model that is a relative game name (else the sex's first model), a skin
// that is a plain member name of at most 12 characters (else the country's
// first skin), a country number in 1..10. Logged when changed.
void sanitize_athlete(struct athlete_record& a, int sex);
void sanitize_team(struct team_record& t, int sex);
// Every athlete a replay's event will open exists: a model archive (or its
// loose folder) with the body levels for each competitor, and a skin member
// of the skins archive for the first `skinned`; a missing one takes the
// sex's first model or the country's first skin (logged). Every family's
// replay Init calls it. Returns the number of athletes changed.
int replay_check_athletes(int skinned);
// A model archive name a loader may open: relative, no "..", no drive.
bool safe_model_name(const char* name);
// A skin member name: 1..12 characters, no path separators.
bool safe_skin_name(const char* name);

// The game name of replay n ("rep\rep00012.sav").
void replay_name(int number, char* out, size_t size);
// The first number from 0 whose file does not exist.
int next_replay_number();
// Writes a new replay (never over an existing file; through a temporary name).
// The title is cut to 51 characters. Returns the number written, or -1.
int write_replay(const char* title, int event, int venue, const void* frames, int frame_count, int record_size);
// Reads replay `number`: the header, the block (read_competition_state) and
// at most `cap` frame records of record_size bytes (never more than the file
// holds; a negative count reads none). The venue is brought into 0..14 (1
// when outside). False when the file is missing or too short for its header
// and block; nothing is changed then.
bool read_replay(int number, int record_size, int cap, replay_header* header, std::vector<uint8_t>* frames);

// The same on a whole replay file already in memory.
bool parse_replay(const uint8_t* data, size_t size, int record_size, int cap, replay_header* header,
                  std::vector<uint8_t>* frames);

// The state a watched replay replaced (settings, MiVPartida, the men's
// records), kept from read_replay in game mode 7 until the replay's event
// returns; restored then so a replay never changes the running game.
void keep_state_before_replay();
bool restore_state_after_replay();  // false when nothing was kept
