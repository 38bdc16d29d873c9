// libFuzzer target: a WAV stream of the audio library over any bytes, from
// memory, static and streaming, played a little on a headless device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/gaudio.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static auto device = plat::make_headless_sound_device(44100);
    static GAUDIO1* ga = [] {
        auto* g = static_cast<GAUDIO1*>(GA_GetInterface(GA_ID_GAUDIO1));
        g->DirectSound = device.get();
        g->Init(GA_INIT_PRIMARY);
        return g;
    }();
    for (int flags : {0, GA_FLAG_STREAMING | GA_FLAG_LOOP}) {
        auto* s = static_cast<WAVSTREAM1*>(ga->GetStreamInterface(GA_ID_WAVSTREAM1));
        s->OutputMode = GA_OUTPUT_DSOUND;
        s->SourceType = GA_SOURCE_MEMORY;
        s->MemoryData = data;
        s->MemorySize = static_cast<uint32_t>(size);
        s->Flags = flags;
        if (!s->Initialize()) {
            s->Erase();
            continue;
        }
        s->Play();
        std::vector<int16_t> out(2 * 4096);
        device->render(4096, out.data());
        s->Seek(0.5f);
        s->RefreshDynamicUserInfo(0);
        s->Kill();
    }
    return 0;
}
