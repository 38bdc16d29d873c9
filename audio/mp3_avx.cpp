// The AVX versions of the decoder's heaviest loops (see mp3_simd.h). Each
// function carries the AVX target itself: the rest of the program runs on
// any x86-64.
#include "audio/mp3_simd.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// Computes three decoder loops eight floats at a time: a matrix product for the inverse transform,
// the windowing into 16-bit samples, and a 32-point DCT over eight time slots. UseAvx joins the
// processor check with a switch that AllowAvx sets at run time. The three kernels test neither, so
// a caller must consult UseAvx first.
#define MP3_AVX __attribute__((target("avx")))

namespace {

// Eight independent transforms side by side, one per lane; these operators let the DCT template
// work on F8 as its number type.
struct F8 {
    __m256 v;
};
inline MP3_AVX __attribute__((always_inline)) F8 operator+(F8 a, F8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline MP3_AVX __attribute__((always_inline)) F8 operator-(F8 a, F8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline MP3_AVX __attribute__((always_inline)) F8 operator*(F8 a, float c) {
    return {_mm256_mul_ps(a.v, _mm256_set1_ps(c))};
}

}  // namespace

#define MP3_DCT_NAMESPACE mp3_dct_avx
#define MP3_DCT_ATTRIBUTES __attribute__((always_inline, target("avx")))
#include "audio/mp3_dct.h"

namespace mp3simd {

bool HasAvx() {
    // The static makes the processor query run once, on the first call.
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

namespace {
std::atomic<bool> avx_allowed{true};
}

// Relaxed order is enough because the flag publishes no other data.
bool UseAvx() { return HasAvx() && avx_allowed.load(std::memory_order_relaxed); }
void AllowAvx(bool allow) { avx_allowed.store(allow, std::memory_order_relaxed); }

MP3_AVX void ImdctAvx(const float* in, const float* matrix, float* y) {
    __m256 y0 = _mm256_setzero_ps(), y1 = y0, y2 = y0;
    // Each 18-float input scales one matrix row of 24 floats, so y[j] sums in[k] * matrix[24 * k +
    // j]. The matrix must be 32-byte aligned, and y must have room for 24 floats.
    for (int k = 0; k < 18; k++, matrix += 24) {
        __m256 c = _mm256_set1_ps(in[k]);
        y0 = _mm256_add_ps(y0, _mm256_mul_ps(c, _mm256_load_ps(matrix)));
        y1 = _mm256_add_ps(y1, _mm256_mul_ps(c, _mm256_load_ps(matrix + 8)));
        y2 = _mm256_add_ps(y2, _mm256_mul_ps(c, _mm256_load_ps(matrix + 16)));
    }
    _mm256_storeu_ps(y, y0);
    _mm256_storeu_ps(y + 8, y1);
    _mm256_storeu_ps(y + 16, y2);
}

MP3_AVX void WindowAvx(const float (*v)[64], int offset, const float* window, int16_t* out) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (int i = 0; i < 8; i++) {
        // The 16 rows of v form a ring: with offset 15, i = 0 pairs row 15 with the second half of
        // row 0. The aligned loads need v and window on 32-byte boundaries.
        const float* ve = v[(offset + 2 * i) & 15];
        const float* vo = v[(offset + 2 * i + 1) & 15] + 32;
        const float* we = window + 64 * i;
        const float* wo = we + 32;
        a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_load_ps(we), _mm256_load_ps(ve)));
        a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_load_ps(we + 8), _mm256_load_ps(ve + 8)));
        a2 = _mm256_add_ps(a2, _mm256_mul_ps(_mm256_load_ps(we + 16), _mm256_load_ps(ve + 16)));
        a3 = _mm256_add_ps(a3, _mm256_mul_ps(_mm256_load_ps(we + 24), _mm256_load_ps(ve + 24)));
        a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_load_ps(wo), _mm256_load_ps(vo)));
        a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_load_ps(wo + 8), _mm256_load_ps(vo + 8)));
        a2 = _mm256_add_ps(a2, _mm256_mul_ps(_mm256_load_ps(wo + 16), _mm256_load_ps(vo + 16)));
        a3 = _mm256_add_ps(a3, _mm256_mul_ps(_mm256_load_ps(wo + 24), _mm256_load_ps(vo + 24)));
    }
    const __m256 hi = _mm256_set1_ps(32767.0f), lo = _mm256_set1_ps(-32768.0f);
    __m256 acc[4] = {a0, a1, a2, a3};
    for (int q = 0; q < 4; q++) {
        // Clamping comes before conversion because a float beyond the int range would convert to
        // the most negative int, turning a loud positive peak into -32768.
        __m256i n = _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(acc[q], hi), lo));
        __m128i s = _mm_packs_epi32(_mm256_castsi256_si128(n), _mm256_extractf128_si256(n, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * q), s);
    }
}

MP3_AVX void Dct8SlotsAvx(const float* hybrid, int t, const float* cos_constants, float (*a)[32]) {
    F8 x[32], y[32];
    // Lane j holds subband k at slot t + j, so t must not exceed 10 or the load runs into the next
    // subband's 18 values.
    for (int k = 0; k < 32; k++) x[k].v = _mm256_loadu_ps(hybrid + 18 * k + t);
    mp3_dct_avx::Dct<32, F8>(x, y, cos_constants);
    for (int k = 0; k < 32; k += 4) {
        // Turns lanes back into rows, one per slot: for k = 4 and half = 1, lane 5 of y[4] to y[7]
        // lands in a[5][4] to a[5][7].
        for (int half = 0; half < 2; half++) {
            __m128 r0 = half ? _mm256_extractf128_ps(y[k].v, 1) : _mm256_castps256_ps128(y[k].v);
            __m128 r1 = half ? _mm256_extractf128_ps(y[k + 1].v, 1) : _mm256_castps256_ps128(y[k + 1].v);
            __m128 r2 = half ? _mm256_extractf128_ps(y[k + 2].v, 1) : _mm256_castps256_ps128(y[k + 2].v);
            __m128 r3 = half ? _mm256_extractf128_ps(y[k + 3].v, 1) : _mm256_castps256_ps128(y[k + 3].v);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(a[4 * half + 0] + k, r0);
            _mm_storeu_ps(a[4 * half + 1] + k, r1);
            _mm_storeu_ps(a[4 * half + 2] + k, r2);
            _mm_storeu_ps(a[4 * half + 3] + k, r3);
        }
    }
}

}  // namespace mp3simd

#else

namespace mp3simd {
// Without AVX support at build time UseAvx stays false whatever AllowAvx is given, and the empty
// kernels leave their outputs untouched.
bool HasAvx() { return false; }
bool UseAvx() { return false; }
void AllowAvx(bool) {}
void ImdctAvx(const float*, const float*, float*) {}
void WindowAvx(const float (*)[64], int, const float*, int16_t*) {}
void Dct8SlotsAvx(const float*, int, const float*, float (*)[32]) {}
}  // namespace mp3simd

#endif
