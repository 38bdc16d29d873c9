// The MPEG audio Layer III decoder (MPEG-1, and MPEG-2 at the lower
// sampling frequencies): side information, the bit reservoir, scale
// factors, Huffman decoding, requantisation, stereo processing, reordering,
// alias reduction, the hybrid filter and the synthesis into PCM.
#pragma once
#include <cstdint>
#include <cstring>

class Mp3Bitstream;
class Mp3FrameHeader;
class SubbandSynthesis;
class PcmOutputBuffer;

struct Layer3GranuleInfo {
    unsigned part2_3_length = 0;
    unsigned big_values = 0;
    unsigned global_gain = 0;
    unsigned scalefac_compress = 0;
    unsigned window_switching_flag = 0;
    unsigned block_type = 0;
    unsigned mixed_block_flag = 0;
    unsigned table_select[3] = {0, 0, 0};
    unsigned subblock_gain[3] = {0, 0, 0};
    unsigned region0_count = 0;
    unsigned region1_count = 0;
    unsigned preflag = 0;
    unsigned scalefac_scale = 0;
    unsigned count1table_select = 0;
};

struct Layer3SideInfo {
    unsigned main_data_begin = 0;
    unsigned private_bits = 0;
    unsigned scfsi[2][4] = {};
    Layer3GranuleInfo gr[2][2];  // [granule][channel]
};

// The main data of consecutive frames, in a ring. Positions count bits
// from the start of the stream; the ring holds the last 4,096 bytes.
class BitReservoir {
public:
    static constexpr unsigned kSize = 4096;

    void PushByte(uint8_t byte) {
        unsigned i = unsigned(write_++) & (kSize - 1);
        ring_[i] = byte;
        if (i < 8) ring_[kSize + i] = byte;
    }
    void PushBytes(const uint8_t* bytes, unsigned count);
    unsigned ReadBits(int n);  // n <= 32
    unsigned ReadBit() { return ReadBits(1); }
    void BackBits(unsigned n) { pos_ = n > pos_ ? 0 : pos_ - n; }
    void BackBytes(unsigned n) { BackBits(8 * n); }

    // Bits read so far (the read position).
    uint64_t BitsRead() const { return pos_; }
    void SetPosition(uint64_t bits) { pos_ = bits; }
    // Bytes pushed so far.
    uint64_t BytesPushed() const { return write_; }
    void Reset();

    // 64 bits from bit position `pos`, left aligned; at least 57 are valid.
    uint64_t Peek64(uint64_t pos) const {
        uint64_t w;
        std::memcpy(&w, ring_ + ((pos >> 3) & (kSize - 1)), 8);
        return __builtin_bswap64(w) << (pos & 7);
    }

private:
    uint8_t ring_[kSize + 8] = {};  // the first 8 bytes repeated at the end
    uint64_t write_ = 0;
    uint64_t pos_ = 0;
};

class Layer3Decoder {
public:
    Layer3Decoder(Mp3Bitstream* reader, Mp3FrameHeader* header, SubbandSynthesis* filter0,
                  SubbandSynthesis* filter1, PcmOutputBuffer* output, bool single_channel);

    // Decodes the frame in the reader's buffer into the output. Returns the
    // samples per channel written (0 when its main data is missing).
    int DecodeFrame();

    unsigned FrameCounter() const { return frame_counter_; }
    const Layer3SideInfo& SideInfo() const { return side_; }

private:
    bool ReadSideInfo();
    void ReadScaleFactors(int gr, int ch);
    void ReadLsfScaleFactors(int ch);
    void HuffmanDecode(int gr, int ch, uint64_t part2_start);
    void IntensityStereo(int gr, bool ms, const float* coded_right);
    void Requantize(int gr, int ch);
    void ProcessStereo(int gr);
    void Reorder(int gr, int ch);
    void ReduceAliases(int gr, int ch);
    void HybridSynthesis(int gr, int ch);

    Mp3Bitstream* reader_;
    Mp3FrameHeader* header_;
    SubbandSynthesis* filter_[2];
    PcmOutputBuffer* output_;

    BitReservoir reservoir_;
    Layer3SideInfo side_;

    alignas(16) float xr_[2][576];       // requantised, then reordered
    int band_end_[40];                   // the granule's bands in coded order
    float band_scale_[40];
    alignas(16) float hybrid_[2][576];   // hybrid output, [subband][18]
    alignas(16) float overlap_[2][576];  // from the previous granule
    int scalefac_l_[2][23];
    int scalefac_s_[2][13][3];
    int is_max_l_[23];                   // MPEG-2 intensity: illegal positions
    int is_max_s_[13][3];
    int region1_start_[2][2];
    int region2_start_[2][2];
    int nonzero_[2];                     // values up to the last non-zero one
    int channels_;
    int granules_;
    int sfreq_row_ = 3;                  // 0..5: 22050 24000 16000 44100 48000 32000
    int first_channel_ = 0;
    int last_channel_ = 1;
    unsigned frame_counter_ = 0;
    uint64_t bytes_pushed_ = 0;
    bool single_channel_;
};

// One Huffman code word of table `table` (0..33) from the reservoir: with
// linbits and signs into x and y, or for tables 32 and 33 a quadruple into
// v, w, x, y. Returns false on a code the table does not have.
bool HuffmanDecodeValues(BitReservoir& reservoir, int table, int* x, int* y, int* v = nullptr,
                         int* w = nullptr);

// 36-point inverse MDCT with the window of `block_type` (0..3), or for short
// blocks (2) three 12-point transforms overlapped into 36 outputs.
void InverseMdct(const float* in, float* out, int block_type);
