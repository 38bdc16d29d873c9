/*
 * Plays one video at a time, with decoder, picture surface, clock marks and flags kept together in
 * g_video. mm_Open drops the previous video and starts the new one through mm_Play; the caller
 * then keeps calling mm_Update, which turns the game clock into a playback time and lets the
 * decoder fill the surface. mm_Stop and mm_Play move the clock marks and switch the sound, so
 * playback resumes where it stood.
 */
#include "engine/video/video.h"

#include <memory>
#include <string>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/video_decoder.h"

int32_t g_media_from_cd = 1;

namespace {

struct video_state {
    int32_t open = 0;
    std::unique_ptr<plat::VideoDecoder> decoder;
    std::unique_ptr<plat::Surface> surface;
    int32_t running = 0;
    uint32_t started_at = 0;  // game time of playback time 0
    uint32_t stopped_at = 0;  // playback time when stopped
    int32_t ended = 0;
};
video_state g_video;

}  // namespace

void mm_Close() { g_video = video_state{}; }

int32_t mm_Open(const char* file, class sys* display, plat::Surface** surface) {
    mm_Close();
    if (surface) *surface = nullptr;
    debug_log("mm_Open INIT");
    std::string path = file ? file : "";
    if (g_media_from_cd) path = std::string(1, plat::cdrom_drive_letter()) + ":\\" + path;
    debug_log("VIDEO>>>>>>> %s", path.c_str());

    // Decoder and surface must share one pixel format; without a display object the platform's own
    // format is taken for both.
    const plat::PixelFormat format = display ? display->pixel_format() : plat::display_format();
    plat::VideoDecoder::OpenResult result;
    std::string why;
    auto decoder = plat::VideoDecoder::open(plat::resolve_read(path), format, plat::sound_device(), result, why);
    if (!decoder) {
        debug_log("Error 4: %s: %s", path.c_str(), why.c_str());
        return result == plat::VideoDecoder::OpenResult::CannotOpen ? MM_NOT_OPEN : MM_E_UNSUPPORTED;
    }
    g_video.decoder = std::move(decoder);
    g_video.surface =
        std::make_unique<plat::Surface>(g_video.decoder->width(), g_video.decoder->height(), format);
    g_video.open = 1;
    if (surface) *surface = g_video.surface.get();
    g_video.stopped_at = 0;
    mm_Play();
    return MM_OK;
}

int32_t mm_Play() {
    if (!g_video.open) return MM_NOT_OPEN;
    if (!g_video.running) {
        // Moving the start back by the playback time already reached hides the pause: stopped at
        // 3000 and resumed at clock 10000, started_at becomes 7000 and the next update asks for
        // 3000 again.
        g_video.started_at = plat::get_time_ms() - g_video.stopped_at;
        g_video.running = 1;
        g_video.decoder->resume_sound();
    }
    return MM_OK;
}

int32_t mm_Stop() {
    if (!g_video.open) return MM_NOT_OPEN;
    if (g_video.running) {
        g_video.stopped_at = plat::get_time_ms() - g_video.started_at;
        g_video.running = 0;
        g_video.decoder->pause_sound();
    }
    return MM_OK;
}

int32_t mm_Update() {
    if (!g_video.open) return MM_NOT_OPEN;
    if (!g_video.running) return MM_E_NOTRUNNING;
    if (g_video.ended) return MM_S_ENDOFSTREAM;
    const uint32_t t = plat::get_time_ms() - g_video.started_at;
    switch (g_video.decoder->update(t, *g_video.surface)) {
    case plat::VideoDecoder::Step::Frame:
        return MM_OK;
    case plat::VideoDecoder::Step::Wait:
        return MM_S_PENDING;
    case plat::VideoDecoder::Step::End:
        break;
    }
    // Remembered, so later updates report the end without asking the decoder again until the state
    // is replaced.
    g_video.ended = 1;
    return MM_S_ENDOFSTREAM;
}
