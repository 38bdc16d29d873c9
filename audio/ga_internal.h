// Inside the audio library: the stream registry, the mixer thread's wake-up,
// the shared volume and pan conversions, and source file helpers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/gaudio.h"

namespace plat {
class AutoResetEvent;
}

// System codes of the error pair.
constexpr uint32_t GA_SYSERR_DEVICE = 0x80004005u;  // the sound device refused
constexpr uint32_t GA_SYSERR_TIMEOUT = 0x102u;      // a lock wait timed out
constexpr uint32_t GA_LOCK_WAIT_MS = 10000;

constexpr int GA_STREAM_SLOTS = 256;
struct st_GA_STREAMSLOT {
    void* stream;
    unsigned long type;
};

// 1 when stored; 0 when the table is full, closed or its lock timed out.
int GA_RegisterStream(void* stream, unsigned long type);
int GA_UnregisterStream(void* stream);
// Takes and releases the registry lock (tear-down of WAV and RAW streams).
bool GA_LockStreamTable(uint32_t ms);
void GA_UnlockStreamTable();
// Whether `stream` is in the registry as `type` (registry lock held).
bool GA_StreamRegistered(void* stream, unsigned long type);
// Wakes the mixer thread (a stream's notification fired).
void GA_WakeMixer();
// Passes over the registry the mixer thread has finished (tests wait on it).
uint64_t GA_MixerPasses();

long GA_FileSize(std::FILE* file);
// A game file name ("musica\\menus.mp3", "D:\\...") resolved through the
// platform's files, or the name itself as a host path.
std::string GA_ResolvePath(const char* name);

// The conversions every stream class shares.
int GA_VolumeToDb(float v);                // hundredths of a dB, -10000..0
bool GA_PanToDb(float p, int* hundredths);  // exactly 0 is the centre (0)
float GA_DbToVolume(int hundredths);        // 0..1
int GA_RoundToInt(float f);                 // nearest, ties to even

// Serviced by the mixer thread (pcm_streams.cpp): a WAV or RAW stream.
void GA_ServicePcmStream(void* stream, unsigned long type);
// Every device and stream object made stays listed until it is killed.
void GA_TrackObject(void* object);
void GA_ForgetObject(void* object);
// Factories of the stream kinds (their own source files).
void* GA_NewMp3Stream(GAUDIO1* device);
void* GA_NewRawStream(GAUDIO1* device);
void* GA_NewWavStream(GAUDIO1* device);
