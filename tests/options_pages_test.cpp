// The options panel, the configuration page and the key page on the
// headless engine: arrow clicks checked in the globals and in the player's
// "setup.ini" after the page's End, and the key page on the virtual clock.
#include <algorithm>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "engine/core/pump.h"
#include "engine/core/settings.h"
#include "engine/sound/sound.h"
#include "freeplay_fixture.h"
#include "frontend/keys_page.h"
#include "frontend/options.h"
#include "frontend/save_page.h"
#include "game/config.h"
#include "game/game_state.h"

namespace {

using namespace test;

// Counts the calls of g_apply_menu_music while record_music stands in for it, so a test can see
// that a click asked for the music to be set without any being played.
int g_music_calls = 0;
void record_music() { ++g_music_calls; }

int ret_screen() { return 0; }  // a stub return screen

// The pages write to globals that outlive a test, so the fixture keeps copies and puts them back.
// Tests that need another starting state, such as slot buttons or a loaded game, change the
// globals after SetUp and before they open the page.
class OptionsPages : public FreePlayFixture {
protected:
    void SetUp() override {
        FreePlayFixture::SetUp();
        // The pages change the display modes and settings the later tests read.
        std::copy(std::begin(g_modes), std::end(g_modes), std::begin(saved_modes));
        // The count belongs to the mode table copied above, so the two are saved and restored
        // together.
        saved_nmodes = nmodes;
        saved_resolution = cfg_resolution;
        saved_participants = participants;
        saved_music_hook = g_apply_menu_music;
        g_apply_menu_music = record_music;
        g_music_calls = 0;
        options_slot_buttons = 0;
        bCargado = 0;
        options_return_screen = Init_FreePlay;
    }
    void TearDown() override {
        // Our own state goes back first and the base fixture is taken down last, the reverse of
        // SetUp.
        g_apply_menu_music = saved_music_hook;
        std::copy(std::begin(saved_modes), std::end(saved_modes), std::begin(g_modes));
        nmodes = saved_nmodes;
        cfg_resolution = saved_resolution;
        participants = saved_participants;
        FreePlayFixture::TearDown();
    }
    // Must be at least as long as g_modes: std::copy takes the whole table and does not check the
    // room here.
    display_mode_entry saved_modes[32] = {};
    int32_t saved_nmodes = 0, saved_resolution = 0, saved_participants = 0;
    // The player's "setup.ini" with some keys changed (KEY=value lines).
    void setup_with(const std::string& extra) {
        std::string s = slurp(user_dir + "/setup.ini");
        // The value stops before a carriage return or line feed, so line endings do not become
        // part of it.
        std::regex line("([A-Z0-9]+)=([^\r\n]*)");
        for (std::sregex_iterator it(extra.begin(), extra.end(), line), end; it != end; ++it) {
            const std::string key = (*it)[1];
            // The key has to stand at the start of a line, or MUSICA would also match inside
            // VMUSICA.
            const std::regex old("(^|\n)" + key + "=[^\r\n]*");
            // The line start is part of the match, so $1 puts it back. A key the file lacks is
            // appended as a new line.
            if (std::regex_search(s, old))
                s = std::regex_replace(s, old, "$1" + key + "=" + std::string((*it)[2]));
            else
                s += key + "=" + std::string((*it)[2]) + "\r\n";
        }
        put_user_file("setup.ini", s);
    }
    std::string setup_value(const std::string& key) const {
        // Kept in a named string because the match results point into it.
        const std::string s = slurp(user_dir + "/setup.ini");
        std::smatch m;
        if (!std::regex_search(s, m, std::regex("(^|\n)" + key + "=([^\r\n]*)"))) return "<none>";
        return m[2];
    }
    void open_page(screen_init_fn init, screen_init_fn loop) {
        // Opens the menu before the screen. Tests that open several pages in a row call
        // end_running_screen and GEndMenu between them to undo this.
        GOpenMenu();
        open(init);
        ASSERT_EQ(g_screen_loop, loop);
        ASSERT_TRUE(settle());
    }
    static void click_button(const button* b) { click_widget(b); }
    void (*saved_music_hook)() = nullptr;
};

// One row of the table: keys put in the file before the page opens, arrows to click, then what the
// globals, the file and a text on the page must hold.
struct arrow_case {
    const char* name;
    bool config;            // the configuration page, else the options panel
    const char* setup;      // keys of "setup.ini" before the page opens
    std::vector<std::pair<int, bool>> clicks;  // row, right arrow
    // Runs while the page is still open, so it sees the effect of the clicks alone; the file is
    // compared only after the page has ended.
    std::function<void()> check_globals;
    std::vector<std::pair<const char*, const char*>> file;  // key, value after the End
    // Used only when text is given; otherwise no text is compared.
    int text_row = -1;
    const char* text = nullptr;
};

TEST_F(OptionsPages, ArrowsChangeTheSettingsAndTheEndWritesThem) {
    const arrow_case cases[] = {
        {"detail 2 -> 1 -> 0 -> 1 with the switches", true, "DETALLE=2", {{1, false}, {1, false}, {1, true}},
         [] {
             EXPECT_EQ(cfg_detail, 1);
             // The level of detail counts the other way from the detail setting: detail 1 gives 1
             // here and detail 0 gives 2, the coarsest.
             EXPECT_EQ(cfg_lod, 1);
             EXPECT_EQ(cfg_shadows, 1);
             EXPECT_EQ(cfg_stadium, 1);
             EXPECT_EQ(iFigurantes, 0);
             EXPECT_EQ(cfg_furniture, 0);
         },
         {{"DETALLE", "1"}, {"LOD", "1"}, {"SOMBRAS", "1"}, {"SESTADIO", "1"}, {"FIGURANTES", "0"}, {"MOBILIARION", "0"}},
         1, "MEDIO"},
        {"detail held at 0", true, "DETALLE=0", {{1, false}}, [] { EXPECT_EQ(cfg_detail, 0); }, {{"DETALLE", "0"}}, 1,
         "BAJO"},
        {"level of detail: left lowers the quality", true, "LOD=0", {{5, false}, {5, false}, {5, false}},
         [] { EXPECT_EQ(cfg_lod, 2); }, {{"LOD", "2"}}, 5, "BAJO"},
        {"level of detail: right raises it", true, "LOD=2", {{5, true}}, [] { EXPECT_EQ(cfg_lod, 1); }, {{"LOD", "1"}},
         5, "MEDIO"},
        {"music volume by 10 within 100", true, "VMUSICA=95", {{3, true}}, [] { EXPECT_EQ(cfg_music_volume, 100); },
         {{"VMUSICA", "100"}}},
        {"effect volume by 10 within 0", true, "VOLUMEN=10", {{4, false}, {4, false}},
         [] {
             // The first click goes from 10 to 0 and the second is held there. Reaching 0 also
             // turns the effects off, though the file had SONIDO=1.
             EXPECT_EQ(cfg_sound_volume, 0);
             EXPECT_EQ(cfg_sound, 0);
         },
         {{"VOLUMEN", "0"}}},
        {"silence on the configuration page mutes", true, "SILENCIO=0", {{2, false}},
         [] {
             EXPECT_EQ(cfg_silence, 1);
             // Stops this lambda before the next line would use a null pointer; the case loop
             // itself goes on.
             ASSERT_NE(g_sound, nullptr);
             EXPECT_EQ(g_sound->muted, 1);
         },
         {{"SILENCIO", "1"}}, 2, "SILENCIO"},
        {"switches: shadows, layer, figures, furniture", true,
         "SOMBRAS=1\nSESTADIO=0\nFIGURANTES=1\nMOBILIARION=0", {{6, false}, {7, true}, {8, false}, {9, true}},
         [] {
             // Each of the four switches starts at the opposite of the value expected here, so a
             // click that did nothing would fail.
             EXPECT_EQ(cfg_shadows, 0);
             EXPECT_EQ(cfg_stadium, 1);
             EXPECT_EQ(iFigurantes, 0);
             EXPECT_EQ(cfg_furniture, 1);
         },
         {{"SOMBRAS", "0"}, {"SESTADIO", "1"}, {"FIGURANTES", "0"}, {"MOBILIARION", "1"}}, 9, "S\xCD"},
        {"options: participants held at 4, not in the file", false, "", {{5, false}, {5, false}, {5, false}, {5, false}, {5, false}},
         [] { EXPECT_EQ(participants, 4); }, {{"PARTICIPANTES", "<none>"}}, 5, "4"},
        {"options: participants held at 8", false, "", {{5, true}, {5, true}}, [] { EXPECT_EQ(participants, 8); }, {}, 5,
         "8"},
        {"options: curtains off", false, "CORTINAS=1", {{3, false}}, [] { EXPECT_EQ(cfg_curtains, 0); },
         {{"CORTINAS", "0"}}, 3, "NO"},
        {"options: silence leaves the muted flag", false, "SILENCIO=0", {{0, false}},
         [] {
             EXPECT_EQ(cfg_silence, 1);
             EXPECT_EQ(g_sound->muted, 0);
         },
         {{"SILENCIO", "1"}}, 0, "SILENCIO"},
        {"options: detail down with its switches", false, "DETALLE=1", {{4, false}},
         [] {
             EXPECT_EQ(cfg_detail, 0);
             EXPECT_EQ(cfg_lod, 2);
             EXPECT_EQ(cfg_shadows, 0);
         },
         {{"DETALLE", "0"}, {"LOD", "2"}}, 4, "BAJO"},
    };
    for (const arrow_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of participants is not kept in the file, so it is set in memory. From 7,
        // three left clicks reach 4 and two more are held; one right click reaches 8 and the next
        // is held.
        participants = 7;
        setup_with(std::string(c.setup) + "\nSONIDO=1\nVOLUMEN=50\nVMUSICA=50\n" + (c.config ? "" : ""));
        // setup_with applies its lines in order, so the common VOLUMEN=50 has just replaced a
        // case's own VOLUMEN=10. Writing the case's keys once more puts its value back; the next
        // line does the same for the music.
        if (std::string(c.setup).find("VOLUMEN=") != std::string::npos) setup_with(c.setup);
        if (std::string(c.setup).find("VMUSICA=") != std::string::npos) setup_with(c.setup);
        if (g_sound) g_sound->muted = 0;
        open_page(c.config ? Init_Configuracion : Init_MConfiguracion,
                  c.config ? Loop_Configuracion : Loop_MConfiguracion);
        for (auto [row, right] : c.clicks) {
            if (c.config)
                click_button(right ? configuration_widgets().right[row] : configuration_widgets().left[row]);
            else
                click_button(right ? options_widgets().right[row] : options_widgets().left[row]);
        }
        // Compared before Esc, while the page still holds its texts.
        if (c.text) EXPECT_STREQ(c.config ? configuration_text(c.text_row) : options_text(c.text_row), c.text);
        if (!c.config) g_sound->muted = 0;
        c.check_globals();
        // Leaving the page is what writes the file, so the values are read after these steps. The
        // configuration page goes back to the main menu, the options panel to the screen set in
        // SetUp.
        key(KEY_ESC);
        step(2);
        EXPECT_EQ(g_screen_loop, c.config ? Loop_MainMenu : Loop_FreePlay);
        for (auto [k, v] : c.file) EXPECT_EQ(setup_value(k), v) << k;
        // Closes the screen that followed as well as the menu, so the next case can open its page
        // afresh.
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(OptionsPages, MusicVolumeZeroStopsTheMenuMusicAndTenPlaysIt) {
    setup_with("VMUSICA=10\nSILENCIO=0\nMUSICA=1");
    open_page(Init_MConfiguracion, Loop_MConfiguracion);
    // Cleared after the page is open, so that calls made while opening it are not counted.
    g_music_calls = 0;
    click_button(options_widgets().left[1]);
    // One step of 10 brings the volume from 10 to 0, which also turns the music off; the hook is
    // called once for the click.
    EXPECT_EQ(cfg_music_volume, 0);
    EXPECT_EQ(cfg_music, 0);
    EXPECT_EQ(g_music_calls, 1);
    click_button(options_widgets().right[1]);
    EXPECT_EQ(cfg_music_volume, 10);
    // Going from 0 to 10 turns the music on again without touching its own switch.
    EXPECT_EQ(cfg_music, 1);
    EXPECT_EQ(g_music_calls, 2);
}

TEST_F(OptionsPages, DisplayModeIsClampedAndShownForAnUnsetIndex) {
    const int32_t saved_n = nmodes, saved_r = cfg_resolution;
    // Three made-up modes, so the result does not depend on the display of the machine.
    nmodes = 3;
    g_modes[0] = {640, 480};
    g_modes[1] = {800, 600};
    g_modes[2] = {1024, 768};
    cfg_resolution = -1;
    open_page(Init_Configuracion, Loop_Configuracion);
    EXPECT_STREQ(configuration_text(0), "640x480") << "the mode an unset index gives";
    // From the unset index -1 a left click gives 0, the lower limit.
    click_button(configuration_widgets().left[0]);
    EXPECT_EQ(cfg_resolution, 0);
    // Four clicks for two steps: 0 goes to 1 and 2, and the last two are held at the last mode.
    for (int i = 0; i < 4; ++i) click_button(configuration_widgets().right[0]);
    EXPECT_EQ(cfg_resolution, 2);
    EXPECT_STREQ(configuration_text(0), "1024x768");
    // Protocol and control with their pictures.
    click_button(configuration_widgets().protocol_right);
    click_button(configuration_widgets().control_left);
    EXPECT_EQ(cfg_connection, 1);
    EXPECT_EQ(iControl, 0);
    // Of each pair of pictures one is selected and the other normal; protocol 1 goes with tcp and
    // control 0 with the mouse.
    EXPECT_EQ(configuration_widgets().tcp->get_state(), ST_SELECTED);
    EXPECT_EQ(configuration_widgets().ipx->get_state(), ST_NORMAL);
    EXPECT_EQ(configuration_widgets().mouse->get_state(), ST_SELECTED);
    EXPECT_EQ(configuration_widgets().keyboard->get_state(), ST_NORMAL);
    // The exit icon ends the page and so writes the file, just as Esc does in the arrow cases.
    click_button(configuration_widgets().exit);
    step(2);
    EXPECT_EQ(setup_value("CONEXION"), "1");
    EXPECT_EQ(setup_value("CONTROL"), "0");
    nmodes = saved_n;
    cfg_resolution = saved_r;
}

TEST_F(OptionsPages, SlotButtonsFollowTheCallingPage) {
    // Bit 1 stands for the load button and bit 2 for the save button, so 0 to 3 covers each
    // combination.
    for (int bits = 0; bits < 4; ++bits) {
        SCOPED_TRACE(bits);
        // Set before the page opens, as that is when the buttons are made. One that is not wanted
        // is a null pointer and must not be clicked.
        options_slot_buttons = bits;
        open_page(Init_MConfiguracion, Loop_MConfiguracion);
        EXPECT_EQ(options_widgets().load != nullptr, (bits & 1) != 0);
        EXPECT_EQ(options_widgets().save != nullptr, (bits & 2) != 0);
        if (bits == 3) {
            click_button(options_widgets().save);
            step(2);
            EXPECT_EQ(g_screen_loop, Loop_Grabar);
            // Value 0 is what the save button leaves in load_mode for the page it opens.
            EXPECT_EQ(load_mode, 0);
        }
        end_running_screen();
        GEndMenu();
    }
}

TEST_F(OptionsPages, ALoadedGameGoesBackOnTheFirstFrameAndOtherKeysSurvive) {
    // A section and key the page does not know, to see that writing the settings keeps them.
    put_user_file("setup.ini", slurp(user_dir + "/setup.ini") + "[OTRA]\r\nCLAVE=7\r\n");
    options_return_screen = ret_screen;
    bCargado = 1;
    GOpenMenu();
    // open_page will not do here: it expects the page's loop to be running and lets it settle,
    // while this page has to leave at once.
    open(Init_MConfiguracion, 1);
    EXPECT_EQ(g_screen_init, ret_screen);
    // Ends the page, which writes the file, so the file is read only after this.
    end_running_screen();
    bCargado = 0;
    const std::string s = slurp(user_dir + "/setup.ini");
    EXPECT_NE(s.find("CLAVE=7"), std::string::npos);
    EXPECT_NE(s.find("PONE0="), std::string::npos) << "the End wrote the file";
}

TEST_F(OptionsPages, ExitIconGoesToTheReturnScreen) {
    options_return_screen = Init_FreePlay;
    open_page(Init_MConfiguracion, Loop_MConfiguracion);
    click_button(options_widgets().exit);
    ASSERT_TRUE(settle());
    EXPECT_EQ(g_screen_loop, Loop_FreePlay);
}

// ---- the key page ------------------------------------------------------------------------

class KeysPage : public OptionsPages {};

TEST_F(KeysPage, HeldKeysAreTakenEvery500msLowestFirstEscIncluded) {
    open_page(Init_Redefine, Loop_Redefine);
    // Cleared so that a 30 found later must come from the held key and not from the settings read
    // before.
    for (int32_t& k : cfg_keys_one) k = 0;
    // A held 1.2 s: indices 0, 1 and 2.
    plat::input_on_key(30, true);
    uint32_t held = 0;
    std::vector<uint32_t> taken_at;
    int index = keys_page_state().index;
    // With one key at once and one each 500 ms, 1200 ms gives three, at about 0, 500 and 1000; a
    // fourth would need 1500.
    while (held < 1200) {
        step();
        // Time is added up from the frame delta, so it follows the virtual clock and not the speed
        // of the machine.
        held += g_frame_delta;
        // The index moves on when a key has been stored, which makes it the sign to note the time.
        if (keys_page_state().index != index) {
            taken_at.push_back(held);
            index = keys_page_state().index;
        }
    }
    plat::input_on_key(30, false);
    step();
    ASSERT_EQ(taken_at.size(), 3u);
    EXPECT_LE(taken_at[0], 40u) << "the first key at once";
    EXPECT_GE(taken_at[1] - taken_at[0], 500u);
    EXPECT_GE(taken_at[2] - taken_at[1], 500u);
    EXPECT_EQ(cfg_keys_one[0], 30);
    EXPECT_EQ(cfg_keys_one[1], 30);
    EXPECT_EQ(cfg_keys_one[2], 30);
    // Two held: the lower code. Then Esc, stored as 1.
    for (int f = 0; f < 40; ++f) step();
    // 45 goes down before 44, so storing 44 shows that the lower code is taken and not the first
    // one pressed.
    plat::input_on_key(45, true);
    plat::input_on_key(44, true);
    step();
    plat::input_on_key(45, false);
    plat::input_on_key(44, false);
    EXPECT_EQ(cfg_keys_one[3], 44);
    // Forty frames let the 500 ms since the last key run out, so that the next press is taken.
    for (int f = 0; f < 40; ++f) step();
    plat::input_on_key(KEY_ESC, true);
    step();
    plat::input_on_key(KEY_ESC, false);
    // The fifth key completes player one, so the page now asks player two, starting again with the
    // key for right.
    EXPECT_EQ(cfg_keys_one[4], 1);
    EXPECT_EQ(g_screen_loop, Loop_Redefine) << "Esc is a key here";
    EXPECT_STREQ(keys_page_state().heading1, "       JUGADOR DOS TECLADO");
    EXPECT_STREQ(keys_page_state().heading2, " ");
    EXPECT_STREQ(keys_page_state().prompt, "    PULSA TECLA PARA DERECHA");
    // Player two gets 44 to 48, five different codes, so a key stored in the wrong place would
    // show. Each is held for one frame, too short to be taken twice.
    for (int k = 0; k < 5; ++k) {
        for (int f = 0; f < 40; ++f) step();
        plat::input_on_key(static_cast<uint8_t>(44 + k), true);
        step();
        plat::input_on_key(static_cast<uint8_t>(44 + k), false);
    }
    // Set once the tenth key is stored; the page then goes back to the options panel by itself.
    EXPECT_EQ(keys_page_state().done, 1);
    step(3);
    EXPECT_EQ(g_screen_loop, Loop_MConfiguracion);
    // What player one was given above: three from the held key, then the lower of two, then Esc as
    // 1. Reading them from the file shows that the page saved both players.
    const char* one[5] = {"30", "30", "30", "44", "1"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(setup_value("PONE" + std::to_string(k)), one[k]);
        EXPECT_EQ(setup_value("PTWO" + std::to_string(k)), std::to_string(44 + k));
    }
}

}  // namespace
