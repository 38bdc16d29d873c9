// The Layer III decoder.
#include "audio/layer3_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/layer3_tables.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_simd.h"
#include "audio/mp3_synthesis.h"

namespace {

// --- Huffman lookup ----------------------------------------------------------
// Each code table becomes a two-level lookup: the first kFirstBits bits index
// the first level; longer codes go through a second table of the bits that
// remain. Leaf: bit 31 clear, code length in bits 16..20, x in 4..7, y in
// 0..3 (a count1 quadruple: v w x y in bits 3..0). Link: bit 31 set, the
// second table's offset in bits 0..19 and its index bits in 24..27.
constexpr int kFirstBits = 8;
constexpr int kSignedFirstBits = 10;  // code words with their sign bits are longer

struct HuffmanLookup {
    std::vector<uint32_t> entries;
    int first_bits = 0;
};

struct HuffmanCode {
    uint32_t code;
    int len;
    uint32_t value;  // the leaf's low 16 bits
};

// Works in three passes: find the longest remainder under each first-level prefix, reserve a
// second-level block for it, then write the leaves. The codes must be prefix-free, or one leaf
// would overwrite another. Slots that no code reaches stay 0, which reads as a leaf of length 0;
// the decoding loops rely on that to meet an unassigned bit pattern without a wild index.
HuffmanLookup BuildLookup(const std::vector<HuffmanCode>& codes, int max_first) {
    HuffmanLookup out;
    int max_len = 0;
    for (const HuffmanCode& c : codes) max_len = std::max(max_len, c.len);
    int first = std::min(max_len, max_first);
    out.first_bits = first;
    out.entries.assign(size_t(1) << first, 0u);
    // Second-level sizes per first-level prefix.
    std::vector<int> sub_bits(size_t(1) << first, 0);
    for (const HuffmanCode& c : codes)
        if (c.len > first) {
            // With an 8-bit first level, an 11-bit code has its top 8 bits as prefix and leaves 3
            // for the second level. The longest remainder under a prefix sets the size of its
            // block.
            uint32_t prefix = c.code >> (c.len - first);
            sub_bits[prefix] = std::max(sub_bits[prefix], c.len - first);
        }
    for (size_t p = 0; p < sub_bits.size(); p++)
        if (sub_bits[p]) {
            // The block's offset is the table's size before it grows, so it must be taken ahead of
            // the resize. The link stores it in 20 bits and the index width in 4, which limits the
            // whole table to 1048576 entries and a block's index to 15 bits.
            uint32_t offset = uint32_t(out.entries.size());
            out.entries[p] = 0x80000000u | uint32_t(sub_bits[p]) << 24 | offset;
            out.entries.resize(out.entries.size() + (size_t(1) << sub_bits[p]), 0u);
        }
    for (const HuffmanCode& c : codes) {
        uint32_t leaf = uint32_t(c.len) << 16 | c.value;
        if (c.len <= first) {
            // A code shorter than the index owns every slot that begins with it. For an 8-bit
            // index, the 3-bit code 101 starts at 5 << 5 = 160 and fills the 32 slots 160 to 191,
            // so the bits after it do not matter.
            uint32_t base = c.code << (first - c.len);
            for (uint32_t r = 0; r < (1u << (first - c.len)); r++) out.entries[base + r] = leaf;
        } else {
            int rest = c.len - first;
            uint32_t link = out.entries[c.code >> rest];
            int bits = int(link >> 24) & 15;
            uint32_t offset = link & 0xFFFFF;
            uint32_t code = c.code & ((1u << rest) - 1);
            // The same filling inside the second-level block, whose index may be wider than this
            // code's remainder because a longer code shares the prefix.
            uint32_t base = offset + (code << (bits - rest));
            for (uint32_t r = 0; r < (1u << (bits - rest)); r++) out.entries[base + r] = leaf;
        }
    }
    return out;
}

// The code words of a table as the standard gives them: x in bits 4..7
// and y in 0..3 of the value (a count1 quadruple: v w x y in bits 3..0).
HuffmanLookup BuildLookup(const HuffmanCodeTable& t, bool quad) {
    std::vector<HuffmanCode> codes;
    int count = quad ? 16 : t.dim * t.dim;
    for (int s = 0; s < count; s++) {
        // The lengths stored for pair tables include one sign bit per non-zero value, so these are
        // taken off to get the bare code word. The quadruple tables store bare lengths.
        // HuffmanDecodeValues reads the signs itself after the look-up.
        int nz = quad ? 0 : (s / t.dim != 0) + (s % t.dim != 0);
        uint32_t value = quad ? uint32_t(s) : uint32_t((s / t.dim) << 4 | (s % t.dim));
        codes.push_back({t.codes[s], t.lengths[s] - nz, value});
    }
    return BuildLookup(codes, kFirstBits);
}

// The big-values lookup: each code word followed by its sign bits, so one
// look-up gives the signed pair (x in bits 8..15, y in 0..7, two's
// complement bytes). A pair with an escape (15 in a table with linbits)
// keeps its bare code and magnitudes, flagged by bit 21: its signs follow
// the linbits.
constexpr uint32_t kEscapeLeaf = 1u << 21;

// Expands each pair into one entry per sign combination, so a pair with two non-zero values gives
// four codes. The pair (1, 2) with sign bits 10 becomes (-1, 2), stored as 0xFF02. HuffmanDecode
// then needs no separate sign handling for ordinary pairs.
HuffmanLookup BuildSignedLookup(const HuffmanCodeTable& t, int linbits) {
    std::vector<HuffmanCode> codes;
    for (int s = 0; s < t.dim * t.dim; s++) {
        int x = s / t.dim, y = s % t.dim;
        int nz = (x != 0) + (y != 0);
        int len = t.lengths[s] - nz;
        // With linbits, the bits directly after the code may be an escape's extra magnitude
        // instead of a sign, so the signs cannot be folded into the look-up. Without linbits, 15
        // is an ordinary value and takes the path below.
        if (linbits && (x == 15 || y == 15)) {
            codes.push_back({t.codes[s], len, kEscapeLeaf | uint32_t(x) << 8 | uint32_t(y)});
            continue;
        }
        for (uint32_t signs = 0; signs < (1u << nz); signs++) {
            int sx = x, sy = y;
            // When both values are non-zero, x's sign comes first in the stream and is therefore
            // the higher of the two bits. With a single non-zero value, its sign is bit 0.
            if (x && y) {
                if (signs & 2) sx = -x;
                if (signs & 1) sy = -y;
            } else if (x) {
                if (signs & 1) sx = -x;
            } else if (y) {
                if (signs & 1) sy = -y;
            }
            codes.push_back({uint32_t(t.codes[s]) << nz | signs, len + nz,
                             uint32_t(uint8_t(int8_t(sx))) << 8 | uint32_t(uint8_t(int8_t(sy)))});
        }
    }
    return BuildLookup(codes, kSignedFirstBits);
}

// The count1 lookup likewise: a quadruple with its sign bits, the values
// as four-bit two's complement fields (v in bits 12..15, then w, x, y).
HuffmanLookup BuildSignedQuadLookup(const HuffmanCodeTable& t) {
    std::vector<HuffmanCode> codes;
    for (int s = 0; s < 16; s++) {
        int mag[4] = {(s >> 3) & 1, (s >> 2) & 1, (s >> 1) & 1, s & 1};
        int nz = mag[0] + mag[1] + mag[2] + mag[3];
        for (uint32_t signs = 0; signs < (1u << nz); signs++) {
            uint32_t value = 0;
            int bit = nz - 1;  // the first non-zero value's sign comes first
            for (int k = 0; k < 4; k++) {
                int v = mag[k];
                // The sign index moves only for a non-zero value, because the && skips the
                // decrement otherwise. For magnitudes 1 0 1 0 with sign bits 10, v becomes -1 and
                // x stays 1, which packs to 0xF010.
                if (v && ((signs >> bit--) & 1)) v = -v;
                value |= (uint32_t(v) & 15u) << (12 - 4 * k);
            }
            codes.push_back({uint32_t(t.codes[s]) << nz | signs, t.lengths[s] + nz, value});
        }
    }
    // Ten bits cover the longest quadruple code with its signs, so this table has no second level.
    // The count1 loop in HuffmanDecode depends on that: it takes the entry as a leaf without
    // testing for a link.
    return BuildLookup(codes, 10);
}

struct HuffmanLookups {
    HuffmanLookup table[34];
    HuffmanLookup signed_table[32];
    HuffmanLookup signed_quads[2];
    // Tables without a dimension keep an empty lookup, and the decoding code tests for that before
    // indexing. The shared tables must exist before they are read here, hence the initialisation
    // first.
    HuffmanLookups() {
        InitLayer3Tables();
        for (int k = 0; k < 2; k++) signed_quads[k] = BuildSignedQuadLookup(HuffmanTables[32 + k]);
        for (int i = 1; i < 34; i++) {
            const HuffmanCodeTable& t = HuffmanTables[i];
            if (!t.dim) continue;
            // Tables 17 to 23 use the code words of 16, and 25 to 31 those of 24; they differ in
            // their number of linbits. Copying works because the leaves hold no linbits count: the
            // decoders fetch it by the original table number. The ascending loop has built 16 and
            // 24 before they are copied.
            if (i > 16 && i < 24) {
                table[i] = table[16];
                signed_table[i] = signed_table[16];
            } else if (i > 24 && i < 32) {
                table[i] = table[24];
                signed_table[i] = signed_table[24];
            } else {
                table[i] = BuildLookup(t, i >= 32);
                if (i < 32) signed_table[i] = BuildSignedLookup(t, HuffmanLinbits[i]);
            }
        }
    }
};
// Built on the first call and shared read-only by all decoders afterwards. The language makes the
// initialisation of a local static run once even when several threads arrive together.
const HuffmanLookups& lookups() {
    static const HuffmanLookups l;
    return l;
}

// One code word from the left-aligned bits `w`: the leaf entry.
inline uint32_t LookupLeaf(const HuffmanLookup& h, uint64_t w) {
    const uint32_t* e = h.entries.data();
    // The lookup must not be empty: first_bits would be 0 and the shift by 64 undefined. Callers
    // test entries.empty() before coming here.
    uint32_t leaf = e[w >> (64 - h.first_bits)];
    if (leaf & 0x80000000u) {
        int bits = int(leaf >> 24) & 15;
        leaf = e[(leaf & 0xFFFFF) + uint32_t((w << h.first_bits) >> (64 - bits))];
    }
    return leaf;
}

constexpr float kInvSqrt2 = 0.70710678118654752f;

// The 18-point DCT-IV matrix [k][i], rows padded with zeros to Width for
// whole vectors (20 for four lanes, 24 for eight).
template <int Width>
const float* PaddedImdctMatrix() {
    InitLayer3Tables();
    struct Padded {
        // The alignment serves the aligned loads of InverseMdct. A row of 20 floats is 80 bytes,
        // so rows start on 16-byte boundaries; a row of 24 is 96 bytes and keeps 32-byte
        // boundaries.
        alignas(32) float m[18 * Width];
        Padded() {
            for (int k = 0; k < 18; k++)
                for (int i = 0; i < Width; i++) m[k * Width + i] = i < 18 ? ImdctCos18[k][i] : 0.0f;
        }
    };
    static const Padded p;
    return p.m;
}
const float* ImdctMatrix() { return PaddedImdctMatrix<20>(); }
const float* ImdctMatrix24() { return PaddedImdctMatrix<24>(); }

}  // namespace

// --- BitReservoir -------------------------------------------------------------

void BitReservoir::PushBytes(const uint8_t* bytes, unsigned count) {
    // Copies in pieces that end at the ring's edge. write_ is a running total, not a ring index,
    // and the mask that turns it into one needs kSize to be a power of two. Nothing here checks
    // for unread data, so old bytes are simply overwritten once the ring has gone round.
    while (count > 0) {
        unsigned at = unsigned(write_) & (kSize - 1);
        unsigned n = std::min(count, kSize - at);
        std::memcpy(ring_ + at, bytes, n);
        // The first eight ring bytes are repeated behind its end, so a 64-bit read that starts
        // near the end finds its bytes in one piece. A piece of 10 bytes starting at index 3
        // refreshes copies 3 to 7, which is 5 bytes.
        if (at < 8) std::memcpy(ring_ + kSize + at, bytes, std::min(n, 8 - at));
        write_ += n;
        bytes += n;
        count -= n;
    }
}

unsigned BitReservoir::ReadBits(int n) {
    // A width of 0 is normal, since scale factors may have no bits at all. It has to leave before
    // the shift below, which would be by 64 and undefined.
    if (n <= 0) return 0;
    uint64_t w = Peek64(pos_);
    pos_ += unsigned(n);
    return unsigned(w >> (64 - n));
}

void BitReservoir::Reset() {
    std::memset(ring_, 0, sizeof(ring_));
    write_ = 0;
    pos_ = 0;
}

// --- free functions -------------------------------------------------------------

bool HuffmanDecodeValues(BitReservoir& reservoir, int table, int* x, int* y, int* v, int* w) {
    if (table < 0 || table > 33) return false;
    const HuffmanLookup& h = lookups().table[table];
    // Table 0 stands for a pair of zeros that costs no bits, so it succeeds without moving the
    // reader. The other tables with an empty lookup also store zeros but report failure.
    if (h.entries.empty()) {
        *x = *y = 0;
        if (v) *v = 0;
        if (w) *w = 0;
        return table == 0;
    }
    uint64_t pos = reservoir.BitsRead();
    uint64_t bits = reservoir.Peek64(pos);
    uint32_t leaf = LookupLeaf(h, bits);
    int len = int(leaf >> 16) & 31;
    // The bits match no code word. The reader has not moved yet, as the position is written back
    // once at the end, so a failed call consumes nothing.
    if (len == 0) return false;
    bits <<= len;
    int used = len;
    if (table >= 32) {
        int q[4] = {int(leaf >> 3) & 1, int(leaf >> 2) & 1, int(leaf >> 1) & 1, int(leaf) & 1};
        for (int& c : q)
            if (c) {
                if (bits >> 63) c = -c;
                bits <<= 1;
                used++;
            }
        if (v) *v = q[0];
        if (w) *w = q[1];
        *x = q[2];
        *y = q[3];
    } else {
        int linbits = HuffmanLinbits[table];
        int val[2] = {int(leaf >> 4) & 15, int(leaf) & 15};
        for (int& c : val) {
            // In a table with linbits, 15 means that more magnitude follows, and the sign comes
            // after it. With four linbits, the bits 0110 1 give 15 + 6 = 21 and then -21, adding 5
            // to the bits used. The whole tail of x precedes that of y.
            if (c == 15 && linbits) {
                c += int(bits >> (64 - linbits));
                bits <<= linbits;
                used += linbits;
            }
            if (c) {
                if (bits >> 63) c = -c;
                bits <<= 1;
                used++;
            }
        }
        *x = val[0];
        *y = val[1];
    }
    reservoir.SetPosition(pos + unsigned(used));
    return true;
}

// Turns the 18 coefficients of one subband into 36 windowed samples; HybridSynthesis adds the
// first half to the saved tail and keeps the second. A long block computes 18 values and unfolds
// them by symmetry. Type 2 runs three 6-point transforms instead and expects its input interleaved
// by window, which is the order Reorder produces.
void InverseMdct(const float* in, float* out, int block_type) {
    if (block_type == 2) {
        // The three short windows overlap and are summed into the output, so it must start at
        // zero. They begin at samples 6, 12 and 18 and are 12 long, which leaves 0 to 5 and 30 to
        // 35 silent.
        std::memset(out, 0, 36 * sizeof(float));
        const float* win = ImdctWindows[2];
        for (int w = 0; w < 3; w++) {
            float y[6];
            for (int m = 0; m < 6; m++) {
                float s = 0.0f;
                for (int k = 0; k < 6; k++) s += in[w + 3 * k] * ImdctCos6[k][m];
                y[m] = s;
            }
            float x[12];
            // Six transform values unfold to twelve samples: y[3..5], then y[5..0] negated, then
            // y[0..2] negated.
            for (int i = 0; i < 3; i++) x[i] = y[i + 3];
            for (int i = 3; i < 9; i++) x[i] = -y[8 - i];
            for (int i = 9; i < 12; i++) x[i] = -y[i - 9];
            for (int i = 0; i < 12; i++) out[6 + 6 * w + i] += x[i] * win[i];
        }
        return;
    }
    // Only the first 18 values are used. The extra room takes the padding lanes, since the
    // four-lane path stores 20 floats here.
    alignas(32) float y[24];
    const bool avx = mp3simd::UseAvx();
    if (avx) {
        mp3simd::ImdctAvx(in, ImdctMatrix24(), y);
    } else {
#if defined(__SSE2__)
    const float* m = ImdctMatrix();
    // The product is summed by rows: each coefficient scales a whole matrix row, and five
    // registers collect the 20 running sums. This avoids horizontal additions within a register.
    __m128 y0 = _mm_setzero_ps(), y1 = y0, y2 = y0, y3 = y0, y4 = y0;
    for (int k = 0; k < 18; k++, m += 20) {
        __m128 c = _mm_set1_ps(in[k]);
        y0 = _mm_add_ps(y0, _mm_mul_ps(c, _mm_load_ps(m)));
        y1 = _mm_add_ps(y1, _mm_mul_ps(c, _mm_load_ps(m + 4)));
        y2 = _mm_add_ps(y2, _mm_mul_ps(c, _mm_load_ps(m + 8)));
        y3 = _mm_add_ps(y3, _mm_mul_ps(c, _mm_load_ps(m + 12)));
        y4 = _mm_add_ps(y4, _mm_mul_ps(c, _mm_load_ps(m + 16)));
    }
    _mm_store_ps(y, y0);
    _mm_store_ps(y + 4, y1);
    _mm_store_ps(y + 8, y2);
    _mm_store_ps(y + 12, y3);
    _mm_store_ps(y + 16, y4);
#else
    for (int i = 0; i < 18; i++) y[i] = 0.0f;
    for (int k = 0; k < 18; k++) {
        float c = in[k];
        const float* row = ImdctCos18[k];
        for (int i = 0; i < 18; i++) y[i] += c * row[i];
    }
#endif
    }
    const float* win = ImdctWindows[block_type & 3];
#if defined(__SSE2__)
    // out[0..8] = y[9..17] w, out[9..26] = -y[17..0] w, out[27..35] = -y[0..8] w.
    const __m128 neg = _mm_set1_ps(-0.0f);
    _mm_storeu_ps(out, _mm_mul_ps(_mm_loadu_ps(y + 9), _mm_loadu_ps(win)));
    _mm_storeu_ps(out + 4, _mm_mul_ps(_mm_loadu_ps(y + 13), _mm_loadu_ps(win + 4)));
    out[8] = y[17] * win[8];
    for (int j = 0; j < 16; j += 4) {
        // Loads four values from the top down and reverses them, and the exclusive-or with -0.0
        // flips their signs. For j = 0, y[14..17] becomes -y[17..14] for out[9..12]. The four
        // rounds end at out[24], so 25 and 26 follow one by one.
        __m128 r = _mm_loadu_ps(y + 14 - j);
        r = _mm_xor_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 1, 2, 3)), neg);
        _mm_storeu_ps(out + 9 + j, _mm_mul_ps(r, _mm_loadu_ps(win + 9 + j)));
    }
    out[25] = -y[1] * win[25];
    out[26] = -y[0] * win[26];
    _mm_storeu_ps(out + 27, _mm_mul_ps(_mm_xor_ps(_mm_load_ps(y), neg), _mm_loadu_ps(win + 27)));
    _mm_storeu_ps(out + 31, _mm_mul_ps(_mm_xor_ps(_mm_load_ps(y + 4), neg), _mm_loadu_ps(win + 31)));
    out[35] = -y[8] * win[35];
#else
    for (int i = 0; i < 9; i++) out[i] = y[i + 9] * win[i];
    for (int i = 9; i < 27; i++) out[i] = -y[26 - i] * win[i];
    for (int i = 27; i < 36; i++) out[i] = -y[i - 27] * win[i];
#endif
}

// --- Layer3Decoder --------------------------------------------------------------

Layer3Decoder::Layer3Decoder(Mp3Bitstream* reader, Mp3FrameHeader* header, SubbandSynthesis* filter0,
                             SubbandSynthesis* filter1, PcmOutputBuffer* output, bool single_channel)
    : reader_(reader), header_(header), filter_{filter0, filter1}, output_(output), single_channel_(single_channel) {
    // These three calls build their shared tables now and ignore the result, so that the first
    // frame does not pay for it during playback.
    lookups();
    ImdctMatrix();
    ImdctMatrix24();
    band_end_[0] = 1 << 20;
    band_scale_[0] = 0.0f;
    std::memset(xr_, 0, sizeof(xr_));
    std::memset(hybrid_, 0, sizeof(hybrid_));
    std::memset(overlap_, 0, sizeof(overlap_));
    std::memset(scalefac_l_, 0, sizeof(scalefac_l_));
    std::memset(scalefac_s_, 0, sizeof(scalefac_s_));
    std::memset(is_max_l_, 0, sizeof(is_max_l_));
    std::memset(is_max_s_, 0, sizeof(is_max_s_));
    nonzero_[0] = nonzero_[1] = 0;
    channels_ = single_channel ? 1 : 2;
    granules_ = header && header->version == 0 ? 1 : 2;
    first_channel_ = 0;
    last_channel_ = single_channel ? 0 : 1;
}

bool Layer3Decoder::ReadSideInfo() {
    Mp3Bitstream& r = *reader_;
    const bool mpeg1 = header_->version == 1;
    // Clearing everything first gives meaning to an early return: granules not reached keep zero
    // lengths and zero big values, so they read no bits and decode to silence.
    side_ = Layer3SideInfo();
    if (mpeg1) {
        side_.main_data_begin = r.GetBits(9);
        side_.private_bits = r.GetBits(channels_ == 1 ? 5 : 3);
        for (int ch = 0; ch < channels_; ch++)
            for (int band = 0; band < 4; band++) side_.scfsi[ch][band] = r.GetBits(1);
    } else {
        side_.main_data_begin = r.GetBits(8);
        side_.private_bits = r.GetBits(channels_ == 1 ? 1 : 2);
    }
    const uint16_t* lb = LongBands(sfreq_row_);
    for (int gr = 0; gr < granules_; gr++)
        for (int ch = 0; ch < channels_; ch++) {
            Layer3GranuleInfo& g = side_.gr[gr][ch];
            g.part2_3_length = r.GetBits(12);
            // The count is in pairs and nine bits can express 511, but a granule has 576 lines. A
            // stored 300 becomes 288 pairs, which keeps HuffmanDecode inside xr_.
            g.big_values = std::min(r.GetBits(9), 288u);
            g.global_gain = r.GetBits(8);
            g.scalefac_compress = r.GetBits(mpeg1 ? 4 : 9);
            g.window_switching_flag = r.GetBits(1);
            if (g.window_switching_flag) {
                g.block_type = r.GetBits(2);
                g.mixed_block_flag = r.GetBits(1);
                g.table_select[0] = r.GetBits(5);
                g.table_select[1] = r.GetBits(5);
                for (int w = 0; w < 3; w++) g.subblock_gain[w] = r.GetBits(3);
                if (g.block_type == 0) {
                    // Reserved: the rest of the side information is not read.
                    g = Layer3GranuleInfo();
                    return false;
                }
                // With window switching the stream carries two table numbers and no region sizes,
                // so the sizes are filled in here: 7 and 13, or 8 and 12 for unmixed short blocks.
                g.region0_count = g.block_type == 2 && !g.mixed_block_flag ? 8 : 7;
                g.region1_count = 20 - g.region0_count;
                // The second region begins at line 36 (for MPEG-2 long
                // windows, at the ninth long band); the third is beyond the
                // big values.
                region1_start_[gr][ch] = mpeg1 || g.block_type == 2 ? 36 : lb[8];
                region2_start_[gr][ch] = 576;
            } else {
                for (int i = 0; i < 3; i++) g.table_select[i] = r.GetBits(5);
                g.region0_count = r.GetBits(4);
                g.region1_count = r.GetBits(3);
                // The stored counts are one less than the number of bands, hence the added 1 and
                // 2. The limit of 22 is the end of the last long band: counts 15 and 7 would give
                // 24 and are cut to 22.
                unsigned r1 = std::min(g.region0_count + 1, 22u);
                unsigned r2 = std::min(g.region0_count + g.region1_count + 2, 22u);
                region1_start_[gr][ch] = lb[r1];
                region2_start_[gr][ch] = lb[r2];
            }
            g.preflag = mpeg1 ? r.GetBits(1) : 0;
            g.scalefac_scale = r.GetBits(1);
            g.count1table_select = r.GetBits(1);
        }
    return true;
}

void Layer3Decoder::ReadScaleFactors(int gr, int ch) {
    const Layer3GranuleInfo& g = side_.gr[gr][ch];
    // One code selects two widths: slen1 for the lower bands and slen2 for the upper ones. Either
    // can be 0, in which case ReadBits returns 0 and the factors cost nothing.
    const int slen1 = ScaleFactorLengths[0][g.scalefac_compress & 15];
    const int slen2 = ScaleFactorLengths[1][g.scalefac_compress & 15];
    BitReservoir& br = reservoir_;
    if (g.window_switching_flag && g.block_type == 2) {
        int sfb = 0;
        if (g.mixed_block_flag) {
            // A mixed block codes its lowest 36 lines as eight long bands. Short bands 0 to 2
            // cover the same lines, so the short part resumes at band 3.
            for (; sfb < 8; sfb++) scalefac_l_[ch][sfb] = int(br.ReadBits(slen1));
            sfb = 3;
        }
        for (; sfb < 6; sfb++)
            for (int w = 0; w < 3; w++) scalefac_s_[ch][sfb][w] = int(br.ReadBits(slen1));
        for (; sfb < 12; sfb++)
            for (int w = 0; w < 3; w++) scalefac_s_[ch][sfb][w] = int(br.ReadBits(slen2));
        for (int w = 0; w < 3; w++) scalefac_s_[ch][12][w] = 0;
        return;
    }
    static const int group_start[5] = {0, 6, 11, 16, 21};
    for (int group = 0; group < 4; group++) {
        // Reuse works because scalefac_l_ still holds what granule 0 stored for this channel.
        // Clearing the array between granules would lose the shared factors.
        if (gr == 1 && side_.scfsi[ch][group]) continue;  // kept from granule 0
        int slen = group < 2 ? slen1 : slen2;
        for (int sfb = group_start[group]; sfb < group_start[group + 1]; sfb++)
            scalefac_l_[ch][sfb] = int(br.ReadBits(slen));
    }
    // The top band has no transmitted factor, so it is set to 0 to keep an old value out of
    // Requantize.
    scalefac_l_[ch][21] = 0;
    scalefac_l_[ch][22] = 0;
}

// The low-rate form packs four field widths into the 9-bit scalefac_compress and spreads them over
// four groups of bands. The right channel under intensity stereo uses another packing, because its
// factors are positions between left and right. The method reads the values into one flat list,
// then deals them out to long bands, short bands or both.
void Layer3Decoder::ReadLsfScaleFactors(int ch) {
    Layer3GranuleInfo& g = side_.gr[0][ch];
    const bool intensity_right = ch == 1 && header_->mode == 1 && (header_->mode_extension & 1);
    unsigned sfc = g.scalefac_compress;
    int slen[4] = {0, 0, 0, 0};
    int table;
    g.preflag = 0;
    if (!intensity_right) {
        if (sfc < 400) {
            // Mixed-radix unpacking. For 250, 250 >> 4 is 15, giving 3 and 0, and the low four
            // bits are 10, giving 2 and 2: the widths are 3, 0, 2 and 2.
            slen[0] = int(sfc >> 4) / 5;
            slen[1] = int(sfc >> 4) % 5;
            slen[2] = int(sfc & 15) >> 2;
            slen[3] = int(sfc & 3);
            table = 0;
        } else if (sfc < 500) {
            unsigned x = sfc - 400;
            slen[0] = int(x >> 2) / 5;
            slen[1] = int(x >> 2) % 5;
            slen[2] = int(x & 3);
            table = 1;
        } else {
            unsigned x = sfc - 500;
            slen[0] = int(x) / 3;
            slen[1] = int(x) % 3;
            table = 2;
            // In this range the pre-emphasis is implied by the code itself. The low-rate side
            // information has no preflag bit, so this is where it gets set.
            g.preflag = 1;
        }
    } else {
        // The lowest bit is not part of the widths. IntensityStereo uses it to choose between the
        // two ratio tables.
        unsigned x = sfc >> 1;
        if (x < 180) {
            slen[0] = int(x) / 36;
            slen[1] = int(x % 36) / 6;
            slen[2] = int(x % 36) % 6;
            table = 3;
        } else if (x < 244) {
            x -= 180;
            slen[0] = int(x & 63) >> 4;
            slen[1] = int(x & 15) >> 2;
            slen[2] = int(x & 3);
            table = 4;
        } else {
            x -= 244;
            slen[0] = int(x) / 3;
            slen[1] = int(x) % 3;
            table = 5;
        }
    }
    int kind = g.window_switching_flag && g.block_type == 2 ? (g.mixed_block_flag ? 2 : 1) : 0;
    const uint8_t* counts = LsfBlockBands[table][kind];
    int values[45];
    int maxes[45];
    int n = 0;
    for (int part = 0; part < 4; part++) {
        int bits = std::min(slen[part], 5);
        for (int i = 0; i < counts[part] && n < 45; i++, n++) {
            values[n] = int(reservoir_.ReadBits(bits));
            // The largest value of a field marks an illegal intensity position, so it is kept with
            // the value: a 3-bit field gives 7. It has to be stored per band because the groups
            // differ in width.
            maxes[n] = (1 << bits) - 1;
        }
    }
    for (; n < 45; n++) values[n] = maxes[n] = 0;
    int at = 0;
    if (kind == 0) {
        for (int sfb = 0; sfb < 21; sfb++, at++) {
            scalefac_l_[ch][sfb] = values[at];
            // These limits have no channel index. Channel 1 is read last, so IntensityStereo finds
            // those of the right channel, which is the one it needs.
            is_max_l_[sfb] = maxes[at];
        }
        scalefac_l_[ch][21] = scalefac_l_[ch][22] = 0;
        is_max_l_[21] = is_max_l_[22] = -1;
        return;
    }
    int sfb = 0;
    if (kind == 2) {
        for (; sfb < 6; sfb++, at++) {
            scalefac_l_[ch][sfb] = values[at];
            is_max_l_[sfb] = maxes[at];
        }
        sfb = 3;
    }
    for (; sfb < 12; sfb++)
        for (int w = 0; w < 3; w++, at++) {
            scalefac_s_[ch][sfb][w] = values[at];
            is_max_s_[sfb][w] = maxes[at];
        }
    for (int w = 0; w < 3; w++) {
        scalefac_s_[ch][12][w] = 0;
        is_max_s_[12][w] = -1;
    }
}

// Fills xr_[ch] with scaled values: pairs from up to three regions with their own tables, then
// quadruples, then zeros. Requantize must have run for the same granule and channel, since the
// band scales are applied during decoding. On return nonzero_[ch] bounds the non-zero lines, and
// the reservoir stands exactly where the side information says the next part begins, whatever was
// really read.
void Layer3Decoder::HuffmanDecode(int gr, int ch, uint64_t part2_start) {
    const Layer3GranuleInfo& g = side_.gr[gr][ch];
    float* out = xr_[ch];
    // The band scales of Requantize: the band of line i is the first whose
    // end is past i. Bands have even widths: a pair never straddles two.
    int band = 0;
    int band_end = band_end_[0];
    float scale = band_scale_[0];
    auto value = [&](int i, int v) {
        while (i >= band_end) {
            band++;
            band_end = band_end_[band];
            scale = band_scale_[band];
        }
        // 8206 is the table's centre, where v = 0. The largest magnitude is 15 plus 13 linbits, 15
        // + 8191 = 8206, so the index runs from 0 to 16412.
        out[i] = SignedPowFourThirds[8206 + v] * scale;
    };
    uint64_t end = part2_start + g.part2_3_length;
    // Never past the data the reservoir holds.
    const uint64_t limit = reservoir_.BytesPushed() * 8;
    if (end > limit) end = limit;
    uint64_t pos = reservoir_.BitsRead();
    const HuffmanLookups& hl = lookups();

    int big = int(g.big_values) * 2;
    // The region starts come from band tables and can lie beyond the coded pairs, so they are cut
    // to the big-values range. With starts 36 and 576 and 100 lines, the regions end at 36, 100
    // and 100, and the third is empty.
    int bounds[3] = {std::min(region1_start_[gr][ch], big), std::min(region2_start_[gr][ch], big), big};
    if (bounds[1] < bounds[0]) bounds[1] = bounds[0];
    int i = 0;
    int last_nonzero = 0;
    for (int region = 0; region < 3; region++) {
        int stop = bounds[region];
        int table = int(g.table_select[region]);
        const HuffmanLookup& h = hl.signed_table[table];
        if (h.entries.empty()) {
            // Table 0 (and the unused 4 and 14): all zeros.
            for (; i < stop; i++) out[i] = 0.0f;
            continue;
        }
        const int linbits = HuffmanLinbits[table];
        // A pair takes at most 23 bits, 47 with linbits; `bits` holds
        // `left` valid bits from `pos` on, left aligned.
        const int need = linbits ? 47 : 23;
        const uint32_t* entries = h.entries.data();
        const int first_shift = 64 - h.first_bits;
        const int first_bits = h.first_bits;
        const float* pow43 = SignedPowFourThirds + 8206;
        uint64_t bits = reservoir_.Peek64(pos);
        // The position may be up to 7 bits into a byte, so 57 of the 64 bits are the most that can
        // be counted on. Tracking them lets several pairs share one read of the reservoir.
        int left = 57;
        // The end is tested before a pair, not within it: a pair that starts in time is kept whole
        // even if it runs over. The final SetPosition puts the reader right again.
        for (; i < stop && pos < end; i += 2) {
            if (left < need) {
                bits = reservoir_.Peek64(pos);
                left = 57;
            }
            uint32_t leaf = entries[bits >> first_shift];
            if (leaf & 0x80000000u) {
                int sub = int(leaf >> 24) & 15;
                leaf = entries[(leaf & 0xFFFFF) + uint32_t((bits << first_bits) >> (64 - sub))];
            }
            // An unassigned bit pattern gives length 0 and the pair 0, 0. The loop still ends,
            // because i advances by 2 regardless.
            int used = int(leaf >> 16) & 31;
            bits <<= used;
            int x = int(int8_t(uint8_t(leaf >> 8))), y = int(int8_t(uint8_t(leaf)));
            if (leaf & kEscapeLeaf) {
                // Magnitudes; escapes and signs follow.
                auto tail = [&](int v) {
                    if (v == 15) {
                        v += int(bits >> (64 - linbits));
                        bits <<= linbits;
                        used += linbits;
                    }
                    if (v) {
                        if (bits >> 63) v = -v;
                        bits <<= 1;
                        used++;
                    }
                    return v;
                };
                x = tail(x);
                y = tail(y);
            }
            pos += unsigned(used);
            left -= used;
            // The same search as in the value helper, written out for the pair loop. One test per
            // pair is enough because both lines lie in the same band.
            while (i >= band_end) {
                band++;
                band_end = band_end_[band];
                scale = band_scale_[band];
            }
            out[i] = pow43[x] * scale;
            out[i + 1] = pow43[y] * scale;
            last_nonzero = (x | y) ? i + 2 : last_nonzero;
        }
        if (pos >= end) break;  // the granule's bits are used up: zeros from here
    }
    // count1 region: quadruples (with their signs, at most 10 bits) until
    // the granule's bits are used.
    const HuffmanLookup& q = hl.signed_quads[g.count1table_select & 1];
    const uint32_t* quads = q.entries.data();
    const int quad_shift = 64 - q.first_bits;
    uint64_t bits = reservoir_.Peek64(pos);
    int left = 57;
    // At most 288 pairs precede this, so i is even but may be 574; the last two lines then have no
    // room for a quadruple and are zeroed below.
    while (i + 4 <= 576 && pos < end) {
        if (left < 10) {
            bits = reservoir_.Peek64(pos);
            left = 57;
        }
        uint32_t leaf = quads[bits >> quad_shift];
        int used = int(leaf >> 16) & 31;
        if (pos + unsigned(used) > end) break;  // overshoot: the quadruple is dropped
        pos += unsigned(used);
        bits <<= used;
        left -= used;
        if (leaf & 0xFFFF) {
            // Each shift brings a four-bit field to the top of the word, and the signed shift down
            // extends its sign. For 0xF010 the four values are -1, 0, 1 and 0.
            value(i, int(int32_t(leaf << 16) >> 28));
            value(i + 1, int(int32_t(leaf << 20) >> 28));
            value(i + 2, int(int32_t(leaf << 24) >> 28));
            value(i + 3, int(int32_t(leaf << 28) >> 28));
            last_nonzero = i + 4;
        } else {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0.0f;
        }
        i += 4;
    }
    for (int k = i; k < 576; k++) out[k] = 0.0f;
    // Later stages use this bound to skip empty subbands. It may be slightly high, as it moves in
    // steps of 2 or 4, but must not be low, or real values would be dropped.
    nonzero_[ch] = last_nonzero;
    // The next granule starts where this one's bits end.
    reservoir_.SetPosition(part2_start + g.part2_3_length);
}

// The scale of every band of the granule (long bands, or short bands
// window by window, in the order of the coded values): 2^(exponent / 4)
// from the global gain, subblock gain and scale factors. The Huffman stage
// multiplies each value's |v|^(4/3) by it.
void Layer3Decoder::Requantize(int gr, int ch) {
    const Layer3GranuleInfo& g = side_.gr[gr][ch];
    // Exponents count quarter powers of two, and a gain of 210 means a scale of 1. With that gain,
    // a factor of 2 and shift 1, the exponent is -4 and the scale 2^-1 = 0.5.
    const int gain = int(g.global_gain) - 210;
    const int shift = 1 + int(g.scalefac_scale);
    const uint16_t* lb = LongBands(sfreq_row_);
    const uint16_t* sb = ShortBands(sfreq_row_);
    auto scale_at = [](int e) {
        return TwoPowQuarterAt(std::clamp(e, kTwoPowQuarterMin, kTwoPowQuarterMax));
    };
    int n = 0;
    const bool short_blocks = g.window_switching_flag && g.block_type == 2;
    // Long bands cover the whole granule, the first 36 lines of a mixed block, or nothing. The
    // loop's test on the band start makes the last case add no entries.
    int long_end = short_blocks ? (g.mixed_block_flag ? 36 : 0) : 576;
    for (int sfb = 0; sfb < 22 && lb[sfb] < long_end; sfb++) {
        int sf = scalefac_l_[ch][sfb] + (g.preflag ? Pretab[sfb] : 0);
        band_end_[n] = std::min<int>(lb[sfb + 1], long_end);
        band_scale_[n++] = scale_at(gain - (sf << shift));
    }
    if (short_blocks) {
        for (int sfb = g.mixed_block_flag ? 3 : 0; sfb < 13; sfb++) {
            int width = sb[sfb + 1] - sb[sfb];
            for (int w = 0; w < 3; w++) {
                // One step of subblock gain is 8 quarter powers, a factor of 4, and applies to a
                // single window.
                int e = gain - 8 * int(g.subblock_gain[w]) - (scalefac_s_[ch][sfb][w] << shift);
                band_end_[n] = 3 * sb[sfb] + (w + 1) * width;
                band_scale_[n++] = scale_at(e);
            }
        }
    }
    band_end_[n] = 1 << 20;  // a guard past the last line
    band_scale_[n] = 0.0f;
}

// Works on joint stereo alone and needs both channels decoded. Mid/side comes first over the whole
// spectrum; intensity then overwrites the upper bands. It runs before Reorder because the
// intensity bands are located in coded order.
void Layer3Decoder::ProcessStereo(int gr) {
    if (channels_ != 2 || header_->mode != 1) return;
    const bool ms = header_->mode_extension & 2;
    const bool is = header_->mode_extension & 1;
    // The intensity bound of the right channel is that of its values as
    // coded: mid/side would fill it.
    float right[576];
    if (ms && is) std::memcpy(right, xr_[1], sizeof(right));
    if (ms) {
        // Beyond both bounds the sum and difference of zeros are zeros, so those lines can be
        // skipped.
        int n = std::max(nonzero_[0], nonzero_[1]);
        float* l = xr_[0];
        float* r = xr_[1];
        int i = 0;
#if defined(__SSE2__)
        const __m128 k = _mm_set1_ps(kInvSqrt2);
        for (; i + 4 <= n; i += 4) {
            __m128 m = _mm_load_ps(l + i), s = _mm_load_ps(r + i);
            _mm_store_ps(l + i, _mm_mul_ps(_mm_add_ps(m, s), k));
            _mm_store_ps(r + i, _mm_mul_ps(_mm_sub_ps(m, s), k));
        }
#endif
        for (; i < n; i++) {
            float m = l[i], s = r[i];
            l[i] = (m + s) * kInvSqrt2;
            r[i] = (m - s) * kInvSqrt2;
        }
    }
    if (is) IntensityStereo(gr, ms, ms ? right : xr_[1]);
    // Either step can put values from one channel into the other, so both take the larger bound.
    // This must follow IntensityStereo, which still needs the right channel's own bound.
    int n = std::max(nonzero_[0], nonzero_[1]);
    nonzero_[0] = nonzero_[1] = n;
}

// Intensity stereo: above the last non-zero value of the right channel,
// both channels are made from the left one, in ratios given by the right
// channel's scale factors. With mid/side on, the left channel already holds
// mid / sqrt 2.
void Layer3Decoder::IntensityStereo(int gr, bool ms, const float* coded_right) {
    const Layer3GranuleInfo& g = side_.gr[gr][1];
    const bool mpeg1 = header_->version == 1;
    float* l = xr_[0];
    float* r = xr_[1];
    const uint16_t* lb = LongBands(sfreq_row_);
    const uint16_t* sb = ShortBands(sfreq_row_);
    // Mid/side has already scaled the left channel by 1 / sqrt 2. The factor sqrt 2 cancels that
    // before the ratios apply.
    const float boost = ms ? 1.41421356237309505f : 1.0f;
    const int lsf_scale = int(g.scalefac_compress & 1);
    // Ratios for a position; false for an illegal one.
    auto ratios = [&](int pos, int max, float* kl, float* kr) {
        if (mpeg1) {
            if (pos < 0 || pos >= 7) return false;
            *kl = IntensityTanTable[pos][0] * boost;
            *kr = IntensityTanTable[pos][1] * boost;
            return true;
        }
        if (pos < 0 || pos == max || pos > 31) return false;
        *kl = LsfIntensityTable[lsf_scale][pos][0] * boost;
        *kr = LsfIntensityTable[lsf_scale][pos][1] * boost;
        return true;
    };
    auto apply = [&](int start, int count, int pos, int max) {
        float kl, kr;
        // An illegal position leaves the band as it stands, which means the mid/side result if
        // that was on.
        if (!ratios(pos, max, &kl, &kr)) return;
        for (int i = start; i < start + count; i++) {
            float m = l[i];
            l[i] = m * kl;
            r[i] = m * kr;
        }
    };
    const int nz = nonzero_[1];
    auto long_bands = [&](int first_line, int end_line) {
        // The bands from the one after the last non-zero right value.
        int sfb = 0;
        while (sfb < 22 && lb[sfb + 1] <= nz) sfb++;
        if (nz > 0 && sfb < 22 && lb[sfb] < nz) sfb++;
        for (; sfb < 22 && lb[sfb] < end_line; sfb++) {
            if (lb[sfb] < first_line) continue;
            int src = sfb < 21 ? sfb : 20;  // the last band takes the position of the one before
            apply(lb[sfb], std::min<int>(lb[sfb + 1], end_line) - lb[sfb], scalefac_l_[1][src],
                  mpeg1 ? 7 : is_max_l_[src]);
        }
    };
    if (!(g.window_switching_flag && g.block_type == 2)) {
        long_bands(0, 576);
        return;
    }
    // Short blocks: the boundary is found window by window.
    const int first_sfb = g.mixed_block_flag ? 3 : 0;
    bool short_part_empty = true;
    // Each window has its own boundary, so one may be intensity coded from a low band while
    // another still carries right-channel values there. The scan goes down from the top band and
    // stops at the first one with a value.
    for (int w = 0; w < 3; w++) {
        int top = first_sfb;  // first band of this window above the last non-zero value
        for (int sfb = 12; sfb >= first_sfb; sfb--) {
            int width = sb[sfb + 1] - sb[sfb];
            int s = 3 * sb[sfb] + w * width;
            bool any = false;
            for (int i = s; i < s + width; i++)
                if (coded_right[i] != 0.0f) {
                    any = true;
                    break;
                }
            if (any) {
                top = sfb + 1;
                short_part_empty = false;
                break;
            }
        }
        for (int sfb = top; sfb < 13; sfb++) {
            int width = sb[sfb + 1] - sb[sfb];
            int src = sfb < 12 ? sfb : 11;
            apply(3 * sb[sfb] + w * width, width, scalefac_s_[1][src][w], mpeg1 ? 7 : is_max_s_[src][w]);
        }
    }
    // The long part lies below the short one, so it can lie above the last right-channel value
    // only if all three windows were empty.
    if (g.mixed_block_flag && short_part_empty) long_bands(0, 36);
}

// Coded short values are grouped by window within a band, while InverseMdct reads the windows
// interleaved, every third value. This permutes them to that order and leaves the long part of a
// mixed block alone.
void Layer3Decoder::Reorder(int gr, int ch) {
    const Layer3GranuleInfo& g = side_.gr[gr][ch];
    if (!(g.window_switching_flag && g.block_type == 2)) return;
    const int16_t* table = ReorderTable[sfreq_row_];
    const uint16_t* sb = ShortBands(sfreq_row_);
    float* xr = xr_[ch];
    alignas(16) float tmp[576];
    const int start = g.mixed_block_flag ? 36 : 0;
    // Reordering stays inside a band: the non-zero bound moves to its end.
    int nz = nonzero_[ch];
    int end = start;
    for (int sfb = 0; sfb < 13; sfb++)
        if (3 * sb[sfb] < nz) end = std::max(end, 3 * int(sb[sfb + 1]));
    // The permutation goes through a copy because writing in place would overwrite lines that are
    // still to be read.
    for (int i = start; i < end; i++) tmp[i] = xr[table[i]];
    std::memcpy(xr + start, tmp + start, size_t(end - start) * sizeof(float));
    nonzero_[ch] = std::max(nz, end);
}

// Combines eight lines on either side of a subband boundary to cancel the overlap of neighbouring
// filters. Unmixed short blocks skip it, and a mixed block treats just the boundary between its
// two long subbands.
void Layer3Decoder::ReduceAliases(int gr, int ch) {
    const Layer3GranuleInfo& g = side_.gr[gr][ch];
    const bool short_blocks = g.window_switching_flag && g.block_type == 2;
    if (short_blocks && !g.mixed_block_flag) return;
    float* xr = xr_[ch];
    int used = (nonzero_[ch] + 17) / 18;  // subbands with values
    // The boundary above the last used subband is included, since values leak across it. With 40
    // non-zero lines, 3 subbands are used and the boundaries at 18, 36 and 54 are treated.
    int last = short_blocks ? 1 : std::min(31, used);
#if defined(__SSE2__)
    const __m128 cs0 = _mm_loadu_ps(AliasCs), cs1 = _mm_loadu_ps(AliasCs + 4);
    const __m128 ca0 = _mm_loadu_ps(AliasCa), ca1 = _mm_loadu_ps(AliasCa + 4);
    auto reverse = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); };
    for (int sb = 1; sb <= last; sb++) {
        float* a = xr + 18 * sb;
        // lo[i] = a[-1 - i], hi[i] = a[i], i < 8.
        __m128 lo0 = reverse(_mm_loadu_ps(a - 4)), lo1 = reverse(_mm_loadu_ps(a - 8));
        __m128 hi0 = _mm_loadu_ps(a), hi1 = _mm_loadu_ps(a + 4);
        __m128 nlo0 = _mm_sub_ps(_mm_mul_ps(lo0, cs0), _mm_mul_ps(hi0, ca0));
        __m128 nlo1 = _mm_sub_ps(_mm_mul_ps(lo1, cs1), _mm_mul_ps(hi1, ca1));
        __m128 nhi0 = _mm_add_ps(_mm_mul_ps(hi0, cs0), _mm_mul_ps(lo0, ca0));
        __m128 nhi1 = _mm_add_ps(_mm_mul_ps(hi1, cs1), _mm_mul_ps(lo1, ca1));
        _mm_storeu_ps(a - 4, reverse(nlo0));
        _mm_storeu_ps(a - 8, reverse(nlo1));
        _mm_storeu_ps(a, nhi0);
        _mm_storeu_ps(a + 4, nhi1);
    }
#else
    for (int sb = 1; sb <= last; sb++) {
        float* a = xr + 18 * sb;
        for (int i = 0; i < 8; i++) {
            float lo = a[-1 - i], hi = a[i];
            a[-1 - i] = lo * AliasCs[i] - hi * AliasCa[i];
            a[i] = hi * AliasCs[i] + lo * AliasCa[i];
        }
    }
#endif
    // The leak fills lines of the next subband, so the bound grows to that subband's end: 72 in
    // the case of 40 lines. Without this HybridSynthesis would treat it as empty.
    if (last >= 1) nonzero_[ch] = std::max(nonzero_[ch], std::min(576, 18 * (last + 1)));
}

// Converts each subband's 18 lines to 18 time samples, using the second half of the previous
// granule's transform. overlap_ carries that half between granules and frames, so a channel's
// granules have to pass here in playing order.
void Layer3Decoder::HybridSynthesis(int gr, int ch) {
    const Layer3GranuleInfo& g = side_.gr[gr][ch];
    const float* xr = xr_[ch];
    float* out = hybrid_[ch];
    float* over = overlap_[ch];
    const int used = (nonzero_[ch] + 17) / 18;
    alignas(16) float raw[36];
    for (int sb = 0; sb < 32; sb++) {
        float* o = out + 18 * sb;
        float* ov = over + 18 * sb;
        // An empty subband skips the transform but not the overlap-add: the previous granule's
        // tail must still sound, and the saved half must become zero.
        if (sb >= used) {
            std::memset(raw, 0, sizeof(raw));
        } else {
            int type = g.window_switching_flag ? int(g.block_type) : 0;
            // The two lowest subbands of a mixed block hold long-block lines and use the normal
            // window.
            if (type == 2 && g.mixed_block_flag && sb < 2) type = 0;
            InverseMdct(xr + 18 * sb, raw, type);
        }
        // Overlap-add; in odd subbands the odd time samples change sign.
#if defined(__SSE2__)
        const __m128 flip = sb & 1 ? _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0))
                                   : _mm_setzero_ps();
        // The old tail is added before it is replaced by the new second half. The sign mask covers
        // lanes 1 and 3, which are the odd samples because i moves in fours.
        for (int i = 0; i < 16; i += 4) {
            _mm_storeu_ps(o + i, _mm_xor_ps(_mm_add_ps(_mm_loadu_ps(raw + i), _mm_loadu_ps(ov + i)), flip));
            _mm_storeu_ps(ov + i, _mm_loadu_ps(raw + 18 + i));
        }
        o[16] = raw[16] + ov[16];
        o[17] = raw[17] + ov[17];
        if (sb & 1) o[17] = -o[17];
        ov[16] = raw[34];
        ov[17] = raw[35];
#else
        for (int i = 0; i < 18; i++) {
            o[i] = raw[i] + ov[i];
            ov[i] = raw[18 + i];
        }
        if (sb & 1)
            for (int i = 1; i < 18; i += 2) o[i] = -o[i];
#endif
    }
}

// Decodes one frame and returns the samples per channel, 1152 or 576, or 0 when nothing was
// produced. The frame's main data may begin in earlier frames, so its bytes join the reservoir and
// decoding starts a given distance back. The layout fields must be set from the header before
// ReadSideInfo, which uses them to size its loops and pick the band table.
int Layer3Decoder::DecodeFrame() {
    frame_counter_++;
    if (!reader_ || !header_ || header_->layer != 3 || header_->sampling_index > 2) return 0;
    const Mp3FrameHeader& h = *header_;
    channels_ = h.mode == 3 ? 1 : 2;
    granules_ = h.version == 1 ? 2 : 1;
    // Rows 3 to 5 of the band tables belong to version 1 and rows 0 to 2 to the other versions.
    sfreq_row_ = h.version == 1 ? 3 + h.sampling_index : h.sampling_index;
    if (single_channel_ != (channels_ == 1)) return 0;  // the stream changed its channels

    ReadSideInfo();

    // Main data: the bytes after the side information.
    unsigned body_start = unsigned(h.SideInfoBytes() + (h.protection ? 0 : 2));
    unsigned total = reader_->FrameBytesRead();
    // A frame shorter than its own side information would make the unsigned difference wrap, so it
    // contributes no bytes.
    unsigned main_bytes = total > body_start ? total - body_start : 0;
    // main_data_begin counts back from the first main-data byte of this frame, so the total has to
    // be taken before the push.
    uint64_t pushed_before = reservoir_.BytesPushed();
    reservoir_.PushBytes(reader_->FrameBytes() + body_start, main_bytes);
    // Main data begins on a byte boundary, so a partly read byte counts as used. With 6300 bits
    // read, 1000 bytes pushed before and a distance of 200, consumed is 788, skip is 12 and
    // decoding starts at byte 800.
    uint64_t consumed = (reservoir_.BitsRead() + 7) / 8;
    int64_t skip = int64_t(pushed_before) - int64_t(side_.main_data_begin) - int64_t(consumed);
    // The frame's own bytes are already stored at this point, so following frames can still refer
    // back to them even though this one yields nothing.
    if (skip < 0) return 0;  // its main data began before what the reservoir holds
    reservoir_.SetPosition((consumed + uint64_t(skip)) * 8);

    const int slots = 18;
    for (int gr = 0; gr < granules_; gr++) {
        // Both channels are unpacked before the stereo step, which mixes them. Within a channel
        // the order is fixed: the scale factors come first in the stream, Requantize turns them
        // into band scales, and HuffmanDecode applies these. part2_start is taken before the
        // factors because part2_3_length includes their bits.
        for (int ch = 0; ch < channels_; ch++) {
            uint64_t part2_start = reservoir_.BitsRead();
            if (h.version == 1)
                ReadScaleFactors(gr, ch);
            else
                ReadLsfScaleFactors(ch);
            Requantize(gr, ch);
            HuffmanDecode(gr, ch, part2_start);
        }
        ProcessStereo(gr);
        for (int ch = first_channel_; ch <= last_channel_ && ch < channels_; ch++) {
            Reorder(gr, ch);
            ReduceAliases(gr, ch);
            HybridSynthesis(gr, ch);
        }
        // The test comes after the hybrid stage, so the overlap state moves on even when no output
        // is attached.
        if (!output_) continue;
        if (channels_ == 2 && first_channel_ == 0 && last_channel_ == 1 && filter_[0] && filter_[1]) {
            // Both channels, then interleaved in one pass.
            alignas(16) int16_t pcm[2][18 * 32];
            filter_[0]->SynthesizeGranule(hybrid_[0], slots, pcm[0]);
            filter_[1]->SynthesizeGranule(hybrid_[1], slots, pcm[1]);
            output_->AppendStereo(pcm[0], pcm[1], 32 * slots);
        } else {
            // With one channel or one filter, the samples go to the output channel by channel
            // instead of through the interleaving path.
            for (int ch = first_channel_; ch <= last_channel_ && ch < channels_; ch++)
                if (filter_[ch]) filter_[ch]->EmitGranule(hybrid_[ch], slots, *output_);
        }
    }
    return granules_ * 576;
}
