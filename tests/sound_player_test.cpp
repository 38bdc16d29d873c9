// The sample player on a headless sound device: WAV header checks, volume,
// frequency, muting, the slot table and restarts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio_test_util.h"
#include "engine/files/pack.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "tools/kit/pack_writer.h"

namespace {

// Uses a sound device of its own at 44100 Hz that mixes only when render_left() asks for frames,
// so tests can compare exact sample values instead of loudness.
class SamplePlayer : public test::HeadlessPlatform {
protected:
    void SetUp() override {
        HeadlessPlatform::SetUp();
        g_log_on = 1;
        debug_log_restart();
        dev = plat::make_headless_sound_device(44100);
        player = std::make_unique<sound>(dev.get());
    }
    void TearDown() override {
        // The player works on the device through a plain pointer, so it is destroyed while the
        // device still exists. The member order below gives the same guarantee: player is declared
        // after dev and so is destroyed first.
        player.reset();
        HeadlessPlatform::TearDown();
    }
    // A file in the user directory, by its game name.
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        test::write_all(user_dir + "/" + name, bytes);
        // The file was written behind the platform's back; dropping the index makes it visible to
        // the next load.
        plat::invalidate_file_index();
    }
    std::string log_text() {
        std::vector<uint8_t> b = test::read_all(user_dir + "/debug.txt");
        return std::string(b.begin(), b.end());
    }
    std::vector<int16_t> render_left(int frames) {
        // The device writes interleaved stereo, two values per frame, so the left channel sits at
        // the even positions.
        std::vector<int16_t> out(2 * static_cast<size_t>(frames)), l;
        dev->render(frames, out.data());
        for (size_t i = 0; i < out.size(); i += 2) l.push_back(out[i]);
        return l;
    }
    // Value i is 100 * (i + 1), counted over all channels. The ramp starts at 100, so a 0 in the
    // output means silence and each value tells its position. Up to 327 values fit in 16 bits.
    static std::vector<uint8_t> ramp_wav(int frames, int rate = 44100, int channels = 1) {
        std::vector<int16_t> s(static_cast<size_t>(frames * channels));
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(100 * (i + 1));
        return kit::write_wav(s, rate, channels);
    }

    std::unique_ptr<plat::HeadlessSoundDevice> dev;
    std::unique_ptr<sound> player;
};

TEST_F(SamplePlayer, HeaderFixtures) {
    // 100 mono frames of 16 bits make 200 data bytes, the buffer size expected of both accepted
    // files.
    const std::vector<uint8_t> good = ramp_wav(100);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"canonical", good, true});
    // Overwrites bytes in a copy of the good file, so each case differs from it in one field. The
    // offsets are those of the 44-byte header: 20 is the format tag, 22 the channel count, 34 the
    // bits per sample, 36 the data chunk's name and 40 its size.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    cases.push_back({"no RIFF", patched(0, {'R', 'I', 'F', 'X'}), false});
    cases.push_back({"no WAVE", patched(8, {'W', 'A', 'V', 'X'}), false});
    cases.push_back({"no fmt", patched(12, {'f', 'm', 't', 'x'}), false});
    cases.push_back({"no data", patched(36, {'d', 'a', 't', 'x'}), false});
    // Little-endian 0, 0, 1, 0 is 65536, far more than the 200 bytes that follow.
    cases.push_back({"data beyond the file", patched(40, {0, 0, 1, 0}), false});
    cases.push_back({"24-bit", patched(34, {24, 0}), false});
    cases.push_back({"not PCM", patched(20, {3, 0}), false});
    cases.push_back({"three channels", patched(22, {3, 0}), false});
    // Cut at byte 40, just before the data size, so the header itself cannot be read in full.
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 40), false});
    // A chunk between "fmt " and "data" is passed over.
    std::vector<uint8_t> list = good;
    const uint8_t extra[] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    // The 12 bytes go in where the data chunk began: an 8-byte chunk header and 4 bytes of
    // content. The size in the RIFF header is left as it was, and the file must load all the same.
    list.insert(list.begin() + 36, extra, extra + sizeof extra);
    cases.push_back({"LIST chunk before data", list, true});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own file name, so the log search further down cannot be satisfied by
        // the message of an earlier case.
        const std::string name = "s" + std::to_string(n++) + ".wav";
        put(name, c.bytes);
        const int slot = player->load(name.c_str(), nullptr);
        if (c.accepted) {
            ASSERT_GE(slot, 0);
            EXPECT_EQ(player->buffer(slot)->size(), 200u);
            player->unload(slot);
        } else {
            EXPECT_EQ(slot, -1);
            EXPECT_NE(log_text().find("FICHERO DE SONIDO NO VALIDO " + name), std::string::npos);
        }
    }
    EXPECT_EQ(player->load("missing.wav", nullptr), -1);
    EXPECT_NE(log_text().find("FICHERO DE SONIDO NO ENCONTRADO"), std::string::npos);
}

TEST_F(SamplePlayer, LoadsFromAnArchiveAndReadsTheFormat) {
    // 22050 Hz stereo differs from the device in both rate and channels, so the format checked
    // below must come from the file: 2 channels of 2 bytes give 4 bytes a frame and 22050 * 4 =
    // 88200 bytes a second.
    put("bank.dat", kit::write_pack({{"bip.wav", ramp_wav(50, 22050, 2)}}));
    pack bank("bank.dat");
    const int slot = player->load("bip.wav", &bank);
    ASSERT_GE(slot, 0);
    const plat::PcmFormat f = player->buffer(slot)->format();
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.block_align(), 4);
    EXPECT_EQ(f.rate * f.block_align(), 88200);
    EXPECT_EQ(player->load("nothere.wav", &bank), -1);  // logged, not the end of the program
}

TEST_F(SamplePlayer, MasterAndSlotVolume) {
    put("a.wav", ramp_wav(10));
    const int a = player->load("a.wav", nullptr);
    // Volume is asked for in percent but kept in hundredths of a decibel: 50 becomes -500 and 100
    // becomes 0. It reaches the slots already loaded as well as those loaded later, as slot b
    // shows.
    player->set_master_volume(50);
    EXPECT_EQ(player->master_volume, -500);
    EXPECT_EQ(player->buffer(a)->volume(), -500);
    const int b = player->load("a.wav", nullptr);
    EXPECT_EQ(player->buffer(b)->volume(), -500);
    player->set_master_volume(100);
    EXPECT_EQ(player->buffer(a)->volume(), 0);

    // -602 is -6.02 dB, a factor of one half, so the ramp's 100 and 300 come out as about 50 and
    // 150.
    player->set_volume(a, -602);
    EXPECT_EQ(player->play(a, 0), 1);
    std::vector<int16_t> l = render_left(3);
    EXPECT_NEAR(l[0], 50, 1);
    EXPECT_NEAR(l[2], 150, 1);
}

TEST_F(SamplePlayer, FrequencyChangesThePitch) {
    // At half the device rate each output frame advances half a source frame, and the values
    // between are interpolated: 100, 150, 200. Four source frames fill eight output frames; the
    // last half step has no successor and repeats 400, then comes silence.
    put("a.wav", ramp_wav(4, 22050));
    const int a = player->load("a.wav", nullptr);
    EXPECT_EQ(player->play(a, 0), 1);
    EXPECT_EQ(render_left(9), (std::vector<int16_t>{100, 150, 200, 250, 300, 350, 400, 400, 0}));
    player->set_frequency(a, 44100);
    EXPECT_EQ(player->buffer(a)->frequency(), 44100);
    // At 44100 Hz the step is one whole source frame, so the ramp comes out unchanged; playing the
    // slot again starts from its first frame.
    player->play(a, 0);
    EXPECT_EQ(render_left(5), (std::vector<int16_t>{100, 200, 300, 400, 0}));
}

TEST_F(SamplePlayer, MutedLoadsNothingButUnloadStillFrees) {
    put("a.wav", ramp_wav(10));
    const int a = player->load("a.wav", nullptr);
    ASSERT_EQ(a, 0);
    // Muting turns load, play and stop into failures and leaves master_volume at its old value.
    // Unloading must go on working, or slots filled before muting could not be released.
    player->muted = 1;
    EXPECT_EQ(player->load("a.wav", nullptr), -1);
    EXPECT_EQ(player->play(a, 0), 0);
    EXPECT_EQ(player->stop(a), 0);
    player->set_master_volume(10);
    EXPECT_EQ(player->master_volume, 0);
    player->unload(a);
    EXPECT_EQ(player->buffer(a), nullptr);
    player->muted = 0;
    EXPECT_EQ(player->load("a.wav", nullptr), 0);  // the freed slot again
    // -1 is what a failed load returns, so callers may pass it on: play refuses it and unload
    // returns without doing anything.
    EXPECT_EQ(player->play(-1, 0), 0);
    player->unload(-1);
}

TEST_F(SamplePlayer, The129thLoadFails) {
    put("a.wav", ramp_wav(4));
    // Slots are handed out from the lowest free number up, so load i must return i until the table
    // is full.
    for (int i = 0; i < sound::slot_count; ++i) ASSERT_EQ(player->load("a.wav", nullptr), i);
    // One failure leaves two log lines: the first from creating the buffer, the second naming the
    // file.
    EXPECT_EQ(player->load("a.wav", nullptr), -1);
    EXPECT_NE(log_text().find("ERROR CREANDO SOUND BUFFER"), std::string::npos);
    EXPECT_NE(log_text().find("ERROR AL CREAR EL BUFFER DE SONIDO a.wav"), std::string::npos);
    // Slot 77 is now the only gap in a full table, so the next load has to land in it.
    player->unload(77);
    EXPECT_EQ(player->load("a.wav", nullptr), 77);
}

TEST_F(SamplePlayer, PlayingASlotAgainRestartsIt) {
    put("a.wav", ramp_wav(100));
    const int a = player->load("a.wav", nullptr);
    ASSERT_EQ(player->play(a, 0), 1);
    EXPECT_EQ(render_left(3), (std::vector<int16_t>{100, 200, 300}));
    ASSERT_EQ(player->play(a, 0), 1);
    EXPECT_EQ(render_left(2), (std::vector<int16_t>{100, 200}));
    // stop() also rewinds: the cursor is back at 0, not at the 2 frames already played.
    EXPECT_EQ(player->stop(a), 1);
    EXPECT_EQ(player->buffer(a)->play_cursor(), 0u);
    EXPECT_EQ(render_left(1), (std::vector<int16_t>{0}));
    // Looping.
    put("b.wav", ramp_wav(2));
    const int b = player->load("b.wav", nullptr);
    // The sample is two frames long, so a single render call of five frames has to wrap twice.
    ASSERT_EQ(player->play(b, 1), 1);
    EXPECT_EQ(render_left(5), (std::vector<int16_t>{100, 200, 100, 200, 100}));
}

TEST_F(SamplePlayer, WithoutADeviceEverythingIsOff) {
    player.reset();
    // A null device is a supported state, not an error: the player reports enabled as 0, and load,
    // play and create_buffer return their failure values.
    sound off(nullptr);
    put("a.wav", ramp_wav(4));
    EXPECT_EQ(off.enabled, 0);
    EXPECT_EQ(off.load("a.wav", nullptr), -1);
    EXPECT_EQ(off.play(0, 0), 0);
    EXPECT_EQ(off.create_buffer(8, 44100, 16, 2, 0), -1);
    // The global music player exists even with sound off, so code may use it without a null check;
    // play_file() just gives 0.
    ASSERT_TRUE(g_music);
    EXPECT_EQ(g_music->enabled, 0);
    EXPECT_EQ(g_music->play_file("musica\\menus.mp3"), 0);
}

}  // namespace
