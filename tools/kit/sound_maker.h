// Procedural sounds for the data set: short tones, clicks, noise bursts and
// crowds, built from a fixed-seed generator so every run gives the same bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kit/bytes.h"

namespace kit {

constexpr int kSoundRate = 22050;

class Sound {
public:
    explicit Sound(double seconds, int rate = kSoundRate);

    // Adds a sine sweeping from f0 to f1 Hz between t0 and t0 + d seconds,
    // with an attack/decay envelope; amplitude 0..1.
    Sound& tone(double t0, double d, double f0, double f1, double amp, double attack = 0.005, double decay = 0.05);
    // Adds noise low-passed by `smooth` (0 white .. 0.99 dull), with an
    // exponential decay time constant `tau` seconds.
    Sound& noise(double t0, double d, double amp, double smooth, double tau, uint32_t seed);
    // Adds a crowd: several noise bands slowly swelling.
    Sound& crowd(double amp, uint32_t seed);
    // Scales so the peak is `peak` (0..1) and ends in silence.
    Bytes wav(double peak = 0.8) const;

private:
    int rate_;
    std::vector<double> s_;
};

}  // namespace kit
