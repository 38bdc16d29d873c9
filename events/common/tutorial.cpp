/*
 * Shows timed texts over a running event and pauses the event whenever the current text changes.
 * prepara_cuadro_texto has to run first, as it loads the font, the box pictures and the texts of
 * one section and sets the clock to 0. After that update_tutorial_box picks the text by
 * tutorial_clock and raises event_paused, and advance_tutorial_pause lowers it again. The clock
 * stands still during a pause, so reading time is not taken from the texts that follow.
 */
#include "events/common/tutorial.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug_log.h"
#include "engine/core/object3d.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/draw2d/font_tables.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/render/renderer.h"

int32_t tutorial_font = -1;
int32_t tutorial_box_back = -1;
int32_t tutorial_box_bmp = -1;
int32_t tutorial_box_sprite = -1;
int32_t tutorial_text_count = 0;
char tutorial_title[kTutorialTitleChars + 1] = {};
char tutorial_texts[kTutorialTexts][kTutorialTextChars + 1] = {};
int32_t tutorial_text_pos[kTutorialTexts][2] = {};
float tutorial_text_times[kTutorialTexts] = {};
float tutorial_clock = 0;
float tutorial_pause_time = 0;
int32_t tutorial_last_shown = -1;

namespace {

// Copies at most `cap` characters; a missing value gives an empty text.
void copy_cut(char* dst, size_t cap, const char* src, const char* what) {
    if (!src) src = "";
    const size_t n = std::strlen(src);
    if (n > cap) debug_log("Tutorial: %s de %d caracteres, se corta a %d", what, static_cast<int>(n), static_cast<int>(cap));
    // dst needs cap + 1 bytes: the closing zero goes to dst[k], and k can be as large as cap.
    const size_t k = n > cap ? cap : n;
    std::memcpy(dst, src, k);
    dst[k] = 0;
}

}  // namespace

void prepara_cuadro_texto(const char* section) {
    if (!sys) return;
    {
        pack base("manager\\base.dat");
        tutorial_font = sys->load_font("fnt.bmp", &base, k_font_table_tutorial, 1);
    }
    {
        pack box("tutorial.dat");
        // The picture is loaded twice because update_tutorial_box hands text_to_bmp both a back
        // and a target; the sprite shows the target.
        tutorial_box_back = sys->load_bmp("ayudatu.bmp", &box, 0);
        tutorial_box_bmp = sys->load_bmp("ayudatu.bmp", &box, 0);
        tutorial_box_sprite = sys->add_sprite(tutorial_box_bmp, 90, 40, 0);
        sys->show_sprite(tutorial_box_sprite, 0);
    }
    pack data("data.dat");
    {
        inifile ini("spatut.ini", &data);
        int n = ini.get_int(section, "NUM");
        // The text arrays have kTutorialTexts rows, so a larger NUM would make the loop below
        // write past them.
        if (n > kTutorialTexts) {
            debug_log("Tutorial: NUM %d en %s, se toman %d", n, section, kTutorialTexts);
            n = kTutorialTexts;
        }
        tutorial_text_count = n;  // -1 for a missing section: nothing is shown
        copy_cut(tutorial_title, kTutorialTitleChars, ini.get_string(section, "TITULO"), "titulo");
        debug_log("prepara_cuadro_texto P6");
        for (int i = 1; i <= n; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "texto%d", i);
            copy_cut(tutorial_texts[i - 1], kTutorialTextChars, ini.get_string(section, key), key);
            std::snprintf(key, sizeof key, "x%d", i);
            tutorial_text_pos[i - 1][0] = ini.get_int(section, key);
            std::snprintf(key, sizeof key, "y%d", i);
            tutorial_text_pos[i - 1][1] = ini.get_int(section, key);
            std::snprintf(key, sizeof key, "t%d", i);
            tutorial_text_times[i - 1] = ini.get_float(section, key);
        }
        debug_log("prepara_cuadro_texto P7");
    }
    debug_log("prepara_cuadro_texto P7.a");
    debug_log("prepara_cuadro_texto P8");
    tutorial_clock = 0;
    tutorial_pause_time = 0;
    tutorial_last_shown = -1;
    debug_log("prepara_cuadro_texto END");
}

void update_tutorial_box() {
    if (!sys) return;
    sys->show_sprite(tutorial_box_sprite, 0);
    int current = -1;
    for (int i = 0; i < tutorial_text_count; ++i) {
        // Text times are in seconds and the clock in ms: a time of 2.5 starts at 2500.
        if (tutorial_text_times[i] * 1000 > tutorial_clock) continue;
        current = i;
        // A text lasts until the next one starts. With times 0 and 4 and the clock at 5000, text 0
        // is passed over because 4000 is already reached, and text 1 is drawn. This relies on the
        // times ascending.
        if (i == tutorial_text_count - 1 || tutorial_text_times[i + 1] * 1000 > tutorial_clock) {
            if (sys->rend) sys->rend->text_to_bmp(tutorial_texts[i], tutorial_font, tutorial_box_back, tutorial_box_bmp);
            sys->move_sprite(tutorial_box_sprite, tutorial_text_pos[i][0], tutorial_text_pos[i][1], 0);
            sys->show_sprite(tutorial_box_sprite, 1);
        }
    }
    debug_log("vent:%d ult:%d", current, tutorial_last_shown);
    // Before the first text both values are -1, so the event runs on; the first text makes them
    // differ and pauses it.
    if (current != tutorial_last_shown) event_paused = 1;
    tutorial_last_shown = current;
    if (event_paused == 0) tutorial_clock += static_cast<float>(g_frame_delta);
}

void reset_tutorial_clock() {
    tutorial_clock = 0;
    tutorial_pause_time = 0;
}

void advance_tutorial_pause() {
    if (!event_paused) return;
    tutorial_pause_time += static_cast<float>(g_frame_delta);
    if (tutorial_pause_time >= 3000) {
        event_paused = 0;
        // Cleared so that the next text gets its full 3000 ms.
        tutorial_pause_time = 0;
    }
}
