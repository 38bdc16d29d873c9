// The music player, over the audio library's exported interface.
#include "engine/sound/music.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "audio/gaudio.h"
#include "engine/core/debug_log.h"
#include "platform/display.h"
#include "platform/files.h"

// Plays one looping MP3 through the audio library, on a sound device lent by the caller. The
// constructor brings up the library and then its stream, and sets enabled only when both are
// there; the other methods return at once while it is 0. play_file replaces the current file and
// starts the new one.
MyMP3* g_music = nullptr;

MyMP3::MyMP3(plat::SoundDevice* sound_device) {
    enabled = 0;
    std::snprintf(cd_root, sizeof cd_root, "C:\\");
    // The CD-ROM drive is the media folder, when there is one.
    std::error_code ec;
    const std::string& media = plat::directories().media;
    // The error_code overload makes a failed lookup return false instead of throwing out of the
    // constructor.
    if (!media.empty() && std::filesystem::is_directory(media, ec)) {
        std::snprintf(cd_root, sizeof cd_root, "%c:\\", plat::cdrom_drive_letter());
        debug_log(">>>>Unidad de CDROM %s", cd_root);
    }
    if (!sound_device) {
        debug_log("No se pudo inicar el sonido");
        return;
    }
    device = static_cast<GAUDIO1*>(GA_GetInterface(GA_ID_GAUDIO1));
    if (!device) {
        debug_log("ERROR: al abrir la librearia de audio");
        return;
    }
    device->DirectSound = sound_device;
    if (device->Init(GA_INIT_PRIMARY) != 1) {
        debug_log("ERROR: al iniciar la librearia de audio");
        return;
    }
    stream = static_cast<MP3STREAM1*>(device->GetStreamInterface(GA_ID_MP3STREAM1));
    if (!stream) {
        // Init has succeeded by now, and the destructor returns early while enabled is 0, so the
        // library must be shut down here.
        device->ShutDown();
        debug_log("Unable to obtain the requested MP3 Stream interface\n");
        return;
    }
    enabled = 1;
    volume = 100;
}

MyMP3::~MyMP3() {
    if (!enabled) return;
    debug_log("Destructor de MP3");
    stream->Pause();
    stream->Kill();
    device->ShutDown();
    stream = nullptr;
    enabled = 0;
}

int MyMP3::play_file(const char* file_name) {
    if (!enabled) return 0;
    pause();
    stream->Erase();
    stream->OutputMode = GA_OUTPUT_DSOUND;
    stream->SourceType = GA_SOURCE_FILE;
    stream->Flags = GA_FLAG_LOOP;
    // path is a member so that the pointer given to FileName outlives this call. The result is cut
    // to 127 characters; a null name leaves just the root.
    std::snprintf(path, sizeof path, "%s%s", cd_root, file_name ? file_name : "");
    stream->FileName = path;
    if (!stream->Initialize()) debug_log("MyMP3: Init Error");
    stream->SetPrimaryDSBuffer(GA_PRIMARY_44K16S);
    play();
    stream->SetVolume(static_cast<float>(volume) * 0.01f);
    return 1;
}

void MyMP3::play() {
    if (!enabled) return;
    if (!stream->Play()) debug_log("Can't start playing MyMP3 stream");
}

void MyMP3::pause() {
    if (!enabled) return;
    if (!stream->Pause()) debug_log("Can't stop playing MyMP3 stream");
}

void MyMP3::stop() {
    if (!enabled) return;
    pause();
    stream->Erase();
}

void MyMP3::set_volume(int v) {
    if (!enabled) return;
    // Out-of-range values are clamped: 150 becomes 100, passed on as 1.0.
    v = v < 0 ? 0 : (v > 100 ? 100 : v);
    stream->SetVolume(static_cast<float>(v) * 0.01f);
}
