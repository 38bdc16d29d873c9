/*
 * Loads and frees the sound samples of four event groups and plays a rare ambient sound. Each bank
 * pairs a list of its own archive with a list from the shared archive, and loading fills two
 * global slot arrays in the order of those names. A slot holds the handle from g_sound, or -1 when
 * there is nothing to play. Loading overwrites the slots without unloading them, so a bank has to
 * be freed before it is loaded again.
 */
#include "events/common/sound_banks.h"

#include <memory>

#include "engine/core/debug_log.h"
#include "engine/files/pack.h"
#include "engine/sound/sound.h"
#include "platform/random.h"

namespace {

// A name's position in these lists is its slot index in the matching sample array, so reordering a
// list changes which sound an index plays. A list shorter than its count would end in null names,
// which load_list hands straight to the archive.
const char* const k_throw_own[kThrowSamples] = {"050101.wav", "050102.wav", "050103.wav", "050201.wav",
                                                "050202.wav", "050203.wav", "050204.wav", "050301.wav",
                                                "050302.wav", "050401.wav", "050402.wav"};
const char* const k_throw_common[kThrowCommon] = {"01_1.wav", "02_2.wav", "18_1.wav", "11_1.wav", "14_19.wav", "14_13.wav"};
const char* const k_jump_own[kJumpSamples] = {
    "030101.wav", "030102.wav", "030103.wav", "03020101.wav", "03020201.wav", "03020202.wav", "03020203.wav",
    "03020204.wav", "03020205.wav", "030401.wav", "030402.wav", "030403.wav", "030404.wav", "030405.wav",
    "030301.wav", "030302.wav", "030303.wav", "030304.wav", "030406.wav", "040401.wav", "040302.wav"};
const char* const k_jump_common[kJumpCommon] = {"01_1.wav", "02_2.wav", "06_2.wav", "11_1.wav", "14_19.wav", "14_13.wav"};
const char* const k_race_own[kRaceSamples] = {
    "89.wav",       "89_BIS.wav",   "90.wav",       "91.wav",       "92.wav",       "010103.wav",
    "010104.wav",   "010105.wav",   "010101.wav",   "010102.wav",   "01030101.wav", "01030102.wav",
    "01030103.wav", "01030201.wav", "01030202.wav", "01020101.wav", "01020102.wav", "010401.wav",
    "010402.wav",   "010403.wav",   "010404.wav",   "01060101.wav", "01060201.wav", "01060202.wav"};
const char* const k_race_common[kRaceCommon] = {"01_1.wav", "02_2.wav", "11_1.wav", "07_1.wav", "07_2.wav", "07_3.wav"};
const char* const k_distance_own[kDistanceSamples] = {
    "010101.wav", "010102.wav", "020101.wav", "010403.wav", "010404.wav", "01060101.wav",
    "01060201.wav", "01060202.wav", "020301.wav", "020302.wav", "020303.wav", "020501.wav",
    "020503.wav", "020504.wav", "020505.wav", "010103.wav", "010104.wav", "89_BIS.wav"};
const char* const k_distance_common[kDistanceCommon] = {"01_1.wav", "02_2.wav", "11_1.wav", "bellring.wav"};

constexpr const char* kCommonArchive = "sonidos\\samples.dat";

// The archive a loader has open while it runs.
pack* g_bank_pack = nullptr;

// Fills slots[0] to slots[count - 1], so the array needs at least count entries. The archive is
// open only during this call and closes when p goes out of scope. Without g_sound the names are
// still looked up and logged, but every slot ends as -1.
void load_list(const char* archive, const char* const* names, int count, int32_t* slots) {
    auto p = std::make_unique<pack>(archive);
    g_bank_pack = p.get();
    for (int i = 0; i < count; ++i) {
        slots[i] = -1;
        // A missing sample leaves its slot empty instead of ending the program.
        if (p->member_size(names[i]) == 0) {
            debug_log("Falta el sonido %s en %s", names[i], archive);
            continue;
        }
        // The handle is stored as returned; a negative one counts as an empty slot in free_list
        // and play_random_ambient.
        slots[i] = g_sound ? g_sound->load(names[i], p.get()) : -1;
    }
    g_bank_pack = nullptr;
}

// Both counts come from the bank, so own and common must be the arrays declared with the same
// constants. The common samples are loaded anew for each bank into that bank's own slots, so
// freeing one bank leaves the handles stored for the others alone.
void load_bank(const sound_bank& b, int32_t* own, int32_t* common) {
    load_list(b.archive, b.own, b.own_count, own);
    load_list(kCommonArchive, b.common, b.common_count, common);
}

// Each sample is stopped before it is unloaded. The slot becomes -1 even without g_sound, so
// freeing twice, or freeing a bank that was never loaded, does nothing.
void free_list(int32_t* slots, int count) {
    for (int i = 0; i < count; ++i) {
        if (slots[i] >= 0 && g_sound) {
            g_sound->stop(slots[i]);
            g_sound->unload(slots[i]);
        }
        slots[i] = -1;
    }
}

}  // namespace

const sound_bank k_throw_bank = {"sonidos\\lanza.dat", k_throw_own, kThrowSamples, k_throw_common, kThrowCommon};
const sound_bank k_jump_bank = {"sonidos\\saltos.dat", k_jump_own, kJumpSamples, k_jump_common, kJumpCommon};
const sound_bank k_race_bank = {"sonidos\\vel.dat", k_race_own, kRaceSamples, k_race_common, kRaceCommon};
const sound_bank k_distance_bank = {"sonidos\\fondo.dat", k_distance_own, kDistanceSamples, k_distance_common,
                                    kDistanceCommon};

// The -1 entries matter: 0 counts as a valid handle. If a count grows without another -1 here, the
// new slot starts at 0 and free_list would unload a sound this bank never loaded.
int32_t throw_samples[kThrowSamples] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t throw_common_samples[kThrowCommon] = {-1, -1, -1, -1, -1, -1};
int32_t jump_samples[kJumpSamples] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t jump_common_samples[kJumpCommon] = {-1, -1, -1, -1, -1, -1};
int32_t race_samples[kRaceSamples] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t race_common_samples[kRaceCommon] = {-1, -1, -1, -1, -1, -1};
int32_t distance_samples[kDistanceSamples] = {-1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t distance_common_samples[kDistanceCommon] = {-1, -1, -1, -1};

void load_throw_sounds() { load_bank(k_throw_bank, throw_samples, throw_common_samples); }
void load_jump_sounds() { load_bank(k_jump_bank, jump_samples, jump_common_samples); }
void load_race_sounds() { load_bank(k_race_bank, race_samples, race_common_samples); }
void load_distance_sounds() { load_bank(k_distance_bank, distance_samples, distance_common_samples); }

void free_throw_sounds() {
    free_list(throw_samples, kThrowSamples);
    free_list(throw_common_samples, kThrowCommon);
}
void free_jump_sounds() {
    free_list(jump_samples, kJumpSamples);
    free_list(jump_common_samples, kJumpCommon);
}
void free_race_sounds() {
    free_list(race_samples, kRaceSamples);
    free_list(race_common_samples, kRaceCommon);
}
void free_distance_sounds() {
    free_list(distance_samples, kDistanceSamples);
    free_list(distance_common_samples, kDistanceCommon);
}

// Four of the 1500 possible remainders pass, about one call in 375 if the draws are evenly spread.
bool ambient_draw_plays(int r) { return r >= 1351 && r <= 1354; }

void play_random_ambient() {
    // The number is drawn before the sound is checked, so the random sequence advances by one draw
    // per call whether or not anything plays.
    const int r = plat::random15() % 1500;
    // Slot 3 of the race bank's common list is "07_1.wav". It is filled only by load_race_sounds,
    // so with just another bank loaded the call stays silent.
    if (ambient_draw_plays(r) && g_sound && race_common_samples[3] >= 0) g_sound->play(race_common_samples[3], 0);
}
