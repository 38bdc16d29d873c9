#pragma once
// The music player: one MP3 file at a time, looping, read from the media
// folder that stands for the CD-ROM drive, through the audio library.
#include <cstdint>

class MyMP3 {
public:
    MyMP3();
    ~MyMP3();

    int play_file(const char* file_name);  // 0 when disabled, else 1
    void play();
    void pause();
    void stop();
    void set_volume(int volume);  // 0..100

    int32_t enabled = 0;
    int32_t volume = 100;
};

extern MyMP3* g_music;
