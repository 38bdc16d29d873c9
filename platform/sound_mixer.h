// Inside the platform layer: the one software mixer behind every sound
// device. Buffers are summed into a stereo 16-bit output with volume, pan
// and rate conversion; the backends only decide when mixing happens.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound.h"

namespace plat {

class MixBuffer;

class MixerCore {
public:
    explicit MixerCore(int rate) : rate_(rate) {}

    // `frames` stereo frames into `out` (2 * frames int16 values).
    void mix(int16_t* out, int frames);
    int rate() const { return rate_; }

    std::unique_ptr<SoundBuffer> create_buffer(const std::shared_ptr<MixerCore>& self, const PcmFormat& f,
                                               uint32_t bytes);
    bool set_primary_format(const PcmFormat& f);
    PcmFormat primary_format();

private:
    friend class MixBuffer;
    std::mutex mutex_;               // the buffer list and every buffer's state
    std::recursive_mutex notify_;    // held while notifications are called
    std::vector<MixBuffer*> buffers_;
    std::vector<int32_t> acc_;
    int rate_;
    PcmFormat primary_{2, 44100, 16};
};

// A format the mixer can play: 1 or 2 channels, 8 or 16 bits, 100..100000 Hz.
bool valid_format(const PcmFormat& f);

// Gain in 1/65536 for a volume in hundredths of a decibel (0 .. -10000).
int32_t gain_q16(int hundredths_db);

}  // namespace plat

namespace plat {

// Backends (sdl/, headless/).
std::unique_ptr<SoundDevice> open_sdl_sound_device(int frames, std::string& error);
std::unique_ptr<HeadlessSoundDevice> open_headless_sound_device(int rate);

}  // namespace plat
