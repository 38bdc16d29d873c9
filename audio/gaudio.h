// The audio streaming library's interface: the device GAUDIO1, the stream
// classes MP3STREAM1, WAVSTREAM1 and RAWSTREAM1, and the two free functions.
// The program exports them (visible symbols of the executable), so another
// program built with the same compiler can use the library through them.
//
// Operations return 1 on success and 0 on failure; the reason of the last
// failure is kept in the device (GetLastError). A stream object is a public
// block the caller reads and writes; State points to what only the library
// touches.
#pragma once
#include <cstdint>

#include "audio/ga_constants.h"

#define GA_EXPORT __attribute__((visibility("default")))

namespace plat {
class SoundDevice;
class SoundBuffer;
}  // namespace plat

struct st_GA_MP3STATE;
struct st_GA_PCMSTATE;
typedef st_GA_PCMSTATE st_GA_WAVSTATE;
typedef st_GA_PCMSTATE st_GA_RAWSTATE;

struct st_GA_ERRORFORMAT {
    GA_ERRORCODE ErrorCode;
    uint32_t SystemError;
};

// A PCM format as RIFF WAVE files store it ("fmt " chunk).
#pragma pack(push, 1)
struct GA_WAVEFORMAT {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(GA_WAVEFORMAT) == 18, "the stored format is 18 bytes");

class GA_EXPORT GAUDIO1 {
public:
    plat::SoundDevice* PrimaryBuffer;  // the device whose primary format streams set; null without GA_INIT_PRIMARY
    plat::SoundDevice* DirectSound;    // the sound device (Init opens it, or the caller stores it)
    GA_ERRORCODE LastError;
    uint32_t LastSystemError;

    long Init(unsigned long flags);
    void* GetStreamInterface(unsigned long id);
    long SetInternalPriority(int priority);
    void GetLastError(st_GA_ERRORFORMAT* record);
    void ShutDown();

    void SetError(GA_ERRORCODE code, uint32_t system_code);
};

class GA_EXPORT MP3STREAM1 {
public:
    st_GA_MP3STATE* State;
    int32_t OutputMode;
    int32_t SourceType;
    uint32_t MemorySize;
    const char* FileName;
    const void* MemoryData;
    void* PcmBuffer;
    int32_t Flags;
    int32_t IsPlaying;
    float Position;
    float Volume;
    int32_t Bitrate;  // bits per second of the frame last read
    plat::SoundBuffer* SoundBuffer;
    int32_t LengthMs;

    long Initialize();
    long Play();
    long Pause();
    long Kill();
    long Erase();
    long Seek(float position);
    long SetVolume(float volume);
    long SetPanning(float pan);
    long RefreshDynamicUserInfo(unsigned long ms);
    long SetPrimaryDSBuffer(unsigned long mode);

    void SetError(GA_ERRORCODE code, uint32_t system_code);
    void FreeState();
};

class GA_EXPORT RAWSTREAM1 {
public:
    st_GA_RAWSTATE* State;
    int32_t OutputMode;
    int32_t SourceType;
    uint32_t MemorySize;
    const char* FileName;
    const void* MemoryData;
    int32_t Flags;
    const GA_WAVEFORMAT* Format;
    int32_t IsPlaying;
    float Position;
    float Volume;
    int32_t LengthMs;

    long Initialize();
    long Play();
    long Pause();
    long Kill();
    long Erase();
    long Seek(float position);
    long SetVolume(float volume);
    long SetPanning(float pan);
    long SetFrequency(unsigned long hz);
    long RefreshDynamicUserInfo(unsigned long ms);
    long SetPrimaryDSBuffer(unsigned long mode);

    void SetError(GA_ERRORCODE code, uint32_t system_code);
    void FreeState();
    long StopAndRewind();
};

class GA_EXPORT WAVSTREAM1 {
public:
    st_GA_WAVSTATE* State;
    int32_t OutputMode;
    int32_t SourceType;
    uint32_t MemorySize;
    const char* FileName;
    const void* MemoryData;
    int32_t Flags;
    int32_t IsPlaying;
    float Position;
    float Volume;
    int32_t LengthMs;
    uint32_t DataSize;
    const GA_WAVEFORMAT* Format;

    long Initialize();
    long Play();
    long Pause();
    long Kill();
    long Erase();
    long Seek(float position);
    long SetVolume(float volume);
    long SetPanning(float pan);
    long RefreshDynamicUserInfo(unsigned long ms);
    long SetPrimaryDSBuffer(unsigned long mode);

    void SetError(GA_ERRORCODE code, uint32_t system_code);
    void FreeState();
    long StopAndRewind();
};

GA_EXPORT unsigned short GA_GetDLLVersion();
GA_EXPORT void* GA_GetInterface(unsigned long id);
