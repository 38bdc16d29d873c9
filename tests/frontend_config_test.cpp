// The configuration store: "setup.ini" read and written key by key, the
// registry value "RES", the detail levels, the derived sound switches and
// the key map helper.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datakit_util.h"
#include "engine/core/debug_log.h"
#include "engine/core/settings.h"
#include "engine/input/input.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "game/game_state.h"
#include "game/config.h"
#include "frontend/menu_link.h"
#include "platform/registry.h"

namespace {

using testutil::ScratchDirs;

// Runs the settings through their whole path: from "setup.ini" into the cfg_ globals, from there
// to the derived switches and detail options, and back to the file. Two tables tie keys to
// globals, so the cases can fill, clear and compare every listed setting in a loop. The fixture
// saves those globals before a case and restores them after it, since the code under test shares
// them with the rest of the program. The key map case stands apart and works on the global key
// arrays.
struct int_setting {
    const char* key;
    int32_t* value;
};
struct float_setting {
    const char* key;
    float* value;
};

// The table holds pointers, not values, so a loop over it reads and writes the live globals. A
// setting added here is at once covered by the fixture's save and restore, the round trip and the
// missing key checks.
const std::vector<int_setting>& int_settings() {
    static const std::vector<int_setting> s = {
        {"DETALLE", &cfg_detail},       {"MUSICA", &cfg_music},          {"SONIDO", &cfg_sound},
        {"LOD", &cfg_lod},              {"SOMBRAS", &cfg_shadows},       {"SESTADIO", &cfg_stadium},
        {"FIGURANTES", &iFigurantes},   {"MOBILIARION", &cfg_furniture}, {"VOLUMEN", &cfg_sound_volume},
        {"VMUSICA", &cfg_music_volume}, {"CONEXION", &cfg_connection},   {"CONTROL", &iControl},
        {"CORTINAS", &cfg_curtains},    {"VISIONADO", &cfg_replay_view}, {"SILENCIO", &cfg_silence},
        {"PONE0", &cfg_keys_one[0]},    {"PONE1", &cfg_keys_one[1]},     {"PONE2", &cfg_keys_one[2]},
        {"PONE3", &cfg_keys_one[3]},    {"PONE4", &cfg_keys_one[4]},     {"PTWO0", &cfg_keys_two[0]},
        {"PTWO1", &cfg_keys_two[1]},    {"PTWO2", &cfg_keys_two[2]},     {"PTWO3", &cfg_keys_two[3]},
        {"PTWO4", &cfg_keys_two[4]},
    };
    return s;
}
const std::vector<float_setting>& float_settings() {
    static const std::vector<float_setting> s = {
        {"SHADLVL", &cfg_shadow_level}, {"LEVEL1", &cfg_levels[0]}, {"LEVEL2", &cfg_levels[1]}, {"LEVEL3", &cfg_levels[2]}};
    return s;
}

// Gives each case scratch directories and puts the listed settings back afterwards. Globals
// outside the two tables are not covered, so a case that changes one has to reset it itself.
class Config : public ::testing::Test {
protected:
    void SetUp() override {
        plat::reg_reload();
        for (const auto& s : int_settings()) kept_ints.push_back(*s.value);
        for (const auto& s : float_settings()) kept_floats.push_back(*s.value);
    }
    // The hook goes back to menu_apply_music because DerivedSoundSwitches replaces it with a
    // lambda and then with null.
    void TearDown() override {
        g_apply_menu_music = menu_apply_music;
        plat::reg_reload();
        // the settings the cases wrote (silence, music off, odd keys) are not the next test's
        for (size_t i = 0; i < int_settings().size(); ++i) *int_settings()[i].value = kept_ints[i];
        for (size_t i = 0; i < float_settings().size(); ++i) *float_settings()[i].value = kept_floats[i];
    }
    // Filled in table order: entry i belongs to entry i of int_settings(), and kept_floats follows
    // float_settings() in the same way.
    std::vector<int32_t> kept_ints;
    std::vector<float> kept_floats;
    bool user_has_setup() const { return std::filesystem::exists(dirs.user() + "/setup.ini"); }
    ScratchDirs dirs;
};

TEST_F(Config, RoundTripKeepsEveryKeyAndForeignText) {
    // A foreign section and a foreign key inside [GLOBAL] surround one key of the game's own, so
    // the write has to replace DETALLE without dropping its neighbours.
    const std::string game_default =
        "[OTRA]\r\nCOSA=1\r\n[GLOBAL]\r\nDETALLE=0\r\nAJENA=si\r\n";
    dirs.put("setup.ini", game_default);
    // Every setting gets a different number, 101, 108, 115 and so on up to 269 for the 25th, so
    // two keys swapped between write and read cannot go unnoticed.
    for (size_t i = 0; i < int_settings().size(); ++i) *int_settings()[i].value = static_cast<int32_t>(101 + i * 7);
    for (size_t i = 0; i < float_settings().size(); ++i) *float_settings()[i].value = 1234.5f + static_cast<float>(i);
    Write_Configuracion();

    ASSERT_TRUE(user_has_setup()) << "the write lands in the user directory";
    EXPECT_EQ(testutil::read_host(dirs.game() + "/setup.ini"), std::vector<uint8_t>(game_default.begin(), game_default.end()))
        << "the installed default stays as it was";
    const auto bytes = testutil::read_host(dirs.user() + "/setup.ini");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[OTRA]\r\nCOSA=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AJENA=si\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SHADLVL=1234.500000\r\n"), std::string::npos) << "six decimals: " << text;
    EXPECT_NE(text.find("LEVEL3=1237.500000\r\n"), std::string::npos) << text;

    // Cleared first, so the values compared below can only have come from the file.
    for (const auto& s : int_settings()) *s.value = 0;
    for (const auto& s : float_settings()) *s.value = 0.0f;
    Read_Configuracion();
    for (size_t i = 0; i < int_settings().size(); ++i)
        EXPECT_EQ(*int_settings()[i].value, static_cast<int32_t>(101 + i * 7)) << int_settings()[i].key;
    for (size_t i = 0; i < float_settings().size(); ++i)
        EXPECT_FLOAT_EQ(*float_settings()[i].value, 1234.5f + static_cast<float>(i)) << float_settings()[i].key;
}

// A key found in no file reads as -1, for whole numbers and floats alike. The reader fills in no
// default of its own, so code that uses a setting must cope with -1.
TEST_F(Config, MissingKeysReadMinusOne) {
    struct Case {
        const char* name;
        const char* file;  // null: no file anywhere
        int detail, music, control;
    };
    const Case cases[] = {
        {"three keys", "[GLOBAL]\r\nDETALLE=1\r\nMUSICA=0\r\nCONTROL=1\r\n", 1, 0, 1},
        {"no file", nullptr, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair of directories for each case, so the second one does not find the file the
        // first one put down.
        ScratchDirs local;
        if (c.file) local.put("setup.ini", c.file);
        // 42 is neither -1 nor a value in the cases, so a setting the read skipped would show.
        for (const auto& s : int_settings()) *s.value = 42;
        for (const auto& s : float_settings()) *s.value = 42.0f;
        Read_Configuracion();
        EXPECT_EQ(cfg_detail, c.detail);
        EXPECT_EQ(cfg_music, c.music);
        EXPECT_EQ(iControl, c.control);
        for (const auto& s : int_settings()) {
            const std::string k = s.key;
            if (k == "DETALLE" || k == "MUSICA" || k == "CONTROL") continue;
            EXPECT_EQ(*s.value, -1) << k << ": no other default";
        }
        for (const auto& s : float_settings()) EXPECT_EQ(*s.value, -1.0f) << s.key;
        EXPECT_FALSE(std::filesystem::exists(local.user() + "/setup.ini")) << "reading writes nothing";
    }
}

// The player's copy of "setup.ini" holds a few keys only: those it has are
// read from it, every other key from the data set's copy, and the log says
// which. Line ends of either kind.
TEST_F(Config, APartialUserFileKeepsTheDataSetsDefaults) {
    // The data set's real "setup.ini" serves as the fallback here, so the numbers expected below
    // (205, 203, 32, 75, 2500) are tied to its contents and change with it.
    const std::vector<uint8_t> shipped = testutil::read_host(std::string(VELMORA_DATA_DIR) + "/setup.ini");
    ASSERT_FALSE(shipped.empty());
    dirs.put("setup.ini", shipped);
    const struct {
        const char* what;
        const char* user_file;
        int control, key_one0, key_two0, music_volume;
    } cases[] = {
        {"one key, CR LF", "[GLOBAL]\r\nCONTROL=1\r\n", 1, 205, 32, 75},
        {"one key, LF", "[GLOBAL]\nCONTROL=1\n", 1, 205, 32, 75},
        {"two keys, one a key map", "[GLOBAL]\r\nCONTROL=1\r\nPONE0=30\r\n", 1, 30, 32, 75},
        {"a key outside any section counts for nothing", "CONTROL=1\r\n", 0, 205, 32, 75},
        {"the volume as written", "[GLOBAL]\r\nVMUSICA=1000\r\n", 0, 205, 32, 1000},
    };
    // The cases also check the messages in "debug.txt", which needs the log switched on.
    g_log_on = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dirs.user() + "/setup.ini", std::ios::binary) << c.user_file;
        // The user file was written directly through a stream, behind the platform layer's back,
        // so its file index is dropped before the read.
        plat::invalidate_file_index();
        debug_log_restart();
        for (const auto& s : int_settings()) *s.value = 42;
        for (const auto& s : float_settings()) *s.value = 42.0f;
        Read_Configuracion();
        EXPECT_EQ(iControl, c.control);
        EXPECT_EQ(cfg_keys_one[0], c.key_one0);
        EXPECT_EQ(cfg_keys_one[1], 203);
        EXPECT_EQ(cfg_keys_two[0], c.key_two0);
        EXPECT_EQ(cfg_music_volume, c.music_volume);
        EXPECT_EQ(cfg_sound_volume, 75);
        EXPECT_EQ(cfg_music, 1);
        EXPECT_FLOAT_EQ(cfg_shadow_level, 2500.0f);
        // -1 would mean that a key was found in neither copy.
        for (const auto& s : int_settings()) EXPECT_NE(*s.value, -1) << s.key << " is dead";
        std::ifstream in(dirs.user() + "/debug.txt", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        // None of the user files has PTWO4, so its fallback to 17 must be logged in every case.
        EXPECT_NE(log.find("falta PTWO4 en la copia del jugador, se toma el valor del juego (17)"), std::string::npos)
            << log;
        // CONTROL is 0 just in the two cases whose user file has no CONTROL under [GLOBAL]; the
        // fallback is logged there and must not be logged when the player's own value was used.
        EXPECT_EQ(log.find("falta CONTROL ") != std::string::npos, c.control == 0) << log;
        EXPECT_EQ(log.find("no encontrada"), std::string::npos) << "no key reads as missing: " << log;
    }
    g_log_on = 0;
}

// The limit of 0 to 100 belongs to applying a volume, not to reading it: a stored 250 is applied
// as 100, while the setting itself keeps the number from the file, as the VMUSICA=1000 case above
// shows.
TEST_F(Config, VolumesAreHeldInRangeWhenApplied) {
    for (auto [in, out] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {75, 75}, {100, 100}, {250, 100}})
        EXPECT_EQ(applied_volume(in), out) << in;
    // With no file the volumes read -1: applying them to the players is safe
    // and the globals keep what was read.
    g_sound = new sound();
    Read_Configuracion();
    EXPECT_EQ(cfg_sound_volume, -1);
    EXPECT_EQ(cfg_music_volume, -1);
    EXPECT_EQ(g_sound->muted, 0) << "SONIDO -1 is not 0";
    delete g_sound;
    g_sound = nullptr;
    // The read had a sound player but no music player to work with, and it must manage without
    // creating one.
    EXPECT_EQ(g_music, nullptr);
}

// The same write is made twice, before and after the registry key exists, so the key's presence is
// the one thing that decides whether "RES" is stored.
TEST_F(Config, ResolutionIsStoredOnlyUnderAnExistingKey) {
    cfg_resolution = 3;
    Write_Configuracion();
    EXPECT_FALSE(plat::reg_key_exists(kRegistryKey)) << "the key is never created";
    ASSERT_TRUE(plat::reg_create_key(kRegistryKey));
    Write_Configuracion();
    EXPECT_EQ(plat::reg_get_dword(kRegistryKey, "RES"), std::optional<uint32_t>(3));
    // cfg_resolution is not in int_settings(), so TearDown does not restore it and the case resets
    // it by hand.
    cfg_resolution = -1;
}

// Level 2 switches everything on with lod 0; level 1 uses lod 1 and drops the extras and the
// furniture; level 0 uses lod 2 with the rest off. Values outside the levels, such as the -1 of a
// missing key or 7, behave like level 0.
TEST_F(Config, DetailLevels) {
    struct Case {
        int detail, lod, shadows, stadium, extras, furniture;
    };
    const Case cases[] = {{2, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 0}, {0, 2, 0, 0, 0, 0}, {-1, 2, 0, 0, 0, 0}, {7, 2, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        cfg_detail = c.detail;
        // 9 is no valid result, so an option that apply_detail_level left alone fails its check.
        cfg_lod = cfg_shadows = cfg_stadium = iFigurantes = cfg_furniture = 9;
        apply_detail_level();
        EXPECT_EQ(cfg_lod, c.lod) << c.detail;
        EXPECT_EQ(cfg_shadows, c.shadows) << c.detail;
        EXPECT_EQ(cfg_stadium, c.stadium) << c.detail;
        EXPECT_EQ(iFigurantes, c.extras) << c.detail;
        EXPECT_EQ(cfg_furniture, c.furniture) << c.detail;
    }
}

// These two live outside the test because the lambda installed as the hook captures nothing and
// needs somewhere to leave its results.
int g_music_applied = 0;
int32_t g_music_seen = -2;

// Music is on when silence is off and the music volume is above 0; effects follow the same rule
// with their own volume. The hook runs only when cfg_music really changes: with silence 0, music
// volume 50 and music 0, the switch goes to 1 and the hook runs once, while a switch already at 1
// causes no call.
TEST_F(Config, DerivedSoundSwitches) {
    struct Case {
        int silence, music_volume, sound_volume, music;
        int want_music, want_sound, want_applied;
    };
    const Case cases[] = {
        {1, 50, 50, 1, 0, 0, 1},  // silence stops the music and the effects
        {1, 50, 50, 0, 0, 0, 0},
        {0, 0, 50, 1, 0, 1, 1},   // music volume 0 stops the music
        {0, 50, 0, 0, 1, 0, 1},   // a volume starts it again; effects off at 0
        {0, 50, 50, 1, 1, 1, 0},  // nothing to change
        {0, 0, 0, 0, 0, 0, 0},
    };
    g_apply_menu_music = [] {
        ++g_music_applied;
        // Keeps the switch as it stood during the call, which shows whether cfg_music was updated
        // before the hook ran; a hook called too early would see the old value.
        g_music_seen = cfg_music;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silence << " " << c.music_volume << " " << c.sound_volume << " " << c.music);
        cfg_silence = c.silence, cfg_music_volume = c.music_volume, cfg_sound_volume = c.sound_volume, cfg_music = c.music;
        // 7 is neither on nor off, so the effects switch has to be written in every case, even
        // when nothing about the music changes.
        cfg_sound = 7;
        g_music_applied = 0;
        g_music_seen = -2;
        apply_sound_switches();
        EXPECT_EQ(cfg_music, c.want_music);
        EXPECT_EQ(cfg_sound, c.want_sound);
        EXPECT_EQ(g_music_applied, c.want_applied);
        if (c.want_applied) {
            EXPECT_EQ(g_music_seen, c.want_music) << "applied after the switch changed";
        }
    }
    // Without a menu window nothing is applied, and nothing breaks.
    g_apply_menu_music = nullptr;
    // Silence with the music on is a change that would call the hook, so this really reaches the
    // null pointer.
    cfg_silence = 1, cfg_music = 1;
    apply_sound_switches();
    EXPECT_EQ(cfg_music, 0);
}

// Key codes come from "setup.ini" and may be -1 or any other number, so a code has to be checked
// before it indexes the 256 keys. Only 1 to 255 count; code 0 is no key even though the array has
// an entry for it.
TEST(KeyMap, CodesOutsideTheKeysAreNeverPressed) {
    // Every key is down now and was up in the previous frame, so a false answer below can come
    // only from the check of the code, not from the key's state.
    for (int i = 0; i < 256; ++i) g_keys[i] = 0x80, g_keys_prev[i] = 0;
    struct Case {
        int32_t code;
        bool key;
    };
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{255, true}, Case{256, false},
                          Case{-200, false}}) {
        EXPECT_EQ(key_map_held(c.code), c.key) << c.code;
        EXPECT_EQ(key_map_pressed(c.code), c.key) << c.code;
    }
    // Held looks at the current frame alone, while pressed also needs the key to have been up in
    // the previous one.
    g_keys_prev[1] = 0x80;
    EXPECT_TRUE(key_map_held(1));
    EXPECT_FALSE(key_map_pressed(1)) << "held since the previous frame";
    // There is no fixture here to restore the key arrays, and keys left down would reach the tests
    // that follow.
    for (int i = 0; i < 256; ++i) g_keys[i] = 0, g_keys_prev[i] = 0;
}

}  // namespace
