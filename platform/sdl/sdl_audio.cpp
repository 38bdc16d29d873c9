// The players' sound device: SDL audio pulls the mix, 16-bit stereo at
// 44,100 Hz, a buffer of sound_buffer_frames() frames at a time; the mixer's
// position notifications run on SDL's audio thread.
#include <SDL.h>

#include "platform/log.h"
#include "platform/sound_mixer.h"

namespace plat {
namespace {

class SdlSoundDevice final : public SoundDevice {
public:
    SdlSoundDevice() : core_(std::make_shared<MixerCore>(44100)) {}
    ~SdlSoundDevice() override {
        if (device_) SDL_CloseAudioDevice(device_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(int frames, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        started_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(frames);
        want.callback = &SdlSoundDevice::callback;
        want.userdata = this;
        // SDL converts when the hardware wants something else.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& f, uint32_t bytes) override {
        return core_->create_buffer(core_, f, bytes);
    }
    bool set_primary_format(const PcmFormat& f) override { return core_->set_primary_format(f); }
    PcmFormat primary_format() const override { return core_->primary_format(); }

private:
    static void SDLCALL callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlSoundDevice*>(user);
        self->core_->mix(reinterpret_cast<int16_t*>(stream), len / 4);
    }

    std::shared_ptr<MixerCore> core_;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<SoundDevice> open_sdl_sound_device(int frames, std::string& error) {
    auto dev = std::make_unique<SdlSoundDevice>();
    if (!dev->open(frames, error)) return nullptr;
    return dev;
}

}  // namespace plat
