// The sound device: static and streaming buffers of PCM (8-bit unsigned or
// 16-bit signed, mono or stereo, any rate) summed by one mixer with volume,
// pan and rate conversion, clamped to 16 bits. The SDL backend plays the mix;
// the headless one mixes in silence on the virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

struct PcmFormat {
    int channels = 2;     // 1 or 2
    int rate = 44100;     // frames per second
    int bits = 16;        // 8 (unsigned) or 16 (signed, little-endian)
    int block_align() const { return channels * bits / 8; }
};

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual PcmFormat format() const = 0;
    virtual uint32_t size() const = 0;  // bytes

    // Locks `bytes` from `offset`, wrapping at the end: one or two regions
    // (the second null when there is no wrap). The memory stays valid for the
    // buffer's life, also while it plays.
    virtual bool lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* first_bytes,
                      void** second, uint32_t* second_bytes) = 0;
    virtual void unlock() = 0;

    virtual bool play(bool loop) = 0;
    virtual void stop() = 0;  // keeps the cursor
    virtual bool playing() const = 0;
    virtual uint32_t play_cursor() const = 0;  // byte offset
    virtual void set_play_cursor(uint32_t offset) = 0;

    virtual void set_volume(int hundredths_db) = 0;  // 0 full .. -10000 silent
    virtual int volume() const = 0;
    virtual void set_pan(int pan) = 0;  // -10000 left .. 0 centre .. 10000 right
    virtual int pan() const = 0;
    virtual bool set_frequency(int hz) = 0;  // 100..100000; false outside
    virtual int frequency() const = 0;

    // Called on the mixer's thread when the play cursor passes `offset`.
    virtual void add_notification(uint32_t offset, std::function<void()> callback) = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // A buffer of `bytes` bytes in `format`; null when it cannot be made.
    virtual std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& format, uint32_t bytes) = 0;
    // The format of the mix that reaches the speakers.
    virtual bool set_primary_format(const PcmFormat& format) = 0;
    virtual PcmFormat primary_format() const = 0;
};

// The device of the running backend; null when none could be opened.
SoundDevice* sound_device();

}  // namespace plat
