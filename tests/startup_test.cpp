// The game's start-up in a headless engine on the data set built with the
// program: display defaults, the level-of-detail override, the blend table
// by display depth, the first screen and the shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "datakit_util.h"
#include "engine/core/settings.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine_fixture.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "game/athlete_db.h"
#include "game/config.h"
#include "frontend/main_menu.h"
#include "engine/draw2d/font_tables.h"
#include "engine/menu/menu.h"
#include "frontend/menu_link.h"
#include "frontend/intro.h"
#include "frontend/startup.h"
#include "frontend_fixture.h"
#include "platform/files.h"

namespace {

// Runs the start-up inside the test process. A test calls boot() with a pixel format, may then add
// files to the user directory, and calls InitSys() itself, because the settings are read there.
class StartUp : public test::HeadlessPlatform {
protected:
    void SetUp() override {}  // each test starts at the depth it wants
    void TearDown() override {
        // EndSys() comes while the display object and platform still exist. The globals are
        // checked here, so every test in this fixture also tests the shutdown, even those that
        // never call InitSys().
        EndSys();
        EXPECT_EQ(data_pack, nullptr);
        EXPECT_EQ(sounds_pack, nullptr);
        EXPECT_EQ(language_pack, nullptr);
        EXPECT_EQ(language_ini, nullptr);
        EXPECT_EQ(athletes_men, nullptr);
        EXPECT_EQ(country_count, 0);
        delete sys;
        sys = nullptr;
        stop();
    }
    // The platform comes first, then the directories, the window and the display object, each
    // needing the one before. Only the game directory is pointed at the data set; the user
    // directory stays that of the test.
    void boot(plat::PixelFormat format) {
        start(format);
        plat::Directories d = plat::directories();
        d.game = VELMORA_DATA_DIR;
        plat::set_directories(d);
        g_log_on = 1;
        debug_log_restart();
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        sys = new class sys(640, 480);
        ASSERT_TRUE(sys->ok());
    }
    std::string log() const {
        std::ifstream in(user_dir + "/debug.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put_user_file(const char* name, const std::string& text) {
        std::ofstream(user_dir + "/" + name, std::ios::binary) << text;
        plat::invalidate_file_index();
    }
};

TEST_F(StartUp, DefaultsOverridesAndBlendTable565) {
    boot(plat::PixelFormat::RGB565);
    // The level of detail and shadows differ from what the first read must yield, so it shows
    // below which file won. The volume has no such override and must come through at once.
    put_user_file("setup.ini", "[GLOBAL]\r\nLOD=2\r\nSOMBRAS=0\r\nVOLUMEN=75\r\n");
    ASSERT_EQ(InitSys(), 1);
    EXPECT_EQ(sys->frame_time, 16);
    EXPECT_EQ(sys->fps, 60.0f);
    EXPECT_EQ(sys->clearing_enabled, 0);
    EXPECT_EQ(sys->clear_color, plat::rgb_to_pixel(0xC0C0C0, sys->pixel_format())) << "the fog's colour";
    EXPECT_EQ(small_scoreboard_on, 1);
    ASSERT_NE(g_input, nullptr);
    EXPECT_EQ(g_input->device_mask, 3);
    EXPECT_EQ(g_screen_init, init_animacion);
    EXPECT_EQ(cfg_lod, 0) << "lod.ini holds until the next read";
    EXPECT_EQ(cfg_shadows, 1);
    EXPECT_EQ(cfg_sound_volume, 75);
    EXPECT_EQ(cfg_music_volume, 75) << "the player's file has no VMUSICA: the data set's value";
    EXPECT_EQ(country_count, 10);
    EXPECT_NE(athletes_men_heavy, nullptr) << "built from the ini files";
    EXPECT_GT(world_records_men[0], 0.0f);
    EXPECT_NE(language_ini->get_string("LONGJUMP", "TITULO"), nullptr);
    // The table is indexed by level, then by pixel. Level 15 gives the pixel back unchanged and
    // level 0 gives black.
    for (uint32_t p : {0u, 1u, 0x1234u, 0xF800u, 0xFFFFu}) EXPECT_EQ(blend_table[15][p], p);
    EXPECT_EQ(blend_table[0][0xFFFF], 0);
    // Level 5 of 15 is a third: red 31 * 5 / 15 = 10.3 becomes 10. Green has 6 bits here, so 63 *
    // 5 / 15 = 21.
    EXPECT_EQ(blend_table[5][0xF800], 10u << 11) << "red at a third";
    EXPECT_EQ(blend_table[5][0x07E0], 21u << 5) << "green at a third";
    // A second read no longer applies the override, so the player's own values come through.
    Read_Configuracion();
    EXPECT_EQ(cfg_lod, 2);
    EXPECT_EQ(cfg_shadows, 0);
    // Opened in binary so that the line ends are compared too; neither read may have rewritten the
    // file.
    std::ifstream in(user_dir + "/setup.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[GLOBAL]\r\nLOD=2\r\nSOMBRAS=0\r\nVOLUMEN=75\r\n")
        << "start-up writes nothing";
    const std::string l = log();
    size_t at = 0;
    for (const char* step : {"Read_Configuracion INIT", "Read_Configuracion END", "CreateDatFile INIT",
                             "CreateDatFile END", "Tabla de mezcla shad16.dat"}) {
        const size_t p = l.find(step, at);
        EXPECT_NE(p, std::string::npos) << step << " missing or out of order in:\n" << l;
        if (p != std::string::npos) at = p;
    }
}

TEST_F(StartUp, BlendTable555) {
    boot(plat::PixelFormat::RGB555);
    ASSERT_EQ(sys->bits_per_pixel, 15);
    ASSERT_EQ(InitSys(), 1);
    EXPECT_NE(log().find("Tabla de mezcla shad15.dat"), std::string::npos);
    EXPECT_EQ(blend_table[15][0x7FFF], 0x7FFF);
    // With 15 bits red lies one bit lower, and green has 5 bits like the others, so both give 10
    // instead of 10 and 21.
    EXPECT_EQ(blend_table[5][0x7C00], 10u << 10);
    EXPECT_EQ(blend_table[5][0x03E0], 10u << 5);
    // Opposite levels must add up to full white, or a blend of two equal colours would darken. For
    // k = 5 a channel gives 10 + 21 = 31, which needs rounding to the nearest value; cutting off
    // the fraction would give 10 + 20.
    for (int k = 0; k <= 15; ++k) EXPECT_EQ(blend_table[k][0x7FFF] + blend_table[15 - k][0x7FFF], 0x7FFF);
}

TEST_F(StartUp, FirstScreenAndTheTextSwitch) {
    boot(plat::PixelFormat::RGB565);
    ASSERT_EQ(InitSys(), 1);
    // Without the video in the media folder the intro goes straight on to
    // the flyover, without a menu session.
    ASSERT_EQ(init_animacion(), 1);
    EXPECT_EQ(g_screen_loop(), 0);
    // A screen names its successor by storing that screen's init function here; the loop's 0 only
    // says that this screen is over.
    EXPECT_EQ(g_screen_init, Init_Exterior);
    EXPECT_EQ(g_menu_open, 0);
    g_screen_end();
    EXPECT_NE(log().find("init_animacion END"), std::string::npos);

    // The font comes from the archive that InitSys() opened, so this part cannot run before it.
    const int f = sys->load_font("swi16mw.bmp", data_pack, k_font_table_a, -2);
    ASSERT_GE(f, 0);
    const int t = sys->add_text(320, 80, "VELMORA 2000 OSTREVO", f, 0x08);
    // Clears the buffer before each drawing, so the count covers this call's text alone.
    auto drawn = [] {
        sys->back->fill(0);
        sys->present_text_items();
        int n = 0;
        for (int y = 0; y < sys->height; ++y)
            for (int x = 0; x < sys->width; ++x) n += sys->back->row(y)[x] != 0;
        return n;
    };
    EXPECT_GT(drawn(), 300);
    // The switch suppresses drawing but leaves the item in its table. It is a member of the
    // display object and is turned on again before the text and font are released.
    sys->text_enabled = 0;
    EXPECT_EQ(drawn(), 0) << "no text item while the switch is 0";
    sys->text_enabled = 1;
    sys->remove_text(t);
    sys->unload_font(f);
}

TEST_F(StartUp, ReturnScreen) {
    boot(plat::PixelFormat::RGB565);
    return_screen = init_animacion;
    // Cleared first, so that the value found afterwards can only have been put there by
    // go_return_screen().
    g_screen_init = nullptr;
    go_return_screen();
    EXPECT_EQ(g_screen_init, init_animacion);
    // This global is not among those checked in TearDown, so the test resets it itself.
    return_screen = nullptr;
}

TEST_F(StartUp, ShutdownWithoutStartUp) {
    boot(plat::PixelFormat::RGB565);
    // EndSys after a start-up that never ran (or failed early) frees nothing twice.
    EndSys();
}

// A separate fixture, since loading the table needs only an open archive, with no window or
// display object.
class BlendTableDeathTest : public ::testing::Test {};

TEST_F(BlendTableDeathTest, AShortTableIsABadDataFile) {
    // In this style the child process starts the test binary anew and runs this test from its
    // beginning, so the short file and the archive are set up there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testutil::ScratchDirs dirs;
    // A full table is 16 levels of 65536 pixels at 2 bytes, or 2097152 bytes; this one lacks just
    // the last entry.
    dirs.put("data/shad16.dat", std::vector<uint8_t>(2097150, 0));
    data_pack = new pack("data.dat");
    EXPECT_EXIT(frontend_test::run_with_watchdog([] { load_blend_table(); }),
        testing::ExitedWithCode(1), "velmora: the file shad16.dat is damaged");
    // The exit happened in the child, so the parent still owns its archive. It is deleted and the
    // global cleared, as the fixture does neither.
    delete data_pack;
    data_pack = nullptr;
}

}  // namespace
