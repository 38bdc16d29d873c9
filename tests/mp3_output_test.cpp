// The decoder's PCM output (sound-device buffer of two halves, and caller
// memory) and the synthesis filter bank against the standard's formula.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "audio/layer3_decoder.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_synthesis.h"

namespace {

// Checks PCM output, the synthesis filter and the Layer III decoder without sound hardware. A fake
// device hands out buffers that are plain memory, so a test can append samples, commit or flip,
// and then read back which bytes reached the device. The filter and decoder tests write to caller
// memory instead and read the 16-bit samples from there. The fake buffer counts its writes through
// a pointer into the device, so the device must outlive its buffers.
class FakeBuffer : public plat::SoundBuffer {
public:
    // Memory starts as 0xAA, so a zero read later proves that something wrote it.
    FakeBuffer(const plat::PcmFormat& f, uint32_t bytes, bool writable, int* writes)
        : format_(f), memory_(bytes, 0xAA), writable_(writable), writes_(writes) {}
    plat::PcmFormat format() const override { return format_; }
    uint32_t size() const override { return uint32_t(memory_.size()); }
    bool write(uint32_t offset, const void* src, uint32_t bytes) override {
        // The offset is checked first, so the subtraction can't go below zero; offset + bytes
        // could wrap around in 32 bits. Refused writes are not counted.
        if (!writable_ || offset >= memory_.size() || bytes > memory_.size() - offset || bytes == 0) return false;
        std::memcpy(memory_.data() + offset, src, bytes);
        (*writes_)++;
        return true;
    }
    bool play(bool) override { return true; }
    void stop() override {}
    bool playing() const override { return false; }
    uint32_t play_cursor() const override { return 0; }
    void set_play_cursor(uint32_t) override {}
    void set_volume(int) override {}
    int volume() const override { return 0; }
    void set_pan(int) override {}
    int pan() const override { return 0; }
    bool set_frequency(int) override { return true; }
    int frequency() const override { return format_.rate; }
    void add_notification(uint32_t, std::function<void()>) override {}

    plat::PcmFormat format_;
    std::vector<uint8_t> memory_;
    bool writable_;
    int* writes_;
};

class FakeDevice : public plat::SoundDevice {
public:
    std::unique_ptr<plat::SoundBuffer> create_buffer(const plat::PcmFormat& f, uint32_t bytes) override {
        if (refuse) return nullptr;
        last_format = f;
        last_bytes = bytes;
        auto b = std::make_unique<FakeBuffer>(f, bytes, writable, &writes);
        last = b.get();
        return b;
    }
    bool set_primary_format(const plat::PcmFormat&) override { return true; }
    plat::PcmFormat primary_format() const override { return {}; }
    bool refuse = false, writable = true;
    plat::PcmFormat last_format;
    uint32_t last_bytes = 0;
    // Not owned: it points into the buffer returned to the caller and dangles once that buffer is
    // destroyed.
    FakeBuffer* last = nullptr;
    int writes = 0;
};

// The frame size is computed last, after the fields are set. Header(0, 1, 3), for example, is 24
// kHz mono.
Mp3FrameHeader Header(int version, int sfi, int mode) {
    Mp3FrameHeader h;
    h.layer = 3;
    h.version = version;
    h.sampling_index = sfi;
    h.mode = mode;
    h.bitrate_index = 9;
    h.ComputeFrameSize();
    return h;
}

// Takes a byte offset, not a sample index, and reads low byte first: 0x18, 0xFC gives 0xFC18,
// which is -1000.
int16_t At(const uint8_t* p, size_t byte) { return int16_t(uint16_t(p[byte] | p[byte + 1] << 8)); }

}  // namespace

TEST(PcmOutputBuffer, SoundBufferOfTwoHalves) {
    FakeDevice dev;
    {
        auto out = PcmOutputBuffer::Create(Header(1, 0, 1), &dev);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->HalfSize(), 2u * 73728u);
        EXPECT_EQ(dev.last_bytes, 4u * 73728u);
        EXPECT_EQ(dev.last_format.channels, 2);
        EXPECT_EQ(dev.last_format.rate, 44100);
        EXPECT_EQ(dev.last_format.bits, 16);
        EXPECT_EQ(out->Format().block_align(), 4);
        // The device's buffer starts silent; the halves are the output's own.
        const uint8_t* device = dev.last->memory_.data();
        EXPECT_EQ(At(device, 0), 0);
        EXPECT_EQ(At(device, 4 * 73728 - 2), 0);
        // The opening silence goes to the device in a single write covering both halves.
        EXPECT_EQ(dev.writes, 1);
        uint8_t* base = out->CurrentHalf();
        EXPECT_EQ(out->OtherHalf(), base + out->HalfSize());
        out->AppendSample(0, 1000);
        out->AppendSample(1, -2);
        out->AppendSample(0, -32768);
        EXPECT_EQ(At(base, 0), 1000);
        EXPECT_EQ(At(base, 2), -2);
        EXPECT_EQ(At(base, 4), -32768);
        // Positions are byte offsets into the half, one per channel. The left starts at 0 and the
        // right at 2, and each sample moves its channel on by 4: two left samples give 8, one
        // right sample gives 6.
        EXPECT_EQ(out->WritePosition(0), 8u);
        EXPECT_EQ(out->WritePosition(1), 6u);
        // Committed: what both channels have written (the right one lags).
        out->Commit();
        EXPECT_EQ(At(device, 0), 1000);
        EXPECT_EQ(At(device, 2), -2);
        // The left sample -32768 is already in the half at byte 4, but its right partner is
        // missing, so the device still has silence there.
        EXPECT_EQ(At(device, 4), 0);
        out->AppendSample(1, 5);
        out->Commit();
        EXPECT_EQ(At(device, 4), -32768);
        EXPECT_EQ(At(device, 6), 5);
        out->FlipHalves(true);
        EXPECT_EQ(out->CurrentHalf(), base + out->HalfSize());
        // Positions start again relative to the new half: 0 for the left channel, 2 for the right.
        EXPECT_EQ(out->WritePosition(0), 0u);
        EXPECT_EQ(out->WritePosition(1), 2u);
        out->AppendSample(1, 7);
        EXPECT_EQ(At(base, out->HalfSize() + 2), 7);
        out->FlipHalves(true);  // the half goes in whole
        EXPECT_EQ(At(device, out->HalfSize() + 2), 7);
        // Back in the first half, where the device still holds -32768 and 5 at bytes 4 and 6 from
        // the earlier commit.
        out->AppendSample(0, 9);
        out->SilenceRestOfHalf();
        EXPECT_EQ(At(device, 0), 9);
        EXPECT_EQ(At(device, 4), 0);  // the older sound after it is gone
        EXPECT_EQ(At(device, 6), 0);
        out->ClearHalves();
        EXPECT_EQ(At(base, 0), 0);
        EXPECT_EQ(At(device, 0), 0);
        EXPECT_EQ(At(device, out->HalfSize() + 2), 0);
    }
}

TEST(PcmOutputBuffer, HalfSizes) {
    // Each half holds 32 frames of 16-bit samples: 32 * 1152 * 2 channels * 2 bytes = 147456 for
    // MPEG-1 stereo. Version 0 has 576 samples a frame and mono one channel, and each halves the
    // size.
    struct Case {
        int version, mode;
        uint32_t half;
        int channels;
    } cases[] = {{1, 1, 147456, 2}, {1, 3, 73728, 1}, {0, 1, 73728, 2}, {0, 3, 36864, 1}};
    for (const Case& c : cases) {
        FakeDevice dev;
        auto out = PcmOutputBuffer::Create(Header(c.version, 1, c.mode), &dev);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->HalfSize(), c.half);
        EXPECT_EQ(out->Channels(), c.channels);
        EXPECT_EQ(dev.last_format.rate, c.version ? 48000 : 24000);
    }
}

// Three ways to get no output: the device gives no buffer, the buffer refuses the opening silence,
// or there is no device.
TEST(PcmOutputBuffer, NoOutputWithoutABuffer) {
    FakeDevice refusing;
    refusing.refuse = true;
    EXPECT_FALSE(PcmOutputBuffer::Create(Header(1, 0, 1), &refusing));
    FakeDevice unwritable;
    unwritable.writable = false;
    EXPECT_FALSE(PcmOutputBuffer::Create(Header(1, 0, 1), &unwritable));
    EXPECT_FALSE(PcmOutputBuffer::Create(Header(1, 0, 1), nullptr));
}

TEST(PcmOutputBuffer, MemoryOutputIsBounded) {
    std::vector<uint8_t> mem(10, 0);
    // The capacity is 8 of the 10 bytes, so mem[8] shows an overrun. Six mono samples need 12
    // bytes: four fit and two are dropped.
    auto out = PcmOutputBuffer::CreateMemory(Header(1, 0, 3), mem.data(), 8);
    ASSERT_TRUE(out);
    int16_t s[6] = {1, 2, 3, 4, 5, 6};
    out->AppendSamples(0, s, 6);
    EXPECT_EQ(At(mem.data(), 0), 1);
    EXPECT_EQ(At(mem.data(), 6), 4);
    EXPECT_EQ(mem[8], 0);  // past the capacity: dropped
    EXPECT_EQ(out->DroppedSamples(), 2u);
    out->FlipHalves(true);  // memory output never flips
    // The position also counts dropped samples, so it can pass the capacity: 6 * 2 = 12.
    EXPECT_EQ(out->WritePosition(0), 12u);
    out->RestartMemory();
    EXPECT_EQ(out->WritePosition(0), 0u);
}

// The filter bank against the standard's formula in double precision:
// V[i] = sum cos((16 + i)(2k + 1) pi / 64) S[k], the 1,024-value FIFO, the
// window D and the 16-term sums.
TEST(SubbandSynthesis, MatchesTheStandardFormula) {
    std::vector<uint8_t> mem(40 * 32 * 2);
    auto out = PcmOutputBuffer::CreateMemory(Header(1, 0, 3), mem.data(), mem.size());
    SubbandSynthesis filter(0);
    std::vector<double> fifo(1024, 0.0);
    uint32_t seed = 7;
    int worst = 0;
    for (int slot = 0; slot < 40; slot++) {
        double s[32];
        for (int k = 0; k < 32; k++) {
            seed = seed * 1664525u + 1013904223u;
            // Fixed seed, so each run gets the same input: within 0.3 of zero in the lowest eight
            // subbands, within 0.025 in the others.
            s[k] = (double(seed >> 8) / double(1 << 24) - 0.5) * (k < 8 ? 0.6 : 0.05);
            filter.SetSubbandSample(float(s[k]), k);
        }
        filter.EmitSamples(*out);
        // Moves from the top down, so no value is overwritten before it has been copied; the
        // newest 64 then go in front.
        for (int i = 1023; i >= 64; i--) fifo[i] = fifo[i - 64];
        for (int i = 0; i < 64; i++) {
            double v = 0;
            for (int k = 0; k < 32; k++) v += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
            fifo[i] = v;
        }
        for (int j = 0; j < 32; j++) {
            double sum = 0;
            for (int i = 0; i < 8; i++) {
                // The FIFO advances by 128 while the window advances by 64. For i = 1, j = 0 the
                // terms are fifo[128] * window[64] and fifo[224] * window[96].
                sum += fifo[i * 128 + j] * SynthesisWindow[i * 64 + j];
                sum += fifo[i * 128 + 96 + j] * SynthesisWindow[i * 64 + 32 + j];
            }
            double expect = std::fmax(-32768, std::fmin(32767, std::nearbyint(sum * 32768.0)));
            int got = At(mem.data(), size_t(slot * 32 + j) * 2);
            worst = std::max(worst, std::abs(got - int(expect)));
        }
    }
    // One step of difference is allowed, since the filter takes float input and the reference
    // works in double.
    EXPECT_LE(worst, 1);
    // The window's known values.
    EXPECT_NEAR(SynthesisWindow[1], -0.000015259, 1e-9);
    EXPECT_NEAR(SynthesisWindow[64], 0.003250122, 1e-9);
    EXPECT_NEAR(SynthesisWindow[256], 1.144989014, 1e-9);
    EXPECT_NEAR(SynthesisCosConstants[0], 1.0 / (2 * std::cos(M_PI / 64)), 1e-6);
}

TEST(SubbandSynthesis, SamplesSaturate) {
    std::vector<uint8_t> mem(20 * 32 * 2);
    auto out = PcmOutputBuffer::CreateMemory(Header(1, 0, 3), mem.data(), mem.size());
    SubbandSynthesis filter(0);
    for (int slot = 0; slot < 20; slot++) {
        // Two slots at +40, then two at -40, far beyond full scale, so both ends of the 16-bit
        // range must be reached by clamping.
        filter.SetSubbandSample(slot % 4 < 2 ? 40.0f : -40.0f, 0);
        filter.EmitSamples(*out);
    }
    int hi = 0, lo = 0;
    for (int i = 0; i < 20 * 32; i++) {
        int v = At(mem.data(), size_t(i) * 2);
        hi += v == 32767;
        lo += v == -32768;
    }
    EXPECT_GT(hi, 0);
    EXPECT_GT(lo, 0);
}

// A first frame whose main data begins before anything the reservoir got
// gives no samples; the next one, self-contained, gives a frame's worth.
TEST(Layer3Decoder, MissingMainDataGivesNoSamples) {
    // 417 bytes is 144 * 128000 / 44100 rounded down, without padding. There is no CRC, so side
    // information starts at byte 4 with the 9-bit main_data_begin: 200 puts 100 in f[4] and a zero
    // low bit in the top of f[5].
    auto frame = [](unsigned main_data_begin) {
        std::vector<uint8_t> f(417, 0);
        f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x40;  // 44.1 kHz, 128 kbit/s, joint stereo
        f[4] = uint8_t(main_data_begin >> 1);
        f[5] = uint8_t((main_data_begin & 1) << 7);
        return f;
    };
    std::vector<uint8_t> bytes = frame(200);
    std::vector<uint8_t> second = frame(0);
    bytes.insert(bytes.end(), second.begin(), second.end());
    Mp3Bitstream reader(nullptr, GA_SOURCE_MEMORY);
    reader.SetMemory(bytes.data(), uint32_t(bytes.size()));
    Mp3FrameHeader header;
    ASSERT_TRUE(header.ReadHeader(reader));
    // Room for two stereo frames, filled with 0x11 so that the zero checked at the end must come
    // from the decoder.
    std::vector<uint8_t> mem(2 * 1152 * 4, 0x11);
    auto out = PcmOutputBuffer::CreateMemory(header, mem.data(), mem.size());
    SubbandSynthesis l(0), r(1);
    Layer3Decoder dec(&reader, &header, &l, &r, out.get(), false);
    EXPECT_EQ(dec.SideInfo().main_data_begin, 0u);
    EXPECT_EQ(dec.DecodeFrame(), 0);
    // The side information was still parsed, although the frame gave no samples.
    EXPECT_EQ(dec.SideInfo().main_data_begin, 200u);
    EXPECT_EQ(out->BytesWritten(), 0u);
    // The decoder holds a pointer to this header, so the next one is read into the same object
    // before each DecodeFrame call.
    ASSERT_TRUE(header.ReadHeader(reader));
    EXPECT_EQ(dec.DecodeFrame(), 1152);
    EXPECT_EQ(out->BytesWritten(), 1152u * 4u);
    EXPECT_EQ(At(mem.data(), 100), 0);  // silence
    // The frame without samples counts too.
    EXPECT_EQ(dec.FrameCounter(), 2u);
}
