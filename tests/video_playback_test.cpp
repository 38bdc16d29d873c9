// Video playback on the virtual clock: the data set's intro opens, gives its
// pictures at their times and ends; missing and damaged files are refused
// with their codes; nothing works before a video is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/video/video.h"
#include "engine_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/video_decoder.h"

namespace fs = std::filesystem;

namespace {

const std::string kIntro = std::string(VELMORA_DATA_DIR) + "/media/video/intro.mpeg";

class VideoPlayback : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        mm_Close();
        ASSERT_TRUE(fs::exists(kIntro)) << "the data set is built with the program";
        plat::Directories d = plat::directories();
        d.media = std::string(VELMORA_DATA_DIR) + "/media";
        plat::set_directories(d);
    }
    void TearDown() override {
        mm_Close();
        HeadlessPlatform::TearDown();
    }
    // A media folder of our own with one file in it.
    void use_media_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string media = user_dir + "/media";
        fs::create_directories(media + "/video");
        std::ofstream(media + "/video/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        plat::Directories d = plat::directories();
        d.media = media;
        plat::set_directories(d);
        plat::invalidate_file_index();
    }
    static std::vector<uint8_t> intro_bytes() {
        std::ifstream in(kIntro, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(VideoPlayback, NothingBeforeAVideoIsOpen) {
    EXPECT_EQ(mm_Update(), MM_NOT_OPEN);
    EXPECT_EQ(mm_Play(), MM_NOT_OPEN);
    EXPECT_EQ(mm_Stop(), MM_NOT_OPEN);
    plat::Surface* s = reinterpret_cast<plat::Surface*>(1);
    EXPECT_EQ(mm_Open("video\\nothing.mpeg", nullptr, &s), MM_NOT_OPEN);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(mm_Update(), MM_NOT_OPEN) << "a failed open leaves nothing open";
}

TEST_F(VideoPlayback, TheIntroGivesItsPicturesOnTheGameClock) {
    plat::Surface* s = nullptr;
    ASSERT_EQ(mm_Open("video\\intro.mpeg", nullptr, &s), MM_OK);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), 320);
    EXPECT_EQ(s->height(), 240);
    EXPECT_EQ(s->format(), plat::display_format());

    // 25 pictures a second: one new picture every 40 ms, none in between.
    EXPECT_EQ(mm_Update(), MM_OK) << "the first picture at once";
    EXPECT_EQ(mm_Update(), MM_S_PENDING);
    plat::advance_virtual_clock(39);
    EXPECT_EQ(mm_Update(), MM_S_PENDING);
    plat::advance_virtual_clock(1);
    EXPECT_EQ(mm_Update(), MM_OK);
    // The first picture is the stadium, not a blank surface.
    int lit = 0;
    for (int y = 0; y < s->height(); y += 8)
        for (int x = 0; x < s->width(); x += 8) lit += s->row(y)[x] != 0;
    EXPECT_GT(lit, 40 * 30 * 9 / 10);

    // A stop holds the pictures; play goes on from the same picture.
    ASSERT_EQ(mm_Stop(), MM_OK);
    plat::advance_virtual_clock(1000);
    EXPECT_EQ(mm_Update(), MM_E_NOTRUNNING);
    ASSERT_EQ(mm_Play(), MM_OK);
    EXPECT_EQ(mm_Update(), MM_S_PENDING) << "the stop did not count as playing time";

    // At 60 game frames a second to the end: every picture once, then the end.
    int pictures = 2, frames = 0;
    int32_t r = MM_OK;
    while (frames < 60 * 20) {
        plat::advance_virtual_clock(16);
        r = mm_Update();
        ++frames;
        if (r == MM_OK) ++pictures;
        else if (r != MM_S_PENDING) break;
    }
    EXPECT_EQ(r, MM_S_ENDOFSTREAM);
    EXPECT_EQ(pictures, 250);
    EXPECT_NEAR(frames * 16, 10000 - 80, 100) << "about ten seconds";
    EXPECT_EQ(mm_Update(), MM_S_ENDOFSTREAM) << "the end stays the end";

    // A large step skips the pictures in between: one new picture only.
    ASSERT_EQ(mm_Open("video\\intro.mpeg", nullptr, &s), MM_OK);
    EXPECT_EQ(mm_Update(), MM_OK);
    plat::advance_virtual_clock(5000);
    EXPECT_EQ(mm_Update(), MM_OK);
    EXPECT_EQ(mm_Update(), MM_S_PENDING);
}

TEST_F(VideoPlayback, MissingAndDamagedFilesAreRefused) {
    const std::vector<uint8_t> intro = intro_bytes();
    ASSERT_GT(intro.size(), 100000u);
    std::vector<uint8_t> noise(20000);
    uint32_t x = 12345;
    for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"noise", noise},
        {"cut after its headers", std::vector<uint8_t>(intro.begin(), intro.begin() + 40)},
        {"the pictures' data overwritten", [&] {
             std::vector<uint8_t> b = intro;
             for (size_t i = 64; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_media_file("bad.mpeg", c.bytes);
        plat::Surface* s = nullptr;
        EXPECT_EQ(mm_Open("video\\bad.mpeg", nullptr, &s), MM_E_UNSUPPORTED);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(mm_Update(), MM_NOT_OPEN);
    }
    plat::Surface* s = nullptr;
    EXPECT_EQ(mm_Open("video\\intro.mpeg", nullptr, &s), MM_NOT_OPEN) << "not in this media folder";
    EXPECT_EQ(mm_Open("..\\..\\intro.mpeg", nullptr, &s), MM_NOT_OPEN) << "a name that leaves the disc";
}

// A sound device that keeps what reaches its one buffer.
class RecordingDevice : public plat::SoundDevice {
public:
    class Buffer : public plat::SoundBuffer {
    public:
        Buffer(const plat::PcmFormat& f, uint32_t bytes) : format_(f), data_(bytes) {}
        plat::PcmFormat format() const override { return format_; }
        uint32_t size() const override { return static_cast<uint32_t>(data_.size()); }
        bool write(uint32_t offset, const void* src, uint32_t bytes) override {
            if (offset >= size() || bytes > size() || bytes == 0) return false;
            const uint8_t* from = static_cast<const uint8_t*>(src);
            for (uint32_t i = 0; i < bytes; ++i) data_[(offset + i) % size()] = from[i];
            written_bytes += bytes;
            return true;
        }
        bool play(bool loop) override { return playing_ = loop; }
        void stop() override { playing_ = false; }
        bool playing() const override { return playing_; }
        uint32_t play_cursor() const override { return cursor; }
        void set_play_cursor(uint32_t offset) override { cursor = offset % size(); }
        void set_volume(int) override {}
        int volume() const override { return 0; }
        void set_pan(int) override {}
        int pan() const override { return 0; }
        bool set_frequency(int) override { return true; }
        int frequency() const override { return format_.rate; }
        void add_notification(uint32_t, std::function<void()>) override {}

        plat::PcmFormat format_;
        std::vector<uint8_t> data_;
        bool playing_ = false;
        uint32_t cursor = 0;
        uint64_t written_bytes = 0;
    };
    std::unique_ptr<plat::SoundBuffer> create_buffer(const plat::PcmFormat& f, uint32_t bytes) override {
        auto b = std::make_unique<Buffer>(f, bytes);
        buffer = b.get();
        return b;
    }
    bool set_primary_format(const plat::PcmFormat&) override { return true; }
    plat::PcmFormat primary_format() const override { return {}; }
    Buffer* buffer = nullptr;
};

TEST_F(VideoPlayback, TheSoundTrackReachesTheDevice) {
    RecordingDevice device;
    plat::VideoDecoder::OpenResult result;
    std::string why;
    auto v = plat::VideoDecoder::open(kIntro, plat::PixelFormat::RGB565, &device, result, why);
    ASSERT_TRUE(v) << why;
    ASSERT_TRUE(v->has_sound());
    ASSERT_NE(device.buffer, nullptr);
    EXPECT_EQ(device.buffer->format().rate, 44100);
    EXPECT_EQ(device.buffer->format().channels, 2);
    EXPECT_FALSE(device.buffer->playing()) << "the sound starts with the first update";
    plat::Surface s(v->width(), v->height());
    // The device plays as the pictures go: the cursor follows the clock.
    bool heard = false;
    for (uint32_t ms = 0; ms <= 11000; ms += 20) {
        device.buffer->cursor = static_cast<uint32_t>((uint64_t(ms) * 44100 / 1000 * 4) % device.buffer->size());
        v->update(ms, s);
        if (ms == 0) EXPECT_TRUE(device.buffer->playing());
        if (ms == 7000)
            for (uint8_t b : device.buffer->data_) heard |= b != 0;
    }
    EXPECT_TRUE(heard);
    EXPECT_GE(device.buffer->written_bytes, 44100u * 4 * 10 * 95 / 100) << "about ten seconds of sound went in";
    EXPECT_FALSE(device.buffer->playing()) << "stopped after the track";
    v->pause_sound();
    v->resume_sound();
}

// What the device plays when the caller updates at `updates` (milliseconds
// of playback time, rising): the device plays on between two updates however
// long the gap. Byte i of the result is what was heard at byte i of time.
std::vector<uint8_t> heard_with_updates(const std::vector<uint32_t>& updates) {
    RecordingDevice device;
    plat::VideoDecoder::OpenResult result;
    std::string why;
    auto v = plat::VideoDecoder::open(kIntro, plat::PixelFormat::RGB565, &device, result, why);
    EXPECT_TRUE(v) << why;
    if (!v) return {};
    plat::Surface s(v->width(), v->height());
    auto at = [](uint32_t ms) { return static_cast<size_t>(uint64_t(ms) * 44100 / 1000 * 4); };
    std::vector<uint8_t> heard;
    uint32_t device_ms = 0;
    for (uint32_t ms : updates) {
        RecordingDevice::Buffer& b = *device.buffer;
        for (size_t i = at(device_ms); i < at(ms); i += 4) {
            for (int k = 0; k < 4; ++k) heard.push_back(b.playing_ ? b.data_[b.cursor + k] : 0);
            if (b.playing_) b.cursor = (b.cursor + 4) % b.size();
        }
        device_ms = ms;
        v->update(ms, s);
    }
    return heard;
}

std::vector<uint32_t> every_20_ms(uint32_t from, uint32_t to, std::vector<uint32_t> before = {}) {
    for (uint32_t ms = from; ms <= to; ms += 20) before.push_back(ms);
    return before;
}

// A long stall (loading a venue after the video opens, a slow frame) costs
// the sound no place: after it the sound is as far behind the pictures as in
// a run without one, not whole rings of 500 ms further.
TEST_F(VideoPlayback, TheSoundKeepsItsPlaceAfterAStall) {
    const std::vector<uint8_t> smooth = heard_with_updates(every_20_ms(0, 6000));
    const struct {
        const char* what;
        std::vector<uint32_t> updates;
    } cases[] = {
        {"2 s before the first update", every_20_ms(2000, 6000)},
        {"2 s between two updates", every_20_ms(1020, 6000, every_20_ms(0, 1000))},
        {"1.73 s between two updates", every_20_ms(2740, 6000, every_20_ms(0, 1000))},
    };
    constexpr size_t kMs = 176400 / 1000 * 4 / 4;  // bytes of a millisecond (44.1 kHz stereo 16-bit)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> heard = heard_with_updates(c.updates);
        ASSERT_EQ(heard.size(), smooth.size());
        // Stretches of 10 ms heard from 4 s on, looked for in the smooth run
        // (the track is noise: a stretch is found only where it is).
        int found = 0, looked = 0;
        double worst_ms = 0;  // the largest difference in place found
        for (size_t from = 4000 * kMs; from + 10 * kMs <= 5500 * kMs; from += 10 * kMs) {
            ++looked;
            for (size_t at = from - 1500 * kMs; at <= from + 1500 * kMs; at += 4) {
                if (std::memcmp(&heard[from], &smooth[at], 10 * kMs) != 0) continue;
                ++found;
                worst_ms = std::max(worst_ms, std::abs(static_cast<double>(from) - static_cast<double>(at)) / kMs);
                break;
            }
        }
        EXPECT_GE(found, looked / 2) << "the sound after the stall is not the smooth run's";
        EXPECT_LE(worst_ms, 50.0) << "the sound fell further behind the pictures";
    }
}

}  // namespace
