#pragma once
// The music player: one MP3 file at a time, looping, read from the media
// folder that stands for the CD-ROM drive, through the audio library.
#include <cstdint>

class GAUDIO1;
class MP3STREAM1;

namespace plat {
class SoundDevice;
}

class MyMP3 {
public:
    // The sound device lent by the sample player; null: the player stays off.
    explicit MyMP3(plat::SoundDevice* device = nullptr);
    ~MyMP3();
    MyMP3(const MyMP3&) = delete;
    MyMP3& operator=(const MyMP3&) = delete;

    int play_file(const char* file_name);  // 0 when disabled, else 1
    void play();
    void pause();
    void stop();
    void set_volume(int volume);  // 0..100

    int32_t enabled = 0;
    GAUDIO1* device = nullptr;
    MP3STREAM1* stream = nullptr;
    char cd_root[4] = "C:\\";
    char path[128] = {};
    int32_t volume = 100;
};

extern MyMP3* g_music;
