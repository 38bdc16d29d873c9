/*
 * Moves the player's settings between globals and "setup.ini" and derives dependent switches from
 * them. One key table drives both directions, so reading and writing cover the same settings.
 * Reading also passes the sound values on to the players where these exist. The two apply
 * functions only change globals, apart from starting or stopping the music, and nothing is stored
 * until Write_Configuracion runs.
 */
#include "game/config.h"

#include <memory>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/files/inifile.h"
#include "engine/menu/menu.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "game/game_state.h"
#include "platform/files.h"
#include "platform/registry.h"

int32_t cfg_detail = 2;
int32_t cfg_sound = 1;
int32_t cfg_sound_volume = 75;
int32_t cfg_connection = 0;
int32_t cfg_replay_view = 0;
int32_t cfg_silence = 0;
int32_t participants = 8;

void (*g_apply_menu_music)() = menu_apply_music;

namespace {

constexpr const char* kSetupFile = "setup.ini";
constexpr const char* kSection = "GLOBAL";

// The keys of "setup.ini" in file order: an integer or a float each.
struct setup_key {
    // Exactly one of the two pointers is set: a null int_value sends the reader and the writer to
    // float_value without a further check.
    const char* key;
    int32_t* int_value;
    float* float_value;
};

const setup_key k_setup_keys[] = {
    {"DETALLE", &cfg_detail, nullptr},
    {"MUSICA", &cfg_music, nullptr},
    {"SONIDO", &cfg_sound, nullptr},
    {"LOD", &cfg_lod, nullptr},
    {"SOMBRAS", &cfg_shadows, nullptr},
    {"SESTADIO", &cfg_stadium, nullptr},
    {"FIGURANTES", &iFigurantes, nullptr},
    {"MOBILIARION", &cfg_furniture, nullptr},
    {"VOLUMEN", &cfg_sound_volume, nullptr},
    {"VMUSICA", &cfg_music_volume, nullptr},
    {"CONEXION", &cfg_connection, nullptr},
    {"CONTROL", &iControl, nullptr},
    {"CORTINAS", &cfg_curtains, nullptr},
    {"VISIONADO", &cfg_replay_view, nullptr},
    {"SILENCIO", &cfg_silence, nullptr},
    {"SHADLVL", nullptr, &cfg_shadow_level},
    {"LEVEL1", nullptr, &cfg_levels[0]},
    {"LEVEL2", nullptr, &cfg_levels[1]},
    {"LEVEL3", nullptr, &cfg_levels[2]},
    {"PONE0", &cfg_keys_one[0], nullptr},
    {"PONE1", &cfg_keys_one[1], nullptr},
    {"PONE2", &cfg_keys_one[2], nullptr},
    {"PONE3", &cfg_keys_one[3], nullptr},
    {"PONE4", &cfg_keys_one[4], nullptr},
    {"PTWO0", &cfg_keys_two[0], nullptr},
    {"PTWO1", &cfg_keys_two[1], nullptr},
    {"PTWO2", &cfg_keys_two[2], nullptr},
    {"PTWO3", &cfg_keys_two[3], nullptr},
    {"PTWO4", &cfg_keys_two[4], nullptr},
};
static_assert(sizeof k_setup_keys / sizeof k_setup_keys[0] == 29);

void apply_music() {
    if (g_apply_menu_music) g_apply_menu_music();
}

// The data set's own "setup.ini" when the file read is the player's copy:
// the keys that copy lacks take their values from it. Null otherwise.
std::unique_ptr<inifile> data_set_defaults() {
    // Equal paths mean the player has no separate copy, so there is nothing to fill in from; an
    // empty path means one of the two files was not found.
    const std::string mine = plat::resolve_read(kSetupFile), theirs = plat::resolve_read_game(kSetupFile);
    if (mine.empty() || theirs.empty() || mine == theirs) return nullptr;
    std::vector<uint8_t> bytes;
    if (!plat::read_game_file(kSetupFile, bytes)) return nullptr;
    return inifile::parse(bytes.data(), bytes.size(), false);
}

}  // namespace

// Only the value handed to a player is held to the range; the setting itself stays as read. A
// stored 130 plays as 100 and is written back as 130, and the -1 of a missing key plays as 0.
int applied_volume(int32_t volume) { return volume < 0 ? 0 : (volume > 100 ? 100 : volume); }

void Read_Configuracion() {
    debug_log("Read_Configuracion INIT");
    {
        inifile ini(kSetupFile);
        const std::unique_ptr<inifile> defaults = data_set_defaults();
        for (const setup_key& k : k_setup_keys) {
            inifile* from = &ini;
            // The choice is made key by key, so one missing key does not discard the player's
            // other values. A key absent from both files is still read from the player's copy and
            // gets the missing-key value.
            if (defaults && !ini.has(kSection, k.key) && defaults->has(kSection, k.key)) {
                from = defaults.get();
                debug_log("setup.ini: falta %s en la copia del jugador, se toma el valor del juego (%s)", k.key,
                          defaults->get_string(kSection, k.key));
            }
            if (k.int_value)
                *k.int_value = from->get_int(kSection, k.key);
            else
                *k.float_value = from->get_float(kSection, k.key);
        }
    }  // unchanged: nothing is written
    // Both players are optional here: without them the settings are still loaded, just not
    // applied.
    if (g_sound) {
        g_sound->muted = cfg_sound == 0 ? 1 : 0;
        g_sound->set_master_volume(applied_volume(cfg_sound_volume));
    }
    if (g_music) g_music->set_volume(applied_volume(cfg_music_volume));
    debug_log("Read_Configuracion END");
}

void Write_Configuracion() {
    {
        inifile ini(kSetupFile);
        // Brings the mute flag into line with cfg_sound, which apply_sound_switches changes
        // without touching g_sound. Volumes are not passed on here.
        if (g_sound) g_sound->muted = cfg_sound == 0 ? 1 : 0;
        for (const setup_key& k : k_setup_keys) {
            if (k.int_value)
                ini.set_int(kSection, k.key, *k.int_value);
            else
                ini.set_float(kSection, k.key, *k.float_value);
        }
    }  // written back whole, in the user directory
    // The key is only opened, never created: without it nothing is stored.
    if (plat::reg_key_exists(kRegistryKey))
        plat::reg_set_dword(kRegistryKey, "RES", static_cast<uint32_t>(cfg_resolution));
}

void apply_detail_level() {
    // cfg_lod runs against the detail level: 0 goes with the highest setting, 2 with the lowest.
    // The default case takes 0 and also any unexpected value, such as the -1 of a missing key.
    switch (cfg_detail) {
    case 2:
        cfg_lod = 0, cfg_shadows = 1, cfg_stadium = 1, iFigurantes = 1, cfg_furniture = 1;
        break;
    case 1:
        cfg_lod = 1, cfg_shadows = 1, cfg_stadium = 1, iFigurantes = 0, cfg_furniture = 0;
        break;
    default:
        cfg_lod = 2, cfg_shadows = 0, cfg_stadium = 0, iFigurantes = 0, cfg_furniture = 0;
        break;
    }
}

// Music is applied only when cfg_music really flips, so repeated calls do not restart or stop the
// track again.
void apply_sound_switches() {
    // Silence returns before the volumes are looked at and leaves them alone, which lets sound
    // come back later. With a music volume of 40, silence turns cfg_music from 1 to 0; once
    // silence is cleared, the next call finds 40 and sets it to 1 again.
    if (cfg_silence == 1) {
        if (cfg_music == 1) {
            cfg_music = 0;
            apply_music();
        }
        cfg_sound = 0;
        return;
    }
    if (cfg_music_volume == 0 && cfg_music == 1) {
        cfg_music = 0;
        apply_music();
    } else if (cfg_music_volume != 0 && cfg_music == 0) {
        cfg_music = 1;
        apply_music();
    }
    // Effects need no flip test, because this only sets the switch and starts nothing.
    cfg_sound = cfg_sound_volume != 0 ? 1 : 0;
}
