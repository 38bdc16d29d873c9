// The polyphase synthesis filter bank: 32 subband samples in, 32 PCM
// samples out, per time slot and channel.
#pragma once
#include <cstdint>

class PcmOutputBuffer;

class SubbandSynthesis {
public:
    SubbandSynthesis(int channel, float scale = 32768.0f);

    void Clear();
    void SetSubbandSample(float sample, int subband) { samples_[subband & 31] = sample; }
    // Filters the 32 subband samples set so far, writes 32 samples to the
    // output and clears the subband samples.
    void EmitSamples(PcmOutputBuffer& output);
    // `slots` time slots at once from hybrid output laid out [subband][18]
    // (the decoder's granule), slot `first` onwards.
    void EmitGranule(const float* hybrid, int slots, PcmOutputBuffer& output);
    // The same into `pcm` (32 samples per slot).
    void SynthesizeGranule(const float* hybrid, int slots, int16_t* pcm);

    int Channel() const { return channel_; }

private:
    // Filters one time slot: 32 subband values (every `stride`-th of `in`)
    // into 32 samples.
    void Filter(const float* in, int stride, int16_t* out);
    // From the 32 matrixed values of a slot to its 32 samples.
    void Window(const float* a, int16_t* out);

    // The last 16 matrixed vectors of 64 values, newest at `offset_`.
    alignas(32) float v_[16][64];
    int offset_ = 15;
    alignas(16) float samples_[32];
    alignas(32) float window_[512];  // the synthesis window times the scale
    int channel_;
    float scale_;
};

// 1 / (2 cos(k pi / N)) for N = 64, 32, 16, 8, 4 and odd k < N / 2.
extern const float* SynthesisCosConstants;
// The 512 window coefficients.
extern const float* SynthesisWindow;
