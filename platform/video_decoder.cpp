#include "platform/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/log.h"
#include "platform/sound.h"

namespace plat {
namespace {

constexpr int kMaxSide = 4096;
constexpr uint32_t kSoundBufferMs = 500;  // the sound ring

std::string av_error(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_index = -1, audio_index = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    PixelFormat pixel_format = PixelFormat::RGB565;
    int width = 0, height = 0;

    // The next picture, decoded but not yet shown, and its time.
    AVFrame* next = nullptr;
    bool have_next = false;
    int64_t next_ms = 0;
    bool first_time_known = false;
    int64_t frame_step_ms = 40;
    int64_t first_pts = 0;
    bool input_done = false;   // the file is read to its end
    bool video_done = false;   // the decoder gave its last picture
    bool flushed = false;      // the decoder was told the input ended

    // Sound: a looping ring of 16-bit stereo refilled ahead of the play
    // cursor. It starts with the first update, at the pictures' time; byte
    // counts are of the track (4 bytes a frame).
    SoundDevice* device = nullptr;
    std::unique_ptr<SoundBuffer> ring;
    int rate = 0;
    std::deque<uint8_t> pcm;  // decoded, not yet in the ring
    uint64_t written = 0, played = 0;
    uint64_t skip = 0;  // decoded sound whose time went by in a stall, still to drop
    uint32_t last_cursor = 0;
    uint32_t last_ms = 0;  // playback time of the last look at the cursor
    bool sound_started = false, sound_paused = false;
    bool track_over = false;  // the whole track is in the ring, up to track_end
    uint64_t track_end = 0;

    ~Impl() {
        if (ring) ring->stop();
        ring.reset();
        av_frame_free(&next);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    int64_t frame_ms(const AVFrame* f) {
        int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = f->pts;
        // No time (the last picture out of the decoder): one picture after the one before.
        if (pts == AV_NOPTS_VALUE) return next_ms + frame_step_ms;
        if (!first_time_known) {
            first_time_known = true;
            first_pts = pts;
        }
        const AVRational tb = format->streams[video_index]->time_base;
        return av_rescale_q(pts - first_pts, tb, AVRational{1, 1000});
    }

    // Decoded sound into the PCM queue (16-bit stereo at the track's rate).
    void take_audio() {
        while (avcodec_receive_frame(audio, frame) == 0) {
            if (resampler) {
                const int room = swr_get_out_samples(resampler, frame->nb_samples);
                if (room > 0) {
                    std::vector<uint8_t> out(static_cast<size_t>(room) * 4);
                    uint8_t* dst = out.data();
                    const int n = swr_convert(resampler, &dst, room, const_cast<const uint8_t**>(frame->extended_data),
                                              frame->nb_samples);
                    if (n > 0) pcm.insert(pcm.end(), out.begin(), out.begin() + static_cast<ptrdiff_t>(n) * 4);
                }
            }
            av_frame_unref(frame);
        }
    }

    // Reads until a picture is waiting in `next`, or the file is done.
    // false on a decoding failure that ends the video.
    bool fill_next() {
        while (!have_next && !video_done) {
            const int r = avcodec_receive_frame(video, next);
            if (r == 0) {
                next_ms = frame_ms(next);
                have_next = true;
                break;
            }
            if (r == AVERROR_EOF) {
                video_done = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                log("video: decoding failed: %s", av_error(r).c_str());
                video_done = true;
                return false;
            }
            if (input_done) {
                // Drained and still nothing: a decoder that never says EOF ends here.
                if (flushed) {
                    video_done = true;
                    break;
                }
                avcodec_send_packet(video, nullptr);  // drain the last pictures
                flushed = true;
                continue;
            }
            const int rr = av_read_frame(format, packet);
            if (rr < 0) {
                input_done = true;
                if (audio) {
                    avcodec_send_packet(audio, nullptr);
                    take_audio();
                }
                avcodec_send_packet(video, nullptr);
                flushed = true;
                continue;
            }
            if (packet->stream_index == video_index) {
                const int s = avcodec_send_packet(video, packet);
                if (s < 0 && s != AVERROR(EAGAIN)) log("video: a damaged picture packet skipped (%s)", av_error(s).c_str());
            } else if (audio && packet->stream_index == audio_index) {
                if (avcodec_send_packet(audio, packet) == 0) take_audio();
            }
            av_packet_unref(packet);
        }
        return true;
    }

    void convert(AVFrame* f, Surface& target) {
        if (target.width() != width || target.height() != height) return;
        scaler = sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), width,
                                      height, pixel_format == PixelFormat::RGB565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE,
                                      SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
        if (!scaler) return;
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(target.pixels()), nullptr, nullptr, nullptr};
        int pitch[4] = {target.pitch(), 0, 0, 0};
        sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, pitch);
    }

    uint64_t track_bytes_at(uint32_t ms) const { return static_cast<uint64_t>(ms) * static_cast<uint64_t>(rate) / 1000 * 4; }

    // How far the sound has played by playback time `ms`. The cursor says
    // where in the ring it is, not how often it went round: when the clock
    // says half a ring or more went by since the last look (a stall), the
    // whole rounds are counted from the clock. true after such a stall, and
    // when the ring starts (at the pictures' time, which a stall before the
    // first update has moved on).
    bool count_played(uint32_t ms) {
        const uint32_t size = ring->size();
        if (!sound_started) {
            played = track_bytes_at(ms);
            last_cursor = static_cast<uint32_t>(played % size);
            ring->set_play_cursor(last_cursor);
            last_ms = ms;
            return true;
        }
        const uint32_t cursor = ring->play_cursor();
        uint64_t passed = (cursor + size - last_cursor) % size;
        const uint64_t by_clock = ms > last_ms ? track_bytes_at(ms) - track_bytes_at(last_ms) : 0;
        const bool stalled = by_clock > passed + size / 2;
        if (stalled) passed += (by_clock - passed + size / 2) / size * size;
        played += passed;
        last_cursor = cursor;
        last_ms = ms;
        return stalled;
    }

    // Moves decoded sound into the ring, ahead of the play cursor; silence
    // once the track has ended, so the looping ring does not repeat itself.
    // The sound of the time a stall took is dropped, so the sound keeps its
    // place behind the pictures; sound that comes late (the file carries it
    // behind the pictures) is played late.
    void feed_sound(uint32_t ms) {
        if (!ring) return;
        const uint32_t size = ring->size();
        const bool stalled = count_played(ms);
        if (written < played) {
            if (stalled) skip += played - written;
            written = played;
        }
        const uint64_t dropped = std::min<uint64_t>(skip, pcm.size());
        pcm.erase(pcm.begin(), pcm.begin() + static_cast<ptrdiff_t>(dropped));
        skip -= dropped;
        const uint64_t ahead = written - played;
        uint32_t room = ahead + 4 >= size ? 0 : static_cast<uint32_t>(size - ahead - 4);
        room -= room % 4;
        if (!track_over && input_done && pcm.empty()) {
            track_over = true;
            track_end = written;
        }
        if (track_over && played >= track_end) {
            ring->stop();
            return;
        }
        uint32_t n = track_over ? room : std::min<uint32_t>(room, static_cast<uint32_t>(pcm.size()));
        n -= n % 4;
        if (n > 0) {
            std::vector<uint8_t> block(n, 0);
            const uint32_t from_pcm = std::min<uint32_t>(n, static_cast<uint32_t>(pcm.size()));
            std::copy(pcm.begin(), pcm.begin() + from_pcm, block.begin());
            pcm.erase(pcm.begin(), pcm.begin() + from_pcm);
            if (ring->write(static_cast<uint32_t>(written % size), block.data(), n)) written += n;
        }
        if (!sound_started) sound_started = ring->play(true);
    }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& path, PixelFormat format, SoundDevice* sound,
                                                 OpenResult& result, std::string& why) {
    result = OpenResult::Unplayable;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result = OpenResult::CannotOpen;
        why = "the file cannot be opened";
        return nullptr;
    }
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<VideoDecoder> v(new VideoDecoder());
    Impl& m = *v->impl_;
    m.pixel_format = format;
    int r = avformat_open_input(&m.format, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        m.format = nullptr;
        why = "not a video file (" + av_error(r) + ")";
        return nullptr;
    }
    if ((r = avformat_find_stream_info(m.format, nullptr)) < 0) {
        why = "no streams found (" + av_error(r) + ")";
        return nullptr;
    }
    const AVCodec* vc = nullptr;
    m.video_index = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &vc, 0);
    if (m.video_index < 0 || !vc) {
        why = "no picture stream that can be decoded";
        return nullptr;
    }
    m.video = avcodec_alloc_context3(vc);
    if (!m.video || avcodec_parameters_to_context(m.video, m.format->streams[m.video_index]->codecpar) < 0) {
        why = "the picture decoder cannot be set up";
        return nullptr;
    }
    m.video->thread_count = 1;
    m.video->flags |= AV_CODEC_FLAG_BITEXACT;
    if ((r = avcodec_open2(m.video, vc, nullptr)) < 0) {
        why = "the picture decoder cannot be opened (" + av_error(r) + ")";
        return nullptr;
    }
    const AVRational rate = av_guess_frame_rate(m.format, m.format->streams[m.video_index], nullptr);
    if (rate.num > 0 && rate.den > 0) m.frame_step_ms = std::max<int64_t>(1, av_rescale(1000, rate.den, rate.num));
    m.width = m.video->width;
    m.height = m.video->height;
    if (m.width <= 0 || m.height <= 0 || m.width > kMaxSide || m.height > kMaxSide) {
        why = "picture size out of range";
        return nullptr;
    }

    // The sound track, when there is a device to hear it.
    if (sound) {
        const AVCodec* ac = nullptr;
        m.audio_index = av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, m.video_index, &ac, 0);
        if (m.audio_index >= 0 && ac) {
            m.audio = avcodec_alloc_context3(ac);
            if (m.audio && avcodec_parameters_to_context(m.audio, m.format->streams[m.audio_index]->codecpar) >= 0 &&
                avcodec_open2(m.audio, ac, nullptr) >= 0 && m.audio->sample_rate >= 8000 &&
                m.audio->sample_rate <= 96000) {
                AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                if (swr_alloc_set_opts2(&m.resampler, &stereo, AV_SAMPLE_FMT_S16, m.audio->sample_rate,
                                        &m.audio->ch_layout, m.audio->sample_fmt, m.audio->sample_rate, 0,
                                        nullptr) < 0 ||
                    swr_init(m.resampler) < 0)
                    swr_free(&m.resampler);
                m.rate = m.audio->sample_rate;
                PcmFormat pf;
                pf.channels = 2;
                pf.rate = m.rate;
                pf.bits = 16;
                const uint32_t bytes = static_cast<uint32_t>(m.rate) * 4 * kSoundBufferMs / 1000;
                if (m.resampler) m.ring = sound->create_buffer(pf, bytes - bytes % 4);
            }
            if (!m.ring) {
                log("video: the sound track cannot be played; the video runs silent");
                avcodec_free_context(&m.audio);
                swr_free(&m.resampler);
                m.audio_index = -1;
            }
        }
        m.device = sound;
    }

    m.packet = av_packet_alloc();
    m.frame = av_frame_alloc();
    m.next = av_frame_alloc();
    if (!m.packet || !m.frame || !m.next) {
        why = "out of memory";
        return nullptr;
    }
    // A file that gives no first picture is not played at all.
    // (a damaged first picture, patched up by the decoder, counts as none).
    if (!m.fill_next() || !m.have_next || m.next->decode_error_flags != 0 || (m.next->flags & AV_FRAME_FLAG_CORRUPT)) {
        why = "no picture could be decoded";
        return nullptr;
    }
    result = OpenResult::Ok;
    return v;
}

int VideoDecoder::width() const { return impl_->width; }
int VideoDecoder::height() const { return impl_->height; }
bool VideoDecoder::has_sound() const { return impl_->ring != nullptr; }

VideoDecoder::Step VideoDecoder::update(uint32_t ms, Surface& target) {
    Impl& m = *impl_;
    bool shown = false;
    // The newest picture whose time has come; the ones before it are skipped.
    while (m.have_next && m.next_ms <= static_cast<int64_t>(ms)) {
        m.have_next = false;
        AVFrame* due = av_frame_clone(m.next);
        av_frame_unref(m.next);
        m.fill_next();
        if (!m.have_next || m.next_ms > static_cast<int64_t>(ms)) {
            if (due) m.convert(due, target);
            shown = true;
        }
        av_frame_free(&due);
    }
    if (!m.sound_paused) m.feed_sound(ms);
    if (shown) return Step::Frame;
    return m.have_next ? Step::Wait : Step::End;
}

void VideoDecoder::pause_sound() {
    if (impl_->ring && !impl_->sound_paused) {
        impl_->ring->stop();
        impl_->sound_paused = true;
    }
}

void VideoDecoder::resume_sound() {
    if (impl_->ring && impl_->sound_paused) {
        impl_->sound_paused = false;
        // Not started yet: the next update starts it.
        if (impl_->sound_started) impl_->ring->play(true);
    }
}

}  // namespace plat
