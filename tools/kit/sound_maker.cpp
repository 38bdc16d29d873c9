/*
 * Mixes generated tones and noise into one sample buffer and turns it into 16-bit mono WAV data.
 * Each generator adds to what is already there and returns the object, so calls chain and may
 * overlap; samples past the buffer's end are dropped. The final level is settled in wav, which
 * rescales to the loudest sample, so amplitudes matter only relative to one another.
 */
#include "tools/kit/sound_maker.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/wav_writer.h"

namespace kit {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A small fixed generator: the same numbers on every machine.
struct Lcg {
    uint32_t x;
    double next() {
        x = x * 1664525u + 1013904223u;
        // The top 24 bits, 0..16777215, divide to just under 2 at most, so 1 itself is never
        // reached.
        return static_cast<double>(x >> 8) / 8388608.0 - 1.0;  // -1..1
    }
};

}  // namespace

Sound::Sound(double seconds, int rate) : rate_(rate), s_(static_cast<size_t>(seconds * rate), 0.0) {}

Sound& Sound::tone(double t0, double d, double f0, double f1, double amp, double attack, double decay) {
    size_t a = static_cast<size_t>(t0 * rate_), n = static_cast<size_t>(d * rate_);
    double phase = 0;
    for (size_t i = 0; i < n && a + i < s_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        double f = f0 + (f1 - f0) * (t / d);
        // Summing the phase step by step lets the frequency change without a jump in the wave.
        phase += 2 * kPi * f / rate_;
        double env = std::min({1.0, t / attack, (d - t) / decay});
        s_[a + i] += amp * std::max(0.0, env) * std::sin(phase);
    }
    return *this;
}

Sound& Sound::noise(double t0, double d, double amp, double smooth, double tau, uint32_t seed) {
    Lcg g{seed};
    size_t a = static_cast<size_t>(t0 * rate_), n = static_cast<size_t>(d * rate_);
    double y = 0;
    for (size_t i = 0; i < n && a + i < s_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        y = smooth * y + (1 - smooth) * g.next();
        double env = std::exp(-t / tau) * std::min(1.0, (d - t) / 0.01);
        // Smoothing weakens the noise, so the divisor lifts it again: 1 at smooth 0, 0.19 at 0.9.
        s_[a + i] += amp * env * y / (1 - smooth * 0.9);
    }
    return *this;
}

Sound& Sound::crowd(double amp, uint32_t seed) {
    Lcg g{seed};
    double lo = 0, hi = 0;
    double d = static_cast<double>(s_.size()) / rate_;
    for (size_t i = 0; i < s_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        double w = g.next();
        lo = 0.97 * lo + 0.03 * w;
        hi = 0.6 * hi + 0.4 * w;
        // The product of sines stays within -1..1, so the swell stays within 0.4..1.
        double swell = 0.7 + 0.3 * std::sin(2 * kPi * 0.4 * t) * std::sin(2 * kPi * 0.13 * t + 1.0);
        double edge = std::min({1.0, t / 0.2, (d - t) / 0.2});
        s_[i] += amp * edge * swell * (3.0 * lo + 0.4 * hi);
    }
    return *this;
}

Bytes Sound::wav(double peak) const {
    // The tiny floor avoids dividing by zero when the buffer is silent.
    double m = 1e-9;
    for (double v : s_) m = std::max(m, std::fabs(v));
    std::vector<int16_t> pcm(s_.size());
    for (size_t i = 0; i < s_.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(s_[i] / m * peak * 32767.0));
    return write_wav(pcm, rate_, 1);
}

}  // namespace kit
