#pragma once
// The sample player: short PCM WAV samples loaded whole into static buffers
// of the sound device, addressed by slot numbers 0..127 (-1 = none). One
// instance, g_sound, made at start-up after sys; it also makes g_music.
#include <cstdint>

class pack;
class memfile;

namespace plat {
class SoundDevice;
class SoundBuffer;
}  // namespace plat

class sound {
public:
    static constexpr int slot_count = 128;

    // The running sound device (plat::sound_device()); without one every
    // call is silently ignored.
    sound();
    // A given device (tests); null = none.
    explicit sound(plat::SoundDevice* device);
    ~sound();
    sound(const sound&) = delete;
    sound& operator=(const sound&) = delete;

    int load(const char* file, pack* archive);
    int create_buffer(int data_bytes, int sample_rate, int bits_per_sample, int block_align, int stereo);
    int fill_buffer(memfile& file, int data_bytes, int data_offset, int slot);
    void unload(int slot);
    int play(int slot, int flags);  // flags: 1 = loop
    int stop(int slot);
    void set_volume(int slot, int hundredths_db);
    void set_frequency(int slot, int hz);
    void set_master_volume(int level);  // 0..100

    // The buffer of a used slot, else null.
    plat::SoundBuffer* buffer(int slot) const;

    int32_t muted = 0;          // nonzero: effects off (the configuration sets it)
    int32_t master_volume = 0;  // hundredths of a dB, 0 = full
    int32_t enabled = 0;        // 1 when the sound device opened
    plat::SoundDevice* device = nullptr;
    plat::SoundBuffer* slots[slot_count] = {};

private:
    void open(plat::SoundDevice* device);
};

extern sound* g_sound;
