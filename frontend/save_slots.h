// The save slots: eight arcade slots ("sav\arcad000.sav" .. 007) holding a
// competition block and eight career slots ("sav\manag000.sav" .. 007)
// holding the career body, in the user folder. A slot file is a 32-byte
// title, an int32 used flag (0 empty, 1 used) and the body; an empty slot is
// the 36 bytes "Vacio", 0. Slots of an older layout in a "backup" folder are
// converted once. Every file is read whole and checked before anything in
// memory changes, and written under a temporary name, then renamed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int { SAVE_SLOTS = 8, SLOT_TITLE_BYTES = 32 };
inline constexpr size_t kSlotHeaderBytes = 36;
inline constexpr size_t kArcadeBodyBytes = 28332;
inline constexpr size_t kCareerBodyBytes = 31561;
inline constexpr size_t kCareerTailBytes = 12;  // injured, doctor_status, skin_number
inline constexpr size_t kOldArcadeBodyBytes = 12 + 16492;
inline constexpr size_t kOldCareerBodyBytes = kCareerBodyBytes - 28320 + 16492;  // 19,733

// The titles of the eight slots of the current kind (save_kind bit 0: career).
extern char slot_titles[SAVE_SLOTS][SLOT_TITLE_BYTES];

// The game name of slot n of a kind (career or arcade), in the current folder
// ("sav") or the old one ("backup").
void slot_file_name(bool career_kind, bool old_layout, int slot, char* out, size_t size);

// Creates the missing empty slots of a fresh folder and converts a "backup"
// folder (an old slot only into a current slot that is missing or empty).
void prepare_save_slots();
// prepare_save_slots, then the eight titles of the current kind.
void read_slot_titles();
// The eight titles of the current kind as the files hold them ("Vacio" for
// a missing or short file), without preparing the folder.
void refresh_slot_titles();
// 1: a used slot was loaded; 0: the slot is empty or missing; -1: the file
// was refused (logged) and nothing changed.
int load_slot(int slot);
// Writes slot_titles[slot], used 1 and the body of the current kind. False
// (logged) when the file cannot be written; the old file then stays.
bool save_slot(int slot);

// The career body (team_sex, team_country, MiVPartida, the career block).
void write_career_body(std::vector<uint8_t>& out);
// A career body of 31,549 to 31,561 bytes; false (nothing changed) otherwise.
bool read_career_body(const uint8_t* body, size_t size);
// The older body (the 16,492-byte game block in place of MiVPartida), its
// block converted into MiVPartida over the values held now.
bool read_career_body_old(const uint8_t* body, size_t size);
// Loads an old-layout slot of the current kind into the current state: 1
// loaded, 0 empty, -1 missing or refused.
int load_backup_slot(int slot);
