// The sound device: static and streaming buffers of PCM (8-bit unsigned or
// 16-bit signed, mono or stereo, any rate) summed by one mixer with volume,
// pan and rate conversion, clamped to 16 bits. The SDL backend plays the mix;
// the headless one mixes in silence on the virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

    // Copies `bytes` from `src` into the buffer from `offset`, going on at
    // the start past the end; safe while the buffer plays. false, and nothing
    // written, when `bytes` is 0 or more than the buffer, or `offset` is
    // outside it.
    virtual bool write(uint32_t offset, const void* src, uint32_t bytes) = 0;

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

// The device of the running backend, opened on first use: SDL audio for
// players, the headless device when the platform runs headless. Null when
// none could be opened (the game then runs silent).
SoundDevice* sound_device();
// Closes the running device (plat::stop does it); buffers still held stay
// valid but are no longer heard. A headless recording is finished.
void close_sound_device();

// Frames per SDL audio buffer (1,024 by default; a power of two 256..8192).
void set_sound_buffer_frames(int frames);
int sound_buffer_frames();

// The silent device: it mixes like the others, when told to or as the
// virtual clock moves, and may write what it mixed to a WAV file.
class HeadlessSoundDevice : public SoundDevice {
public:
    // Mixes `frames` frames of the output (stereo, 16-bit, the device's rate)
    // into `out` (2 * frames samples; null discards them).
    virtual void render(int frames, int16_t* out) = 0;
    // Starts writing every mixed frame to a WAV file ("" stops); false when
    // the file cannot be made.
    virtual bool record_to(const std::string& wav_path) = 0;
    virtual uint64_t frames_rendered() const = 0;
    virtual int output_rate() const = 0;
};

// A headless device of its own (tests): mixes only through render().
std::unique_ptr<HeadlessSoundDevice> make_headless_sound_device(int rate = 44100);
// The running device when it is the headless one, else null.
HeadlessSoundDevice* headless_sound_device();

}  // namespace plat
