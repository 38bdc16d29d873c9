// Video files decoded through FFmpeg: the container demultiplexed (an MPEG
// program stream, or anything else FFmpeg reads), the pictures converted to
// the display's 16-bit format, the sound track played through a sound device
// (none: the video is silent). Playback time is given by the caller, so the
// pictures follow the game's clock, virtual or real.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace plat {

class SoundDevice;

class VideoDecoder {
public:
    enum class OpenResult { Ok, CannotOpen, Unplayable };
    enum class Step {
        Frame,  // a new picture is in the surface
        Wait,   // the next picture's time has not come
        End,    // no more pictures
    };

    // Opens a host file and decodes its first picture. Null with `why` set
    // (and `result` telling a missing file from an unplayable one) on failure.
    static std::unique_ptr<VideoDecoder> open(const std::string& host_path, PixelFormat format, SoundDevice* sound,
                                              OpenResult& result, std::string& why);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    bool has_sound() const;  // a sound track plays through the device

    // Brings the picture up to `ms` of playback time: converts the newest
    // picture whose time has come into `target` (of width() x height()).
    Step update(uint32_t ms, Surface& target);

    // The sound track stops and goes on with the pictures.
    void pause_sound();
    void resume_sound();

private:
    VideoDecoder();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
