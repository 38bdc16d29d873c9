// The MPEG audio frame reader and header decoder: frame arithmetic, sync
// search over junk, seeking (fixed and padded frames), length estimates
// and the failures of a header read.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mp3_bitstream.h"

namespace {

// Packs the header bits: eleven sync bits, the version (3 for MPEG-1, 2 for MPEG-2), layer code 1
// for Layer III and a set protection bit, which means that no CRC follows. HeaderWord(1, 0, 9, 0)
// gives 0xFFFB9040. The arguments are not masked, so an index too large for its field spills into
// the next one.
uint32_t HeaderWord(int version, int sfi, int bitrate_index, int padding, int mode = 1) {
    return 0xFFE00000u | uint32_t(version ? 3 : 2) << 19 | 1u << 17 | 1u << 16 | uint32_t(bitrate_index) << 12 |
           uint32_t(sfi) << 10 | uint32_t(padding) << 9 | uint32_t(mode) << 6;
}

// One Layer III frame: header and a body of zeros (silent side information).
void AppendFrame(std::vector<uint8_t>& out, uint32_t header) {
    // The fields are read back out of the word so that ComputeFrameSize, itself under test, sizes
    // the fixture. Its frame_size leaves out the four header bytes: 413 for 128 kbit/s at 44.1
    // kHz, where the frame takes 417 bytes of the stream.
    Mp3FrameHeader h;
    h.version = (header >> 19) & 1;
    h.layer = 3;
    h.bitrate_index = (header >> 12) & 15;
    h.sampling_index = (header >> 10) & 3;
    h.padding = (header >> 9) & 1;
    h.mode = (header >> 6) & 3;
    h.ComputeFrameSize();
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(header >> s));
    out.insert(out.end(), h.frame_size, 0);
}

struct Stream {
    std::vector<uint8_t> bytes;
    Mp3Bitstream reader{nullptr, GA_SOURCE_MEMORY};
    Mp3FrameHeader header;
    // Open comes after the last append: pointer and size are taken from the vector as it stands,
    // and growing it later could move its storage.
    void Open() { reader.SetMemory(bytes.data(), uint32_t(bytes.size())); }
};

}  // namespace

TEST(Mp3FrameHeader, FrameSizesAndMainData) {
    // main_data is frame_size less the side information: 32 bytes for MPEG-1 with two channels, 17
    // for MPEG-1 mono or MPEG-2 with two, 9 for MPEG-2 mono, so 309 - 17 = 292. In the last row
    // 144 * 320000 / 48000 = 960, plus one padding byte, less the header, is 957.
    struct Case {
        int version, sfi, bitrate_index, padding, mode;
        uint32_t frame_size;
        int main_data;
        int bitrate;
    } cases[] = {
        {1, 0, 9, 0, 1, 413, 381, 128000},  // 44.1 kHz, 128 kbit/s: 417 bytes
        {1, 0, 9, 1, 1, 414, 382, 128000},
        {1, 0, 9, 0, 3, 413, 396, 128000},  // single channel: 17 bytes of side information
        {1, 1, 9, 0, 0, 380, 348, 128000},  // 48 kHz: 384 bytes
        {1, 2, 1, 0, 3, 140, 123, 32000},   // 32 kHz, 32 kbit/s
        {0, 0, 10, 0, 1, 309, 292, 96000},  // 22.05 kHz, 96 kbit/s (MPEG-2): 313 bytes
        {0, 1, 8, 0, 3, 188, 179, 64000},   // 24 kHz mono, 64 kbit/s: 192 bytes
        {1, 1, 14, 1, 1, 957, 925, 320000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        AppendFrame(bytes, HeaderWord(c.version, c.sfi, c.bitrate_index, c.padding, c.mode));
        Mp3Bitstream reader(nullptr, GA_SOURCE_MEMORY);
        reader.SetMemory(bytes.data(), uint32_t(bytes.size()));
        Mp3FrameHeader h;
        ASSERT_TRUE(h.ReadHeader(reader)) << c.frame_size;
        EXPECT_EQ(h.layer, 3);
        EXPECT_EQ(h.frame_size, c.frame_size);
        EXPECT_EQ(h.main_data_size, c.main_data);
        EXPECT_EQ(h.BitrateValue(), c.bitrate);
        // One read takes in the body along with the header, so the offset stands at the end of the
        // frame and the next header read can start there.
        EXPECT_EQ(reader.ReadOffset(), bytes.size());
        EXPECT_EQ(reader.FrameIndex(), 0);
    }
}

TEST(Mp3FrameHeader, SeekFixedFramesJumpsStraightThere) {
    Stream s;
    // 144 * 128000 / 48000 is a whole number, so no padding is needed and frame n starts at byte
    // 384 * n.
    for (int i = 0; i < 200; i++) AppendFrame(s.bytes, HeaderWord(1, 1, 9, 0));  // 48 kHz: 384 bytes each
    s.Open();
    ASSERT_TRUE(s.header.ReadHeader(s.reader));
    EXPECT_EQ(s.header.EstimateFrameCount(s.reader), 200u);
    ASSERT_TRUE(s.header.SeekToFrame(s.reader, 100));
    // Frame 100 was read from byte 38,400 and no frame before it.
    EXPECT_EQ(s.reader.ReadOffset(), 38400u + 384u);
    EXPECT_EQ(s.reader.FrameIndex(), 100);
    EXPECT_EQ(s.reader.HighestFrame(), 100);
    // Frame 250 would start at byte 96,000 of a 76,800-byte stream.
    EXPECT_FALSE(s.header.SeekToFrame(s.reader, 250));  // past the end
}

TEST(Mp3FrameHeader, SeekPaddedFramesUsesThePaddingTable) {
    Stream s;
    std::vector<uint32_t> starts;
    for (int i = 0; i < 60; i++) {
        starts.push_back(uint32_t(s.bytes.size()));
        // At 44.1 kHz a frame is 417 bytes, or 418 with padding, so a start cannot be had by
        // multiplying alone; starts keeps the true positions to compare with.
        AppendFrame(s.bytes, HeaderWord(1, 0, 9, i % 3 == 1 ? 1 : 0));
    }
    s.Open();
    for (int i = 0; i < 10; i++) ASSERT_TRUE(s.header.ReadHeader(s.reader));
    EXPECT_EQ(s.reader.HighestFrame(), 9);
    ASSERT_GE(s.header.padding_table.size(), 10u);
    // Entry n counts the padding bytes of frames 0 to n, which puts the start of frame n + 1 at
    // 417 * (n + 1) + padding_table[n].
    EXPECT_EQ(s.header.padding_table[9], 3u);  // frames 1, 4 and 7 padded

    // Backward, to a frame already read: straight from the table.
    ASSERT_TRUE(s.header.SeekToFrame(s.reader, 4));
    EXPECT_EQ(s.reader.FrameIndex(), 4);
    // A seek also reads the frame it lands on, so the offset is the start of the one after: 5 *
    // 417 + 2 = 2087.
    EXPECT_EQ(s.reader.ReadOffset(), starts[5]);
    EXPECT_EQ(s.header.padding, 1);
    ASSERT_TRUE(s.header.SeekToFrame(s.reader, 0));
    EXPECT_EQ(s.reader.ReadOffset(), starts[1]);

    // Forward, beyond the frames read: header by header.
    ASSERT_TRUE(s.header.SeekToFrame(s.reader, 40));
    EXPECT_EQ(s.reader.FrameIndex(), 40);
    EXPECT_EQ(s.reader.ReadOffset(), starts[41]);
    EXPECT_EQ(s.reader.HighestFrame(), 40);
    EXPECT_GE(s.header.padding_table.size(), 41u);
    EXPECT_FALSE(s.header.SeekToFrame(s.reader, 75));
}

TEST(Mp3FrameHeader, JunkBeforeAndBetweenFramesIsSkipped) {
    Stream s;
    // The largest of these bytes is 36 * 7 + 1 = 253, so 0xFF does not occur at all.
    for (int i = 0; i < 37; i++) s.bytes.push_back(uint8_t(i * 7 + 1));  // no 0xFF 0xFx pair
    size_t first = s.bytes.size();
    AppendFrame(s.bytes, HeaderWord(1, 0, 9, 0));
    // A sync pattern of another sampling frequency, then the next frame.
    uint32_t other = HeaderWord(1, 1, 9, 0);
    for (int sh = 24; sh >= 0; sh -= 8) s.bytes.push_back(uint8_t(other >> sh));
    // The lone 0xFF stands right before the 0xFF of the real header. A search that drops both
    // bytes after a failed match would step over the sync at offset 461.
    s.bytes.insert(s.bytes.end(), {0x12, 0x34, 0xFF});
    size_t second = s.bytes.size();
    AppendFrame(s.bytes, HeaderWord(1, 0, 9, 0));
    s.Open();
    ASSERT_TRUE(s.header.ReadHeader(s.reader));
    EXPECT_EQ(s.reader.ReadOffset(), first + 417);
    EXPECT_EQ(s.header.sampling_index, 0);
    ASSERT_TRUE(s.header.ReadHeader(s.reader));
    EXPECT_EQ(s.reader.ReadOffset(), second + 417);
    EXPECT_EQ(s.header.sampling_index, 0);
    EXPECT_EQ(s.reader.FrameIndex(), 1);
    EXPECT_FALSE(s.header.ReadHeader(s.reader));
}

TEST(Mp3FrameHeader, LengthEstimate) {
    Stream s;
    // Half the frames are padded, 41,750 bytes in total. The estimate divides by the size of the
    // frame last read: 41750 / 417 = 100, the remainder dropped.
    for (int i = 0; i < 100; i++) AppendFrame(s.bytes, HeaderWord(1, 0, 9, i % 2));
    s.Open();
    ASSERT_TRUE(s.header.ReadHeader(s.reader));  // frame 0: not padded, 417 bytes
    EXPECT_EQ(s.header.EstimateFrameCount(s.reader), uint32_t(s.bytes.size() / 417));
    // A frame holds 1152 samples, and 1152 / 44.1 is 26.12245 ms.
    EXPECT_FLOAT_EQ(s.header.FrameDurationMs(), 26.12245f);
    EXPECT_FLOAT_EQ(s.header.StreamLengthMs(s.reader), 26.12245f * float(s.bytes.size() / 417));
}

TEST(Mp3FrameHeader, FailedReads) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut;
    AppendFrame(cut, HeaderWord(1, 0, 9, 0));
    // The header still promises a body of 413 bytes, of which 296 are left.
    cut.resize(300);
    std::vector<uint8_t> reserved = {0xFF, 0xFB, 0x9C, 0x40, 0, 0, 0, 0};  // sampling frequency index 3
    std::vector<uint8_t> free_format = {0xFF, 0xFB, 0x00, 0x40, 0, 0, 0, 0};
    std::vector<uint8_t> forbidden = {0xFF, 0xFB, 0xF0, 0x40, 0, 0, 0, 0};
    // Each row breaks one condition of a read. The bitrate indices 0 (free format) and 15
    // (forbidden) give no frame size to read by, and three bytes cannot hold a header.
    Case cases[] = {{"empty", {}},
                    {"no sync", std::vector<uint8_t>(500, 0x55)},
                    {"three bytes", {0xFF, 0xFB, 0x90}},
                    {"body cut short", cut},
                    {"reserved sampling frequency", reserved},
                    {"free format", free_format},
                    {"forbidden bitrate", forbidden}};
    for (const Case& c : cases) {
        Mp3Bitstream reader(nullptr, GA_SOURCE_MEMORY);
        reader.SetMemory(c.bytes.data(), uint32_t(c.bytes.size()));
        Mp3FrameHeader h;
        EXPECT_FALSE(h.ReadHeader(reader)) << c.what;
    }
    // A path that cannot be opened shows in IsOpen and in a frame index of -2, apart from the
    // indices of frames read, which start at 0.
    Mp3Bitstream missing("/nonexistent/dir/music.mp3", GA_SOURCE_FILE);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.FrameIndex(), -2);
}
