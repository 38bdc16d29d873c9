// The Layer III tables and transforms: every Huffman code of every table
// decodes to its values (with signs and linbits), the codes are complete
// prefix codes, and the IMDCT matches its defining sum.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/layer3_decoder.h"
#include "audio/layer3_tables.h"
#include "mp3_test_util.h"

using mp3test::BitWriter;


TEST(Layer3Tables, HuffmanCodesAreCompletePrefixCodes) {
    // Tables 1 to 31 code pairs of values and 32 and 33 code four values of one bit each. An entry
    // whose dim is 0 has no codes and is passed over.
    for (int t = 1; t < 34; t++) {
        const HuffmanCodeTable& h = HuffmanTables[t];
        if (!h.dim) continue;
        bool quad = t >= 32;
        int count = quad ? 16 : h.dim * h.dim;
        double kraft = 0;
        for (int s = 0; s < count; s++) {
            // The lengths of the pair tables include one sign bit for each nonzero value, which is
            // not part of the code word. With dim 4, symbol 6 is the pair (1, 2), so two bits come
            // off. The four-value tables store the bare length.
            int nz = quad ? 0 : (s / h.dim != 0) + (s % h.dim != 0);
            int len = h.lengths[s] - nz;
            ASSERT_GT(len, 0) << t;
            // Lengths 1, 2, 3 and 3 add up to 1/2 + 1/4 + 1/8 + 1/8 = 1: no bit pattern is left
            // without a symbol. The terms are powers of two, so the sum is exact in a double.
            kraft += std::ldexp(1.0, -len);
            for (int o = 0; o < count; o++) {
                int onz = quad ? 0 : (o / h.dim != 0) + (o % h.dim != 0);
                int olen = h.lengths[o] - onz;
                if (o == s || olen < len) continue;
                // Cutting the longer code to the shorter length shows a prefix: 011 cut to two
                // bits is 01. For equal lengths the shift is 0 and the test finds duplicates.
                EXPECT_NE(h.codes[o] >> (olen - len), h.codes[s]) << "table " << t << ": code " << s << " prefixes " << o;
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << t;
    }
}

TEST(Layer3Tables, EveryCodeWordDecodes) {
    for (int t = 1; t < 34; t++) {
        const HuffmanCodeTable& h = HuffmanTables[t];
        if (!h.dim) continue;
        const bool quad = t >= 32;
        const int linbits = quad ? 0 : HuffmanLinbits[t];
        int count = quad ? 16 : h.dim * h.dim;
        for (int s = 0; s < count; s++) {
            // The code word, then escapes and signs: values negated where
            // the symbol allows, the largest escape for a 15.
            BitWriter b;
            int expect[4] = {0, 0, 0, 0};
            if (quad) {
                b.Put(h.codes[s], h.lengths[s]);
                for (int k = 0; k < 4; k++) {
                    int v = (s >> (3 - k)) & 1;
                    // A sign bit of 1 means negative. The second and fourth values are negated, so
                    // symbol 5 (0101) expects 0, -1, 0, -1.
                    if (v) b.Put(k & 1, 1);
                    expect[k] = v && (k & 1) ? -1 : v;
                }
            } else {
                int nz = (s / h.dim != 0) + (s % h.dim != 0);
                b.Put(h.codes[s], h.lengths[s] - nz);
                int xy[2] = {s / h.dim, s % h.dim};
                for (int k = 0; k < 2; k++) {
                    int v = xy[k];
                    if (v == 15 && linbits) {
                        // The escape is added to 15: with 4 linbits the largest is 15 + 15 = 30.
                        // The order on the wire is escape, then sign, for the first value and then
                        // for the second.
                        b.Put((1u << linbits) - 1, linbits);
                        v += (1 << linbits) - 1;
                    }
                    if (v) b.Put(k == 0, 1);
                    expect[2 + k] = k == 0 ? -v : v;
                }
            }
            // Spare zero bits let the decoder look ahead past the last code word. They are taken
            // off again below, where the count of bits read must match exactly.
            b.Put(0, 32);
            const size_t total = b.Bits();
            BitReservoir r;
            r.PushBytes(b.bytes.data(), unsigned(b.bytes.size()));
            // The values of a four-value table lie between -1 and 1, so an output left unwritten
            // still shows its 9.
            int v = 9, w = 9, x = 9, y = 9;
            ASSERT_TRUE(HuffmanDecodeValues(r, t, &x, &y, &v, &w)) << t << " " << s;
            if (quad) {
                EXPECT_EQ(v, expect[0]) << t << " " << s;
                EXPECT_EQ(w, expect[1]) << t << " " << s;
            }
            EXPECT_EQ(x, expect[2]) << t << " " << s;
            EXPECT_EQ(y, expect[3]) << t << " " << s;
            EXPECT_EQ(r.BitsRead(), total - 32) << t << " " << s;
        }
    }
    // Table 0 reads nothing and gives zeros.
    BitReservoir r;
    int x = 1, y = 1;
    EXPECT_TRUE(HuffmanDecodeValues(r, 0, &x, &y));
    EXPECT_EQ(x | y, 0);
    EXPECT_EQ(r.BitsRead(), 0u);
    // The last table is 33.
    EXPECT_FALSE(HuffmanDecodeValues(r, 34, &x, &y));
}

TEST(Layer3Tables, InverseMdctMatchesItsSum) {
    float in[18];
    for (int k = 0; k < 18; k++) in[k] = float(std::sin(k * 1.7 + 0.3) * (1.0 + k % 3));
    for (int type = 0; type < 4; type++) {
        float out[36];
        InverseMdct(in, out, type);
        for (int i = 0; i < 36; i++) {
            double expect = 0;
            if (type != 2) {
                for (int k = 0; k < 18; k++) expect += in[k] * std::cos(M_PI / 72 * (2 * i + 1 + 18) * (2 * k + 1));
                expect *= ImdctWindows[type][i];
            } else {
                // Three 12-point transforms of windows w (inputs w, w + 3, ...), overlapped at 6 + 6w.
                for (int w = 0; w < 3; w++) {
                    // Window w covers outputs 6 + 6w to 17 + 6w. Output 14 adds point 8 of window
                    // 0 and point 2 of window 1; outputs 0 to 5 and 30 to 35 stay zero.
                    int j = i - 6 - 6 * w;
                    if (j < 0 || j >= 12) continue;
                    double s = 0;
                    for (int k = 0; k < 6; k++) s += in[w + 3 * k] * std::cos(M_PI / 24 * (2 * j + 1 + 6) * (2 * k + 1));
                    expect += s * ImdctWindows[2][j];
                }
            }
            EXPECT_NEAR(out[i], expect, 1e-4) << "type " << type << " at " << i;
        }
    }
}
