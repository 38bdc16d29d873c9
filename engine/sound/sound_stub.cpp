// A silent sample and music player until the sound device is in: every call
// is ignored, as when no sound device could be opened.
#include "engine/sound/music.h"
#include "engine/sound/sound.h"

sound* g_sound = nullptr;
MyMP3* g_music = nullptr;

sound::sound() { g_music = new MyMP3(); }
sound::~sound() {
    delete g_music;
    g_music = nullptr;
}
int sound::load(const char*, pack*) { return -1; }
int sound::create_buffer(int, int, int, int, int) { return -1; }
int sound::fill_buffer(memfile&, int, int, int) { return 0; }
void sound::unload(int) {}
int sound::play(int, int) { return 0; }
int sound::stop(int) { return 0; }
void sound::set_volume(int, int) {}
void sound::set_frequency(int, int) {}
void sound::set_master_volume(int) {}

MyMP3::MyMP3() {}
MyMP3::~MyMP3() {}
int MyMP3::play_file(const char*) { return 0; }
void MyMP3::play() {}
void MyMP3::pause() {}
void MyMP3::stop() {}
void MyMP3::set_volume(int) {}
