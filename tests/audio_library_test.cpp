// The audio library through its exported interface: the device, the stream
// registry, the conversions, WAV and RAW streams and MP3 streams, on a
// headless sound device and the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "audio/ga_internal.h"
#include "audio/gaudio.h"
#include "audio_test_util.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace {

// Plays short generated sounds through the audio library and compares what comes out, or the error
// code left behind, with values worked out by hand. A test gets a stream from the GAUDIO1
// interface, fills in its source fields, then goes through Initialize, Play and Kill or Erase.
// Sound moves on when the test renders the headless device, and MP3 and end timers when it
// advances the virtual clock. Only the mixer thread runs in real time, so tests wait for it by
// counting its passes or by polling IsPlaying.
std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples, int rate, int channels) {
    return kit::write_wav(samples, rate, channels);
}

// Gives each test a started library on a 44100 Hz headless device and an empty temporary folder.
// The device must be set before Init, because GA_INIT_PRIMARY fails without one.
struct Library : ::testing::Test {
    void SetUp() override {
        dir = plat::make_temp_dir("galib");
        ASSERT_FALSE(dir.empty());
        dev = plat::make_headless_sound_device(44100);
        ga = static_cast<GAUDIO1*>(GA_GetInterface(GA_ID_GAUDIO1));
        ASSERT_TRUE(ga);
        ga->DirectSound = dev.get();
        ASSERT_EQ(ga->Init(GA_INIT_PRIMARY), 1);
    }
    void TearDown() override {
        // Must come first: it stops the mixer thread while the device still exists and before the
        // clock changes under it.
        ga->ShutDown();
        plat::use_virtual_clock(false);
        std::filesystem::remove_all(dir);
    }
    // A success does not clear the stored error, so this tells something only straight after a
    // call that failed.
    st_GA_ERRORFORMAT last() {
        st_GA_ERRORFORMAT e{};
        ga->GetLastError(&e);
        return e;
    }
    // Returns the stream filled in but not initialized, so a test can still change a field. It
    // holds a pointer into bytes, which the caller must keep alive while the stream may read it.
    WAVSTREAM1* wav_stream(const std::vector<uint8_t>& bytes, int flags = 0) {
        auto* s = static_cast<WAVSTREAM1*>(ga->GetStreamInterface(GA_ID_WAVSTREAM1));
        s->OutputMode = GA_OUTPUT_DSOUND;
        s->SourceType = GA_SOURCE_MEMORY;
        s->MemoryData = bytes.data();
        s->MemorySize = static_cast<uint32_t>(bytes.size());
        s->Flags = flags;
        return s;
    }
    // Mixes the next frames of stereo, interleaved: frame i is at out[2 * i] and out[2 * i + 1].
    std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        dev->render(frames, out.data());
        return out;
    }
    // Returns once the mixer thread has gone over the whole registry after
    // this call: the refills the notifications so far asked for are done.
    static void wait_for_mixer() {
        // Two passes are needed because one may be half done already and past the stream in
        // question. From a count of 10, pass 11 may be that one; pass 12 began after the call.
        const uint64_t from = GA_MixerPasses();
        // The limit is in real time, since the virtual clock stands still in the tests that wait
        // here.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (GA_MixerPasses() < from + 2) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the mixer thread does not go round";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::string dir;
    std::unique_ptr<plat::HeadlessSoundDevice> dev;
    GAUDIO1* ga = nullptr;
};

TEST(LibraryDevice, InterfaceVersionAndUnknownIds) {
    EXPECT_EQ(GA_GetDLLVersion(), 0x1100);
    EXPECT_EQ(GA_GetInterface(0x10101), nullptr);
    auto* ga = static_cast<GAUDIO1*>(GA_GetInterface(0x10100));
    ASSERT_TRUE(ga);
    EXPECT_EQ(ga->PrimaryBuffer, nullptr);
    EXPECT_EQ(ga->DirectSound, nullptr);
    EXPECT_EQ(ga->LastError, 0u);
    EXPECT_EQ(ga->LastSystemError, 0u);
    EXPECT_EQ(ga->Init(0), 1);  // registry and mixer thread only
    // An unknown stream id gives null and leaves its own error code, which the successful calls
    // below must not disturb.
    EXPECT_EQ(ga->GetStreamInterface(0x60001), nullptr);
    st_GA_ERRORFORMAT e{};
    ga->GetLastError(&e);
    EXPECT_EQ(e.ErrorCode, 0x8000001au);
    EXPECT_EQ(e.SystemError, 0u);
    // A success leaves the pair of the last failure.
    EXPECT_NE(ga->GetStreamInterface(GA_ID_STREAM4), nullptr);
    EXPECT_EQ(ga->SetInternalPriority(1), 1);
    ga->GetLastError(&e);
    EXPECT_EQ(e.ErrorCode, 0x8000001au);
    EXPECT_EQ(ga->SetInternalPriority(7), 0);
    ga->GetLastError(&e);
    EXPECT_EQ(e.ErrorCode, GA_ERR_SYSTEM);
    // Without a sound device there is no primary buffer to make.
    EXPECT_EQ(ga->Init(GA_INIT_PRIMARY), 0);
    ga->GetLastError(&e);
    EXPECT_EQ(e.ErrorCode, GA_ERR_DSOUND);
    ga->ShutDown();
}

TEST(LibraryDevice, ShutDownStopsTheMixerAndClosesTheRegistry) {
    auto dev = plat::make_headless_sound_device(44100);
    auto* ga = static_cast<GAUDIO1*>(GA_GetInterface(GA_ID_GAUDIO1));
    ga->DirectSound = dev.get();
    ASSERT_EQ(ga->Init(GA_INIT_PRIMARY), 1);
    // The headless device serves as its own primary buffer.
    EXPECT_EQ(ga->PrimaryBuffer, dev.get());
    ga->ShutDown();
    // ShutDown forgets the device but does not free it; the test still owns it and hands it back
    // below.
    EXPECT_EQ(ga->DirectSound, nullptr);
    EXPECT_EQ(ga->PrimaryBuffer, nullptr);
    EXPECT_EQ(ga->SetInternalPriority(0), 0);  // no mixer thread any more
    // A stream made after ShutDown finds no device and no registry.
    const std::vector<uint8_t> bytes = kit::write_wav(std::vector<int16_t>(64, 1), 8000, 1);
    auto* s = static_cast<WAVSTREAM1*>(ga->GetStreamInterface(GA_ID_WAVSTREAM1));
    s->OutputMode = GA_OUTPUT_DSOUND;
    s->SourceType = GA_SOURCE_MEMORY;
    s->MemoryData = bytes.data();
    s->MemorySize = static_cast<uint32_t>(bytes.size());
    // The missing device is reported before the closed registry. Once the device is back, the same
    // stream gets as far as the registry and fails there with GA_ERR_TABLE_FULL.
    EXPECT_EQ(s->Initialize(), 0);
    st_GA_ERRORFORMAT e{};
    ga->GetLastError(&e);
    EXPECT_EQ(e.ErrorCode, GA_ERR_DSOUND);
    ga->DirectSound = dev.get();
    s->Erase();
    EXPECT_EQ(s->Initialize(), 0);
    ga->GetLastError(&e);
    EXPECT_EQ(e.ErrorCode, GA_ERR_TABLE_FULL);
}

TEST(LibraryDevice, VolumeAndPanConversions) {
    struct VolumeCase {
        float v;
        int db;
    } volumes[] = {{0.0f, -10000}, {1.0f, 0}, {0.5f, -602}, {-0.5f, -602}, {0.1f, -1999},  // truncated
                   {0.01f, -4000}, {1e-6f, -10000}, {0.25f, -1204}};
    for (const auto& c : volumes) EXPECT_EQ(GA_VolumeToDb(c.v), c.db) << c.v;
    struct PanCase {
        float p;
        int db;
    } pans[] = {{0.0f, 0}, {-1.0f, 10000}, {1.0f, -10000}, {0.5f, -602}, {-0.5f, 602},
                {0.99999f, -9998}, {-0.99999f, 9998}, {0.9f, -1999}, {0.999999f, -10000}};
    for (const auto& c : pans) {
        // A value no conversion can give, so a result left unwritten fails the comparison.
        int db = 12345;
        EXPECT_TRUE(GA_PanToDb(c.p, &db));
        EXPECT_EQ(db, c.db) << c.p;
    }
    EXPECT_FLOAT_EQ(GA_DbToVolume(0), 1.0f);
    EXPECT_NEAR(GA_DbToVolume(-602), 0.5f, 1e-3);
    EXPECT_NEAR(GA_DbToVolume(-10000), 1e-5f, 1e-7);
    EXPECT_FLOAT_EQ(GA_DbToVolume(500), 1.0f);
    // Timer periods: half a frame, rounded to nearest, ties to even.
    EXPECT_EQ(GA_RoundToInt(26.12245f * 0.5f), 13);
    EXPECT_EQ(GA_RoundToInt(24.0f * 0.5f), 12);
    EXPECT_EQ(GA_RoundToInt(36.0f * 0.5f), 18);
    EXPECT_EQ(GA_RoundToInt(12.5f), 12);
    EXPECT_EQ(GA_RoundToInt(13.5f), 14);
}

TEST_F(Library, RegistryFullAndFreedAgain) {
    const std::vector<uint8_t> bytes = wav_bytes(std::vector<int16_t>(64, 100), 8000, 1);
    std::vector<WAVSTREAM1*> streams;
    // The registry has 256 places; Initialize takes one, not GetStreamInterface, so the extra
    // stream below can be made but not initialized.
    for (int i = 0; i < 256; ++i) {
        WAVSTREAM1* s = wav_stream(bytes);
        ASSERT_EQ(s->Initialize(), 1) << i;
        streams.push_back(s);
    }
    WAVSTREAM1* extra = wav_stream(bytes);
    EXPECT_EQ(extra->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_TABLE_FULL);
    EXPECT_EQ(streams.back()->Kill(), 1);
    // The killed stream must leave the list, or the loop at the end would kill it a second time.
    streams.pop_back();
    extra->Erase();
    EXPECT_EQ(extra->Initialize(), 1);
    streams.push_back(extra);
    for (WAVSTREAM1* s : streams) EXPECT_EQ(s->Kill(), 1);

    // Erase and Initialize again and again never fill the table.
    WAVSTREAM1* again = wav_stream(bytes);
    // 300 rounds are more than the 256 places, so an Erase that kept its place would make
    // Initialize fail at round 256.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(again->Initialize(), 1) << i;
        again->OutputMode = GA_OUTPUT_DSOUND;
        ASSERT_EQ(again->Erase(), 1);
        again->SourceType = GA_SOURCE_MEMORY;
    }
    EXPECT_EQ(again->Initialize(), 1);
    EXPECT_EQ(again->Kill(), 1);
}

TEST_F(Library, WavStreamParametersAndHeaders) {
    const std::vector<int16_t> pcm(800, 1000);
    const std::vector<uint8_t> good = wav_bytes(pcm, 8000, 1);

    WAVSTREAM1* s = wav_stream(good, 8);
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_PARAMETER);
    s->Flags = 0;
    // A WAV stream plays to the sound device only; output to memory is refused.
    s->OutputMode = GA_OUTPUT_MEMORY;
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_PARAMETER);
    // Kill on a stream that is not initialized fails and leaves the object usable, as the lines
    // after it rely on.
    EXPECT_EQ(s->Kill(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_NOT_INITIALIZED);
    s->OutputMode = GA_OUTPUT_DSOUND;
    ASSERT_EQ(s->Initialize(), 1);
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_ALREADY_INITIALIZED);
    // 800 samples of 2 bytes are 1600 bytes, and at 16000 bytes per second they last 100 ms.
    EXPECT_EQ(s->DataSize, 1600u);
    EXPECT_EQ(s->LengthMs, 100);
    ASSERT_TRUE(s->Format);
    EXPECT_EQ(s->Format->nAvgBytesPerSec, 16000u);
    // For a WAV stream the end itself is out of range, unlike the RAW and MP3 streams below, which
    // accept 1.0.
    EXPECT_EQ(s->Seek(1.0f), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_OUT_OF_RANGE);
    EXPECT_EQ(s->Seek(0.5f), 1);
    EXPECT_EQ(s->SetPrimaryDSBuffer(GA_PRIMARY_44K16S), 1);
    EXPECT_EQ(s->Kill(), 1);

    // An 18-byte "fmt " body plays like a 16-byte one.
    std::vector<uint8_t> fmt18 = good;
    // Byte 16 holds the length of the "fmt " body, which starts at 20. Two more bytes therefore go
    // in at 36, just before "data", and the RIFF length at byte 4 grows by the same 2.
    fmt18[16] = 18;
    fmt18.insert(fmt18.begin() + 36, {0, 0});
    fmt18[4] += 2;
    s = wav_stream(fmt18);
    EXPECT_EQ(s->Initialize(), 1);
    EXPECT_EQ(s->DataSize, 1600u);
    s->Kill();

    // Each case overwrites one field of the 44-byte header in place: 12 is the "fmt " tag, 28 the
    // byte rate, 32 the block align, 34 the bits per sample and 36 the "data" tag.
    struct Bad {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"no data chunk", 36, {'d', 'a', 't', 'x'}},
        {"no fmt chunk", 12, {'f', 'm', 'x', ' '}},
        {"zero byte rate", 28, {0, 0, 0, 0}},
        {"zero block align", 32, {0, 0}},
        {"24-bit samples", 34, {24, 0}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        std::vector<uint8_t> bytes = good;
        std::copy(b.bytes.begin(), b.bytes.end(), bytes.begin() + static_cast<long>(b.at));
        s = wav_stream(bytes);
        EXPECT_EQ(s->Initialize(), 0);
        EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_FORMAT);
        s->Erase();
    }

    // A data length beyond the file is cut to what the file holds.
    std::vector<uint8_t> longer = good;
    // Byte 43 is the top byte of the little-endian data length, so 1600 (0x640) becomes
    // 0x7F000640, close to 2 GB.
    longer[43] = 0x7F;
    s = wav_stream(longer);
    ASSERT_EQ(s->Initialize(), 1);
    EXPECT_EQ(s->LengthMs, 100);
    s->Kill();

    // A missing file.
    s = wav_stream(good);
    s->SourceType = GA_SOURCE_FILE;
    // A named string, because the stream is given only its c_str pointer.
    const std::string missing = dir + "/none.wav";
    s->FileName = missing.c_str();
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_OPEN_FAILED);
}

TEST_F(Library, StaticWavPlaysOnceThenStopsAndRewinds) {
    // 441 samples at the device's own rate are 10 ms with no resampling. The ramp ends at 22001,
    // which fits in 16 bits.
    std::vector<int16_t> pcm(441);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 50 + 1);
    const std::vector<uint8_t> bytes = wav_bytes(pcm, 44100, 1);
    WAVSTREAM1* s = wav_stream(bytes);
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->SetVolume(0.5f), 1);
    ASSERT_EQ(s->Play(), 1);
    EXPECT_EQ(s->Play(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_ALREADY_PLAYING);
    std::vector<int16_t> out = render(441);
    EXPECT_NEAR(out[0], 0, 1);
    // out[200] is the left side of frame 100: 5001 at half volume is about 2500.
    EXPECT_NEAR(out[200], pcm[100] / 2, 1);
    // The mixer thread sees the end and stops and rewinds the stream.
    for (int i = 0; i < 3000; ++i) {
        s->RefreshDynamicUserInfo(0);
        if (!s->IsPlaying) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s->IsPlaying, 0);
    // A WAV stream goes back to 0 at its end and keeps its volume, whereas an MP3 stream stays at
    // position 1.
    EXPECT_FLOAT_EQ(s->Position, 0.0f);
    EXPECT_NEAR(s->Volume, 0.5f, 1e-3);
    EXPECT_EQ(s->Kill(), 1);
}

TEST_F(Library, StreamingWavRefillsThroughTheMixerThread) {
    plat::use_virtual_clock(true, 0);  // the end timer runs as the test says
    // 3.5 s of 8 kHz mono, then a chunk that must never be heard.
    std::vector<int16_t> pcm(28000);
    // Values run from 1 to 20000 and are never 0, so silence in place of data cannot pass for a
    // sample.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 37) % 20000 + 1);
    std::vector<uint8_t> bytes = wav_bytes(pcm, 8000, 1);
    // A trailing chunk of 400 bytes. Read past the data length, it would be heard as 0x5555
    // samples where the test demands zeros.
    for (int i = 0; i < 400; ++i) bytes.push_back(0x55);
    std::memcpy(bytes.data() + bytes.size() - 400, "LIST", 4);
    // A device at the stream's own 8000 Hz needs no resampling, so the samples can be compared
    // exactly.
    auto dev8 = plat::make_headless_sound_device(8000);
    ga->DirectSound = dev8.get();
    WAVSTREAM1* s = wav_stream(bytes, GA_FLAG_STREAMING);
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Play(), 1);
    std::vector<int16_t> heard;
    // 40 blocks are 40000 frames, or 5 s: the 28000 of the sound and 12000 more that must be
    // silent.
    for (int block = 0; block < 40; ++block) {
        std::vector<int16_t> out(2 * 1000);
        dev8->render(1000, out.data());
        for (size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
        // A segment is 8 blocks: the refill asked for at its start is done
        // before the next block is mixed.
        if (block % 8 == 0) wait_for_mixer();
    }
    ASSERT_GE(heard.size(), pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(heard[i], pcm[i]) << i;
    for (size_t i = pcm.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
    s->RefreshDynamicUserInfo(0);
    EXPECT_EQ(s->IsPlaying, 1);  // the silence plays until the end timer
    plat::advance_virtual_clock(2000);
    s->RefreshDynamicUserInfo(0);
    EXPECT_EQ(s->IsPlaying, 0);
    EXPECT_FLOAT_EQ(s->Position, 0.0f);
    EXPECT_EQ(s->Kill(), 1);
    // The fixture's device goes back before dev8 is destroyed at the end of the test, so the
    // library is not left pointing at it.
    ga->DirectSound = dev.get();
}

// A streaming stream killed or erased just as the mixer thread's refill
// reaches the end of its data and starts the end timer: nothing of the
// stream may run later, and a stream erased and played again is not stopped
// by a timer of its first life. Sixty long streams at the highest rate make
// the mixer thread's pass long enough for the Kill to land in it.
TEST_F(Library, EndTimerPendingWhenAStreamIsKilledOrErased) {
    plat::use_virtual_clock(true, 0);  // end timers fire when the test moves the clock
    auto dev8 = plat::make_headless_sound_device(8000);
    ga->DirectSound = dev8.get();
    const GA_WAVEFORMAT fast{1, 2, 100000, 400000, 4, 16, 0};
    // 10 s at 400000 bytes per second. All sixty streams read this one block, so it must outlive
    // them.
    const std::vector<uint8_t> long_data(10 * 400000, 0);
    std::vector<RAWSTREAM1*> load;
    for (int i = 0; i < 60; ++i) {
        auto* r = static_cast<RAWSTREAM1*>(ga->GetStreamInterface(GA_ID_RAWSTREAM1));
        r->OutputMode = GA_OUTPUT_DSOUND;
        r->SourceType = GA_SOURCE_MEMORY;
        r->MemoryData = long_data.data();
        r->MemorySize = static_cast<uint32_t>(long_data.size());
        r->Format = &fast;
        r->Flags = GA_FLAG_STREAMING | GA_FLAG_LOOP;  // never ends
        ASSERT_EQ(r->Initialize(), 1) << i;
        ASSERT_EQ(r->Play(), 1);
        load.push_back(r);
    }
    // 3.5 s at 8 kHz: the third refill reaches the end of the data.
    const GA_WAVEFORMAT slow{1, 1, 8000, 8000, 1, 8, 0};
    // 8-bit samples are unsigned with silence at 0x80, so 0xA0 is a real signal. 28000 bytes at
    // 8000 per second last 3.5 s, the same as the WAV below.
    const std::vector<uint8_t> raw(28000, 0xA0);
    const std::vector<uint8_t> wav = wav_bytes(std::vector<int16_t>(28000, 1000), 8000, 1);

    struct Case {
        const char* what;
        bool wav, kill;
    } cases[] = {{"RAW, Kill", false, true}, {"RAW, Erase", false, false},
                 {"WAV, Kill", true, true},  {"WAV, Erase", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted afresh for each case, so the checks look only at timers this stream started.
        const int timers = plat::timer_count();
        RAWSTREAM1* r = nullptr;
        WAVSTREAM1* w = nullptr;
        if (c.wav) {
            w = wav_stream(wav, GA_FLAG_STREAMING);
            ASSERT_EQ(w->Initialize(), 1);
            ASSERT_EQ(w->Play(), 1);
        } else {
            r = static_cast<RAWSTREAM1*>(ga->GetStreamInterface(GA_ID_RAWSTREAM1));
            r->OutputMode = GA_OUTPUT_DSOUND;
            r->SourceType = GA_SOURCE_MEMORY;
            r->MemoryData = raw.data();
            r->MemorySize = static_cast<uint32_t>(raw.size());
            r->Format = &slow;
            r->Flags = GA_FLAG_STREAMING;
            ASSERT_EQ(r->Initialize(), 1);
            ASSERT_EQ(r->Play(), 1);
        }
        // Seconds 0, 1 and 2, each refill done before the next second plays;
        // the last one is under way when the stream goes.
        for (int second = 0; second < 3; ++second) {
            // The samples are not wanted; rendering moves the play position, and that makes the
            // device ask for the next refill.
            dev8->render(8000, nullptr);
            if (second < 2) wait_for_mixer();
        }
        // Gives the mixer thread time to wake and enter its pass, but not to finish it, so the
        // Kill or Erase meets the refill half way.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (c.kill) {
            EXPECT_EQ(w ? w->Kill() : r->Kill(), 1);
            EXPECT_EQ(plat::timer_count(), timers) << "the end timer outlived the stream";
            plat::advance_virtual_clock(2000);  // a timer left would run on freed memory
            continue;
        }
        // Erase keeps the object and its source fields, so Initialize can follow without filling
        // them in again.
        EXPECT_EQ(w ? w->Erase() : r->Erase(), 1);
        EXPECT_EQ(plat::timer_count(), timers) << "the end timer outlived the erase";
        // Played again: a timer of the first playback does not stop it.
        ASSERT_EQ(w ? w->Initialize() : r->Initialize(), 1);
        ASSERT_EQ(w ? w->Play() : r->Play(), 1);
        // Nothing of the new playback has been rendered, so its own end timer has not started;
        // only one left from the first playback could stop it here.
        plat::advance_virtual_clock(2000);
        if (w) {
            w->RefreshDynamicUserInfo(0);
            EXPECT_EQ(w->IsPlaying, 1);
            EXPECT_EQ(w->Kill(), 1);
        } else {
            r->RefreshDynamicUserInfo(0);
            EXPECT_EQ(r->IsPlaying, 1);
            EXPECT_EQ(r->Kill(), 1);
        }
        EXPECT_EQ(plat::timer_count(), timers);
    }
    // The load stays until every case is done, since it is what keeps the mixer's pass long.
    for (RAWSTREAM1* l : load) EXPECT_EQ(l->Kill(), 1);
    ga->DirectSound = dev.get();
}

TEST_F(Library, RawStreamFormatSeekAndLength) {
    GA_WAVEFORMAT f{1, 2, 44100, 176400, 4, 16, 0};
    std::vector<uint8_t> data(10000000, 0);
    auto* r = static_cast<RAWSTREAM1*>(ga->GetStreamInterface(GA_ID_RAWSTREAM1));
    r->OutputMode = GA_OUTPUT_DSOUND;
    r->SourceType = GA_SOURCE_MEMORY;
    r->MemoryData = data.data();
    r->MemorySize = static_cast<uint32_t>(data.size());
    r->Format = &f;
    r->Flags = GA_FLAG_STREAMING;
    ASSERT_EQ(r->Initialize(), 1);
    // 10000000 bytes at 176400 per second are 56689.3 ms, and the fraction is dropped. The size is
    // large enough to show an overflow if bytes times 1000 were worked out in 32 bits.
    EXPECT_EQ(r->LengthMs, 56689);
    EXPECT_EQ(r->Seek(1.0f), 1);
    EXPECT_EQ(r->SetVolume(1.5f), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_OUT_OF_RANGE);
    EXPECT_EQ(r->SetPanning(-1.5f), 0);
    EXPECT_EQ(r->SetFrequency(22050), 1);
    EXPECT_EQ(r->SetFrequency(50), 0);
    EXPECT_EQ(r->Kill(), 1);

    // Static: Seek(0.5) lands on a whole frame of 4 bytes.
    std::vector<uint8_t> small(4 * 1001 + 2, 0);
    r = static_cast<RAWSTREAM1*>(ga->GetStreamInterface(GA_ID_RAWSTREAM1));
    r->OutputMode = GA_OUTPUT_DSOUND;
    r->SourceType = GA_SOURCE_MEMORY;
    r->MemoryData = small.data();
    r->MemorySize = static_cast<uint32_t>(small.size());
    r->Format = &f;
    ASSERT_EQ(r->Initialize(), 1);
    ASSERT_EQ(r->Seek(0.5f), 1);
    r->RefreshDynamicUserInfo(0);
    EXPECT_FLOAT_EQ(r->Position, 2000.0f / 4004.0f);
    EXPECT_EQ(r->Kill(), 1);

    // A caller's format the device cannot play is refused.
    GA_WAVEFORMAT zero{1, 2, 44100, 0, 4, 16, 0};
    r = static_cast<RAWSTREAM1*>(ga->GetStreamInterface(GA_ID_RAWSTREAM1));
    r->OutputMode = GA_OUTPUT_DSOUND;
    r->SourceType = GA_SOURCE_MEMORY;
    r->MemoryData = small.data();
    r->MemorySize = static_cast<uint32_t>(small.size());
    r->Format = &zero;
    // The zero byte rate comes from the caller and not from a file, so the code is
    // GA_ERR_BAD_PARAMETER where a WAV header with the same fault gives GA_ERR_BAD_FORMAT.
    EXPECT_EQ(r->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_PARAMETER);
}

// Adds a one-second tone in an MP3 file and a virtual clock starting at 0, so the decoding timers
// fire only as run moves the time.
struct Mp3Library : Library {
    void SetUp() override {
        Library::SetUp();
        plat::use_virtual_clock(true, 0);
        mp3 = dir + "/tone.mp3";
        ASSERT_TRUE(test::make_mp3(mp3, 1.0));
    }
    // The file name points into the fixture's own string, which lasts as long as the test.
    MP3STREAM1* stream(int flags = 0, int output = GA_OUTPUT_DSOUND) {
        auto* s = static_cast<MP3STREAM1*>(ga->GetStreamInterface(GA_ID_MP3STREAM1));
        s->OutputMode = output;
        s->SourceType = GA_SOURCE_FILE;
        s->FileName = mp3.c_str();
        s->Flags = flags;
        return s;
    }
    // Moves the virtual clock and mixes what the time holds.
    std::vector<int16_t> run(uint32_t ms) {
        std::vector<int16_t> all;
        for (uint32_t t = 0; t < ms; ++t) {
            plat::advance_virtual_clock(1);
            // 44.1 frames pass per millisecond, so the difference of two rounded-down totals is
            // used: 44 frames nine times, then 45, exactly 441 every 10 ms. Clock and sound
            // therefore do not drift apart.
            const int frames = static_cast<int>((clock_ms + 1) * 441 / 10 - clock_ms * 441 / 10);
            ++clock_ms;
            std::vector<int16_t> out = render(frames);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }
    std::string mp3;
    // Kept between calls of run, so a second call carries on with the fraction the first one left.
    uint64_t clock_ms = 0;
};

TEST_F(Mp3Library, ParametersAndFailures) {
    // GA_FLAG_STREAMING is for the WAV and RAW streams; an MP3 stream refuses it.
    MP3STREAM1* s = stream(GA_FLAG_STREAMING);
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_PARAMETER);
    EXPECT_EQ(s->Kill(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_NOT_INITIALIZED);
    s->Flags = 0;
    ASSERT_EQ(s->Initialize(), 1);
    const std::vector<uint8_t> bytes = test::read_all(mp3);
    // The expected length is worked out from the file size: whole 417-byte frames times 26.12245
    // ms, with the fraction dropped.
    EXPECT_EQ(s->LengthMs, static_cast<int32_t>(26.12245f * static_cast<float>(bytes.size() / 417)));
    EXPECT_EQ(s->Seek(1.01f), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_OUT_OF_RANGE);
    EXPECT_EQ(s->Seek(1.0f), 1);
    EXPECT_EQ(s->SetVolume(-1.5f), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_OUT_OF_RANGE);
    ASSERT_EQ(s->SetVolume(-0.5f), 1);
    // The sign of a volume is ignored: -0.5 gives the same -602 as 0.5.
    EXPECT_EQ(s->SoundBuffer->volume(), -602);
    EXPECT_EQ(s->SetPanning(0.5f), 1);
    EXPECT_EQ(s->SoundBuffer->pan(), -602);
    EXPECT_EQ(s->SetPrimaryDSBuffer(GA_PRIMARY_44K16S), 1);
    EXPECT_EQ(s->Pause(), 1);
    EXPECT_EQ(s->Pause(), 1);
    EXPECT_EQ(s->Kill(), 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        GA_ERRORCODE code;
    } cases[] = {
        {"no frame sync", std::vector<uint8_t>(5000, 0), GA_ERR_BAD_FORMAT},
        {"Layer II", bytes, GA_ERR_UNSUPPORTED},
    };
    // Bits 1 and 2 of the second header byte name the layer: 01 is Layer III, 10 is Layer II. The
    // frame sync stays whole, so the stream is recognised and then refused as unsupported.
    cases[1].bytes[1] = static_cast<uint8_t>((cases[1].bytes[1] & ~0x06) | 0x04);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s = stream();
        s->SourceType = GA_SOURCE_MEMORY;
        s->MemoryData = c.bytes.data();
        s->MemorySize = static_cast<uint32_t>(c.bytes.size());
        EXPECT_EQ(s->Initialize(), 0);
        EXPECT_EQ(last().ErrorCode, c.code);
    }
    s = stream();
    const std::string missing = dir + "/none.mp3";
    s->FileName = missing.c_str();
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_OPEN_FAILED);

    s = stream(0, GA_OUTPUT_MEMORY);
    std::vector<int16_t> pcm(44100 * 4);
    s->PcmBuffer = pcm.data();
    ASSERT_EQ(s->Initialize(), 1);
    // Output to memory has no sound buffer, so seeking and volume are refused even with values in
    // range.
    EXPECT_EQ(s->Seek(0.5f), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_PARAMETER);
    EXPECT_EQ(s->SetVolume(0.5f), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_BAD_PARAMETER);
}

TEST_F(Mp3Library, PlayFailsWhenNoTimerStarts) {
    MP3STREAM1* s = stream();
    ASSERT_EQ(s->Initialize(), 1);
    plat::refuse_timers_for_tests(true);
    EXPECT_EQ(s->Play(), 0);
    // Turned off before any check, because the switch is global and would make the Play below fail
    // too.
    plat::refuse_timers_for_tests(false);
    EXPECT_EQ(last().ErrorCode, GA_ERR_SYSTEM);
    s->RefreshDynamicUserInfo(0);
    // The failed Play must not leave the stream marked as playing, or the next one would report
    // GA_ERR_ALREADY_PLAYING.
    EXPECT_EQ(s->IsPlaying, 0);
    EXPECT_EQ(s->Play(), 1);
    EXPECT_EQ(s->Play(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_ALREADY_PLAYING);
    EXPECT_EQ(s->Kill(), 1);
    EXPECT_EQ(plat::timer_count(), 0);
}

TEST_F(Mp3Library, PlaysThenStopsAfterTheBufferedFrames) {
    MP3STREAM1* s = stream();
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Play(), 1);
    std::vector<int16_t> heard = run(3000);
    // The tone (amplitude 0.5: RMS about 11585) for about a second, then silence.
    EXPECT_GT(test::rms(heard, 4410, 39690), 10000.0);
    EXPECT_LT(test::rms(heard, 44100 * 2, 44100 * 3 - 1), 1.0);
    s->RefreshDynamicUserInfo(0);
    EXPECT_EQ(s->IsPlaying, 0);
    EXPECT_FLOAT_EQ(s->Position, 1.0f);
    EXPECT_EQ(s->Kill(), 1);
    EXPECT_EQ(plat::timer_count(), 0);
}

TEST_F(Mp3Library, LoopsWithoutAGap) {
    MP3STREAM1* s = stream(GA_FLAG_LOOP);
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Play(), 1);
    // Four seconds take the one-second tone over its seam several times; the windows cover the
    // first three, leaving out the first 0.1 s of each.
    std::vector<int16_t> heard = run(4000);
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        // No window of 100 ms loses the tone (the seam holds only the
        // encoder's delay and padding, about 50 ms).
        for (size_t at = 4410 + 44100 * second; at + 4410 <= 44100u * (second + 1); at += 4410)
            ASSERT_GT(test::rms(heard, at, at + 4410), 5000.0) << at;
    }
    s->RefreshDynamicUserInfo(0);
    EXPECT_EQ(s->IsPlaying, 1);
    EXPECT_EQ(s->Pause(), 1);
    std::vector<int16_t> after = run(200);
    EXPECT_LT(test::rms(after, 0, 8820), 1.0);
    EXPECT_EQ(s->Play(), 1);
    // The first 100 ms after the resume are left out of the measurement, to give the sound time to
    // return.
    after = run(300);
    EXPECT_GT(test::rms(after, 4410, 13230), 5000.0);
    EXPECT_EQ(s->Kill(), 1);
}

TEST_F(Mp3Library, EraseAtEndFromInsideTheTimerCallback) {
    MP3STREAM1* s = stream(GA_FLAG_ERASE_AT_END);
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Play(), 1);
    // Three seconds go well past the end of the one-second tone, so the erase happens in here.
    run(3000);
    // Erased on the timer's own callback: a fresh stream, no timer left.
    EXPECT_EQ(plat::timer_count(), 0);
    EXPECT_EQ(s->Pause(), 0);
    EXPECT_EQ(last().ErrorCode, GA_ERR_NOT_INITIALIZED);
    // Every source field is filled in again, as for a stream just made; the flags are cleared so
    // this life does not erase itself.
    s->OutputMode = GA_OUTPUT_DSOUND;
    s->SourceType = GA_SOURCE_FILE;
    s->FileName = mp3.c_str();
    s->Flags = 0;
    EXPECT_EQ(s->Initialize(), 1);
    EXPECT_EQ(s->Kill(), 1);
}

TEST_F(Mp3Library, SeekHalfWayPlaysFromThere) {
    const std::string a = dir + "/a.mp3";
    ASSERT_TRUE(test::make_mp3(a, 2.0, 440));
    MP3STREAM1* s = stream();
    s->FileName = a.c_str();
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Seek(0.5f), 1);
    s->RefreshDynamicUserInfo(0);
    // Two seconds make 77 frames. Half way plus the 32 frames decoded ahead is about 0.916, and
    // 0.03 allows for roughly two frames.
    EXPECT_NEAR(s->Position, 0.5f + 32.0f / 77.0f, 0.03f);  // the sought frame and 32 primed
    ASSERT_EQ(s->Play(), 1);
    std::vector<int16_t> heard = run(600);
    EXPECT_GT(test::rms(heard, 0, 20000), 10000.0);  // sound from the first moment
    EXPECT_EQ(s->Kill(), 1);
}

TEST_F(Mp3Library, MemoryOutputDecodesTheWholeStream) {
    MP3STREAM1* s = stream(0, GA_OUTPUT_MEMORY);
    // Room for two seconds of stereo, twice what the one-second tone needs.
    std::vector<int16_t> pcm(44100 * 2 * 2, 0);
    s->PcmBuffer = pcm.data();
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Play(), 1);
    // Decoding to memory goes on without the virtual clock, which stands still here, so the test
    // polls in real time for at least 5 s before giving up.
    for (int i = 0; i < 5000; ++i) {
        s->RefreshDynamicUserInfo(0);
        if (!s->IsPlaying) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s->IsPlaying, 0);
    EXPECT_FLOAT_EQ(s->Position, 1.0f);
    EXPECT_GT(test::rms(pcm, 4410, 39690), 10000.0);
    EXPECT_EQ(s->Kill(), 1);
}

}  // namespace
