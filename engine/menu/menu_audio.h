// Where the menu kit's sounds and music go: the sample player g_sound and
// the music player g_music by default. Tests install a recorder.
#pragma once

class pack;

class menu_audio {
public:
    virtual ~menu_audio() = default;
    virtual int load_sample(const char* file, pack* archive);  // slot or -1
    virtual void unload_sample(int slot);
    virtual void play_sample(int slot);
    virtual void play_music(const char* file);
    virtual void stop_music();
    virtual void set_music_volume(int volume);  // 0..100
};

// The current output; never null.
menu_audio& menu_audio_out();
// Installs an output (null: back to g_sound and g_music). Not owned.
void set_menu_audio(menu_audio* out);
