// The disc's intro and the launcher's title picture, both drawn by the
// engine itself: the stadium at dusk, seen from a camera that sweeps down
// the home straight to the finish line, with the game's title.
//
//   media\video\intro.mpeg  10 s, 320 x 240, 25 pictures a second, MPEG-1
//                           video and MPEG-1 Layer II sound (44.1 kHz
//                           stereo) in an MPEG program stream
//   media\launcher.bmp      300 x 225, 256 colours
//
// The engine renders headless on its software device; FFmpeg's encoders
// and muxer run in their bit-exact modes on one thread, so the bytes are
// the same on every run.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/map2d.h"
#include "engine/scene/pipeline.h"
#include "engine/core/object3d.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/font_writer.h"
#include "tools/kit/map_writer.h"
#include "tools/kit/o3d_writer.h"
#include "tools/kit/pack_writer.h"
#include "tools/kit/registry.h"
#include "tools/kit/stadium.h"

namespace fs = std::filesystem;

namespace {

constexpr int kVideoWidth = 320, kVideoHeight = 240, kFps = 25, kSeconds = 10;
// 25 pictures a second for 10 s make 250. The sound rate divides evenly too: 44100 / 25 is 1764
// samples for each picture, so both tracks end together.
constexpr int kFrames = kFps * kSeconds;
constexpr int kAudioRate = 44100;
constexpr int kPictureWidth = 300, kPictureHeight = 225;

// ---- the stadium at dusk ------------------------------------------------------

struct view {
    float x, y, z;     // camera
    float tx, ty, tz;  // target
    float title;       // 0..1: how much of the title shows
};

// Smoothstep for t in 0..1: it starts and ends with no speed, so the camera neither jerks off nor
// stops dead. ease(0.5) is 0.5 and ease(0.85) is about 0.94.
float ease(float t) { return t * t * (3.0f - 2.0f * t); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The sweep: from high over the west end, looking down the stadium, to the
// apron by the finish line, looking back down the home straight.
view sweep(float t) {
    // t runs from 0 to 1 over the whole flight. Camera and target share one eased value, so they
    // set off and arrive together.
    const float e = ease(t);
    view v;
    v.x = lerp(-9800.0f, 2900.0f, e);
    v.y = lerp(2400.0f, 240.0f, e);
    v.z = lerp(-600.0f, -5450.0f, e);
    v.tx = lerp(1500.0f, 600.0f, e);
    v.ty = lerp(300.0f, 330.0f, e);
    v.tz = lerp(-1800.0f, -4200.0f, e);
    // The title follows the plain t, not the eased one: it starts at 0.55 and is full at 0.80,
    // about 5.5 s and 8 s into the film. The chord in intro_sound starts at 5.5 s, so a change to
    // one needs a change to the other.
    v.title = std::clamp((t - 0.55f) / 0.25f, 0.0f, 1.0f);
    return v;
}

// Dusk: warm and dim, a glow towards the top of the picture and dark below.
uint32_t dusk(uint32_t rgb, int y, int height) {
    const float r = static_cast<float>(rgb >> 16 & 0xFF), g = static_cast<float>(rgb >> 8 & 0xFF),
                b = static_cast<float>(rgb & 0xFF);
    // 1 at the top row and nearly 0 at the bottom one. The glow thus peaks at 0.30 on top and the
    // shade comes close to 0.25 at the bottom, with squared falloff for the glow only.
    const float up = 1.0f - static_cast<float>(y) / static_cast<float>(height);
    const float glow = 0.30f * up * up, shade = 0.25f * (1.0f - up);
    // Tints one channel, then pulls it towards the glow colour and the shade colour. White on the
    // top row goes to 241, 163, 145. The clamp keeps a channel from spilling into its neighbour
    // when the three are packed.
    auto ch = [&](float c, float tint, float glow_c, float shade_c) {
        float v = c * tint;
        v = v + (glow_c - v) * glow;
        v = v + (shade_c - v) * shade;
        return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
    };
    return ch(r, 0.92f, 255.0f, 40.0f) << 16 | ch(g, 0.68f, 140.0f, 24.0f) << 8 | ch(b, 0.66f, 90.0f, 56.0f);
}

// Runs the engine headless on a scratch copy of the venue and draws one
// picture per view into 24-bit images.
class stadium_camera {
public:
    // The steps depend on each other: the venue has to be on disc before the platform starts on
    // that folder, and the display has to exist before the scene objects load. The engine's state
    // is global, so keep one camera alive at a time.
    stadium_camera(int width, int height) : width_(width), height_(height) {
        root_ = plat::make_temp_dir("intro");
        if (root_.empty()) throw std::runtime_error("intro: no scratch folder");
        fs::create_directories(root_ + "/game");
        fs::create_directories(root_ + "/user");
        std::vector<kit::PackMember> members = {
            {"CUPULA.O3D", kit::write_o3d(stadium::dome())},
            {"INTERIOR.MAP", kit::write_map_from_scene(stadium::interior(), 100)},
            {"SOMBRAS.MAP", kit::write_map_from_scene(stadium::shadows(), 100)},
        };
        for (const stadium::texture& t : stadium::textures()) {
            std::string name = t.name;
            // Texture names go in upper case like the three members above. The cast to unsigned
            // char matters because toupper is undefined for negative values.
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            members.push_back({name, kit::write_bmp(t.make())});
        }
        const kit::Bytes image = kit::write_pack(members);
        {
            std::FILE* f = std::fopen((root_ + "/game/estadio.dat").c_str(), "wb");
            // A failed open skips the write, and a short write closes the file before the throw.
            if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size()) {
                if (f) std::fclose(f);
                throw std::runtime_error("intro: cannot write the scratch venue");
            }
            // Closing flushes the archive to disc before the engine opens it below.
            std::fclose(f);
        }
        plat::Options o;
        o.headless = true;
        o.data_dir = root_ + "/game";
        o.user_dir = root_ + "/user";
        std::string error;
        if (!plat::start(o, error)) throw std::runtime_error("intro: " + error);
        if (!plat::open_window("intro", width, height)) throw std::runtime_error("intro: no display");
        g_force_rgb = 1;  // the software device: the same pixels everywhere
        // The variable sys hides the class of the same name, so the word class is needed here to
        // name the type.
        sys = new class sys(width, height);
        if (!sys->ok()) throw std::runtime_error("intro: the display cannot be made");
        sys->set_ambient(0.42f, 0.36f, 0.40f, 1.0f);
        sys->set_light(-0.8f, 0.45f, 0.25f, 1.0f, 0.66f, 0.42f);
        sys->set_fog(7000.0f, 65000.0f, 0x7A4E4A);

        // The archive is open only until the constructor returns, while the dome and the two maps
        // loaded from it live as long as the camera.
        auto venue = std::make_unique<pack>("estadio.dat");
        dome_ = std::make_unique<complex2>("cupula.o3d", venue.get(), 9);
        dome_->set_flag(MESH_NO_ZBUFFER);
        scenery_ = std::make_unique<map2d>("interior.map", venue.get(), 100);
        shadows_ = std::make_unique<map2d>("sombras.map", venue.get(), 100);
        shadows_->set_flag(MESH_NO_ZBUFFER);
    }
    // Takes things down in the reverse of their making. The scene objects are reset by hand
    // because members are otherwise destroyed after this body, when sys and the platform would
    // already be gone.
    ~stadium_camera() {
        dome_.reset();
        scenery_.reset();
        shadows_.reset();
        delete sys;
        sys = nullptr;
        g_force_rgb = 0;
        plat::stop();
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Draws one view and returns it with the dusk colours. Nothing carries over from the picture
    // before: the camera is set, and the colour and depth buffers are cleared, on each call.
    kit::Image24 shoot(const view& v) {
        g_camera1->set_pos(v.x, v.y, v.z);
        g_camera1->look_at(v.tx, v.ty, v.tz, 1.0f);
        g_camera1->update();
        // The dome moves with the camera, so it never comes nearer during the sweep and looks
        // endlessly far away.
        dome_->set_position(g_camera1->x, g_camera1->y, g_camera1->z);
        renderer* rend = sys->get_renderer();
        plat::Surface* target = rend->back_buffer();
        target->fill(plat::rgb_to_pixel(0x3A2436, target->format()));
        rend->clear_zbuffer();
        if (!rend->begin_scene()) throw std::runtime_error("intro: the scene cannot begin");
        for (object3d* o = sys->head; o; o = o->next) o->draw();
        // The flush comes before the scene ends, so that anything the draw calls queued still
        // lands in this picture.
        g_pipeline1->flush();
        rend->end_scene();
        kit::Image24 img(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const uint16_t p = target->row(y)[x];
                // Widens a 5-6-5 pixel to 8 bits a channel by scaling, not shifting, so full red,
                // 31, becomes 255 and not 248. The surface must be 16-bit 5-6-5 for this to hold.
                const uint32_t r = (p >> 11) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
                // Dusk is applied here, before draw_title runs, so the title keeps its own
                // colours.
                img.set(x, y, dusk(r << 16 | g << 8 | b, y, height_));
            }
        return img;
    }

private:
    int width_, height_;
    std::string root_;
    std::unique_ptr<complex2> dome_;
    std::unique_ptr<map2d> scenery_, shadows_;
};

// The title over a picture, faded in by `amount` (0..1).
void draw_title(kit::Image24& img, float amount, int big, int small) {
    if (amount <= 0.0f) return;
    // The title is drawn at full strength on a copy and the copy is then blended in, so shadow and
    // letters fade as one.
    kit::Image24 lit = img;
    kit::TrueType head("DejaVuSans-Bold.ttf", big), sub("DejaVuSans-Bold.ttf", small);
    const int h = head.line_height() + sub.line_height();
    // Centres the two lines as a block, then lifts them by a sixth of the height. With 240 rows
    // and a block 60 high, top is 120 - 30 - 40 = 50.
    const int top = img.height / 2 - h / 2 - img.height / 6;
    // a shadow, then the letters
    head.draw_centred(lit, 2, top + 2, img.width, head.line_height(), "VELMORA 2000", 0x201018);
    head.draw_centred(lit, 0, top, img.width, head.line_height(), "VELMORA 2000", 0xFFD890);
    sub.draw_centred(lit, 1, top + head.line_height() + 1, img.width, sub.line_height(), "OSTREVO", 0x201018);
    sub.draw_centred(lit, 0, top + head.line_height(), img.width, sub.line_height(), "OSTREVO", 0xFFFFFF);
    // The blend weight is 0 to 255, rounded: an amount of 0.5 gives 128. Away from the letters
    // both pictures hold the same colour, so only the title changes.
    const int t = static_cast<int>(amount * 255.0f + 0.5f);
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = kit::mix(img.px[i], lit.px[i], t);
}

// ---- the sound track ----------------------------------------------------------

// A stadium's murmur that swells, and a brass-like chord with the title.
std::vector<int16_t> intro_sound() {
    const int n = kAudioRate * kSeconds;
    // Left and right samples alternate, so 441000 moments take 882000 values.
    std::vector<int16_t> out(static_cast<size_t>(n) * 2);
    // A fixed seed gives the same noise, and so the same file, on every run.
    uint32_t seed = 0x5EEDu;
    double low_l = 0, low_r = 0, band_l = 0, band_r = 0;
    const double chord[4] = {261.63, 329.63, 392.0, 523.25};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kAudioRate;
        auto noise = [&seed] {
            // The unsigned product wraps at 32 bits by design; read as signed and divided by 2^31
            // it gives a value from -1 up to just below 1.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(static_cast<int32_t>(seed)) / 2147483648.0;
        };
        // Two smoothing steps in a row leave only the low rumble of the noise. Each side draws its
        // own noise value, which makes the murmur sound wide; the order of these calls is part of
        // the fixed result.
        low_l += (noise() - low_l) * 0.05;
        low_r += (noise() - low_r) * 0.05;
        band_l += (low_l - band_l) * 0.3;
        band_r += (low_r - band_r) * 0.3;
        // The murmur's loudness: a slow wave on a level that climbs for the first 6 s. At 0 s it
        // is 0.25, at 2 s about 0.53.
        const double swell = 0.25 + 0.2 * std::sin(t * 0.9) + 0.25 * std::min(1.0, t / 6.0);
        double l = band_l * swell * 2.2, r = band_r * swell * 2.2;
        if (t >= 5.5) {
            // Counting from the chord's own start lets every sine begin at zero, so it comes in
            // without a click.
            const double u = t - 5.5;
            // Rises to nearly full in 0.08 s, then dies away slowly: about 0.96 after the rise and
            // 0.13 at the end of the film.
            const double env = std::min(1.0, u / 0.08) * std::exp(-u * 0.45);
            double c = 0;
            for (int k = 0; k < 4; ++k) {
                const double f = chord[k];
                // Each note is a tone with its second and third harmonics. Dividing by the four
                // notes keeps the sum within 1.5, so the chord adds at most 0.675 to a channel.
                c += (std::sin(2 * M_PI * f * u) + 0.35 * std::sin(4 * M_PI * f * u) + 0.15 * std::sin(6 * M_PI * f * u)) /
                     4.0;
            }
            l += c * env * 0.45;
            r += c * env * 0.45;
        }
        // 1 until the last half second, then straight down: at 9.75 s it is 0.5.
        const double fade = std::min(1.0, (kSeconds - t) / 0.5);
        // The clamp comes before the conversion, since a value beyond 16 bits would not convert
        // properly. The peak of 30000 leaves a little headroom.
        out[static_cast<size_t>(i) * 2] = static_cast<int16_t>(std::clamp(l * fade, -1.0, 1.0) * 30000.0);
        out[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(std::clamp(r * fade, -1.0, 1.0) * 30000.0);
    }
    return out;
}

// ---- the encoder ----------------------------------------------------------------

void check(int rc, const char* what) {
    // FFmpeg reports errors as negative codes. Zero and positive codes pass, as some calls return
    // positive values on success.
    if (rc < 0) {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, buf, sizeof buf);
        throw std::runtime_error(std::string("intro: ") + what + ": " + buf);
    }
}

// One track's encoder. It owns the codec context, but the stream belongs to the muxer's context.
// next_pts counts in the codec's time base: pictures for video, samples for sound.
struct encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    int64_t next_pts = 0;
    ~encoder() { avcodec_free_context(&codec); }
};

// Encodes and muxes into memory. The constructor writes the header, add_sound and add_picture then
// take turns, and finish is called once at the end. Both tracks share one frame and one packet, so
// each must be handed on before the next is filled.
class program_stream {
public:
    program_stream() {
        check(avformat_alloc_output_context2(&out_, nullptr, "mpeg", nullptr), "no MPEG muxer");
        out_->flags |= AVFMT_FLAG_BITEXACT;
        check(avio_open_dyn_buf(&out_->pb), "no output buffer");
        // Both streams have to exist before the header is written, because the header describes
        // them.
        open_video();
        open_audio();
        // A mux rate with room above the pictures' peaks keeps both buffers fed.
        AVDictionary* options = nullptr;
        // In bits a second. The video peak of 900000 and the sound's 128000 make 1028000, about
        // half of this.
        av_dict_set(&options, "muxrate", "2000000", 0);
        // The result is kept and checked only after the options are freed, so a throw does not
        // leak them.
        const int header = avformat_write_header(out_, &options);
        av_dict_free(&options);
        check(header, "header");
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) throw std::runtime_error("intro: out of memory");
    }
    ~program_stream() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        // Runs only when finish was not reached, for example after an exception: finish sets pb to
        // null once it has taken the buffer.
        if (out_ && out_->pb) {
            uint8_t* buf = nullptr;
            avio_close_dyn_buf(out_->pb, &buf);
            av_free(buf);
            out_->pb = nullptr;
        }
        avformat_free_context(out_);
    }

    // One picture (RGB), converted to 4:2:0 with the BT.601 studio range.
    void add_picture(const kit::Image24& img) {
        AVCodecContext* c = video_.codec;
        // Drops the last buffer and gets a new one each time, because the encoder may still hold
        // earlier pictures for its B-frames. The unref also clears the fields, so format and size
        // must be set again before the buffer is asked for.
        av_frame_unref(frame_);
        frame_->format = c->pix_fmt;
        frame_->width = c->width;
        frame_->height = c->height;
        check(av_frame_get_buffer(frame_, 0), "picture buffer");
        auto rgb = [&](int x, int y, int sh) { return static_cast<int>((img.get(x, y) >> sh) & 0xFF); };
        for (int y = 0; y < c->height; ++y)
            for (int x = 0; x < c->width; ++x) {
                const int r = rgb(x, y, 16), g = rgb(x, y, 8), b = rgb(x, y, 0);
                // Black gives 16 and white 235. Rows are stepped by linesize, which may be wider
                // than the picture.
                frame_->data[0][y * frame_->linesize[0] + x] = static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            }
        for (int y = 0; y < c->height / 2; ++y)
            for (int x = 0; x < c->width / 2; ++x) {
                int r = 0, g = 0, b = 0;
                // k walks the 2 x 2 block that shares one colour sample: its low bit picks the
                // column, k / 2 the row.
                for (int k = 0; k < 4; ++k) {
                    r += rgb(2 * x + (k & 1), 2 * y + k / 2, 16);
                    g += rgb(2 * x + (k & 1), 2 * y + k / 2, 8);
                    b += rgb(2 * x + (k & 1), 2 * y + k / 2, 0);
                }
                r = (r + 2) / 4, g = (g + 2) / 4, b = (b + 2) / 4;
                // The three weights add up to 0 in both colour planes, so any grey gives exactly
                // 128. Pure blue gives 240 here.
                frame_->data[1][y * frame_->linesize[1] + x] = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                frame_->data[2][y * frame_->linesize[2] + x] = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        frame_->pts = video_.next_pts++;
        send(video_, frame_);
    }

    // Sound, 16-bit stereo, in the encoder's frames up to sample `until`.
    void add_sound(const std::vector<int16_t>& pcm, int64_t until) {
        AVCodecContext* c = audio_.codec;
        const int64_t per = c->frame_size;
        const int64_t total = static_cast<int64_t>(pcm.size() / 2);
        // Only whole encoder frames are sent, so the sound runs ahead of `until` by less than one
        // frame. With 1152 samples a frame, the first call, up to 1764, sends two and stops at
        // 2304; the next call goes on from there.
        while (audio_.next_pts < until && audio_.next_pts < total) {
            av_frame_unref(frame_);
            frame_->format = c->sample_fmt;
            frame_->sample_rate = c->sample_rate;
            check(av_channel_layout_copy(&frame_->ch_layout, &c->ch_layout), "channel layout");
            frame_->nb_samples = static_cast<int>(per);
            check(av_frame_get_buffer(frame_, 0), "sound buffer");
            int16_t* d = reinterpret_cast<int16_t*>(frame_->data[0]);
            for (int64_t i = 0; i < per * 2; ++i) {
                const int64_t at = audio_.next_pts * 2 + i;
                // Fills the last frame with silence. 441000 samples need 383 frames of 1152, and
                // the last has 936 real samples and 216 of zero.
                d[i] = at < total * 2 ? pcm[static_cast<size_t>(at)] : 0;
            }
            frame_->pts = audio_.next_pts;
            audio_.next_pts += per;
            send(audio_, frame_);
        }
    }

    kit::Bytes finish() {
        // A null frame tells an encoder that no more is coming, so it lets go of the pictures it
        // held back. Both must be drained before the trailer, after which no packet can be
        // written.
        send(video_, nullptr);
        send(audio_, nullptr);
        check(av_write_trailer(out_), "trailer");
        uint8_t* buf = nullptr;
        // Closing the memory stream hands its buffer to the caller, who must free it once the
        // bytes are copied.
        const int size = avio_close_dyn_buf(out_->pb, &buf);
        out_->pb = nullptr;
        kit::Bytes bytes(buf, buf + std::max(0, size));
        av_free(buf);
        return bytes;
    }

private:
    void open_video() {
        const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
        if (!vc) throw std::runtime_error("intro: no MPEG-1 video encoder");
        video_.stream = avformat_new_stream(out_, nullptr);
        video_.codec = avcodec_alloc_context3(vc);
        AVCodecContext* c = video_.codec;
        c->width = kVideoWidth;
        c->height = kVideoHeight;
        // One tick is one picture, which is why add_picture can simply count up.
        c->time_base = AVRational{1, kFps};
        c->framerate = AVRational{kFps, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // a constant-quality budget the muxer's buffer model can carry
        c->bit_rate = 600000;
        // The bit rate may peak at 900000, within a buffer of 327680 bits, which is 40960 bytes.
        c->rc_max_rate = 900000;
        c->rc_buffer_size = 327680;
        c->gop_size = 12;
        // B-frames need a later picture first, so packets come out late and in another order than
        // the pictures went in.
        c->max_b_frames = 2;
        c->thread_count = 1;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
        check(avcodec_open2(c, vc, nullptr), "video encoder");
        check(avcodec_parameters_from_context(video_.stream->codecpar, c), "video parameters");
        // This is a request only: the muxer may choose its own time base when the header is
        // written, and send converts to whatever it chose.
        video_.stream->time_base = c->time_base;
    }
    void open_audio() {
        // The fixed-point encoder is preferred, as integer arithmetic does not depend on how a
        // machine rounds floats; the general one is the fallback.
        const AVCodec* ac = avcodec_find_encoder_by_name("mp2fixed");
        if (!ac) ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!ac) throw std::runtime_error("intro: no MPEG audio encoder");
        audio_.stream = avformat_new_stream(out_, nullptr);
        audio_.codec = avcodec_alloc_context3(ac);
        AVCodecContext* c = audio_.codec;
        // Interleaved 16-bit samples, the layout add_sound writes into the frame's first plane.
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = kAudioRate;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        check(av_channel_layout_copy(&c->ch_layout, &stereo), "channel layout");
        c->bit_rate = 128000;
        c->time_base = AVRational{1, kAudioRate};
        c->thread_count = 1;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
        check(avcodec_open2(c, ac, nullptr), "audio encoder");
        check(avcodec_parameters_from_context(audio_.stream->codecpar, c), "audio parameters");
        audio_.stream->time_base = c->time_base;
    }
    // Gives the encoder one frame, or null to end, and muxes every packet that is ready. Emptying
    // it each time means the next frame is not refused for want of room.
    void send(encoder& e, AVFrame* f) {
        check(avcodec_send_frame(e.codec, f), "encoding");
        for (;;) {
            const int r = avcodec_receive_packet(e.codec, packet_);
            // Both codes are negative but normal: the encoder wants more input, or it has been
            // drained. They must be caught before check, which would throw on them.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
            check(r, "encoded packet");
            av_packet_rescale_ts(packet_, e.codec->time_base, e.stream->time_base);
            packet_->stream_index = e.stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so it can be
            // used again in the next round.
            check(av_interleaved_write_frame(out_, packet_), "muxing");
        }
    }

    AVFormatContext* out_ = nullptr;
    encoder video_, audio_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
};

kit::Bytes make_intro() {
    av_log_set_level(AV_LOG_ERROR);
    std::vector<kit::Image24> pictures;
    {
        // The inner block ends the camera, and with it the engine, before encoding starts. The
        // finished pictures wait in memory.
        stadium_camera cam(kVideoWidth, kVideoHeight);
        for (int i = 0; i < kFrames; ++i) {
            // Dividing by 249 and not 250 puts the last picture exactly at t = 1, the end of the
            // sweep.
            const view v = sweep(static_cast<float>(i) / (kFrames - 1));
            kit::Image24 img = cam.shoot(v);
            draw_title(img, v.title, 34, 20);
            pictures.push_back(std::move(img));
        }
    }
    program_stream ps;
    // Sound and pictures alternate by time, so the muxer interleaves them closely.
    const std::vector<int16_t> pcm = intro_sound();
    for (int i = 0; i < kFrames; ++i) {
        // The sound goes first, up to the end of the picture that follows: 1764 samples for
        // picture 0, 3528 for picture 1. Multiplying before dividing keeps the count exact.
        ps.add_sound(pcm, static_cast<int64_t>(i + 1) * kAudioRate / kFps);
        ps.add_picture(pictures[static_cast<size_t>(i)]);
    }
    ps.add_sound(pcm, static_cast<int64_t>(pcm.size() / 2));
    return ps.finish();
}

// ---- the launcher's picture -----------------------------------------------------

// 8-bit BMP with a palette of a 6 x 7 x 6 colour cube and four greys,
// ordered-dithered.
kit::Bytes write_bmp8(const kit::Image24& img) {
    // The cube takes 6 * 7 * 6 = 252 entries and the greys the last four. The nesting of the loops
    // fixes the index formula used for the pixels below, so they must change together.
    std::vector<uint32_t> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(static_cast<uint32_t>(r * 51) << 16 | static_cast<uint32_t>(g * 255 / 6) << 8 |
                                  static_cast<uint32_t>(b * 51));
    for (int k = 1; k <= 4; ++k) palette.push_back(0x010101u * static_cast<uint32_t>(k * 51 - 25));
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // BMP rows are padded to a multiple of 4 bytes: 300 stays 300, 301 would become 304.
    const int row = (img.width + 3) & ~3;
    kit::Bytes out;
    // The pixels start after the file header, the info header and 256 palette entries of 4 bytes:
    // byte 1078.
    const uint32_t data_at = 14 + 40 + 256 * 4;
    out.push_back('B');
    out.push_back('M');
    kit::put32(out, data_at + static_cast<uint32_t>(row * img.height));
    kit::put32(out, 0);
    kit::put32(out, data_at);
    kit::put32(out, 40);
    kit::put32(out, static_cast<uint32_t>(img.width));
    kit::put32(out, static_cast<uint32_t>(img.height));
    kit::put16(out, 1);
    kit::put16(out, 8);
    kit::put32(out, 0);
    kit::put32(out, static_cast<uint32_t>(row * img.height));
    kit::put32(out, 2835);
    kit::put32(out, 2835);
    kit::put32(out, 256);
    kit::put32(out, 0);
    for (uint32_t c : palette) kit::put32(out, c & 0xFFFFFF);
    // A positive height in the header means the rows are stored from the bottom up.
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const uint32_t p = img.get(x, y);
            const int d = bayer[y & 3][x & 3];
            auto level = [d](int v, int steps) {
                // The threshold adds less than one level before the division rounds down, so 0
                // stays 0 and 255 stays at the top level. With 6 steps, 128 lies at 2.5:
                // thresholds 0 to 7 give 2 and 8 to 15 give 3, half of the cells each.
                const int scaled = v * (steps - 1) * 16 + d * 255;
                return std::min(steps - 1, scaled / (255 * 16));
            };
            const int r = level(static_cast<int>(p >> 16 & 0xFF), 6), g = level(static_cast<int>(p >> 8 & 0xFF), 7),
                      b = level(static_cast<int>(p & 0xFF), 6);
            // The same order as the palette loops: red outermost, then green, then blue. The
            // highest index is 5 * 42 + 6 * 6 + 5 = 251, the last colour of the cube.
            out.push_back(static_cast<uint8_t>((r * 7 + g) * 6 + b));
        }
        for (int x = img.width; x < row; ++x) out.push_back(0);
    }
    return out;
}

kit::Bytes make_launcher_picture() {
    stadium_camera cam(kPictureWidth, kPictureHeight);
    // A still from late in the flight, about 94 % of the way along the path, with the title drawn
    // at full strength.
    view v = sweep(0.85f);
    kit::Image24 img = cam.shoot(v);
    draw_title(img, 1.0f, 30, 20);
    return write_bmp8(img);
}

// Only names the two functions, so no engine or encoder starts until one of the files is asked
// for.
const kit::Table intro_table({
    {"", "media\\video\\intro.mpeg", make_intro},
    {"", "media\\launcher.bmp", make_launcher_picture},
});

}  // namespace
