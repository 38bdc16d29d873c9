// The tables of the Layer III decoder: those of the two standards, or values
// computed from their formulas once, at start-up.
#pragma once
#include <cstdint>

// Scale factor band boundaries, by row 0..5 (22,050, 24,000, 16,000,
// 44,100, 48,000, 32,000 Hz): 23 long bounds (lines) and 14 short bounds
// (lines of one window).
extern const uint16_t ScaleFactorBands[6][2][23];
inline const uint16_t* LongBands(int row) { return ScaleFactorBands[row][0]; }
inline const uint16_t* ShortBands(int row) { return ScaleFactorBands[row][1]; }

// slen1, slen2 by scalefac_compress (MPEG-1).
extern const uint8_t ScaleFactorLengths[2][16];
extern const uint8_t Pretab[22];
// MPEG-2 scale factor partition: [table][long, short, mixed][4].
extern const uint8_t LsfBlockBands[6][3][4];

// A Huffman code table of the standard: codes and lengths (the lengths
// here include the sign bits of the pair, one per non-zero value).
struct HuffmanCodeTable {
    int dim;  // values per axis (x, y < dim); 0: table unused
    const uint16_t* codes;
    const uint8_t* lengths;
};
// Tables 0..15, 16 (also 17..23) and 24 (also 25..31) by table number; the
// count1 tables A and B by 32 and 33 (codes and bare lengths, 16 entries).
extern const HuffmanCodeTable HuffmanTables[34];
extern const uint8_t HuffmanLinbits[32];

// Computed tables, filled once: at start-up, or by the first call of
// InitLayer3Tables (the decoder calls it), whichever comes first.
void InitLayer3Tables();
constexpr int kTwoPowQuarterMin = -420;  // lowest exponent (quarter steps)
constexpr int kTwoPowQuarterMax = 60;
extern float TwoPowQuarter[kTwoPowQuarterMax - kTwoPowQuarterMin + 1];  // 2^(i/4)
inline float TwoPowQuarterAt(int e) { return TwoPowQuarter[e - kTwoPowQuarterMin]; }
extern float PowFourThirds[8207];
// sign(i) |i|^(4/3) for i = -8206..8206, at i + 8206.
extern float SignedPowFourThirds[2 * 8206 + 1];
extern float IntensityTanTable[7][2];   // MPEG-1: [is_pos] {left, right}
extern float LsfIntensityTable[2][32][2];  // MPEG-2: [scale][is_pos] {left, right}
extern float AliasCs[8];
extern float AliasCa[8];
extern float ImdctWindows[4][36];
extern float ImdctCos18[18][18];  // 18-point DCT-IV matrix [k][i]
extern float ImdctCos6[6][6];     // 6-point DCT-IV matrix [k][i]
extern int16_t ReorderTable[6][576];  // short blocks: source line per reordered line
