// The ceremonies as a player meets them: the test event's last attempt with
// its reaction, then the podium (held Esc ignored, a fresh one ends it) or the
// record ceremony (ends by itself), on the generated data, with a budget.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>

#include "ceremony_fixture.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera.h"
#include "engine/scene/pipeline.h"
#include "engine/sound/sound.h"
#include "engine/menu/menu.h"
#include "frontend/results_saltos.h"
#include "platform/sound.h"

namespace ceremony_test {
namespace {

uint32_t member_data_bytes(const char* archive, const char* name) {
    pack p(archive);
    size_t n = 0;
    uint8_t* b = p.load(name, &n);
    std::free(b);
    return n > 44 ? static_cast<uint32_t>(n - 44) : 0;
}

bool whole_display_clip() {
    return g_pipeline1 && g_pipeline1->clip_top_y == 0.0f && g_pipeline1->clip_bottom_y == static_cast<float>(sys->height);
}

// A ceremony frees its venue and models in its End, before the menu's
// renderer exists: the End's lines come before GOpenMenu's, and no release
// reaches a renderer that never had the texture.
void expect_end_before_menu(const std::string& l, const char* init_line, const char* end_line) {
    const size_t init = l.find(init_line);
    ASSERT_NE(init, std::string::npos) << init_line;
    const size_t end = l.find(end_line, init);
    const size_t menu = l.find("GOpenMenu INIT", init);
    ASSERT_NE(end, std::string::npos) << end_line;
    ASSERT_NE(menu, std::string::npos) << "the menu never reopened";
    EXPECT_LT(end, menu) << "the menu reopened inside the ceremony";
    EXPECT_EQ(l.find("unloadtexture: textura", init), std::string::npos) << "a release reached the menu's renderer";
}

TEST_F(Ceremonies, PodiumAfterTheReaction) {
    start_screens(test_event_init);
    ASSERT_FALSE(g_quit);

    // The attempts and the reaction; Esc goes down during the reaction and
    // stays held into the podium.
    ASSERT_LE(run_until([] { return g_event.state == 1; }, 100), 100);
    EXPECT_EQ(g_event.standing, 0) << "the player has the best marks";
    EXPECT_STREQ(g_attempt_text3, "8.10m");
    key(1, true);
    ASSERT_LE(run_until([] { return g_screen_loop == Looppodium; }, 400), 400) << "the reaction never ended";
    EXPECT_TRUE(g_event.reaction_ended);
    EXPECT_NEAR(g_event.reaction_frames, reaction_end_frame, 1);

    // The anthem of "REINO UNIDO" and the crowd, both looping.
    ASSERT_STREQ(MiVPartida.e[0].name, "REINO UNIDO");
    ASSERT_GE(ceremony_tune_sample, 0);
    ASSERT_GE(ceremony_crowd_sample, 0);
    EXPECT_EQ(g_sound->buffer(ceremony_tune_sample)->size(), member_data_bytes("sonidos\\himnos.dat", "reinouni.wav"));
    EXPECT_EQ(g_sound->buffer(ceremony_crowd_sample)->size(), member_data_bytes("sonidos\\samples.dat", "02_2.wav"));
    EXPECT_TRUE(g_sound->buffer(ceremony_tune_sample)->playing());
    EXPECT_TRUE(g_sound->buffer(ceremony_crowd_sample)->playing());
    EXPECT_FALSE(whole_display_clip()) << "the letterbox";
    const int podium_slots[2] = {ceremony_tune_sample, ceremony_crowd_sample};
    const size_t podium_sizes[2] = {g_sound->buffer(podium_slots[0])->size(), g_sound->buffer(podium_slots[1])->size()};

    // 650 frames with Esc held: the podium stays; a screenshot at 300.
    for (int f = 0; f < 650; ++f) {
        if (f == 300) sys->request_screenshot();
        main_loop_iteration();
        ASSERT_EQ(g_screen_loop, Looppodium) << "frame " << f;
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(ceremony_bodies[i], nullptr);
        EXPECT_FLOAT_EQ(ceremony_bodies[i]->frame, 594.0f) << "place " << i;
        EXPECT_EQ(ceremony_bodies[i]->speed, 0.0f);
    }
    // The first Loop already sees frame 1 (the Init's frame advances the
    // models), so the camera's steps may be one or two fewer than 594.
    EXPECT_NEAR(ceremony_cy, 470.0f - 0.5f * 594.0f, 1.01f);
    std::filesystem::create_directories(VELMORA_BINARY_DIR "/test-output");
    std::filesystem::copy_file(user_dir + "/SHOOT0.BMP", VELMORA_BINARY_DIR "/test-output/podium.bmp",
                               std::filesystem::copy_options::overwrite_existing);

    // A fresh Esc ends it: 60 frames per second, the results, the return.
    key(1, false);
    main_loop_iteration();
    key(1, true);
    ASSERT_LE(run_until([] { return g_screen_loop == Loop_ResSaltos && g_screen_ready; }, 60), 60);
    EXPECT_TRUE(logged("Pone frames a 0"));
    EXPECT_TRUE(logged("Init_ResSaltos"));
    // The results wait for a key of their own: the Esc that ended the
    // podium is still down and does not leave them.
    for (int f = 0; f < 5; ++f) main_loop_iteration();
    ASSERT_EQ(g_screen_loop, Loop_ResSaltos);
    key(1, false);
    main_loop_iteration();
    key(1, true);
    ASSERT_LE(run_until([] { return g_quit != 0; }, 10), 10);
    EXPECT_TRUE(logged("Endpodium END"));
    expect_end_before_menu(log(), "Initpodium INIT", "Endpodium END");
    EXPECT_EQ(sys->frame_time, 1000 / 60);
    EXPECT_EQ(sys->head, nullptr) << "the display list is empty";
    // the ceremony's samples are free (the menu session has its own)
    // (the menu, opened after the End, may take the freed slots for its own)
    for (int k = 0; k < 2; ++k) {
        const auto* b = g_sound->buffer(podium_slots[k]);
        EXPECT_TRUE(b == nullptr || b->size() != podium_sizes[k]) << podium_slots[k];
    }
    EXPECT_EQ(ceremony_tune_sample, -1);
    EXPECT_EQ(ceremony_crowd_sample, -1);
    EXPECT_TRUE(whole_display_clip());
    key(1, false);
}

TEST_F(Ceremonies, RecordCeremonyEndsByItself) {
    current_event = 0;  // a race
    MiVPartida.e[0].place = 1;
    MiVPartida.e[0].results[0] = 90000.0f;  // hundredths x 10 of 9.00 s
    world_records_men[0] = 9600.0f;
    g_screen_init = nullptr;
    RetornaPrueba();
    ASSERT_EQ(g_screen_init, Init_Record);
    start_screens(Init_Record);
    ASSERT_FALSE(g_quit);
    const float height0 = ceremony_cy;
    const int record_slots[2] = {ceremony_tune_sample, ceremony_crowd_sample};
    const size_t record_sizes[2] = {g_sound->buffer(record_slots[0])->size(), g_sound->buffer(record_slots[1])->size()};
    int frames = 0;
    bool fanfare_stopped_at_437 = false;
    while (g_screen_loop == Loop_Record && frames < 600) {
        const float f = ceremony_bodies[0]->frame;
        main_loop_iteration();
        ++frames;
        if (g_screen_loop == Loop_Record && static_cast<int>(f) == 437)
            fanfare_stopped_at_437 = !g_sound->buffer(ceremony_tune_sample)->playing();
        if (g_screen_loop == Loop_Record && f < 437) {
            ASSERT_TRUE(g_sound->buffer(ceremony_tune_sample)->playing());
        }
    }
    EXPECT_LE(frames, 441);
    EXPECT_GE(frames, 437);
    EXPECT_TRUE(fanfare_stopped_at_437);
    EXPECT_TRUE(logged("Init_ResCarreras"));
    EXPECT_TRUE(logged("End_Record END"));
    expect_end_before_menu(log(), "Init_Record INIT", "End_Record END");
    EXPECT_NEAR(height0 - 570.0f, 0.0f, 0.01f);
    EXPECT_EQ(sys->head, nullptr);
    for (int k = 0; k < 2; ++k) {
        const auto* b = g_sound->buffer(record_slots[k]);
        EXPECT_TRUE(b == nullptr || b->size() != record_sizes[k]) << record_slots[k];
    }
    EXPECT_EQ(ceremony_tune_sample, -1);
    EXPECT_TRUE(whole_display_clip());
}

}  // namespace
}  // namespace ceremony_test
