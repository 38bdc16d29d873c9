// The tutorial box: texts shown at their times, each new one pausing the
// event for three seconds while the tutorial clock stands still; the cuts of
// values that exceed the storage.
#include <gtest/gtest.h>

#include <string>

#include "ceremony_fixture.h"
#include "engine/files/inifile.h"

namespace ceremony_test {
namespace {

class Tutorial : public Ceremonies {
protected:
    // A frame of an event loop in tutorial mode: the pause, then the box.
    static void frame(uint32_t ms = 33) {
        g_frame_delta = ms;
        advance_tutorial_pause();
        update_tutorial_box();
    }
    static void set_texts(std::initializer_list<float> times) {
        tutorial_text_count = 0;
        for (float t : times) {
            tutorial_text_times[tutorial_text_count] = t;
            tutorial_text_pos[tutorial_text_count][0] = 90;
            tutorial_text_pos[tutorial_text_count][1] = 40;
            std::snprintf(tutorial_texts[tutorial_text_count], 64, "texto %d", tutorial_text_count);
            ++tutorial_text_count;
        }
        tutorial_clock = tutorial_pause_time = 0;
        tutorial_last_shown = -1;
        event_paused = 0;
    }
};

TEST_F(Tutorial, TextsAtTheirTimesWithPauses) {
    prepara_cuadro_texto("SALTO");
    ASSERT_GE(tutorial_box_sprite, 0);
    EXPECT_STREQ(tutorial_title, "TRIPLE SALTO");
    set_texts({0, 5, 12});
    frame();
    EXPECT_EQ(tutorial_last_shown, 0) << "the first text at once";
    EXPECT_EQ(event_paused, 1);
    // three seconds of pause: the clock stands still
    int frames = 0;
    while (event_paused && frames < 200) frame(), ++frames;
    EXPECT_NEAR(frames * 33, 3000, 40);
    const float clock_after_pause = tutorial_clock;
    EXPECT_LT(clock_after_pause, 100.0f);
    // the second text at 5 s of tutorial time
    while (tutorial_last_shown == 0 && frames < 1000) frame(), ++frames;
    EXPECT_EQ(tutorial_last_shown, 1);
    EXPECT_GE(tutorial_clock, 5000.0f);
    EXPECT_LT(tutorial_clock, 5100.0f);
    EXPECT_EQ(event_paused, 1);
    // the third stays to the end
    for (int i = 0; i < 800; ++i) frame();
    EXPECT_EQ(tutorial_last_shown, 2);
    EXPECT_EQ(event_paused, 0);
    EXPECT_TRUE(logged("vent:2 ult:2"));
}

TEST_F(Tutorial, NoTextsNeverPause) {
    prepara_cuadro_texto("NO EXISTE");
    EXPECT_EQ(tutorial_text_count, -1) << "a missing section reads NUM -1";
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(event_paused, 0);
    EXPECT_EQ(tutorial_last_shown, -1);
    set_texts({});
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(event_paused, 0);
}

TEST_F(Tutorial, ValuesBeyondTheStorageAreCut) {
    // a hand-edited "spatut.ini"
    std::string ini = "[LARGO]\r\nNUM=12\r\nTITULO=" + std::string(40, 'T') + "\r\n";
    for (int i = 1; i <= 12; ++i)
        ini += "texto" + std::to_string(i) + "=" + std::string(i == 1 ? 2000 : 10, 'a') + "\r\nt" + std::to_string(i) + "=" +
               std::to_string(i) + "\r\n";
    ini += "[SINTEXTO]\r\nNUM=2\r\n";
    prepara_cuadro_texto("NATACION");
    EXPECT_EQ(tutorial_text_count, 4);
    for (int i = 0; i < tutorial_text_count; ++i) EXPECT_LE(std::strlen(tutorial_texts[i]), 1023u);
    tutorial_read_texts(ini.c_str(), "LARGO");
    EXPECT_EQ(tutorial_text_count, 10);
    EXPECT_EQ(std::strlen(tutorial_title), 31u);
    // the ini reader keeps 255 characters of a line, within the 1023 of a text
    EXPECT_LE(std::strlen(tutorial_texts[0]), 1023u);
    EXPECT_GT(std::strlen(tutorial_texts[0]), 200u);
    tutorial_read_texts(ini.c_str(), "SINTEXTO");
    EXPECT_EQ(tutorial_text_count, 2);
    EXPECT_STREQ(tutorial_texts[0], "") << "a missing text key gives an empty text";
    EXPECT_STREQ(tutorial_title, "");
}

TEST_F(Tutorial, TestEventStandsStillAndBooksNothing) {
    tutorial_mode = 1;
    game_mode = 4;
    event_mode = 0;
    const float best = MiVPartida.best_marks[5];
    start_screens(test_event_init);
    ASSERT_FALSE(g_quit);
    ASSERT_LE(run_until([] { return g_quit != 0; }, 900), 900) << "the event never ended";
    EXPECT_FALSE(g_event.moved_while_paused) << "models stand still while paused";
    EXPECT_TRUE(logged("prepara_cuadro_texto END"));
    EXPECT_TRUE(logged("RetornaPrueba END0"));
    EXPECT_EQ(MiVPartida.best_marks[5], best) << "nothing is booked in tutorial mode";
}

}  // namespace
}  // namespace ceremony_test
