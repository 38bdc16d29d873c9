// A whole headless run: a test screen shows a background, a sprite, a text
// item and a menu-kit text over it; F12 from the input script writes the
// screenshot, whose pixels must match the checked-in golden picture.
// VELMORA_UPDATE_GOLDEN=1 rewrites the golden picture after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/draw2d/bmpfont.h"
#include "engine/draw2d/font_tables.h"
#include "engine/input/input.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "engine_fixture.h"
#include "tests/golden.h"

namespace {

int g_background = -1, g_picture = -1, g_label = -1, g_hud_font = -1;
int g_frames = 0, g_requests = 0;
char g_score[32] = "PUNTOS 0";

int Loop_Golden();
void End_Golden();

int Init_Golden() {
    g_screen_loop = Loop_Golden;
    g_screen_end = End_Golden;
    // Background: colour bars with a diagonal ramp.
    std::vector<uint16_t> bg(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            bg[y * 640 + x] = static_cast<uint16_t>(((x / 80) * 4 + 1) << 11 | ((y * 63) / 479) << 5 | ((x + y) & 31));
    g_background = sys->rend->load_bmp_pixels("fondo.bmp", 640, 480, bg.data(), 0);
    sys->set_background(g_background);

    // The sprite: a diamond with a bright rim; black (the key) outside it.
    std::vector<uint16_t> pic(97 * 61, 0);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) {
            const int d = std::abs(x - 48) * 30 / 48 + std::abs(y - 30);
            if (d <= 30) pic[y * 97 + x] = d >= 27 ? 0xFFE0 : static_cast<uint16_t>(0x8000 | (x & 15) << 6 | 0x10);
        }
    g_picture = sys->rend->load_bmp_pixels("rombo.bmp", 97, 61, pic.data(), 0);
    sys->add_sprite(g_picture, 320, 240, 0x40);
    sys->add_sprite(g_picture, -60, 470, 0x100);  // partly off the left edge

    pack data("data.dat");
    g_hud_font = sys->load_font("swi16mw.bmp", &data, k_font_table_a, -2);
    sys->add_text(320, 24, "VELMORA 2000 \xD1" "and\xFA", g_hud_font, 0x08);
    sys->add_text(630, 450, g_score, g_hud_font, 0x10);

    // A menu-kit text drawn into a bitmap that a sprite shows.
    std::vector<uint16_t> blank(240 * 24, 0);
    g_label = sys->rend->load_bmp_pixels("rotulo.bmp", 240, 24, blank.data(), 0);
    pack base("manager\\base.dat");
    font tip("fnt.bmp", &base, k_font_table_tooltip, 1);
    int row = 0, h = 0, bits = 0;
    uint16_t* px = sys->lock_bmp(g_label, &row, &h, &bits);
    if (px) {
        pixmap pm{static_cast<int16_t>(row), static_cast<int16_t>(h), px};
        tip.set_color(0xFFD000);
        tip.draw_aligned("\xA1Pulsa F12 para la foto!", pm, 0x40);
        sys->unlock_bmp(g_label);
    }
    sys->add_sprite(g_label, 20, 400, 0);
    return 1;
}

int Loop_Golden() {
    ++g_frames;
    std::snprintf(g_score, sizeof g_score, "PUNTOS %d", g_frames * 10);  // text items read it as it is
    if (g_keys[88] && !g_keys_prev[88]) {
        ++g_requests;
        sys->request_screenshot();
    }
    return g_frames < 8;
}

void End_Golden() {
    sys->remove_all_texts();
    sys->clear_background();
    sys->unload_all_bmp();
    sys->unload_font(g_hud_font);
    g_screen_init = nullptr;
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class GoldenRun : public ::testing::Test {
protected:
    void SetUp() override {
        user_dir = test::make_temp_dir("golden");
        ASSERT_FALSE(user_dir.empty());
        {
            std::ofstream script(user_dir + "/script.txt");
            script << "# F12 pressed in frame 3, released in frame 4\n3 key_down 88\n4 key_up 88\n";
        }
        plat::Options o;
        o.headless = true;
        o.user_dir = user_dir;
        o.data_dir = VELMORA_DATA_DIR;
        o.script = user_dir + "/script.txt";
        std::string error;
        ASSERT_TRUE(plat::start(o, error)) << error;
        ASSERT_TRUE(plat::open_window(g_window_title, 640, 480));
        sys = new class sys(640, 480);
        ASSERT_TRUE(sys->ok());
        ASSERT_NE(sys->rend, nullptr);
        ASSERT_NE(g_input, nullptr);
        g_input->set_devices(3);
        g_quit = 0;
        g_active = 1;
        g_frame_count = 0;
        g_screen_init = Init_Golden;
        g_screen_loop = nullptr;
        g_screen_end = no_op;
    }
    void TearDown() override {
        delete sys;
        sys = nullptr;
        plat::stop();
        std::error_code ec;
        std::filesystem::remove_all(user_dir, ec);
    }
    std::string user_dir;
};

}  // namespace

TEST_F(GoldenRun, SpriteTextItemAndMenuTextScreenshot) {
    run_first_screen();
    // Frame budget: the run ends by itself after 8 frames.
    for (int i = 0; i < 40 && !g_quit; ++i) main_loop_iteration();
    ASSERT_TRUE(g_quit) << "the test screen never finished";
    EXPECT_EQ(g_requests, 1);
    const std::string shot = user_dir + "/SHOOT0.BMP";
    ASSERT_TRUE(std::filesystem::exists(shot)) << "F12 wrote no screenshot";
    EXPECT_FALSE(std::filesystem::exists(user_dir + "/SHOOT1.BMP"));
    const std::vector<uint8_t> got = read_all(shot);
    ASSERT_EQ(got.size(), 54u + 640u * 480u * 3u);

    // A 24-bit BMP of the whole screen: its header, then bottom-up rows of
    // blue, green, red (640 x 3 bytes: no padding).
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(got[at + static_cast<size_t>(i)]) << (8 * i);
        return v;
    };
    EXPECT_EQ(got[0], 'B');
    EXPECT_EQ(got[1], 'M');
    EXPECT_EQ(le(2, 4), got.size());
    EXPECT_EQ(le(10, 4), 54u);  // pixels after the two headers
    EXPECT_EQ(le(14, 4), 40u);
    EXPECT_EQ(le(18, 4), 640u);
    EXPECT_EQ(le(22, 4), 480u);
    EXPECT_EQ(le(26, 2), 1u);
    EXPECT_EQ(le(28, 2), 24u);
    EXPECT_EQ(le(30, 4), 0u);  // uncompressed
    test::GoldenPicture shot_px;
    shot_px.width = 640;
    shot_px.height = 480;
    shot_px.format = test::GoldenPicture::RGB888;
    shot_px.px.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) shot_px.px[static_cast<size_t>(y * 640 + x)] = le(54 + static_cast<size_t>(((479 - y) * 640 + x) * 3), 3);
    EXPECT_TRUE(test::matches_golden("2d/overlay", shot_px));
}
