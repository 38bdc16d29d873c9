// The small kit of event widgets the lifting hall and the skeet range are
// built on: a model with its shadow twin, the standings board between
// attempts, the per-frame reading of the controls into action bits, the
// HUD, the power bar, the replay bar and the replay files.
//
// These are plain globals with no virtual operations and no base class:
// each instance starts empty (every member has its default value, nothing
// runs at start-up), so opening, closing, releasing or resetting one that
// was never opened does nothing harmful. They draw through the sys sprites,
// texts and polylists and share nothing with the menu kit's widgets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "events/common/replay_file.h"

class animlib;
class complex2;
class pack;
class polylist;
class radar;
struct athlete_record;

namespace event_kit {

// "%d" of a mark truncated after a clamp to +-1e9 (a non-finite mark reads 0).
int whole_mark(float mark);
// The text of a mark: "%d" of whole_mark with integer marks, else "%.2f"
// (also clamped), into a bounded buffer.
void mark_text(char* out, size_t size, float mark, bool integer);

// An event model and its planar-shadow twin.
struct figure {
    complex2* body = nullptr;
    complex2* shadow = nullptr;  // drawn as the body's shadow (flag 64), or null

    // The athlete's own model at a level of detail (0 high .. 2 low) with
    // the athlete's skin; a bib texture when `bib` is given.
    void load_athlete(const athlete_record* a, int lod, const char* bib = nullptr, pack* bib_pack = nullptr);
    // A model (and its shadow when shadow_file is given) from the archive.
    void load(const char* body_file, const char* shadow_file, pack* archive);
    void release();
    // The shadow takes the body's position, angles, animation and frame.
    void sync_shadow();
    void set_position(float x, float y, float z);
    void set_animlib(animlib* lib);
    void set_anim(int row);
    void set_speed(float speed);
    void set_rotation(float a, float b, float c);
};

// The standings panel shown between attempts.
struct results_board {
    polylist* panel = nullptr;
    char names[8][40] = {};
    char attempts[24][40] = {};  // row r, attempt k at 3r + k
    char section[40] = {};       // the language section whose "FALTA" marks a foul
    int32_t name_items[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t attempt_items[24] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool texts_created = false;
    bool shown = false;
    int32_t bitmap = -1, sprite = -1;
    bool integer_marks = false;
    bool foul_display = true;

    void open(const char* language_section);
    void close();
    void show(bool on);
    // While shown: refills the texts and submits the panel for this frame.
    // True when the panel was submitted.
    bool refresh(int attempt);
    void build_panel();
    // Ranks the competitors on attempts 0..attempt and writes the rows.
    void fill(int attempt);
    void create_texts();
};

// One player's slot of the controller.
struct input_slot {
    uint32_t bits = 0;   // this frame's action bits
    uint32_t latch = 0;  // bit 1: the action key is latched (waiting for the other key)
    radar* dial = nullptr;
};

// Frame bits.
enum : uint32_t { BIT_ACTION = 1, BIT_WEAK = 2, BIT_SECOND = 4, BIT_DIR_ONE = 8, BIT_DIR_TWO = 16 };

struct input_controller {
    float angle_step = 0.1f;
    float angle = 0;
    int32_t mode = 0;  // 0 none, 1 buttons (keyboard setting), 2 rhythm (mouse setting)
    input_slot slot[2];
    bool created = false;

    void init();
    void release();
    void set_mode(int m);
    // Once a frame: rebuilds both slots' bits.
    void update();
    void read_buttons();
    void read_rhythm();
};

// The event HUD.
struct scoreboard {
    bool texts_shown = false, marks_shown = false, records_on = false;
    char title[32] = {}, name[32] = {}, spare[32] = {}, clock[32] = {};
    char lines[5][32] = {};  // three attempt lines, world record, Olympic record
    polylist* panel = nullptr;
    int32_t bmp_valid = -1, bmp_invalid = -1, bmp_empty = -1;
    int32_t markers[3] = {-1, -1, -1};
    int32_t bmp_flag = -1, spr_flag = -1;
    int32_t txt_title = -1, txt_name = -1, txt_clock = -1;
    int32_t txt_lines[3] = {-1, -1, -1};
    int32_t txt_world = -1, txt_olympic = -1, txt_rm = -1, txt_ro = -1;

    void open();
    void load_bitmaps();
    void build_panels();
    void draw_panel();
    void set_title(const char* text);
    void set_name(const char* text);
    void set_clock(const char* text);
    void set_world_record(const char* text);
    void set_line(int index, const char* text);
    void show_texts(bool on);
    void create_texts(bool on);
    void show_marks(bool on);
    void show_records(bool on);
    void mark_valid(int attempt);
    void mark_invalid(int attempt);
    void close();
};

// The vertical power bar under its marker.
struct power_bar {
    bool is_open = false;
    int32_t spr_marker = -1, spr_bar = -1;
    int32_t bmp_marker = -1, bmp_full = -1, bmp_visible = -1, bmp_spare = -1;
    float fill = 0;  // 0..1, set by the event before redraw

    void open(int x, int y, pack* archive);
    void close();
    void show(bool on);
    void redraw();
};

// The replay control bar worked with the mouse. Actions: 0 back (held),
// 1 back one, 2 play, 3 forward one, 4 forward (held), 5 nothing, 6 leave,
// 7 stop, 8 none.
struct replay_bar {
    int32_t bmp_bar = -1, bmp_pause = -1, bmp_mark = -1, bmp_cursor = -1;
    int32_t spr_bar = -1, spr_pause = -1, spr_mark = -1, spr_cursor = -1;
    int32_t cursor_x = 320, cursor_y = 440;
    int32_t button = 8, held = 8, action = 8;
    bool stopped = true, sprites_created = false, blink_phase = true, visible = false;
    int32_t blink = 5;
    int32_t pressed = 8;  // the button behind this frame's action

    void open(pack* archive);
    void show(bool on);
    void reset();
    void update();
};

// The six HUD bands (title, name, clock, world and Olympic records, the
// attempt lines) into a cleared list; the band count.
int scoreboard_bands(polylist* l);

// Rows of a bar of height h left clear from the top at this fill (0..1).
int power_bar_clear_rows(int h, float fill);

// The header the replay trio shares.
extern replay_header widget_replay_header;
constexpr int k_widget_title_chars = 49;

void replay_set_header(int frames, int venue, int event, const char* title);
// A new replay file of the header and these frames; the number written or -1.
int replay_save(const void* frames, int record_size);
// Replay `number` into the buffer (at most `capacity` records): true when
// the file was read; the header's frame count then says how many records
// came (never more than the file held). A missing file changes nothing.
bool replay_load(int number, uint8_t* buffer, int record_size, int capacity);
// The checks a replay must pass before an event plays it: read, of this
// event, on the event's venue, with frames. Logs why when refused.
bool replay_accepted(bool read_ok, int event, int number);

// The abort of a fresh Esc or of a game already abandoned: the network's
// abort and barrier, the split game's abandonment, then RetornaPrueba. The
// Loop returns what this returns (0) at once.
int abort_event();
// The left button pressed this frame (not held from the last).
bool fresh_click();

}  // namespace event_kit
