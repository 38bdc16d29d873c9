// Small crafted Layer III streams for what lame does not write: intensity
// stereo (the MPEG-1 rule and the MPEG-2 one, with and without mid/side,
// long and short blocks) and mixed blocks. A little writer builds the
// frames (side information, scale factors, Huffman code words from the
// standard's tables); our decoder and mpg123 must agree sample by sample.
#include <string>

#include "audio/layer3_tables.h"
#include "mp3_test_util.h"

using namespace mp3test;

namespace {

enum Block { Long, Short, Mixed };

struct Granule {
    Block block = Long;
    unsigned global_gain = 165;
    unsigned scalefac_compress = 15;
    int sf[45] = {};     // in stream order
    int sf_bits[45] = {};
    int sf_count = 0;
    int values[576] = {};  // in stream order
    unsigned big_values = 0, quads = 0;
    unsigned table = 7;
    unsigned subblock_gain[3] = {0, 1, 2};
};

struct Rng {
    uint32_t s;
    int Next(int n) {
        s = s * 1664525u + 1013904223u;
        return int((s >> 8) % uint32_t(n));
    }
    int Value() {  // mostly small, both signs
        int r = Next(10);
        int m = r < 4 ? 0 : r < 7 ? 1 : r < 9 ? 2 : 3 + Next(3);
        return Next(2) ? -m : m;
    }
};

void EncodePair(BitWriter& w, unsigned table, int x, int y) {
    const HuffmanCodeTable& t = HuffmanTables[table];
    int ax = std::abs(x), ay = std::abs(y);
    int s = ax * t.dim + ay;
    int len = t.lengths[s] - (ax != 0) - (ay != 0);
    w.Put(t.codes[s], len);
    if (ax) w.Put(x < 0, 1);
    if (ay) w.Put(y < 0, 1);
}

void EncodeQuad(BitWriter& w, const int* v) {
    int idx = std::abs(v[0]) * 8 + std::abs(v[1]) * 4 + std::abs(v[2]) * 2 + std::abs(v[3]);
    w.Put(HuffmanTables[32].codes[idx], HuffmanTables[32].lengths[idx]);
    for (int i = 0; i < 4; i++)
        if (v[i]) w.Put(v[i] < 0, 1);
}

// Scale factors and Huffman data of one granule and channel.
BitWriter MainData(const Granule& g) {
    BitWriter w;
    for (int i = 0; i < g.sf_count; i++) w.Put(uint32_t(g.sf[i]), g.sf_bits[i]);
    for (unsigned i = 0; i < 2 * g.big_values; i += 2) EncodePair(w, g.table, g.values[i], g.values[i + 1]);
    for (unsigned q = 0; q < g.quads; q++) EncodeQuad(w, g.values + 2 * g.big_values + 4 * q);
    return w;
}

// MPEG-1 scale factors with scalefac_compress 15 (4 and 3 bits), chosen
// by `pick`(band index in stream order, bits).
template <class Pick>
void Mpeg1ScaleFactors(Granule& g, Pick pick) {
    g.sf_count = 0;
    auto add = [&](int bits) {
        g.sf_bits[g.sf_count] = bits;
        g.sf[g.sf_count] = pick(g.sf_count, bits);
        g.sf_count++;
    };
    if (g.block == Long) {
        for (int sfb = 0; sfb < 21; sfb++) add(sfb < 11 ? 4 : 3);
    } else {
        if (g.block == Mixed)
            for (int sfb = 0; sfb < 8; sfb++) add(4);
        for (int sfb = g.block == Mixed ? 3 : 0; sfb < 12; sfb++)
            for (int win = 0; win < 3; win++) add(sfb < 6 ? 4 : 3);
    }
}

// Lines in stream order whose (long band or short band and window) the
// predicate keeps get a value, the others zero.
template <class Keep>
void FillValues(Granule& g, Rng& rng, int row, unsigned lines, Keep keep) {
    const uint16_t* lb = LongBands(row);
    const uint16_t* sb = ShortBands(row);
    for (int i = 0; i < 576; i++) g.values[i] = 0;
    for (unsigned i = 0; i < lines; i++) {
        bool in;
        if (g.block == Long || (g.block == Mixed && i < 36)) {
            int sfb = 0;
            while (lb[sfb + 1] <= i) sfb++;
            in = keep(sfb, -1);
        } else {
            int sfb = 0;
            while (3u * sb[sfb + 1] <= i) sfb++;
            int win = int(i - 3 * sb[sfb]) / (sb[sfb + 1] - sb[sfb]);
            in = keep(sfb, win);
        }
        g.values[i] = in ? rng.Value() : 0;
    }
    g.big_values = lines / 2;
    g.quads = 0;
}

void AddQuads(Granule& g, Rng& rng, unsigned quads) {
    g.quads = quads;
    for (unsigned i = 2 * g.big_values; i < 2 * g.big_values + 4 * quads && i < 576; i++)
        g.values[i] = rng.Next(3) - 1;
}

struct Stream {
    bool mpeg1 = true;
    int mode = 1, mode_extension = 0;
    std::vector<uint8_t> bytes;

    // One frame: side information for `gr`[granule][channel] then the main data.
    void Frame(Granule (&gr)[2][2]) {
        const int granules = mpeg1 ? 2 : 1;
        // MPEG-1: 44.1 kHz at 320 kbit/s (1,044 bytes); MPEG-2: 22.05 kHz at 160 kbit/s (522 bytes).
        const int size = mpeg1 ? 1044 : 522;
        BitWriter f;
        f.Put(0xFFF, 12);
        f.Put(mpeg1 ? 1 : 0, 1);
        f.Put(1, 2);  // Layer III
        f.Put(1, 1);  // no CRC
        f.Put(14, 4);
        f.Put(0, 2);  // 44.1 / 22.05 kHz
        f.Put(0, 1);
        f.Put(0, 1);
        f.Put(uint32_t(mode), 2);
        f.Put(uint32_t(mode_extension), 2);
        f.Put(0, 4);
        BitWriter main[2][2];
        for (int g = 0; g < granules; g++)
            for (int c = 0; c < 2; c++) main[g][c] = MainData(gr[g][c]);
        f.Put(0, mpeg1 ? 9 : 8);  // main_data_begin
        f.Put(0, mpeg1 ? 3 : 2);  // private bits
        if (mpeg1) f.Put(0, 8);   // scfsi
        const uint16_t* lb = LongBands(mpeg1 ? 3 : 0);
        for (int g = 0; g < granules; g++)
            for (int c = 0; c < 2; c++) {
                const Granule& x = gr[g][c];
                f.Put(uint32_t(main[g][c].Bits()), 12);
                f.Put(x.big_values, 9);
                f.Put(x.global_gain, 8);
                f.Put(x.scalefac_compress, mpeg1 ? 4 : 9);
                if (x.block == Long) {
                    f.Put(0, 1);
                    for (int r = 0; r < 3; r++) f.Put(x.table, 5);
                    // Regions at long bands 8 and 16.
                    f.Put(7, 4);
                    f.Put(7, 3);
                    (void)lb;
                } else {
                    f.Put(1, 1);
                    f.Put(2, 2);
                    f.Put(x.block == Mixed, 1);
                    f.Put(x.table, 5);
                    f.Put(x.table, 5);
                    for (int w = 0; w < 3; w++) f.Put(x.subblock_gain[w], 3);
                }
                if (mpeg1) f.Put(0, 1);  // preflag
                f.Put(0, 1);              // scalefac_scale
                f.Put(0, 1);              // count1 table A
            }
        for (int g = 0; g < granules; g++)
            for (int c = 0; c < 2; c++) f.Append(main[g][c]);
        ASSERT_LE(f.bytes.size(), size_t(size)) << "frame content too large";
        f.bytes.resize(size_t(size), 0);
        bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
    }
};

struct CraftedCase {
    const char* name;
    bool mpeg1;
    int mode_extension;  // with mode 1 (joint stereo); -1: mode 0 (stereo)
    Block block;
};

// Builds the frames of a case: the left channel (or mid) full, the right
// channel (or side) only in its lowest bands, the intensity positions in
// the right channel's scale factors (some of them illegal).
std::vector<uint8_t> Build(const CraftedCase& k) {
    Stream s;
    s.mpeg1 = k.mpeg1;
    s.mode = k.mode_extension < 0 ? 0 : 1;
    s.mode_extension = k.mode_extension < 0 ? 0 : k.mode_extension;
    const bool intensity = s.mode == 1 && (s.mode_extension & 1);
    Rng rng{uint32_t(k.block * 31 + k.mode_extension * 7 + (k.mpeg1 ? 1 : 100))};
    const int row = k.mpeg1 ? 3 : 0;
    for (int frame = 0; frame < 12; frame++) {
        Granule gr[2][2];
        for (int g = 0; g < (k.mpeg1 ? 2 : 1); g++) {
            for (int c = 0; c < 2; c++) {
                Granule& x = gr[g][c];
                x.block = k.block;
                x.global_gain = 172 + unsigned(rng.Next(10));
                bool right = c == 1;
                int limit_long = 8 + rng.Next(4);  // right channel: last non-zero long band
                int limit_short[3] = {4, 2 + rng.Next(2), -1};
                if (frame % 3 == 2) limit_short[2] = 1;
                auto keep = [&](int sfb, int win) {
                    if (!(right && intensity)) return true;
                    if (win < 0) return k.block == Mixed ? (frame % 2 ? sfb < 4 : true) : sfb <= limit_long;
                    return k.block == Mixed && frame % 2 ? false : sfb <= limit_short[win];
                };
                FillValues(x, rng, row, right && intensity ? 240 : 300, keep);
                if (!(right && intensity)) AddQuads(x, rng, 8);
                auto pick = [&](int, int bits) {
                    // Intensity positions 0..7 (7 illegal) in the right channel.
                    return right && intensity ? rng.Next(8) : rng.Next(1 << std::min(bits, 2));
                };
                if (k.mpeg1) {
                    x.scalefac_compress = 15;
                    Mpeg1ScaleFactors(x, pick);
                } else {
                    // MPEG-2: slen 3, 3, 3 in the intensity variant (partition
                    // 7, 7, 7), else 3, 3, 2, 2 (partition 6, 5, 5, 5).
                    // [intensity][long, short, mixed][part]
                    static const int lsf_partitions[2][3][4] = {{{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
                                                                {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}}};
                    static const int lsf_bits[2][4] = {{3, 3, 2, 2}, {3, 3, 3, 0}};
                    int v = right && intensity ? 1 : 0;
                    x.scalefac_compress = v ? (129u << 1) | unsigned(frame & 1) : (18u << 4) | 10u;
                    x.sf_count = 0;
                    for (int p = 0; p < 4; p++)
                        for (int i = 0; i < lsf_partitions[v][k.block][p]; i++) {
                            x.sf_bits[x.sf_count] = lsf_bits[v][p];
                            x.sf[x.sf_count] = pick(x.sf_count, lsf_bits[v][p]);
                            x.sf_count++;
                        }
                }
            }
        }
        s.Frame(gr);
    }
    return s.bytes;
}

class Mp3Crafted : public ::testing::TestWithParam<CraftedCase> {};

}  // namespace

TEST_P(Mp3Crafted, MatchesMpg123) {
    const CraftedCase& k = GetParam();
    std::vector<uint8_t> bytes = Build(k);
    ASSERT_FALSE(bytes.empty());
    std::string dir = plat::make_temp_dir("mp3craft");
    std::string path = dir + "/" + k.name + ".mp3";
    ASSERT_TRUE(WriteAll(path, bytes.data(), bytes.size()));
    Decoded ours = DecodeOurs(bytes);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.frames, 12u);
    EXPECT_EQ(ours.silent_frames, 0u);
    if (k.mode_extension > 0 && (k.mode_extension & 1)) {
        EXPECT_EQ(ours.is_frames, 12u);
    }
    if (k.block == Mixed) {
        EXPECT_GT(ours.mixed_granules, 0u);
    }
    std::vector<int16_t> ref = DecodeMpg123(path);
    Comparison c = Compare(ours.pcm, ref, 2, k.mpeg1 ? 1152 : 576);
    int peak = 0;
    for (int16_t v : ours.pcm) peak = std::max(peak, std::abs(int(v)));
    std::printf("%s: %zu samples, peak %d, offset %ld, rms %.3g, max %d LSB\n", k.name, ours.pcm.size() / 2, peak,
                c.offset, c.rms, c.max_diff);
    EXPECT_GT(peak, 2000);
    EXPECT_EQ(c.offset, 0);
    EXPECT_EQ(c.ours, c.reference);
    EXPECT_LT(c.rms, kMaxRms);
    EXPECT_LE(c.max_diff, kMaxDiff);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Mp3Crafted,
    ::testing::Values(CraftedCase{"intensity_mpeg1_long", true, 1, Long},
                      CraftedCase{"intensity_ms_mpeg1_long", true, 3, Long},
                      CraftedCase{"intensity_mpeg1_short", true, 1, Short},
                      CraftedCase{"intensity_ms_mpeg1_short", true, 3, Short},
                      CraftedCase{"intensity_mpeg2_long", false, 1, Long},
                      CraftedCase{"intensity_ms_mpeg2_long", false, 3, Long},
                      CraftedCase{"mixed_mpeg1_stereo", true, -1, Mixed},
                      CraftedCase{"mixed_mpeg1_ms", true, 2, Mixed},
                      CraftedCase{"mixed_mpeg1_intensity", true, 1, Mixed},
                      CraftedCase{"short_mpeg1_ms", true, 2, Short},
                      CraftedCase{"intensity_mpeg2_short", false, 1, Short},
                      CraftedCase{"mixed_mpeg2_stereo", false, -1, Mixed},
                      CraftedCase{"mixed_mpeg2_ms", false, 2, Mixed}),
    [](const ::testing::TestParamInfo<CraftedCase>& i) { return std::string(i.param.name); });
