// The polyphase synthesis filter bank. Each time slot the 32 subband values
// are matrixed into a vector of 64 (a 32-point DCT by Lee's factorisation,
// unfolded by its symmetries), the last 16 vectors are kept, and each
// output sample is a 16-term dot product of window coefficients with them.
#include "audio/mp3_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/mp3_output.h"

#include "audio/mp3_simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// This must be set before mp3_dct.h is included, because the using declaration after it looks for
// Dct in the namespace named here.
#define MP3_DCT_NAMESPACE mp3_dct_sse
#define MP3_DCT_ATTRIBUTES __attribute__((always_inline))
#include "audio/mp3_dct.h"
using mp3_dct_sse::Dct;

namespace {

// The window's first 257 coefficients times 65,536; the rest mirror them.
const int32_t kWindowBase[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5, -5, -6, -7, -7,
    -8, -9, -10, -11, -13, -14, -16, -17, -19, -21, -24, -26, -29, -31, -35, -38, -41, -45, -49, -53,
    -58, -63, -68, -73, -79, -85, -91, -97, -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, -213, -218, -222, -225, -227, -228, -228, -227, -224, -221, -215, -208, -200, -189, -177, -163,
    -146, -127, -106, -83, -57, -29, 2, 36, 72, 111, 153, 197, 244, 294, 347, 401, 459, 519, 581, 645,
    711, 779, 848, 919, 991, 1064, 1137, 1210, 1283, 1356, 1428, 1498, 1567, 1634, 1698, 1759, 1817, 1870, 1919, 1962,
    2001, 2032, 2057, 2075, 2085, 2087, 2080, 2063, 2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970,
    794, 605, 402, 185, -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134, -6574, -5959, -5288, -4561, -3776, -2935, -2037, -1082,
    -70, 998, 2122, 3300, 4533, 5818, 7154, 8540, 9975, 11455, 12980, 14548, 16155, 17799, 19478, 21189, 22929, 24694, 26482, 28289,
    30112, 31947, 33791, 35640, 37489, 39336, 41176, 43006, 44821, 46617, 48390, 50137, 51853, 53534, 55178, 56778, 58333, 59838, 61289, 62684,
    64019, 65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908, 74313, 74630, 74856, 74992, 75038};

struct Tables {
    float window[512];
    // 1 / (2 cos((2k + 1) pi / 2N)) for N = 32, 16, 8, 4, 2 (16 + 8 + 4 + 2 + 1).
    float cos_constants[31];
    Tables() {
        for (int i = 0; i < 512; i++) {
            // Folds the upper half back onto the stored half, then negates the odd blocks of 64.
            // For i = 448 the index becomes 64, whose entry is -213, and 448 >> 6 = 7 is odd, so
            // window[448] is +213 / 65,536, equal to window[64].
            int base = kWindowBase[i <= 256 ? i : 512 - i];
            window[i] = float(((i >> 6) & 1 ? -base : base) / 65536.0);
        }
        int at = 0;
        // The largest size comes first: N = 32 fills entries 0 to 15, 16 fills 16 to 23, 8 fills
        // 24 to 27, 4 fills 28 and 29, and 2 fills entry 30. Dct gets only the bare pointer, so
        // this order is part of its contract.
        for (int n = 32; n >= 2; n /= 2)
            for (int k = 0; k < n / 2; k++) cos_constants[at++] = float(1.0 / (2.0 * std::cos(M_PI * (2 * k + 1) / (2.0 * n))));
    }
};
const Tables& tables() {
    // A function-local static is built on first use, so a filter constructed during another unit's
    // static initialisation still finds complete tables, even if the two exported pointers below
    // are not set yet.
    static const Tables t;
    return t;
}

#if defined(__SSE2__)
// Four time slots at once, one per lane.
struct F4 {
    __m128 v;
};
inline F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F4 operator*(F4 a, float c) { return {_mm_mul_ps(a.v, _mm_set1_ps(c))}; }
#endif

}  // namespace

const float* SynthesisCosConstants = tables().cos_constants;
const float* SynthesisWindow = tables().window;

SubbandSynthesis::SubbandSynthesis(int channel, float scale) : channel_(channel), scale_(scale) {
    const Tables& t = tables();
    // With the scale folded into the window, the dot product comes out directly in 16-bit units
    // and needs no further multiply.
    for (int i = 0; i < 512; i++) window_[i] = t.window[i] * scale;
    Clear();
}

void SubbandSynthesis::Clear() {
    std::memset(v_, 0, sizeof(v_));
    std::memset(samples_, 0, sizeof(samples_));
    // Any start would do while the history is all zero. Window steps down before it writes, so the
    // first slot lands in v_[14].
    offset_ = 15;
}

void SubbandSynthesis::Filter(const float* in, int stride, int16_t* out) {
    // Window reads `a` with aligned SSE loads, so each caller has to supply a 16-byte aligned
    // array.
    alignas(16) float x[32], a[32];
    for (int k = 0; k < 32; k++) x[k] = in[k * stride];
    Dct<32, float>(x, a, tables().cos_constants);
    Window(a, out);
}

void SubbandSynthesis::Window(const float* a, int16_t* out) {
    // Stepping down overwrites the oldest vector and leaves the one from s slots ago at (offset_ +
    // s) & 15. The mask also wraps 0 - 1 to 15. Each call advances the history, so a slot must
    // pass through here exactly once and in time order.
    offset_ = (offset_ - 1) & 15;
    float* v = v_[offset_];
    // V[0..15] = A[16..31], V[16] = 0, V[17..47] = -A[31..1], V[48..63] = -A[0..15].
#if defined(__SSE2__)
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int i = 0; i < 16; i += 4) {
        _mm_store_ps(v + i, _mm_load_ps(a + 16 + i));
        _mm_store_ps(v + 48 + i, _mm_xor_ps(_mm_load_ps(a + i), sign));
    }
    // V[16 + i] = -A[32 - i] for i = 1..31: reversed runs of four.
    for (int i = 0; i < 32; i += 4) {
        // v[16 + i + 1 .. 16 + i + 4] = -a[31 - i .. 28 - i]
        __m128 r = _mm_loadu_ps(a + 28 - i);
        // Reverses the four lanes. At i = 0, a[28..31] becomes a[31], a[30], a[29], a[28] for
        // v[17..20]. At i = 28 the store covers v[45..48] and rewrites v[48] with -a[0], the value
        // the first loop already put there.
        r = _mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_ps(v + 17 + i, _mm_xor_ps(r, sign));
    }
    // Neither loop above writes this element.
    v[16] = 0.0f;
#else
    for (int i = 0; i < 16; i++) v[i] = a[16 + i];
    v[16] = 0.0f;
    for (int i = 17; i < 48; i++) v[i] = -a[48 - i];
    for (int i = 48; i < 64; i++) v[i] = -a[i - 48];
#endif

    // out[j] = sum over i < 8 of D[64i + j] V(2i)[j] + D[64i + 32 + j] V(2i + 1)[32 + j],
    // V(s) being the vector of s slots ago.
    const float* w = window_;
    const bool avx = mp3simd::UseAvx();
    // The new vector is already in v_, so both paths work from the same history.
    if (avx) {
        mp3simd::WindowAvx(v_, offset_, w, out);
        return;
    }
#if defined(__SSE2__)
    // Eight accumulators of four samples: independent chains.
    __m128 acc[8];
#pragma GCC unroll 8
    for (int q = 0; q < 8; q++) acc[q] = _mm_setzero_ps();
    for (int i = 0; i < 8; i++) {
        // Even ages supply the first half of their vector and odd ages the second. With offset_ =
        // 14, i = 0 pairs v_[14] with v_[15], and i = 1 wraps round to v_[0] and v_[1].
        const float* ve = v_[(offset_ + 2 * i) & 15];
        const float* vo = v_[(offset_ + 2 * i + 1) & 15] + 32;
        const float* we = w + 64 * i;
        const float* wo = we + 32;
#pragma GCC unroll 8
        for (int q = 0; q < 8; q++)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(_mm_load_ps(we + 4 * q), _mm_load_ps(ve + 4 * q)));
#pragma GCC unroll 8
        for (int q = 0; q < 8; q++)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(_mm_load_ps(wo + 4 * q), _mm_load_ps(vo + 4 * q)));
    }
    // Limit, round to nearest, pack to 16 bits.
    const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
#pragma GCC unroll 4
    for (int q = 0; q < 8; q += 2) {
        // The pack saturates too, but a float beyond the 32-bit range converts to the most
        // negative integer, so without this limit a huge positive sum would come out as -32768.
        __m128 a0 = _mm_max_ps(_mm_min_ps(acc[q], hi), lo);
        __m128 a1 = _mm_max_ps(_mm_min_ps(acc[q + 1], hi), lo);
        __m128i s = _mm_packs_epi32(_mm_cvtps_epi32(a0), _mm_cvtps_epi32(a1));
        // Stored unaligned because `out` may be a plain int16_t array, as in EmitSamples.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * q), s);
    }
#else
    for (int j = 0; j < 32; j++) {
        float acc = 0.0f;
        for (int i = 0; i < 8; i++) {
            acc += w[64 * i + j] * v_[(offset_ + 2 * i) & 15][j];
            acc += w[64 * i + 32 + j] * v_[(offset_ + 2 * i + 1) & 15][32 + j];
        }
        // In the default rounding mode ties go to even, 2.5 to 2 and 3.5 to 4, as in the SSE
        // conversion.
        float r = std::nearbyint(acc);
        out[j] = int16_t(r > 32767.0f ? 32767 : r < -32768.0f ? -32768 : int(r));
    }
#endif
}

void SubbandSynthesis::EmitSamples(PcmOutputBuffer& output) {
    int16_t pcm[32];
    Filter(samples_, 1, pcm);
    output.AppendSamples(channel_, pcm, 32);
    // A subband not set before the next slot then counts as zero instead of repeating its old
    // value.
    std::memset(samples_, 0, sizeof(samples_));
}

void SubbandSynthesis::EmitGranule(const float* hybrid, int slots, PcmOutputBuffer& output) {
    alignas(16) int16_t pcm[18 * 32];
    // Limited here as well as in SynthesizeGranule, since the sample count passed to AppendSamples
    // is taken from this copy.
    if (slots > 18) slots = 18;
    SynthesizeGranule(hybrid, slots, pcm);
    output.AppendSamples(channel_, pcm, 32 * slots);
}

void SubbandSynthesis::SynthesizeGranule(const float* hybrid, int slots, int16_t* pcm) {
    if (slots > 18) slots = 18;
#if defined(__SSE2__)
    const float* c = tables().cos_constants;
    const bool avx = mp3simd::UseAvx();
    int t = 0;
    if (avx) {
        alignas(32) float a8[8][32];
        // Takes whole groups of eight only. For 18 slots it handles 0 to 15 and leaves t = 16 to
        // the loop below.
        for (; t + 8 <= slots; t += 8) {
            mp3simd::Dct8SlotsAvx(hybrid, t, c, a8);
            for (int j = 0; j < 8; j++) Window(a8[j], pcm + 32 * (t + j));
        }
    }
    for (; t < slots; t += 4) {
        int n = std::min(4, slots - t);
        // The last slots of a granule: the four that end at slot 18, of
        // which the last n are new.
        int base = std::min(t, 18 - 4);
        F4 x[32], y[32];
        // Lane j of x[k] is subband k at slot base + j. Loading at t = 16 would run into the next
        // subband and, for k = 31, past the granule, so base is held at 14.
        for (int k = 0; k < 32; k++) x[k].v = _mm_loadu_ps(hybrid + 18 * k + base);
        Dct<32, F4>(x, y, c);
        alignas(16) float a[4][32];
        for (int k = 0; k < 32; k += 4) {
            __m128 r0 = y[k].v, r1 = y[k + 1].v, r2 = y[k + 2].v, r3 = y[k + 3].v;
            // Turns four coefficients by four slots into four slots by four coefficients, as
            // Window wants one slot's values side by side.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_store_ps(a[0] + k, r0);
            _mm_store_ps(a[1] + k, r1);
            _mm_store_ps(a[2] + k, r2);
            _mm_store_ps(a[3] + k, r3);
        }
        // Skips slots already windowed. With t = 16, base = 14 and n = 2, j runs over 2 and 3,
        // giving slots 16 and 17. Repeating the DCT for 14 and 15 is harmless, but windowing them
        // again would push them into the history twice.
        for (int j = t - base; j < t - base + n; j++) Window(a[j], pcm + 32 * (base + j));
    }
#else
    // Subband k of slot t sits at hybrid[18 * k + t], hence the stride of 18.
    for (int t = 0; t < slots; t++) Filter(hybrid + t, 18, pcm + 32 * t);
#endif
}
