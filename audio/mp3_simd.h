// The AVX versions of the decoder's heaviest loops, chosen at run time on
// processors that have AVX (x86-64 only).
#pragma once
#include <cstdint>

namespace mp3simd {

// True when the processor and the system support AVX.
bool HasAvx();
// Whether the decoder uses the AVX versions: HasAvx(), unless turned off
// (tests run the SSE2 paths this way).
bool UseAvx();
void AllowAvx(bool allow);

// y[0..23] = sum over k < 18 of in[k] * matrix[k * 24 ..] (the IMDCT's
// DCT-IV; `matrix` 32-byte aligned, rows of 24).
void ImdctAvx(const float* in, const float* matrix, float* y);

// 32 samples of one slot: the 16-term sums over the ring of matrixed
// vectors `v` (newest at `offset`) with `window` (512, scaled), limited and
// rounded. `v` and `window` 32-byte aligned.
void WindowAvx(const float (*v)[64], int offset, const float* window, int16_t* out);

// The 32-point DCT of eight consecutive slots (t .. t + 7) of a granule's
// hybrid output ([subband][18]): a[slot][32].
void Dct8SlotsAvx(const float* hybrid, int t, const float* cos_constants, float (*a)[32]);

}  // namespace mp3simd
