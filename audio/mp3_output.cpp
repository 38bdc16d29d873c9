// The decoder's PCM output.
#include "audio/mp3_output.h"

#include <algorithm>

#include "audio/mp3_bitstream.h"
#include "platform/log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lays decoded 16-bit samples out as interleaved PCM, either in two halves mirrored into a
// sound-device buffer or straight into caller memory. Each channel has its own write position, so
// the channels may be appended in turn. For a device, samples first land in the current half,
// Commit copies over what both channels have completed, and FlipHalves sends the remainder and
// changes halves. Memory output passes through the same append calls, while the commit, flip and
// clear steps do nothing for it.
uint32_t HalfBytes(const Mp3FrameHeader& header, int channels) {
    uint32_t half = PcmOutputBuffer::kHalfBytesPerChannel * uint32_t(channels);
    if (header.version == 0) half /= 2;
    if (header.layer == 1) half /= 3;
    return half;
}

}  // namespace

PcmOutputBuffer::PcmOutputBuffer(const Mp3FrameHeader& header) {
    channels_ = header.Channels();
    format_.channels = channels_;
    format_.rate = header.SampleRate();
    format_.bits = 16;
    half_size_ = HalfBytes(header, channels_);
    // Bytes from one sample of a channel to its next: 4 for stereo, 2 for a single channel.
    step_ = size_t(2 * channels_);
    RestartPositions();
}

std::unique_ptr<PcmOutputBuffer> PcmOutputBuffer::Create(const Mp3FrameHeader& header,
                                                         plat::SoundDevice* device) {
    if (!device) return nullptr;
    std::unique_ptr<PcmOutputBuffer> out(new PcmOutputBuffer(header));
    out->buffer_ = device->create_buffer(out->format_, 2 * out->half_size_);
    if (!out->buffer_) {
        plat::log("mp3: no sound buffer of %u bytes", 2 * out->half_size_);
        return nullptr;
    }
    // Zeros are written before the first play, so that a half not yet decoded sounds silent.
    out->halves_.assign(2 * size_t(out->half_size_), 0);
    if (!out->buffer_->write(0, out->halves_.data(), 2 * out->half_size_)) {
        plat::log("mp3: the sound buffer cannot be written");
        return nullptr;
    }
    out->current_ = out->halves_.data();
    out->other_ = out->current_ + out->half_size_;
    out->limit_ = out->half_size_;
    return out;
}

std::unique_ptr<PcmOutputBuffer> PcmOutputBuffer::CreateMemory(const Mp3FrameHeader& header, void* memory,
                                                               size_t capacity) {
    std::unique_ptr<PcmOutputBuffer> out(new PcmOutputBuffer(header));
    // The memory stays the caller's and has to outlive this object. A null pointer gives limit_ 0,
    // so samples are counted as dropped and nothing is stored.
    out->current_ = out->other_ = static_cast<uint8_t*>(memory);
    out->limit_ = memory ? capacity : 0;
    return out;
}

PcmOutputBuffer::~PcmOutputBuffer() = default;

void PcmOutputBuffer::RestartPositions() {
    write_pos_[0] = 0;
    write_pos_[1] = 2;
    committed_ = 0;
}

bool PcmOutputBuffer::WriteToDevice(size_t from, size_t to) {
    to = std::min<size_t>(to, half_size_);
    if (IsMemory() || from >= to) return true;
    // The device's buffer has the same layout as halves_, so the distance from its start is also
    // the device offset.
    const size_t at = size_t(current_ - halves_.data()) + from;
    return buffer_->write(uint32_t(at), current_ + from, uint32_t(to - from));
}

void PcmOutputBuffer::Commit() {
    if (IsMemory()) return;
    // Bytes every channel has written up to; a channel ahead waits for the others.
    size_t done = write_pos_[0];
    // Channel 1 starts at byte 2, hence the subtraction. With 576 left samples written and 288
    // right ones, the positions are 2304 and 1154, and only min(2304, 1152) bytes are complete.
    if (channels_ == 2) done = std::min(done, write_pos_[1] - 2);
    done = std::min<size_t>(done, half_size_);
    if (done <= committed_) return;
    WriteToDevice(committed_, done);
    committed_ = done;
}

void PcmOutputBuffer::SilenceRestOfHalf() {
    const size_t done = BytesWritten();
    if (IsMemory() || done >= half_size_) return;
    std::memset(current_ + done, 0, half_size_ - done);
    // Starting from committed_ when it lies lower also sends samples that Commit has not yet
    // passed on. Marking the whole half committed then leaves the next flip nothing to write.
    WriteToDevice(std::min(committed_, done), half_size_);
    committed_ = half_size_;
}

void PcmOutputBuffer::AppendSamples(int channel, const int16_t* samples, int count) {
    size_t pos = write_pos_[channel & 1];
    const size_t step = step_;
    // Tests where the last sample ends, not a full step beyond it: 576 samples of channel 1 in
    // stereo end at 2 + 575 * 4 + 2 = 2304 and just fit a limit of 2304.
    if (count > 0 && pos + (size_t(count) - 1) * step + 2 <= limit_) {
        uint8_t* p = current_ + pos;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (int i = 0; i < count; i++, p += step) std::memcpy(p, samples + i, 2);
#else
        for (int i = 0; i < count; i++, p += step) {
            uint16_t v = uint16_t(samples[i]);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
        }
#endif
        write_pos_[channel & 1] = pos + size_t(count) * step;
        return;
    }
    // A block that does not fit whole goes sample by sample, which stores what fits, counts the
    // rest as dropped and still moves the position.
    for (int i = 0; i < count; i++) AppendSample(channel & 1, samples[i]);
}

void PcmOutputBuffer::AppendStereo(const int16_t* left, const int16_t* right, int count) {
    size_t pos = write_pos_[0];
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The paired path needs both channels at the same sample and room for the whole block;
    // otherwise the calls at the end treat each channel by itself.
    if (channels_ == 2 && write_pos_[1] == pos + 2 && count > 0 && pos + size_t(count) * 4 <= limit_) {
        uint8_t* p = current_ + pos;
        int i = 0;
        // Each pass interleaves eight samples per channel into 32 bytes. A count of 20 takes two
        // passes and leaves four pairs to the loop below.
        for (; i + 8 <= count; i += 8, p += 32) {
            __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
            __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi16(l, r));
        }
        for (; i < count; i++, p += 4) {
            std::memcpy(p, left + i, 2);
            std::memcpy(p + 2, right + i, 2);
        }
        write_pos_[0] = pos + size_t(count) * 4;
        write_pos_[1] = write_pos_[0] + 2;
        return;
    }
#endif
    AppendSamples(0, left, count);
    AppendSamples(1, right, count);
}

void PcmOutputBuffer::SwapHalfPointers() {
    uint8_t* t = current_;
    current_ = other_;
    other_ = t;
}

void PcmOutputBuffer::FlipHalves(bool restart) {
    // Memory output runs on from sample to sample: it has no halves to flip.
    if (IsMemory()) return;
    // The write comes before the swap because WriteToDevice takes its device offset from current_.
    WriteToDevice(committed_, half_size_);
    SwapHalfPointers();
    committed_ = 0;
    if (restart) RestartPositions();
}

void PcmOutputBuffer::ClearHalves() {
    if (IsMemory()) return;  // caller memory is never rewritten
    // Only contents and positions are reset; which half is current does not change, and Seek
    // relies on asking for it afterwards.
    std::memset(halves_.data(), 0, halves_.size());
    buffer_->write(0, halves_.data(), uint32_t(halves_.size()));
    RestartPositions();
}

