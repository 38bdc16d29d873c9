// The 32-point DCT of the synthesis by Lee's factorisation, generic over
// the value type (a float, or a vector of lanes). Included once per
// instruction set: the including file defines MP3_DCT_NAMESPACE and
// MP3_DCT_ATTRIBUTES (the target of its vector code).
#ifndef MP3_DCT_NAMESPACE
#error "define MP3_DCT_NAMESPACE and MP3_DCT_ATTRIBUTES first"
#endif

namespace MP3_DCT_NAMESPACE {

// Where the constants 1 / (2 cos((2k + 1) pi / 2N)) of size N begin.
constexpr int CosOffset(int n) { return n == 32 ? 0 : n == 16 ? 16 : n == 8 ? 24 : n == 4 ? 28 : 30; }

// out[m] = sum x[k] cos(pi (2k + 1) m / 2N), m < N (DCT-II): the sums and
// the scaled differences of mirrored inputs are two DCTs of half the size,
// the even and the (pairwise summed) odd outputs.
template <int N, class T>
inline MP3_DCT_ATTRIBUTES void Dct(const T* x, T* out, const float* c) {
    if constexpr (N == 1) {
        out[0] = x[0];
    } else if constexpr (N == 2) {
        out[0] = x[0] + x[1];
        out[1] = (x[0] - x[1]) * c[CosOffset(2)];
    } else {
        T g[N / 2], h[N / 2], G[N / 2], H[N / 2];
        const float* cn = c + CosOffset(N);
        for (int k = 0; k < N / 2; k++) {
            g[k] = x[k] + x[N - 1 - k];
            h[k] = (x[k] - x[N - 1 - k]) * cn[k];
        }
        Dct<N / 2, T>(g, G, c);
        Dct<N / 2, T>(h, H, c);
        for (int m = 0; m < N / 2 - 1; m++) {
            out[2 * m] = G[m];
            out[2 * m + 1] = H[m] + H[m + 1];
        }
        out[N - 2] = G[N / 2 - 1];
        out[N - 1] = H[N / 2 - 1];
    }
}

}  // namespace MP3_DCT_NAMESPACE
