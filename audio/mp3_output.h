// The PCM output of the decoder: 16-bit little-endian samples, channels
// interleaved, written either for a sound-device buffer of two halves (the
// decoder writes one while the other plays) or into caller memory. The
// halves are the output's own memory; what is written goes into the
// device's buffer by Commit (and by the flips and clears), under the lock
// the mixing reads with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound.h"

class Mp3FrameHeader;

class PcmOutputBuffer {
public:
    // Bytes of one half per channel for MPEG-1 Layer III: 32 frames of 1,152
    // samples at 2 bytes.
    static constexpr uint32_t kHalfBytesPerChannel = 0x12000;

    // Sound-device output: a buffer of two halves made on `device`, written
    // with silence. Null when it cannot be made or written.
    static std::unique_ptr<PcmOutputBuffer> Create(const Mp3FrameHeader& header,
                                                   plat::SoundDevice* device);
    // Memory output: samples go one after the other into `memory`; writes
    // past `capacity` bytes are dropped (and counted).
    static std::unique_ptr<PcmOutputBuffer> CreateMemory(const Mp3FrameHeader& header,
                                                         void* memory, size_t capacity);
    ~PcmOutputBuffer();
    PcmOutputBuffer(const PcmOutputBuffer&) = delete;
    PcmOutputBuffer& operator=(const PcmOutputBuffer&) = delete;

    void AppendSample(int channel, int16_t sample) {
        size_t pos = write_pos_[channel];
        if (pos + 2 <= limit_) {
            uint8_t* p = current_ + pos;
            p[0] = uint8_t(sample);
            p[1] = uint8_t(uint16_t(sample) >> 8);
        } else {
            dropped_++;
        }
        write_pos_[channel] = pos + step_;
    }
    // `count` samples of one channel at once.
    void AppendSamples(int channel, const int16_t* samples, int count);
    // `count` samples of each of two channels.
    void AppendStereo(const int16_t* left, const int16_t* right, int count);

    // Sound-device output: the samples of the current half written since the
    // last commit (every channel's) go into the device's buffer.
    void Commit();
    // The rest of the current half, from what has been written, silent (in
    // the device's buffer too).
    void SilenceRestOfHalf();
    // Exchanges the halves, the current one committed whole first; with
    // `restart` the write positions go back to the start of the (new)
    // current half.
    void FlipHalves(bool restart);
    void SwapHalfPointers();
    // Memory output: the samples written so far are taken; writing starts
    // again at the beginning of the memory.
    void RestartMemory() {
        if (IsMemory()) RestartPositions();
    }
    // Fills both halves with zeros (the device's buffer too) and restarts
    // the write positions.
    void ClearHalves();

    bool IsMemory() const { return buffer_ == nullptr; }
    plat::SoundBuffer* Buffer() const { return buffer_.get(); }
    const plat::PcmFormat& Format() const { return format_; }
    int Channels() const { return channels_; }
    uint32_t HalfSize() const { return half_size_; }
    uint8_t* CurrentHalf() const { return current_; }
    uint8_t* OtherHalf() const { return other_; }
    size_t WritePosition(int channel) const { return write_pos_[channel]; }
    // Bytes written so far into the current half (or the memory).
    size_t BytesWritten() const { return write_pos_[0]; }
    size_t DroppedSamples() const { return dropped_; }

private:
    explicit PcmOutputBuffer(const Mp3FrameHeader& header);
    void RestartPositions();
    // [from, to) of the current half into the device's buffer.
    bool WriteToDevice(size_t from, size_t to);

    std::unique_ptr<plat::SoundBuffer> buffer_;
    plat::PcmFormat format_;
    int channels_ = 2;
    uint32_t half_size_ = 0;
    uint8_t* current_ = nullptr;
    uint8_t* other_ = nullptr;
    size_t limit_ = 0;  // bytes writable from current_
    size_t step_ = 4;
    size_t write_pos_[2] = {0, 2};
    size_t dropped_ = 0;
    std::vector<uint8_t> halves_;  // sound-device output: both halves
    size_t committed_ = 0;         // bytes of the current half in the device's buffer
};
