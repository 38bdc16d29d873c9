/*
 * Resamples the playing buffers to the output rate, adds them up in 32-bit sums and clamps once at
 * the end. Each MixBuffer enters itself in the core's list when made and leaves it when destroyed;
 * MixerCore::mix walks that list, and mix_into advances a buffer's cursor and collects the
 * notifications it reached. mutex_ guards the list and the buffers' changing state. Callbacks run
 * after it is released but under notify_, which mix takes first and a destructor waits on.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace plat {

bool valid_format(const PcmFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 100 &&
           f.rate <= 100000;
}

// A linear factor from 10^(dB/20): -600 gives 32846, about half, and -2000 gives 6554, a tenth.
// mix_into adds pan to volume, so sums down to -20000 arrive here and yield 0.
int32_t gain_q16(int hundredths_db) {
    if (hundredths_db <= -10000) return 0;
    if (hundredths_db >= 0) return 65536;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredths_db / 2000.0)));
}

class MixBuffer final : public SoundBuffer {
public:
    // 8-bit samples are unsigned, so their silence is 0x80, which sample() turns into 0. A mix may
    // reach the buffer as soon as the lock is released.
    MixBuffer(std::shared_ptr<MixerCore> core, const PcmFormat& f, uint32_t bytes)
        : core_(std::move(core)), format_(f), data_(bytes, f.bits == 8 ? 0x80 : 0),
          frames_(bytes / static_cast<uint32_t>(f.block_align())), frequency_(f.rate) {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        core_->buffers_.push_back(this);
    }
    ~MixBuffer() override {
        {
            // Off the list first, so that no later pass reads this buffer. This lock ends before
            // notify_ is taken: mix nests the two the other way round, and holding both here could
            // deadlock.
            std::lock_guard<std::mutex> lock(core_->mutex_);
            auto& v = core_->buffers_;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
        // A notification of this buffer under way on the mixing thread ends
        // before the buffer goes (unless it is that notification freeing it).
        std::lock_guard<std::recursive_mutex> wait(core_->notify_);
    }

    PcmFormat format() const override { return format_; }
    uint32_t size() const override { return static_cast<uint32_t>(data_.size()); }

    bool write(uint32_t offset, const void* src, uint32_t bytes) override {
        const uint32_t n = size();
        if (!src || offset >= n || bytes > n || bytes == 0) return false;
        // The part up to the end of the buffer; the rest wraps. With size 1000, offset 900 and 300
        // bytes, a is 100 and 200 bytes go to the start.
        const uint32_t a = std::min(bytes, n - offset);
        const uint8_t* from = static_cast<const uint8_t*>(src);
        // Under the lock the mixing reads with, never beside it.
        std::lock_guard<std::mutex> lock(core_->mutex_);
        std::memcpy(data_.data() + offset, from, a);
        if (a < bytes) std::memcpy(data_.data(), from + a, bytes - a);
        return true;
    }

    bool play(bool loop) override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        if (frames_ == 0) return false;
        playing_ = true;
        loop_ = loop;
        // pos_ is left alone, so play resumes where stop left it; fresh_ lets a notification on
        // that very frame fire.
        fresh_ = true;
        return true;
    }
    void stop() override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        playing_ = false;
    }
    bool playing() const override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        return playing_;
    }
    uint32_t play_cursor() const override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        return static_cast<uint32_t>(pos_ >> 32) * static_cast<uint32_t>(format_.block_align());
    }
    void set_play_cursor(uint32_t offset) override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        // Rounds down to a whole frame and stops at the last one: with 4-byte frames, offset 10 is
        // frame 2.
        const uint64_t frame = std::min<uint64_t>(offset / static_cast<uint32_t>(format_.block_align()),
                                                  frames_ ? frames_ - 1 : 0);
        pos_ = frame << 32;
        fresh_ = true;
    }

    void set_volume(int v) override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        volume_ = std::clamp(v, -10000, 0);
    }
    int volume() const override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        return volume_;
    }
    void set_pan(int p) override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        pan_ = std::clamp(p, -10000, 10000);
    }
    int pan() const override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        return pan_;
    }
    bool set_frequency(int hz) override {
        if (hz < 100 || hz > 100000) return false;
        std::lock_guard<std::mutex> lock(core_->mutex_);
        frequency_ = hz;
        return true;
    }
    int frequency() const override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        return frequency_;
    }

    void add_notification(uint32_t offset, std::function<void()> callback) override {
        std::lock_guard<std::mutex> lock(core_->mutex_);
        if (offset < size() && callback)
            notes_.push_back({offset / static_cast<uint32_t>(format_.block_align()), std::move(callback)});
    }

    // Adds this buffer's next `frames` output frames into `acc` (stereo
    // pairs); the notifications passed are appended to `due`. Core lock held.
    void mix_into(int32_t* acc, int frames, int out_rate, std::vector<std::function<void()>>& due) {
        if (!playing_ || frames_ == 0) return;
        // Pan only attenuates the far side: 3000 lowers the left by 30 dB and leaves the right at
        // the plain volume.
        const int attn_l = pan_ > 0 ? -pan_ : 0, attn_r = pan_ < 0 ? pan_ : 0;
        const int64_t gl = gain_q16(volume_ + attn_l), gr = gain_q16(volume_ + attn_r);
        // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 gives half a
        // frame, 0x80000000.
        const uint64_t step = (static_cast<uint64_t>(frequency_) << 32) / static_cast<uint64_t>(out_rate);
        const uint64_t end = static_cast<uint64_t>(frames_) << 32;
        const uint32_t start_frame = static_cast<uint32_t>(pos_ >> 32);
        uint64_t passed = 0;  // source frames passed, wraps included
        const bool stereo = format_.channels == 2;
        int i = 0;
        for (; i < frames; ++i) {
            if (pos_ >= end) {
                // Playing out rewinds, unlike stop, so the next play starts from frame 0.
                if (!loop_) {
                    playing_ = false;
                    pos_ = 0;
                    break;
                }
                pos_ -= end;
            }
            const uint32_t idx = static_cast<uint32_t>(pos_ >> 32);
            const int32_t frac = static_cast<int32_t>((pos_ >> 16) & 0xFFFF);
            uint32_t nxt = idx + 1;
            // The neighbour to interpolate with: a loop blends its last frame into its first, a
            // one-shot holds its last.
            if (nxt >= frames_) nxt = loop_ ? 0 : idx;
            int32_t l = sample(idx, 0), r = stereo ? sample(idx, 1) : l;
            if (frac) {
                const int32_t l2 = sample(nxt, 0), r2 = stereo ? sample(nxt, 1) : l2;
                // In 64 bits, since a 16-bit sample difference times a 16-bit fraction can
                // overflow 32. From 100 to 200 at fraction 32768 gives 150.
                l += static_cast<int32_t>((static_cast<int64_t>(l2 - l) * frac) >> 16);
                r += static_cast<int32_t>((static_cast<int64_t>(r2 - r) * frac) >> 16);
            }
            acc[2 * i] += static_cast<int32_t>((l * gl) >> 16);
            acc[2 * i + 1] += static_cast<int32_t>((r * gr) >> 16);
            const uint64_t before = pos_ >> 32;
            pos_ += step;
            passed += (pos_ >> 32) - before;
        }
        if (!fresh_ && passed == 0) return;
        // Notifications whose frame the cursor reached: [start, start + passed),
        // and the starting frame itself right after play or a new cursor.
        const uint64_t span = std::max<uint64_t>(passed, 1);
        for (auto& [frame, cb] : notes_) {
            // Distance ahead of the starting frame, round the loop if needed: with 100 frames,
            // start 90 and 20 passed, frame 5 is 15 away and due, while frame 15 is 25 away and
            // not.
            uint64_t d = frame >= start_frame ? frame - start_frame : frame + frames_ - start_frame;
            if (!loop_ && frame < start_frame) continue;
            if (d < span && (passed > 0 || fresh_)) due.push_back(cb);
        }
        fresh_ = false;
    }

private:
    // Gives either sample size as a signed 16-bit value; 8-bit data is centred and scaled, so 0
    // becomes -32768 and 255 becomes 32512.
    int32_t sample(uint32_t frame, int channel) const {
        const uint8_t* p = data_.data() + static_cast<size_t>(frame) * format_.block_align();
        if (format_.bits == 8) return (static_cast<int32_t>(p[channel]) - 128) << 8;
        return static_cast<int16_t>(p[2 * channel] | (p[2 * channel + 1] << 8));
    }

    // Shared, so the locks and the list outlive the device while a buffer is still held.
    std::shared_ptr<MixerCore> core_;
    PcmFormat format_;
    std::vector<uint8_t> data_;
    uint32_t frames_;
    bool playing_ = false, loop_ = false, fresh_ = false;
    uint64_t pos_ = 0;  // frames, 32.32 fixed point
    int volume_ = 0, pan_ = 0, frequency_;
    struct Note {
        uint32_t frame;
        std::function<void()> callback;
    };
    std::vector<Note> notes_;
};

std::unique_ptr<SoundBuffer> MixerCore::create_buffer(const std::shared_ptr<MixerCore>& self, const PcmFormat& f,
                                                      uint32_t bytes) {
    // The format check comes first: it keeps block_align() within 1 to 4, so the remainder below
    // never divides by zero. That remainder trims a partial frame: 10 bytes of 4-byte frames
    // become 8.
    if (!valid_format(f) || bytes < static_cast<uint32_t>(f.block_align()) || bytes > (256u << 20)) return nullptr;
    try {
        return std::make_unique<MixBuffer>(self, f, bytes - bytes % static_cast<uint32_t>(f.block_align()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool MixerCore::set_primary_format(const PcmFormat& f) {
    if (!valid_format(f)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Only stored and handed back: mix writes stereo at rate_ whatever this says.
    primary_ = f;
    return true;
}

PcmFormat MixerCore::primary_format() {
    std::lock_guard<std::mutex> lock(mutex_);
    return primary_;
}

void MixerCore::mix(int16_t* out, int frames) {
    // Held over the whole pass: a buffer being freed waits for the
    // notifications collected from it to have been called.
    std::lock_guard<std::recursive_mutex> calling(notify_);
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        acc_.assign(static_cast<size_t>(frames) * 2, 0);
        for (MixBuffer* b : buffers_) b->mix_into(acc_.data(), frames, rate_, due);
        if (out)
            for (size_t i = 0; i < acc_.size(); ++i)
                out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc_[i], -32768, 32767));
    }
    // Called without mutex_, which is not recursive: a callback that plays, stops or frees a
    // buffer takes it itself.
    for (auto& cb : due) cb();
}

}  // namespace plat
