// The MPEG audio frame reader and frame header decoder.
#include "audio/mp3_bitstream.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"

// Pulls MPEG audio frames one by one out of a file or a memory block and works out their size,
// position and duration. Mp3FrameHeader::ReadHeader drives the rest: FindSync hunts for a header
// word and counts it, Decode sizes the frame, and ReadFrame loads its body for GetBits. A header
// must have been read before a seek or an estimate, because both start from its frame_size. The
// two classes share the frame index, which each sync raises by one and which also keys the padding
// table.
const int Mp3SampleRates[2][4] = {{22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

// Bits per second by version, layer - 1 and the header's 4-bit index. Index 0 and 15 are zero in
// each row, and HeaderUsable refuses both.
const int Mp3Bitrates[2][3][16] = {
    {{0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 176000, 192000, 224000, 256000, 0},
     {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 0},
     {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 0}},
    {{0, 32000, 64000, 96000, 128000, 160000, 192000, 224000, 256000, 288000, 320000, 352000, 384000, 416000, 448000, 0},
     {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 384000, 0},
     {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 0}},
};

// Milliseconds by layer - 1 and sampling_index. Layer III needs no version index, since version 0
// halves both samples and rate: 576 / 22050 and 1152 / 44100 are both 26.12 ms.
const float Mp3FrameDurations[3][3] = {
    {8.707483f, 8.0f, 12.0f}, {26.12245f, 24.0f, 36.0f}, {26.12245f, 24.0f, 36.0f}};

namespace {

constexpr uint32_t kSyncMask = 0xFFF80C00u;  // sync, version, sampling frequency

// Whether a header word can start a frame we can read: a layer, a bitrate
// with a table entry, a sampling frequency, a frame that fits the buffer.
bool HeaderUsable(uint32_t h) {
    int version = (h >> 19) & 1;
    // The two layer bits count down: 3 is Layer I, 1 is Layer III, and 0 gives 4, for which the
    // tables have no row.
    int layer = 4 - int((h >> 17) & 3);
    int bitrate_index = (h >> 12) & 15;
    int sfi = (h >> 10) & 3;
    // This must come before the lookups: sfi 3 has rate 0, which would then be a divisor.
    if (layer == 4 || bitrate_index == 0 || bitrate_index == 15 || sfi == 3) return false;
    uint32_t rate = uint32_t(Mp3SampleRates[version][sfi]);
    uint32_t bitrate = uint32_t(Mp3Bitrates[version][layer - 1][bitrate_index]);
    uint32_t padding = (h >> 9) & 1;
    // MPEG-1 Layer III at 128000 bit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418
    // with padding. ComputeFrameSize has to reach the same size, header bytes included.
    uint32_t size = layer == 1 ? (12 * bitrate / rate + padding) * 4
                               : (layer == 3 && version == 0 ? 72 * bitrate / rate : 144 * bitrate / rate) + padding;
    return size > 4 && size - 4 <= Mp3Bitstream::kFrameBufferBytes;
}

}  // namespace

Mp3Bitstream::Mp3Bitstream(const char* file_name, int source_kind) : source_kind_(source_kind) {
    if (source_kind == GA_SOURCE_FILE) {
        file_ = file_name ? std::fopen(file_name, "rb") : nullptr;
        if (!file_) {
            plat::log("mp3: cannot open \"%s\"", file_name ? file_name : "(null)");
            frame_index_ = -2;
            return;
        }
        if (std::fseek(file_, 0, SEEK_END) == 0) {
            long size = std::ftell(file_);
            // A size that is unknown, or too large for a signed 32-bit offset, becomes 0, so that
            // ReadSource finds no bytes to give.
            source_size_ = size > 0 && size < 0x7FFFFFFFL ? uint32_t(size) : 0;
        }
        std::fseek(file_, 0, SEEK_SET);
        file_pos_ = 0;
    }
}

Mp3Bitstream::~Mp3Bitstream() { Close(); }

// Keeps the pointer without copying, so the caller's block must outlive the reading. Null data
// counts as an empty source.
void Mp3Bitstream::SetMemory(const void* data, uint32_t size) {
    memory_ = static_cast<const uint8_t*>(data);
    source_size_ = data ? size : 0;
}

// Can be called again, as the destructor does after an explicit Close: the cleared pointer
// prevents a second fclose.
void Mp3Bitstream::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool Mp3Bitstream::ReadSource(uint32_t offset, uint8_t* out, uint32_t bytes) {
    // The offset is compared first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (offset > source_size_ || source_size_ - offset < bytes) return false;
    if (source_kind_ == GA_SOURCE_MEMORY) {
        if (!memory_) return false;
        std::memcpy(out, memory_ + offset, bytes);
        return true;
    }
    if (!file_) return false;
    // Frames are mostly read in sequence, so file_pos_ mirrors the file's position and saves the
    // fseek when it already matches.
    if (file_pos_ != offset) {
        if (std::fseek(file_, long(offset), SEEK_SET) != 0) return false;
        file_pos_ = offset;
    }
    size_t got = std::fread(out, 1, bytes, file_);
    file_pos_ += uint32_t(got);
    return got == bytes;
}

bool Mp3Bitstream::FindSync(uint32_t* header, bool later) {
    uint8_t b[4];
    for (;;) {
        if (!ReadSource(read_offset_, b, 4)) return false;
        read_offset_ += 4;
        uint32_t h = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        bool hit = b[0] == 0xFF && (b[1] & 0xF0) == 0xF0 && HeaderUsable(h);
        // Stereo and joint frames may alternate within a stream, so beside the pattern only one
        // channel against two is compared.
        if (hit && later && sync_fixed_)
            hit = (h & kSyncMask) == sync_pattern_ && (((h >> 6) & 3) == 3) == single_channel_;
        if (hit) {
            *header = h;
            frame_index_++;
            if (frame_index_ > highest_frame_) highest_frame_ = frame_index_;
            return true;
        }
        // Gives back three of the four bytes, so the search advances by one byte and finds a
        // header at any alignment.
        read_offset_ -= 3;
    }
}

bool Mp3Bitstream::ReadFrame(uint32_t bytes) {
    if (bytes > kFrameBufferBytes) return false;
    bit_pos_ = 0;
    if (!ReadSource(read_offset_, frame_, bytes)) {
        frame_bytes_ = 0;
        return false;
    }
    // The offset moves only after a full read; a body cut short by the end of the source leaves it
    // just past the header.
    read_offset_ += bytes;
    frame_bytes_ = bytes;
    // Reads past the body (side information of a too short frame) see zeros.
    std::memset(frame_ + bytes, 0, std::min<size_t>(sizeof(frame_) - bytes, 48));
    return true;
}

unsigned Mp3Bitstream::GetBits(int n) {
    if (n <= 0) return 0;
    // With at most 16 bits wanted and up to 7 already used in the first byte, the 32-bit window
    // below always suffices.
    if (n > 16) n = 16;
    uint32_t byte = bit_pos_ >> 3;
    if (byte + 4 > std::min<size_t>(sizeof(frame_), frame_bytes_ + 48)) {  // past the body: zeros
        bit_pos_ += unsigned(n);
        return 0;
    }
    uint32_t w = uint32_t(frame_[byte]) << 24 | uint32_t(frame_[byte + 1]) << 16 |
                 uint32_t(frame_[byte + 2]) << 8 | frame_[byte + 3];
    // At bit_pos_ 12 with n = 4 the window starts at byte 1; shifting left by 4 drops the used
    // bits and right by 28 leaves the four wanted.
    unsigned v = (w << (bit_pos_ & 7)) >> (32 - n);
    bit_pos_ += unsigned(n);
    return v;
}

void Mp3Bitstream::FixSyncPattern(uint32_t header) {
    sync_pattern_ = header & kSyncMask;
    single_channel_ = ((header >> 6) & 3) == 3;
    sync_fixed_ = true;
}

// Serves rates whose frames all have one size. The index is set one short of the target because
// the FindSync that follows raises it.
bool Mp3Bitstream::SeekFixed(int frame, uint32_t frame_size) {
    uint64_t offset = uint64_t(frame) * (frame_size + 4);
    if (frame < 0 || offset > source_size_) return false;
    read_offset_ = uint32_t(offset);
    frame_index_ = frame - 1;
    end_of_data_ = false;
    return true;
}

bool Mp3Bitstream::SeekPadded(int frame, uint32_t unpadded_size, Mp3FrameHeader& header,
                              std::vector<uint32_t>& padding_table) {
    if (frame < 0) return false;
    end_of_data_ = false;
    if (frame <= highest_frame_ && size_t(frame) <= padding_table.size()) {
        // Entry i of the table totals the padding bytes of frames 0 to i. With 417 unpadded bytes
        // and a table of 0, 1, 2, frame 3 starts at 2 + 3 * 417 = 1253.
        uint64_t offset = (frame > 0 ? padding_table[frame - 1] : 0) + uint64_t(frame) * unpadded_size;
        if (offset > source_size_) return false;
        read_offset_ = uint32_t(offset);
        frame_index_ = frame - 1;
        return header.ReadHeader(*this);
    }
    // A frame not yet reached has no known offset. The walk starts just after the highest frame
    // seen, or at byte 0 if the table does not cover that one, and reads headers until the index
    // arrives.
    int h = highest_frame_;
    uint64_t offset = h >= 0 && size_t(h) < padding_table.size() ? padding_table[h] + uint64_t(h + 1) * unpadded_size : 0;
    if (h >= 0 && size_t(h) >= padding_table.size()) h = -1;
    if (offset > source_size_) return false;
    read_offset_ = uint32_t(offset);
    frame_index_ = h;
    while (frame_index_ < frame)
        if (!header.ReadHeader(*this)) return false;
    return true;
}

// highest_frame_ stays, so frames met again are not entered twice in the padding table and later
// seeks can still use it.
void Mp3Bitstream::Rewind() {
    read_offset_ = 0;
    frame_index_ = -1;
    end_of_data_ = false;
}

// --- Mp3FrameHeader ---------------------------------------------------------

int Mp3FrameHeader::SampleRate() const { return Mp3SampleRates[version & 1][sampling_index & 3]; }

int Mp3FrameHeader::SamplesPerFrame() const {
    if (layer == 1) return 384;
    return layer == 3 && version == 0 ? 576 : 1152;
}

int Mp3FrameHeader::SideInfoBytes() const {
    if (version == 1) return mode == 3 ? 17 : 32;
    return mode == 3 ? 9 : 17;
}

// A header not yet decoded has layer 0, which would index row -1.
int Mp3FrameHeader::BitrateValue() const {
    if (layer < 1 || layer > 3) return 0;
    return Mp3Bitrates[version & 1][layer - 1][bitrate_index & 15];
}

void Mp3FrameHeader::ComputeFrameSize() {
    uint32_t rate = uint32_t(SampleRate());
    uint32_t bitrate = uint32_t(BitrateValue());
    if (rate == 0 || bitrate == 0) {
        frame_size = 0;
        main_data_size = 0;
        return;
    }
    uint32_t size;
    if (layer == 1) {
        size = (12 * bitrate / rate + uint32_t(padding)) * 4;
    } else {
        // Halving the truncated quotient equals the 72 * bitrate / rate of HeaderUsable: 64000 at
        // 22050 gives 417, then 208, both ways.
        size = 144 * bitrate / rate;
        if (version == 0 && layer == 3) size /= 2;
        size += uint32_t(padding);
    }
    frame_size = size - 4;
    // A 417-byte MPEG-1 stereo frame has a body of 413 and 413 - 32 = 381 main data bytes, or 379
    // with a CRC word.
    main_data_size = int(frame_size) - SideInfoBytes() - (protection ? 0 : 2);
    if (main_data_size < 0) main_data_size = 0;
}

bool Mp3FrameHeader::Decode(uint32_t h) {
    version = (h >> 19) & 1;
    layer = 4 - int((h >> 17) & 3);
    protection = (h >> 16) & 1;
    bitrate_index = (h >> 12) & 15;
    sampling_index = (h >> 10) & 3;
    padding = (h >> 9) & 1;
    mode = (h >> 6) & 3;
    mode_extension = (h >> 4) & 3;
    ComputeFrameSize();
    return frame_size > 0;
}

bool Mp3FrameHeader::ReadHeader(Mp3Bitstream& reader) {
    uint32_t word;
    if (!reader.FindSync(&word, first_read)) return false;
    // The first header accepted sets the pattern that later ones must match.
    if (!first_read) {
        reader.FixSyncPattern(word);
        first_read = true;
    }
    if (!Decode(word)) return false;
    uint32_t body = frame_size;
    if (!protection) {
        // The CRC word sits before the side information; it is not checked.
        if (!reader.ReadFrame(body)) return false;
        crc = uint16_t(reader.GetBits(16));
    } else if (!reader.ReadFrame(body)) {
        return false;
    }
    if (sampling_index == 0) {
        int index = reader.FrameIndex();
        // Only a frame reached for the first time adds an entry, the previous total plus its own
        // padding: paddings 0, 1, 1 are stored as 0, 1, 2.
        if (index >= 0 && index == reader.HighestFrame() && size_t(index) >= padding_table.size()) {
            if (padding_table.capacity() == 0) padding_table.reserve(EstimateFrameCount(reader) + 1);
            uint32_t before = index > 0 && size_t(index - 1) < padding_table.size() ? padding_table[index - 1] : 0;
            if (size_t(index) == padding_table.size()) padding_table.push_back(before + uint32_t(padding));
        }
    }
    return true;
}

bool Mp3FrameHeader::SeekToFrame(Mp3Bitstream& reader, unsigned frame) {
    // The limit keeps the casts to int below positive.
    if (frame > 0x7FFFFFFu) return false;
    if (sampling_index != 0) {
        if (!reader.SeekFixed(int(frame), frame_size)) return false;
        return ReadHeader(reader);
    }
    return reader.SeekPadded(int(frame), frame_size + 4 - uint32_t(padding), *this, padding_table);
}

// Assumes that all frames are as long as the current one: 417000 bytes at 417 unpadded give 1000.
unsigned Mp3FrameHeader::EstimateFrameCount(const Mp3Bitstream& reader) const {
    uint32_t unpadded = frame_size + 4 - uint32_t(padding);
    if (frame_size == 0 || unpadded == 0) return 0;
    return reader.SourceSize() / unpadded;
}

float Mp3FrameHeader::FrameDurationMs() const {
    if (layer < 1 || layer > 3 || sampling_index > 2) return 0.0f;
    return Mp3FrameDurations[layer - 1][sampling_index];
}

float Mp3FrameHeader::StreamLengthMs(const Mp3Bitstream& reader) const {
    return FrameDurationMs() * float(EstimateFrameCount(reader));
}
