// The silent sound device: the mixer runs as the virtual clock moves (or when
// a test renders), and the mix may go to a WAV file instead of a speaker.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include <cstring>

#include "platform/le_bytes.h"
#include "platform/log.h"
#include "platform/timer.h"
#include "platform/sound_mixer.h"

namespace plat {
namespace {

// Sound is mixed on demand: pump() turns clock milliseconds into a frame count and render()
// advances the core, counts the frames and appends them to the WAV file if one is open.
// render_mutex_ covers the scratch buffer and the file, so record_to() cannot close the file in
// the middle of a render.
class HeadlessDevice final : public HeadlessSoundDevice {
public:
    explicit HeadlessDevice(int rate) : core_(std::make_shared<MixerCore>(rate)) {}
    // The empty path makes record_to() write the final sizes into an open recording and close it.
    ~HeadlessDevice() override { record_to(""); }

    std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& f, uint32_t bytes) override {
        return core_->create_buffer(core_, f, bytes);
    }
    bool set_primary_format(const PcmFormat& f) override { return core_->set_primary_format(f); }
    PcmFormat primary_format() const override { return core_->primary_format(); }

    void render(int frames, int16_t* out) override {
        if (frames <= 0) return;
        std::lock_guard<std::mutex> lock(render_mutex_);
        // Two samples a frame, left and right. With a null out the mix still has to land
        // somewhere, since the core must advance and a recording needs the samples.
        scratch_.resize(static_cast<size_t>(frames) * 2);
        int16_t* dst = out ? out : scratch_.data();
        core_->mix(dst, frames);
        rendered_ += static_cast<uint64_t>(frames);
        if (wav_) {
            std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
            for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) write_le16(&bytes[2 * i], static_cast<uint16_t>(dst[i]));
            // A short write is not added to wav_bytes_, the size the header will carry.
            if (std::fwrite(bytes.data(), 1, bytes.size(), wav_) == bytes.size())
                wav_bytes_ += static_cast<uint32_t>(bytes.size());
        }
    }

    // An open recording is finished first, so changing paths leaves the old file complete even
    // when the new one cannot be opened.
    bool record_to(const std::string& path) override {
        std::lock_guard<std::mutex> lock(render_mutex_);
        if (wav_) {
            write_header();
            std::fclose(wav_);
            wav_ = nullptr;
        }
        if (path.empty()) return true;
        wav_ = std::fopen(path.c_str(), "wb");
        if (!wav_) {
            log("sound: cannot write the mix to %s", path.c_str());
            return false;
        }
        wav_bytes_ = 0;
        // Holds the place of the 44 header bytes with a data size of 0; the true size is written
        // when the recording ends.
        write_header();
        return true;
    }

    uint64_t frames_rendered() const override { return rendered_; }
    int output_rate() const override { return core_->rate(); }

    // The virtual clock reached `now_ms`: mix up to that time. A clock set
    // back (a new virtual start) starts the count afresh.
    void pump(uint32_t now_ms) {
        // The signed difference survives a wrap of the 32-bit clock: from 0xFFFFFFFF to 2 it is 3,
        // not a step back.
        if (!started_ || static_cast<int32_t>(now_ms - last_ms_) < 0) {
            started_ = true;
            start_ms_ = now_ms - 1;  // the millisecond that just passed counts
            pumped_ = 0;
        }
        last_ms_ = now_ms;
        // Counted from the start rather than per call, so rounding does not add up: at 44100 Hz 44
        // frames are due after 1 ms and 441 after 10 ms, not 440.
        const uint64_t due = static_cast<uint64_t>(static_cast<uint32_t>(now_ms - start_ms_)) *
                             static_cast<uint64_t>(core_->rate()) / 1000;
        if (due > pumped_) {
            // At most a second at a time.
            const uint64_t n = std::min<uint64_t>(due - pumped_, static_cast<uint64_t>(core_->rate()));
            render(static_cast<int>(n), nullptr);
            // Set to the full due count even when the render was cut to one second: the rest of a
            // long clock jump is skipped, not mixed later.
            pumped_ = due;
        }
    }

private:
    void write_header() {
        uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        // The RIFF size leaves out its own first 8 bytes: 36 for an empty recording.
        write_le32(h + 4, 36 + wav_bytes_);
        write_le32(h + 16, 16);
        write_le16(h + 20, 1);
        write_le16(h + 22, 2);
        write_le32(h + 24, static_cast<uint32_t>(core_->rate()));
        write_le32(h + 28, static_cast<uint32_t>(core_->rate()) * 4);
        write_le16(h + 32, 4);
        write_le16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        write_le32(h + 40, wav_bytes_);
        std::fseek(wav_, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, wav_);
        // Back to the end, so that the next render appends after the samples already there.
        std::fseek(wav_, 0, SEEK_END);
    }

    std::shared_ptr<MixerCore> core_;
    std::mutex render_mutex_;
    std::vector<int16_t> scratch_;
    uint64_t rendered_ = 0;
    std::FILE* wav_ = nullptr;
    uint32_t wav_bytes_ = 0;
    bool started_ = false;
    uint32_t start_ms_ = 0;
    uint32_t last_ms_ = 0;
    uint64_t pumped_ = 0;
};

}  // namespace

// A rate outside 8000..192000 becomes 44100; both limits themselves are accepted.
std::unique_ptr<HeadlessSoundDevice> make_headless_sound_device(int rate) {
    return std::make_unique<HeadlessDevice>(rate < 8000 || rate > 192000 ? 44100 : rate);
}

// The running headless device mixes on the virtual clock.
std::unique_ptr<HeadlessSoundDevice> open_headless_sound_device(int rate) {
    auto dev = std::make_unique<HeadlessDevice>(rate);
    HeadlessDevice* raw = dev.get();
    set_virtual_sound_pump([raw](uint32_t now) { raw->pump(now); });
    return dev;
}

}  // namespace plat
