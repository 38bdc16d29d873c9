// The music player on the headless platform: the media folder stands for the
// CD-ROM, the mix is recorded on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/ga_internal.h"
#include "audio/gaudio.h"
#include "audio_test_util.h"
#include "engine/core/debug_log.h"
#include "engine/sound/music.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace {

// Gives each test its own folder with a one-second MP3 and a running headless platform. SetUp has
// already called start(), so a test that wants another media folder must stop the platform before
// it calls start() again.
class MusicPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        root = plat::make_temp_dir("music");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/media/musica");
        ASSERT_TRUE(test::make_mp3(root + "/media/musica/tono.mp3", 1.0));
        start(root + "/media");
    }
    // The user, data and media folders all lie under root, which must exist by now. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void start(const std::string& media) {
        plat::Options o;
        o.headless = true;
        o.user_dir = root + "/user";
        o.data_dir = root + "/data";
        o.media_dir = media;
        std::string error;
        ASSERT_TRUE(plat::start(o, error)) << error;
        ASSERT_TRUE(plat::sound_device());
        ASSERT_TRUE(plat::headless_sound_device()->record_to(root + "/mix.wav"));
    }
    void TearDown() override {
        // The platform stops before the folder goes, since its log and the recorded mix are files
        // in that folder.
        plat::stop();
        std::filesystem::remove_all(root);
    }
    // Runs the virtual clock `ms` on; the samples mixed in that time.
    std::vector<int16_t> run(uint32_t ms) {
        plat::HeadlessSoundDevice* d = plat::headless_sound_device();
        const std::string part = root + "/part.wav";
        d->record_to(part);
        // The device mixes as the virtual clock advances, at 44100 frames a second: 100 ms add
        // 4410 frames and 500 ms add 22050. The index ranges given to rms() in the tests follow
        // from this.
        plat::wait_until(plat::get_time_ms() + ms);
        d->record_to("");
        return test::wav_samples(part);
    }
    std::string root;
};

TEST_F(MusicPlayer, PlaysLoopsAndStops) {
    MyMP3 music(plat::sound_device());
    ASSERT_EQ(music.enabled, 1);
    EXPECT_STREQ(music.cd_root, "D:\\");
    EXPECT_EQ(music.play_file("musica\\tono.mp3"), 1);
    EXPECT_STREQ(music.path, "D:\\musica\\tono.mp3");
    // 3500 ms are 154350 frames. The check takes windows of 100 ms up to the end of the third
    // second and leaves out the first 4410 frames, so a gap at a loop point would show up as a
    // quiet window.
    std::vector<int16_t> heard = run(3500);
    // The one-second file goes round and round.
    for (size_t at = 4410; at + 4410 <= 44100 * 3; at += 4410) ASSERT_GT(test::rms(heard, at, at + 4410), 5000.0) << at;
    music.pause();
    // 300 ms are 13230 frames, so this window covers almost the whole part: the pause must silence
    // the mix from its first frame on, not fade it out.
    EXPECT_LT(test::rms(run(300), 0, 13000), 1.0);
    music.play();
    // The first 50 ms (2205 frames) after resuming are not measured.
    EXPECT_GT(test::rms(run(300), 2205, 11025), 5000.0);
    music.stop();
    EXPECT_LT(test::rms(run(500), 0, 22050), 1.0);
    EXPECT_EQ(music.stream->Pause(), 0);  // erased until the next play_file
    EXPECT_EQ(plat::timer_count(), 0);
    // The same player object must be usable again after stop(), which had given up its file.
    EXPECT_EQ(music.play_file("musica\\tono.mp3"), 1);
    EXPECT_GT(test::rms(run(500), 4410, 22050), 5000.0);
}

TEST_F(MusicPlayer, FadeStepsAndTheStoredVolume) {
    MyMP3 music(plat::sound_device());
    music.play_file("musica\\tono.mp3");
    run(200);
    // The menus fade in steps of 4 every 35 ms.
    std::vector<double> loudness;
    // Gives 26 measurements, and entry i belongs to volume 100 - 4 * i.
    for (int v = 100; v >= 0; v -= 4) {
        music.set_volume(v);
        EXPECT_EQ(music.stream->SoundBuffer->volume(), GA_VolumeToDb(v * 0.01f)) << v;
        // 35 ms are 1543.5 frames, so 1543 is the last whole one.
        loudness.push_back(test::rms(run(35), 0, 1543));
    }
    // The allowance of 1.0 keeps rounding in nearly silent steps from counting as a rise.
    for (size_t i = 1; i < loudness.size(); ++i) EXPECT_LE(loudness[i], loudness[i - 1] + 1.0) << i;
    EXPECT_GT(loudness.front(), 7000.0);
    EXPECT_LT(loudness.back(), 1.0);
    // Entry 13 is 100 - 4 * 13 = 48. The ratio to full volume shows that the decibel value set on
    // the buffer comes out as a linear 0.48 in the mix.
    EXPECT_NEAR(loudness[13] / loudness[0], 0.48, 0.05);  // volume 48
    // Volumes outside 0..100 are held to it.
    for (auto [asked, held] : std::vector<std::pair<int, int>>{{1000, 100}, {101, 100}, {-1, 0}, {-500, 0}}) {
        music.set_volume(asked);
        EXPECT_EQ(music.stream->SoundBuffer->volume(), GA_VolumeToDb(held * 0.01f)) << asked;
    }
    // A new file starts at the stored volume, not at the last fade step.
    EXPECT_EQ(music.volume, 100);
    music.play_file("musica\\tono.mp3");
    EXPECT_EQ(music.stream->SoundBuffer->volume(), 0);
}

TEST_F(MusicPlayer, WithoutTheMediaFolderMusicIsLookedForOnC) {
    // SetUp started the platform with the media folder present, so that run has to end before one
    // with a folder that does not exist can begin.
    plat::stop();
    start(root + "/nomedia");
    g_log_on = 1;
    {
        MyMP3 music(plat::sound_device());
        EXPECT_STREQ(music.cd_root, "C:\\");
        // A file that cannot be opened is not reported through the return value: the call still
        // gives 1, the mix stays silent, and the failure is found only in the log.
        EXPECT_EQ(music.play_file("musica\\tono.mp3"), 1);
        EXPECT_LT(test::rms(run(500), 0, 22050), 1.0);
    }
    g_log_on = 0;
    const std::vector<uint8_t> log = test::read_all(root + "/user/debug.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("MyMP3: Init Error"), std::string::npos);
    // Without a device the player is disabled and play_file() gives 0; set_volume() and stop()
    // must still return normally, so callers need not test for sound.
    MyMP3 off(nullptr);
    EXPECT_EQ(off.enabled, 0);
    EXPECT_EQ(off.play_file("musica\\tono.mp3"), 0);
    off.set_volume(10);
    off.stop();
}

TEST_F(MusicPlayer, TheHeadlessMixFollowsTheVirtualClock) {
    plat::HeadlessSoundDevice* d = plat::headless_sound_device();
    // The counter runs from the start of the device, so only differences are compared.
    const uint64_t before = d->frames_rendered();
    plat::wait_until(plat::get_time_ms() + 1000);
    EXPECT_EQ(d->frames_rendered() - before, 44100u);
    // A clock set back starts the count again instead of mixing for ages.
    plat::use_virtual_clock(true, 0);
    // The clock now stands at 0, so waiting until 100 adds 100 ms, or 4410 frames, to the second
    // counted before.
    plat::wait_until(100);
    EXPECT_EQ(d->frames_rendered() - before, 44100u + 4410u);
}

// Needs no fixture: the command line is parsed into options without starting a platform. A buffer
// of 2048 frames is accepted, while 10 gives an error text.
TEST(SoundOptions, BufferFramesAndTheMixRecording) {
    plat::ParsedCommandLine cl =
        plat::parse_command_line({"velmora", "--headless", "--audio-frames", "2048", "--sound-wav", "mix.wav"});
    EXPECT_TRUE(cl.error.empty());
    EXPECT_EQ(cl.options.audio_frames, 2048);
    EXPECT_EQ(cl.options.sound_wav, "mix.wav");
    EXPECT_FALSE(plat::parse_command_line({"velmora", "--audio-frames", "10"}).error.empty());
    // The requested size is not kept as it is: 1000 comes back as 1024, so code that needs the
    // real size must ask for it.
    plat::set_sound_buffer_frames(1000);
    EXPECT_EQ(plat::sound_buffer_frames(), 1024);
}

}  // namespace
