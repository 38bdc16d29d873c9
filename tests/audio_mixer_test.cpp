// The sound device's mixer, headless: known buffers give exact output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/sound_mixer.h"
#include "platform/thread.h"

namespace {

using Frames = std::vector<int16_t>;  // interleaved L R

// Every test gets its own device at 44100 Hz, so a buffer created at the default rate yields one
// output frame per source frame. Nothing mixes in the background: the cursor, the notifications
// and the output move on only when the test calls render().
struct Mixer : ::testing::Test {
    std::unique_ptr<plat::HeadlessSoundDevice> dev = plat::make_headless_sound_device(44100);

    std::unique_ptr<plat::SoundBuffer> mono16(const std::vector<int16_t>& s, int rate = 44100) {
        auto b = dev->create_buffer({1, rate, 16}, static_cast<uint32_t>(s.size() * 2));
        EXPECT_TRUE(b);
        fill(*b, s.data(), s.size() * 2);
        return b;
    }
    // Returns void because ASSERT_TRUE needs that. A failed write leaves only this helper, and the
    // calling test goes on.
    static void fill(plat::SoundBuffer& b, const void* src, size_t bytes) {
        ASSERT_TRUE(b.write(0, src, static_cast<uint32_t>(bytes)));
    }
    // Each call continues the mix where the previous one ended, so tests can split a playback over
    // several calls.
    Frames render(int frames) {
        Frames out(static_cast<size_t>(frames) * 2);
        dev->render(frames, out.data());
        return out;
    }
    static std::vector<int16_t> left(const Frames& f) {
        std::vector<int16_t> l;
        for (size_t i = 0; i < f.size(); i += 2) l.push_back(f[i]);
        return l;
    }
    static std::vector<int16_t> right(const Frames& f) {
        std::vector<int16_t> r;
        for (size_t i = 1; i < f.size(); i += 2) r.push_back(f[i]);
        return r;
    }
};

TEST_F(Mixer, PlaysABufferOnceAndStopsRewound) {
    auto b = mono16({1000, 2000, -3000, 4000});
    ASSERT_TRUE(b->play(false));
    // Two frames more than the buffer holds: the end falls inside this call, the rest is silence,
    // and the cursor is back at 0 afterwards.
    Frames out = render(6);
    EXPECT_EQ(left(out), (std::vector<int16_t>{1000, 2000, -3000, 4000, 0, 0}));
    EXPECT_EQ(right(out), left(out));
    EXPECT_FALSE(b->playing());
    EXPECT_EQ(b->play_cursor(), 0u);
}

TEST_F(Mixer, VolumeAndPanAsATable) {
    // Volume and pan are in hundredths of a decibel: -602 is about half, -2000 a tenth, and -10000
    // comes out as silence. Positive pan weakens the left side, negative pan the right, and both
    // multiply with the volume: -602 with -602 gives 10000 * 0.5 * 0.5 = 2500 on the right.
    struct Case {
        int volume, pan;
        int16_t l, r;
    } cases[] = {
        {0, 0, 10000, 10000},        {-602, 0, 5000, 5000},     {-2000, 0, 1000, 1000},
        {-10000, 0, 0, 0},           {0, 10000, 0, 10000},      {0, -10000, 10000, 0},
        {0, 602, 5000, 10000},       {0, -2000, 10000, 1000},   {-602, -602, 5000, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        auto b = mono16({10000});
        b->set_volume(c.volume);
        b->set_pan(c.pan);
        b->play(false);
        Frames out = render(1);
        // Gains are rounded to 1/65536: allow the last unit.
        EXPECT_NEAR(out[0], c.l, 1);
        EXPECT_NEAR(out[1], c.r, 1);
    }
}

TEST_F(Mixer, RateChangeResamplesPerBuffer) {
    auto half = mono16({0, 1000, 2000, 3000}, 22050);
    half->play(false);
    // Each output frame advances half a source frame, so odd ones are midpoints. At position 3.5
    // there is no next sample to blend with, so 3000 is held once more before silence.
    EXPECT_EQ(left(render(9)), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0}));

    // Interpolation between the extremes stays exact (no overflow).
    auto wide = mono16({-32768, 32767}, 22050);
    wide->play(false);
    // The two samples differ by 65535, more than 16 bits can hold as a signed value. Their
    // midpoint -0.5 comes out as -1.
    EXPECT_EQ(left(render(5)), (std::vector<int16_t>{-32768, -1, 32767, 32767, 0}));

    auto dbl = mono16({0, 1000, 2000, 3000, 4000, 5000}, 88200);
    dbl->play(false);
    // Two source frames per output frame: 0, 2 and 4 are read, and position 6 is already past the
    // end.
    EXPECT_EQ(left(render(4)), (std::vector<int16_t>{0, 2000, 4000, 0}));

    auto b = mono16({0, 1000, 2000, 3000});
    EXPECT_FALSE(b->set_frequency(99));
    EXPECT_FALSE(b->set_frequency(100001));
    EXPECT_TRUE(b->set_frequency(22050));
    EXPECT_EQ(b->frequency(), 22050);
    b->play(false);
    EXPECT_EQ(left(render(3)), (std::vector<int16_t>{0, 500, 1000}));
}

TEST_F(Mixer, LoopingWrapsAndInterpolatesAcrossTheSeam) {
    auto b = mono16({100, 200, 300});
    b->play(true);
    // Seven frames are two full passes plus one, which leaves the cursor on the sample 200. The
    // rate change below keeps that position.
    EXPECT_EQ(left(render(7)), (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
    EXPECT_TRUE(b->playing());
    b->set_frequency(22050);
    EXPECT_EQ(left(render(4)), (std::vector<int16_t>{200, 250, 300, 200}));  // 300 -> 100 across the seam
}

TEST_F(Mixer, SumsAndClampsTo16Bits) {
    auto a = mono16({30000, -30000, 20000});
    auto b = mono16({30000, -30000, -5000});
    a->play(false);
    b->play(false);
    // The raw sums are 60000, -60000 and 15000; only the first two need clamping.
    EXPECT_EQ(left(render(3)), (std::vector<int16_t>{32767, -32768, 15000}));
}

TEST_F(Mixer, EightBitUnsignedAndStereoSources) {
    const uint8_t u8[] = {0x80, 0xFF, 0x00};
    auto e = dev->create_buffer({1, 44100, 8}, 3);
    fill(*e, u8, 3);
    e->play(false);
    // 0x80 is the zero level and each step is worth 256: (255 - 128) * 256 = 32512.
    EXPECT_EQ(left(render(3)), (std::vector<int16_t>{0, 32512, -32768}));

    const int16_t st[] = {100, -100, 200, -200};
    auto s = dev->create_buffer({2, 44100, 16}, 8);
    fill(*s, st, 8);
    s->play(false);
    Frames out = render(2);
    EXPECT_EQ(out, (Frames{100, -100, 200, -200}));
}

TEST_F(Mixer, StopKeepsTheCursorAndPlayResumes) {
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(i * 10);
    auto b = mono16(ramp);
    b->play(false);
    render(10);
    b->stop();
    // The cursor counts bytes: ten mono 16-bit frames are 20.
    EXPECT_EQ(b->play_cursor(), 20u);
    EXPECT_EQ(left(render(2)), (std::vector<int16_t>{0, 0}));
    b->play(false);
    EXPECT_EQ(left(render(2)), (std::vector<int16_t>{100, 110}));
    // Byte 180 is frame 90, whose ramp value is 900. The move takes effect while the buffer is
    // playing.
    b->set_play_cursor(180);
    EXPECT_EQ(left(render(1)), (std::vector<int16_t>{900}));
}

TEST_F(Mixer, WriteGoesOnAtTheStartWhenItWraps) {
    auto b = dev->create_buffer({1, 44100, 16}, 100);
    std::vector<int16_t> ramp(50);
    for (int i = 0; i < 50; ++i) ramp[i] = static_cast<int16_t>(100 + i);
    ASSERT_TRUE(b->write(0, ramp.data(), 100));
    // 40 bytes from 80: 20 at the end, 20 at the start.
    const std::vector<int16_t> wrap(20, -7);
    ASSERT_TRUE(b->write(80, wrap.data(), 40));
    b->play(false);
    const std::vector<int16_t> l = left(render(50));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(l[i], i < 10 || i >= 40 ? -7 : 100 + i) << i;
    // Refused in turn: more bytes than the buffer holds, an offset equal to its size, and an empty
    // write.
    EXPECT_FALSE(b->write(0, ramp.data(), 101));
    EXPECT_FALSE(b->write(100, ramp.data(), 2));
    EXPECT_FALSE(b->write(0, ramp.data(), 0));
    EXPECT_FALSE(dev->create_buffer({3, 44100, 16}, 100));
    EXPECT_FALSE(dev->create_buffer({1, 50, 16}, 100));
    EXPECT_FALSE(dev->create_buffer({1, 44100, 24}, 100));
}

TEST_F(Mixer, NotificationsFireWhenTheCursorPassesThem) {
    auto b = mono16(std::vector<int16_t>(100, 1));
    int at0 = 0, at50 = 0, last = 0;
    b->add_notification(0, [&] { ++at0; });
    b->add_notification(100, [&] { ++at50; });
    // Offsets are bytes and need not start a frame: 199 is the second byte of frame 99, while 100
    // is the start of frame 50.
    b->add_notification(199, [&] { ++last; });
    b->play(true);
    render(40);
    EXPECT_EQ(at0, 1);  // where play began
    EXPECT_EQ(at50, 0);
    render(20);
    EXPECT_EQ(at50, 1);
    // This ends exactly at byte 200. The notification at 0 waits for the next render, which
    // actually plays the first frame again.
    render(40);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(at0, 1);
    render(10);  // round again
    EXPECT_EQ(at0, 2);
    EXPECT_EQ(at50, 1);
}

TEST_F(Mixer, ANotificationMayFreeItsOwnBuffer) {
    auto b = mono16(std::vector<int16_t>(10, 1));
    // Ownership passes to the callback; if the unique_ptr kept it, the buffer would be deleted
    // twice.
    plat::SoundBuffer* raw = b.release();
    bool freed = false;
    raw->add_notification(10, [&] {
        delete raw;
        freed = true;
    });
    raw->play(false);
    // Byte 10 is frame 5, so the buffer disappears in the middle of this call. The later render
    // checks that the device no longer reaches for it.
    render(20);
    EXPECT_TRUE(freed);
    render(5);
}

TEST_F(Mixer, WritesTheMixToAWavFile) {
    const std::string dir = plat::make_temp_dir("mixwav");
    const std::string path = dir + "/mix.wav";
    ASSERT_TRUE(dev->record_to(path));
    auto b = mono16({1, 2, 3});
    b->play(false);
    render(4);
    ASSERT_TRUE(dev->record_to(""));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then 4 frames * 2 channels * 2 bytes. The silent fourth frame is recorded
    // too.
    ASSERT_EQ(bytes.size(), 44u + 16u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(bytes[40], 16);  // data bytes
    EXPECT_EQ(bytes[22], 2);   // stereo
    // Low bytes of little-endian samples: 44 and 46 are left and right of the first frame, 48 is
    // left of the second.
    EXPECT_EQ(bytes[44], 1);
    EXPECT_EQ(bytes[46], 1);
    EXPECT_EQ(bytes[48], 2);
    EXPECT_EQ(dev->frames_rendered(), 4u);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The SDL backend on SDL's silent "dummy" driver: its audio thread pulls
// the mix and the notifications run there.
TEST(SdlSound, TheAudioThreadPullsTheMix) {
    // Must be set before the device opens, since SDL picks its driver when audio is initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<plat::SoundDevice> dev = plat::open_sdl_sound_device(1024, error);
    ASSERT_TRUE(dev) << error;
    auto b = dev->create_buffer({1, 22050, 16}, 2205 * 2);  // 0.1 s
    ASSERT_TRUE(b);
    plat::AutoResetEvent reached;
    // The start of the last frame, so the event needs nearly the whole buffer to be pulled.
    b->add_notification(2204 * 2, [&] { reached.set(); });
    ASSERT_TRUE(b->play(false));
    EXPECT_TRUE(reached.wait(5000));
    // The callback holds a reference to the event, which is declared last and would be destroyed
    // first. Releasing the buffer and then the device here ends the playback while the event still
    // exists.
    b.reset();
    dev.reset();
}

}  // namespace
