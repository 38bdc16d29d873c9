// The MPEG audio frame reader (over a file or a block of memory) and the
// frame header decoder, which also sizes frames, seeks and estimates length.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/ga_constants.h"

class Mp3FrameHeader;

class Mp3Bitstream {
public:
    // Room for the largest frame body a header may announce.
    static constexpr uint32_t kFrameBufferBytes = 1732;

    // File source: opens `file_name` for binary reading (frame index -2 when
    // it fails). Memory source: `file_name` is ignored; call SetMemory.
    Mp3Bitstream(const char* file_name, int source_kind);
    ~Mp3Bitstream();
    Mp3Bitstream(const Mp3Bitstream&) = delete;
    Mp3Bitstream& operator=(const Mp3Bitstream&) = delete;

    void SetMemory(const void* data, uint32_t size);
    void Close();

    // Finds the next frame header at or after the read offset. `later`: the
    // header must match the sync pattern fixed from the first one.
    bool FindSync(uint32_t* header, bool later);
    // Reads `bytes` of frame body into the frame buffer.
    bool ReadFrame(uint32_t bytes);
    // The next n bits (n <= 16) of the frame body, most significant first;
    // zeros past the end of the body.
    unsigned GetBits(int n);
    void FixSyncPattern(uint32_t header);

    bool SeekFixed(int frame, uint32_t frame_size);
    bool SeekPadded(int frame, uint32_t unpadded_size, Mp3FrameHeader& header,
                    std::vector<uint32_t>& padding_table);
    // Back to the first byte of the source (looping): read offset 0, frame
    // index -1, end mark cleared. The fixed sync pattern stays.
    void Rewind();

    bool IsOpen() const { return frame_index_ != -2; }
    const uint8_t* FrameBytes() const { return frame_; }
    uint32_t FrameBytesRead() const { return frame_bytes_; }
    // Bytes of the body consumed by GetBits so far (rounded up).
    uint32_t BodyBytesUsed() const { return (bit_pos_ + 7) >> 3; }

    int SourceKind() const { return source_kind_; }
    uint32_t SourceSize() const { return source_size_; }
    uint32_t ReadOffset() const { return read_offset_; }
    int FrameIndex() const { return frame_index_; }
    int HighestFrame() const { return highest_frame_; }
    bool EndOfData() const { return end_of_data_; }
    void SetEndOfData(bool end) { end_of_data_ = end; }
    bool SyncFixed() const { return sync_fixed_; }
    bool SingleChannel() const { return single_channel_; }

private:
    bool ReadSource(uint32_t offset, uint8_t* out, uint32_t bytes);

    uint8_t frame_[kFrameBufferBytes + 8] = {};
    uint32_t frame_bytes_ = 0;
    uint32_t bit_pos_ = 0;

    int source_kind_ = GA_SOURCE_FILE;
    std::FILE* file_ = nullptr;
    uint32_t file_pos_ = 0;
    const uint8_t* memory_ = nullptr;
    uint32_t source_size_ = 0;
    uint32_t read_offset_ = 0;
    int frame_index_ = -1;
    int highest_frame_ = -1;
    bool end_of_data_ = false;

    bool sync_fixed_ = false;
    uint32_t sync_pattern_ = 0;  // sync, version and sampling-frequency bits
    bool single_channel_ = false;
};

class Mp3FrameHeader {
public:
    // Finds the next header, decodes and sizes it, reads the body (and the
    // CRC word of a protected frame) and keeps the padding table.
    bool ReadHeader(Mp3Bitstream& reader);
    void ComputeFrameSize();
    bool SeekToFrame(Mp3Bitstream& reader, unsigned frame);
    unsigned EstimateFrameCount(const Mp3Bitstream& reader) const;
    float FrameDurationMs() const;
    float StreamLengthMs(const Mp3Bitstream& reader) const;
    int BitrateValue() const;  // bits per second

    int SampleRate() const;
    int Channels() const { return mode == 3 ? 1 : 2; }
    int SamplesPerFrame() const;  // per channel
    int SideInfoBytes() const;

    int layer = 0;               // 1, 2 or 3
    int protection = 1;          // 1: no CRC word
    int bitrate_index = 0;
    int padding = 0;
    int mode_extension = 0;
    int version = 1;             // 1 MPEG-1, 0 MPEG-2
    int mode = 0;                // 0 stereo, 1 joint, 2 dual, 3 single
    int sampling_index = 0;
    uint32_t frame_size = 0;     // bytes after the 4 header bytes
    int main_data_size = 0;      // Layer III main data bytes of the frame
    uint16_t crc = 0;
    std::vector<uint32_t> padding_table;
    bool first_read = false;

private:
    bool Decode(uint32_t word);
};

extern const int Mp3SampleRates[2][4];
extern const int Mp3Bitrates[2][3][16];
extern const float Mp3FrameDurations[3][3];
