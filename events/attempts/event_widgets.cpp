/*
 * Supplies the reusable pieces an attempt-based event puts on screen: body and shadow models, a
 * results table, a scoreboard, a power bar and a replay bar, along with player input and replay
 * files. The widgets draw through the shared sys object and keep integer handles in which -1 means
 * nothing is held. Opening a widget gives up what it held before, and closing removes sprites
 * before the bitmaps they show. The results table reads marks from MiVPartida and writes places
 * back to it. Replay loading and saving share one header, widget_replay_header, which has to be
 * filled before a save and is checked after a load.
 */
#include "events/attempts/event_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/render/geometry.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "events/attempts/attempt_routines.h"
#include "events/common/event_launch.h"
#include "events/common/radar.h"
#include "events/common/replay_viewer.h"
#include "events/common/venue.h"
#include "game/archives.h"
#include "game/competition.h"
#include "game/game_state.h"

namespace event_kit {

int whole_mark(float mark) {
    if (!std::isfinite(mark)) return 0;
    if (mark > 1e9f) mark = 1e9f;
    if (mark < -1e9f) mark = -1e9f;
    return static_cast<int>(mark);
}

// The same limits as whole_mark bound the length of the text: the longest decimal form,
// -1000000000.00, takes 14 characters and a terminator. A smaller buffer gets a cut but terminated
// text.
void mark_text(char* out, size_t size, float mark, bool integer) {
    if (!out || size == 0) return;
    if (integer) {
        std::snprintf(out, size, "%d", whole_mark(mark));
        return;
    }
    if (!std::isfinite(mark)) mark = 0;
    if (mark > 1e9f) mark = 1e9f;
    if (mark < -1e9f) mark = -1e9f;
    std::snprintf(out, size, "%.2f", static_cast<double>(mark));
}

namespace {

// The contains check lets an object be offered twice without being listed twice.
void add_to_scene(complex2* o) {
    if (o && sys && !sys->contains(o)) sys->add_object(o);
}

// Taking the pointer by reference lets it be nulled for the owner, so a second drop does nothing.
// The object leaves the scene before it is deleted, otherwise sys would keep a dangling pointer.
void drop(complex2*& o) {
    if (!o) return;
    if (sys) sys->remove_object(o);
    delete o;
    o = nullptr;
}

// Handle 0 is valid, so the test is for negatives. The handle is reset even when sys is gone,
// which makes repeated removal harmless; remove_sprite and unload follow the same rule.
void remove_text(int32_t& item) {
    if (item >= 0 && sys) sys->remove_text(item);
    item = -1;
}

void remove_sprite(int32_t& s) {
    if (s >= 0 && sys) sys->remove_sprite(s);
    s = -1;
}

void unload(int32_t& b) {
    if (b >= 0 && sys) sys->unload_bmp(b);
    b = -1;
}

void show_sprite(int32_t s, bool on) {
    if (s >= 0 && sys) sys->show_sprite(s, on ? 1 : 0);
}

// Two triangles over a rectangle in 640 x 480 units, coloured per corner
// (top-left, top-right, bottom-right, bottom-left).
void add_quad(polylist* l, float x0, float y0, float x1, float y1, const float (&rgb)[4][3]) {
    // Zeroed first, because only the screen position and colour are filled in below. Corners run
    // clockwise from the top left, in the same order as the rgb rows.
    vertex v[4] = {};
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        v[i].sx = xs[i] * g_scale_x;
        v[i].sy = ys[i] * g_scale_y;
        v[i].r = rgb[i][0];
        v[i].g = rgb[i][1];
        v[i].b = rgb[i][2];
    }
    // Both triangles share the diagonal from corner 0 to corner 2 and keep the same winding.
    l->add_triangle(&v[0], &v[1], &v[2]);
    l->add_triangle(&v[0], &v[2], &v[3]);
}

// A null text leaves the old contents in place, so the setters built on this cannot be used with
// null to clear a field; pass an empty string for that.
void copy_text(char* dst, size_t size, const char* text) {
    if (!text) return;
    std::snprintf(dst, size, "%s", text);
}

// Kept within 1 to 8 because the callers use the count to index tables of eight, such as best in
// results_board::fill.
int competitors() { return n_play < 1 ? 1 : n_play > 8 ? 8 : n_play; }

}  // namespace

// ------------------------------------------------------------------ figure

void figure::load_athlete(const athlete_record* a, int lod, const char* bib, pack* bib_pack) {
    // The first file in a row is for the body and the second for the shadow. The level is clamped
    // to 0..2, so level 5 picks the last row, baja.o3d with rebaja.o3d. With no athlete a default
    // model is loaded and its skin is left alone.
    release();
    const char* files[3][2] = {{"alta.o3d", "baja.o3d"}, {"media.o3d", "rebaja.o3d"}, {"baja.o3d", "rebaja.o3d"}};
    const int l = lod < 0 ? 0 : lod > 2 ? 2 : lod;
    {
        // The inner block closes the model archive before the skin archive is opened.
        pack models(a ? a->model : "models\\hombre1.dat");
        shadow = new complex2(files[l][1], &models, 129);
        body = new complex2(files[l][0], &models, 14);
    }
    shadow->set_flag(64);
    if (a) {
        pack skins("MODELS\\SKINS.DAT");
        body->set_texture(a->skin, &skins, 0, "skin1.bmp");
    }
    if (bib && bib_pack) body->set_texture(bib, bib_pack, 0, "dorsal.bmp");
    add_to_scene(shadow);
    add_to_scene(body);
}

// Does not release first, unlike load_athlete: call it on an empty figure, or the earlier body and
// shadow pointers are overwritten. A null shadow file gives a figure with a body only.
void figure::load(const char* body_file, const char* shadow_file, pack* archive) {
    body = new complex2(body_file, archive, 10);
    if (shadow_file) {
        shadow = new complex2(shadow_file, archive, 129);
        shadow->set_flag(64);
        add_to_scene(shadow);
    }
    add_to_scene(body);
}

// The body is the sign that something is loaded; without one the call returns at once.
void figure::release() {
    if (!body) return;
    drop(body);
    drop(shadow);
}

// The pose goes one way, from body to shadow, so changes made directly to the body reach the
// shadow through this call.
void figure::sync_shadow() {
    if (body && shadow) copy_pose(*body, *shadow);
}

// This setter and those below apply the same value to body and shadow so the two stay together,
// and skip whichever is missing.
void figure::set_position(float x, float y, float z) {
    for (complex2* o : {body, shadow})
        if (o) o->set_position(x, y, z);
}

void figure::set_animlib(animlib* lib) {
    for (complex2* o : {body, shadow})
        if (o) o->set_animlib(lib);
}

void figure::set_anim(int row) {
    for (complex2* o : {body, shadow})
        if (o) o->set_anim(row, 0);
}

void figure::set_speed(float s) {
    for (complex2* o : {body, shadow})
        if (o) o->set_speed(s);
}

void figure::set_rotation(float a, float b, float c) {
    for (complex2* o : {body, shadow})
        if (o) o->set_rotation(a, b, c);
}

// ------------------------------------------------------------------ results board

void results_board::open(const char* language_section) {
    if (panel) close();
    build_panel();
    bitmap = sys && scoreboard_pack ? sys->load_bmp("rinter.bmp", scoreboard_pack, 0) : -1;
    // A bitmap handle of 0 or more can only have come from sys, so sys needs no second null test
    // here.
    sprite = bitmap >= 0 ? sys->add_sprite(bitmap, 320, 240, 0x40) : -1;
    texts_created = false;
    section[0] = 0;
    copy_text(section, sizeof section, language_section);
    // Both options return to their defaults on open, so an event that wants whole numbers or no
    // foul word must set them afterwards.
    integer_marks = false;
    foul_display = true;
}

void results_board::close() {
    if (panel) {
        remove_sprite(sprite);
        unload(bitmap);
        if (texts_created) {
            for (int32_t& t : name_items) remove_text(t);
            for (int32_t& t : attempt_items) remove_text(t);
            texts_created = false;
        }
        delete panel;
        panel = nullptr;
    }
    shown = false;
}

// The text items exist only while the board is shown. Showing it twice adds nothing, since
// create_texts stops when texts_created is set.
void results_board::show(bool on) {
    shown = on;
    show_sprite(sprite, on);
    if (on) {
        create_texts();
    } else if (texts_created) {
        for (int32_t& t : name_items) remove_text(t);
        for (int32_t& t : attempt_items) remove_text(t);
        texts_created = false;
    }
}

// Returns true only when the panel was drawn. While the board is hidden nothing is computed, so
// the places in MiVPartida are not updated either.
bool results_board::refresh(int attempt) {
    if (!shown) return false;
    // Emptied first because fill writes only the rows of current competitors and the attempts made
    // so far; leftovers would otherwise stay in the other cells.
    for (auto& n : names) n[0] = 0;
    for (auto& a : attempts) a[0] = 0;
    fill(attempt);
    if (!panel) return false;
    panel->draw();
    return true;
}

void results_board::build_panel() {
    delete panel;
    panel = new polylist(12);
    const float grey[4][3] = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
    add_quad(panel, 106, 136, 534, 344, grey);
}

void results_board::fill(int attempt) {
    const int n = competitors();
    const int last = attempt < 0 ? 0 : attempt > 2 ? 2 : attempt;
    float best[8] = {};
    for (int i = 0; i < n; ++i) {
        float b = 0;
        for (int k = 0; k <= last; ++k) {
            const float m = MiVPartida.e[i].results[k + 1];
            // NaN, infinite and negative marks never become the best, which stays 0 for a
            // competitor without a good attempt.
            if (std::isfinite(m) && m > b) b = m;
        }
        best[i] = b;
    }
    const char* foul = nullptr;
    if (foul_display && language_ini) foul = language_ini->get_string(section, "FALTA");
    for (int i = 0; i < n; ++i) {
        // The place is stored even if it is then rejected as a row. Rows are chosen by place
        // alone, so two competitors given the same place would write over each other.
        const int p = best_place(best, n, i);
        MiVPartida.e[i].place = p;
        if (p < 1 || p > 8) continue;
        const int r = p - 1;
        const athlete_record* a = competitor_athletes[i] ? competitor_athletes[i] : &MiVPartida.e[i].p[0];
        // The record's name and initials are fixed-size fields that need not end in a zero, so
        // they are copied into buffers one byte longer and terminated here.
        char name[sizeof a->name + 1];
        std::memcpy(name, a->name, sizeof a->name);
        name[sizeof a->name] = 0;
        char initials[sizeof a->initials + 1];
        std::memcpy(initials, a->initials, sizeof a->initials);
        initials[sizeof a->initials] = 0;
        char line[sizeof name + sizeof initials + 2];
        std::snprintf(line, sizeof line, "%s %s", name, initials);
        // A line too long for the row is cut, leaving one byte for the terminator.
        const size_t len = std::min(std::strlen(line), sizeof names[r] - 1);
        std::memcpy(names[r], line, len);
        names[r][len] = 0;
        for (int k = 0; k <= last; ++k) {
            const float m = MiVPartida.e[i].results[k + 1];
            // Three cells per row: second place's third attempt is 3 * 1 + 2, cell 5.
            char* out = attempts[3 * r + k];
            // Written as a negated comparison so NaN counts as a foul along with zero and negative
            // marks. If no foul word was found the cell stays blank; with foul_display off, a zero
            // mark prints as a number.
            if (foul_display && !(m >= 0.001f))
                std::snprintf(out, sizeof attempts[0], "%s", foul ? foul : "");
            else
                mark_text(out, sizeof attempts[0], m, integer_marks);
        }
    }
}

// Items are made for the current number of competitors. Rows are 22 units apart from 148, so the
// eighth is at 302, and the attempts stand at x 290, 375 and 460, within the grey panel.
void results_board::create_texts() {
    if (texts_created || !sys) return;
    const int n = competitors();
    for (int r = 0; r < n; ++r) {
        const int y = 148 + 22 * r;
        name_items[r] = sys->add_text(130, y, names[r], 2, 0);
        for (int k = 0; k < 3; ++k) attempt_items[3 * r + k] = sys->add_text(290 + 85 * k, y, attempts[3 * r + k], 2, 0);
    }
    texts_created = true;
}

// ------------------------------------------------------------------ input controller

void input_controller::init() {
    mode = 0;
    // A repeated init frees the old dials before making new ones. The dial and needle leave the
    // scene before the radar that holds them is deleted.
    if (created) {
        for (input_slot& s : slot) {
            s.bits = s.latch = 0;
            if (s.dial && sys) {
                sys->remove_object(s.dial->dial);
                sys->remove_object(s.dial->needle);
            }
            delete s.dial;
            s.dial = nullptr;
        }
    }
    for (input_slot& s : slot) {
        s.dial = new radar();
        add_to_scene(s.dial->dial);
        add_to_scene(s.dial->needle);
    }
    angle_step = 0.1f;
    angle = 0;
    created = true;
}

// Clearing created makes later updates and a second release do nothing until init runs again.
void input_controller::release() {
    mode = 0;
    if (!created) return;
    for (input_slot& s : slot) {
        s.bits = s.latch = 0;
        if (s.dial && sys) {
            sys->remove_object(s.dial->dial);
            sys->remove_object(s.dial->needle);
        }
        delete s.dial;
        s.dial = nullptr;
    }
    created = false;
}

// The dials are visible in mode 2 only; modes other than 1 and 2 read no input.
void input_controller::set_mode(int m) {
    mode = m;
    for (input_slot& s : slot)
        if (s.dial) s.dial->show(m == 2 ? 1 : 0);
}

// The bits describe this update alone and are rebuilt on each call, while the latch survives
// between calls.
void input_controller::update() {
    if (!created) return;
    for (input_slot& s : slot) s.bits = 0;
    if (mode == 1) {
        read_buttons();
    } else if (mode == 2) {
        // Read before the dials turn, so a press is judged against the angle set by the previous
        // update rather than one not yet applied.
        read_rhythm();
        angle -= angle_step;
        for (input_slot& s : slot)
            if (s.dial) s.dial->set_angle(angle);
        // The angle is taken back from the first dial, so any adjustment made by set_angle carries
        // into the next step.
        if (slot[0].dial) angle = slot[0].dial->angle;
    }
}

// The action needs two keys in alternation: keys[2] gives BIT_ACTION once and sets the latch, and
// only keys[3] arms it again. Pressing keys[2] twice in a row therefore counts once. The second
// button and the directions have no latch and report for as long as they are held.
void input_controller::read_buttons() {
    for (int n = 0; n < 2; ++n) {
        input_slot& s = slot[n];
        // Slot 1 uses the second key set; slot 0 uses it too while bTurno is set.
        const int32_t* keys = n == 1 || bTurno ? cfg_keys_two : cfg_keys_one;
        // The joystick adds to slot 0 and shares its latch with the keyboard, so simultaneous
        // presses on both give a single action.
        if (n == 0 && g_input && g_input->joystick_present) {
            if (!(s.latch & 1)) {
                if (g_input->joy_press0) {
                    s.latch |= 1;
                    s.bits |= BIT_ACTION;
                }
            } else if (g_input->joy_press1) {
                s.latch &= ~1u;
            }
            if (g_input->joy_down) s.bits |= BIT_SECOND;
            if (g_input->joy_left) s.bits |= BIT_DIR_ONE;
            if (g_input->joy_right) s.bits |= BIT_DIR_TWO;
        }
        if (!(s.latch & 1)) {
            if (key_map_pressed(keys[2])) {
                s.latch |= 1;
                s.bits |= BIT_ACTION;
            }
        } else if (key_map_pressed(keys[3])) {
            s.latch &= ~1u;
        }
        if (key_map_held(keys[4])) s.bits |= BIT_SECOND;
        if (key_map_held(keys[0])) s.bits |= BIT_DIR_ONE;
        if (key_map_held(keys[1])) s.bits |= BIT_DIR_TWO;
    }
}

// There is no latch here: a held key reports on each update, as BIT_ACTION with the dial in its
// green zone and as BIT_WEAK outside it, never both. A slot without a dial can only give the weak
// bit.
void input_controller::read_rhythm() {
    for (int n = 0; n < 2; ++n) {
        input_slot& s = slot[n];
        const bool green = s.dial && s.dial->in_green_zone();
        if (n == 0 && !bTurno) {
            // Skips slot 0 alone; slot 1 is still read from the keyboard.
            if (!g_input) continue;
            if (g_input->controls & CTL_SHIFT) s.bits |= green ? BIT_ACTION : BIT_WEAK;
            if (g_input->controls & CTL_CTRL) s.bits |= BIT_SECOND;
            // The mouse must move more than 50 in one reading: 51 counts, 50 does not.
            if (g_input->mouse_dx > 50) s.bits |= BIT_DIR_ONE;
            if (g_input->mouse_dx < -50) s.bits |= BIT_DIR_TWO;
            continue;
        }
        // Slot 1 reads the first key set here, unlike in read_buttons, because slot 0 normally
        // plays with Shift, Ctrl and the mouse.
        const int32_t* keys = cfg_keys_one;
        if (key_map_held(keys[2])) s.bits |= green ? BIT_ACTION : BIT_WEAK;
        if (key_map_held(keys[3])) s.bits |= BIT_SECOND;
        if (key_map_held(keys[0])) s.bits |= BIT_DIR_ONE;
        if (key_map_held(keys[1])) s.bits |= BIT_DIR_TWO;
    }
}

// ------------------------------------------------------------------ scoreboard

void scoreboard::open() {
    // Closing also empties the text buffers, so titles, names and records must be set after open.
    close();
    load_bitmaps();
    build_panels();
}

void scoreboard::load_bitmaps() {
    if (!sys) return;
    {
        pack marks("marcador.dat");
        bmp_valid = sys->load_bmp("Valido.bmp", &marks, 0);
        bmp_invalid = sys->load_bmp("Invalido.bmp", &marks, 0);
        bmp_empty = sys->load_bmp("Vacio.bmp", &marks, 0);
    }
    // The attempt markers start with the empty bitmap; mark_valid and mark_invalid later swap the
    // picture on the same sprite.
    for (int k = 0; k < 3; ++k) markers[k] = bmp_empty >= 0 ? sys->add_sprite(bmp_empty, 2, 52 + 22 * k, 4) : -1;
    const athlete_record* a = competitor_athletes[0];
    int country = a ? a->nPais : 1;
    // A country outside 1..10 falls back to 1, so the flag name is always one of f1.bmp to
    // f10.bmp.
    if (country < 1 || country > 10) country = 1;
    char flag[16];
    std::snprintf(flag, sizeof flag, "f%d.bmp", country);
    if (scoreboard_pack) {
        bmp_flag = sys->load_bmp(flag, scoreboard_pack, 0);
        spr_flag = bmp_flag >= 0 ? sys->add_sprite(bmp_flag, 16, 406, 0) : -1;
    }
}

// Clears the list and refills it with six bands, twelve triangles in total, so calling it again
// does not pile them up. Returns the number of bands, or 0 for a null list.
int scoreboard_bands(polylist* l) {
    if (!l) return 0;
    struct band {
        float x0, y0, x1, y1;
        float tl[3], tr[3], br[3], bl[3];
    };
    const band bands[6] = {
        {0, 16, 432, 40, {0, 0.3f, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0.3f, 0}},
        {0, 413, 432, 437, {0.3f, 0.3f, 0.3f}, {1, 1, 1}, {1, 1, 1}, {0.3f, 0.3f, 0.3f}},
        {0, 445, 432, 469, {0, 0.3f, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0.3f, 0}},
        {511, 16, 640, 40, {1, 1, 1}, {0.3f, 0, 0}, {0.3f, 0, 0}, {1, 1, 1}},
        {511, 66, 640, 90, {1, 1, 1}, {0.3f, 0.3f, 0}, {0.3f, 0.3f, 0}, {1, 1, 1}},
        {0, 50, 200, 118, {0.3f, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0.3f, 0, 1}},
    };
    l->clear();
    for (const band& b : bands) {
        const float rgb[4][3] = {{b.tl[0], b.tl[1], b.tl[2]},
                                 {b.tr[0], b.tr[1], b.tr[2]},
                                 {b.br[0], b.br[1], b.br[2]},
                                 {b.bl[0], b.bl[1], b.bl[2]}};
        add_quad(l, b.x0, b.y0, b.x1, b.y1, rgb);
    }
    return 6;
}

void scoreboard::build_panels() {
    delete panel;
    panel = new polylist(12);
    scoreboard_bands(panel);
}

void scoreboard::draw_panel() {
    if (texts_shown && panel) panel->draw();
}

void scoreboard::set_title(const char* text) { copy_text(title, sizeof title, text); }
void scoreboard::set_name(const char* text) { copy_text(name, sizeof name, text); }
void scoreboard::set_clock(const char* text) { copy_text(clock, sizeof clock, text); }
void scoreboard::set_world_record(const char* text) { copy_text(lines[3], sizeof lines[3], text); }
void scoreboard::set_line(int index, const char* text) {
    if (index < 0 || index > 4) return;
    copy_text(lines[index], sizeof lines[index], text);
}

// Calling it again with true removes the items and makes them anew from the current buffers.
void scoreboard::show_texts(bool on) {
    texts_shown = on;
    create_texts(on);
    show_sprite(spr_flag, on);
}

void scoreboard::create_texts(bool on) {
    if (!sys) return;
    // never two items for one text
    remove_text(txt_title), remove_text(txt_name), remove_text(txt_clock);
    for (int32_t& t : txt_lines) remove_text(t);
    remove_text(txt_world), remove_text(txt_olympic), remove_text(txt_rm), remove_text(txt_ro);
    if (!on) return;
    txt_title = sys->add_text(16, 15, title, 0, 0);
    txt_name = sys->add_text(80, 412, name, 2, 0);
    txt_clock = sys->add_text(16, 444, clock, 0, 0);
    // records_on is consulted only here, so it must be set before the texts are shown.
    if (records_on) {
        txt_rm = sys->add_text(590, 15, "RM", 0, 0);
        txt_world = sys->add_text(520, 40, lines[3], 1, 0);
        // Event 27 shows the RM record alone.
        if (current_event != 27) {
            txt_ro = sys->add_text(590, 65, "RO", 0, 0);
            txt_olympic = sys->add_text(520, 90, lines[4], 1, 0);
        }
    }
    for (int k = 0; k < 3; ++k) txt_lines[k] = sys->add_text(25, 50 + 20 * k, lines[k], 0, 0);
}

void scoreboard::show_marks(bool on) {
    marks_shown = on;
    for (int32_t m : markers) show_sprite(m, on);
}

// Turning records off removes their items at once; turning them on creates nothing until the next
// show_texts(true).
void scoreboard::show_records(bool on) {
    records_on = on;
    if (!on) remove_text(txt_world), remove_text(txt_olympic), remove_text(txt_rm), remove_text(txt_ro);
}

// Attempts count from 0. A bad index, a missing marker or a bitmap that failed to load leaves the
// marker as it was; mark_invalid keeps the same checks.
void scoreboard::mark_valid(int attempt) {
    if (attempt < 0 || attempt > 2 || markers[attempt] < 0 || bmp_valid < 0 || !sys) return;
    sys->set_sprite_bmp(markers[attempt], bmp_valid);
}

void scoreboard::mark_invalid(int attempt) {
    if (attempt < 0 || attempt > 2 || markers[attempt] < 0 || bmp_invalid < 0 || !sys) return;
    sys->set_sprite_bmp(markers[attempt], bmp_invalid);
}

void scoreboard::close() {
    title[0] = name[0] = clock[0] = 0;
    for (auto& l : lines) l[0] = 0;
    // The panel tells whether the board is open. The texts above are emptied even when it is not.
    if (!panel) return;
    texts_shown = false;
    create_texts(false);
    show_sprite(spr_flag, false);
    marks_shown = false;
    for (int32_t& m : markers) {
        show_sprite(m, false);
        remove_sprite(m);
    }
    remove_sprite(spr_flag);
    unload(bmp_valid), unload(bmp_invalid), unload(bmp_empty), unload(bmp_flag);
    delete panel;
    panel = nullptr;
}

// ------------------------------------------------------------------ power bar

int power_bar_clear_rows(int h, float fill) {
    if (h <= 0) return 0;
    if (!(fill >= 0)) fill = 0;  // NaN too
    if (fill > 1) fill = 1;
    // The filled height is cut to whole rows, so a partly filled row stays clear: with h 10 and
    // fill 0.59, 5.9 becomes 5 and 5 rows are cleared. Fill 1 clears none and fill 0 clears the
    // full height.
    const int rows = h - static_cast<int>(static_cast<float>(h) * fill);
    return rows < 0 ? 0 : rows > h ? h : rows;
}

void power_bar::open(int x, int y, pack* archive) {
    fill = 0;
    if (is_open) close();
    fill = 0;
    if (!sys) return;
    // bmp_full is the picture redraw takes as its source and bmp_visible the one the sprite shows.
    // A bitmap that fails to load leaves its sprite at -1, but the bar still counts as open.
    bmp_marker = sys->load_bmp("angulo1.bmp", archive, 0);
    bmp_full = sys->load_bmp("barrita.bmp", archive, 0);
    bmp_visible = sys->load_bmp("barrita2.bmp", archive, 0);
    bmp_spare = sys->load_bmp("barrita2.bmp", archive, 0);
    spr_marker = bmp_marker >= 0 ? sys->add_sprite(bmp_marker, x, y, 0) : -1;
    spr_bar = bmp_visible >= 0 ? sys->add_sprite(bmp_visible, x + 12, y + 38, 0) : -1;
    is_open = true;
}

void power_bar::close() {
    fill = 0;
    if (!is_open) return;
    show(false);
    remove_sprite(spr_marker), remove_sprite(spr_bar);
    unload(bmp_marker), unload(bmp_full), unload(bmp_visible), unload(bmp_spare);
    is_open = false;
}

void power_bar::show(bool on) {
    show_sprite(spr_marker, on);
    show_sprite(spr_bar, on);
}

void power_bar::redraw() {
    if (!is_open) return;
    // The lambda captures nothing and gets the bar through its self argument, so the fill used is
    // the one at the time of the redraw.
    redraw_power_bitmap(bmp_visible, bmp_full, [](int h, void* self) {
        return power_bar_clear_rows(h, static_cast<power_bar*>(self)->fill);
    }, this);
}

// ------------------------------------------------------------------ replay bar

void replay_bar::open(pack* archive) {
    reset();
    if (sys) {
        bmp_bar = sys->load_bmp("moviola.bmp", archive, 0);
        bmp_pause = sys->load_bmp("pause.bmp", archive, 0);
        bmp_cursor = sys->load_bmp("cursor.bmp", archive, 0);
        bmp_mark = sys->load_bmp("r.bmp", archive, 0);
    }
    cursor_x = 320, cursor_y = 440;
    show(false);
    blink_phase = true;
}

// The sprites are made on the first showing, not in open, and later calls only switch their
// visibility.
void replay_bar::show(bool on) {
    visible = on;
    if (on && !sprites_created && sys) {
        spr_bar = bmp_bar >= 0 ? sys->add_sprite(bmp_bar, 140, 408, 0) : -1;
        spr_mark = bmp_mark >= 0 ? sys->add_sprite(bmp_mark, 0, 0, 0) : -1;
        spr_pause = bmp_pause >= 0 ? sys->add_sprite(bmp_pause, 257, 434, 0) : -1;
        spr_cursor = bmp_cursor >= 0 ? sys->add_sprite(bmp_cursor, 320, 440, 0) : -1;
        sprites_created = true;
    }
    if (!sprites_created) return;
    for (int32_t s : {spr_bar, spr_mark, spr_pause, spr_cursor}) show_sprite(s, on);
    // The loop has just shown the pause sprite along with the rest, so it is hidden again when
    // playback is stopped.
    if (on && stopped) show_sprite(spr_pause, false);
}

// 8 stands for no button; update yields only 0 to 7 for real ones. A reset bar starts stopped.
void replay_bar::reset() {
    if (bmp_bar >= 0 || bmp_pause >= 0 || bmp_mark >= 0 || bmp_cursor >= 0) {
        if (sprites_created) remove_sprite(spr_bar), remove_sprite(spr_pause), remove_sprite(spr_mark), remove_sprite(spr_cursor);
        unload(bmp_bar), unload(bmp_pause), unload(bmp_mark), unload(bmp_cursor);
    }
    sprites_created = false;
    button = held = action = pressed = 8;
    stopped = true;
    blink = 5;
}

// Moves the cursor, turns its position into a button and leaves the result in action for the
// caller. Play toggles: button 2 gives action 2 when stopped, and action 7 when running.
void replay_bar::update() {
    // The button that made the previous frame's action (a play turned into a
    // stop is still the play button: holding it must not start play again).
    if (held == 8) held = pressed;
    action = button = pressed = 8;
    if (g_input) {
        cursor_x += g_input->mouse_dx;
        cursor_y += g_input->mouse_dy;
    }
    // The limits keep the button in range: x 320 gives 164 / 46, button 3, and the right edge,
    // 480, gives 324 / 46, button 7.
    cursor_x = cursor_x < 153 ? 153 : cursor_x > 480 ? 480 : cursor_x;
    cursor_y = cursor_y < 433 ? 433 : cursor_y > 456 ? 456 : cursor_y;
    if (g_input && (g_input->mouse_buttons & 1)) {
        button = (cursor_x - 156) / 46;  // truncated toward zero: 153..155 is button 0
        // Buttons 1, 2, 3, 5 and 6 act once when pressed and kept down; 0, 4 and 7 repeat on each
        // update while held.
        if (button == held && button >= 1 && button <= 6 && button != 4)
            action = 8;
        else
            action = button;
        if (action != 8) pressed = action;
    } else {
        held = 8;
    }
    if (action == 2) {
        if (stopped) {
            show_sprite(spr_pause, true);
        } else {
            show_sprite(spr_pause, false);
            action = 7;
        }
        stopped = !stopped;
    }
    // While stopped the mark is steady, and the counter held at 0 makes blinking begin as soon as
    // playback starts. After that the mark changes on every sixth update: one resets the counter
    // to 5 and five count it down.
    if (stopped) {
        show_sprite(spr_mark, true);
        blink = 0;
    } else if (blink <= 0) {
        show_sprite(spr_mark, blink_phase);
        blink_phase = !blink_phase;
        blink = 5;
    } else {
        --blink;
    }
    // The sprite's own flags are passed back so that moving it does not alter them.
    if (spr_cursor >= 0 && sys) sys->move_sprite(spr_cursor, cursor_x, cursor_y, sys->sprites[spr_cursor].flags);
}

// ------------------------------------------------------------------ replay files

replay_header widget_replay_header{};

// Must run before replay_save, which takes the frame count from here. The title is zeroed first so
// no bytes of a longer earlier one remain; a null title is stored empty.
void replay_set_header(int frames, int venue, int event, const char* title) {
    widget_replay_header.event = event;
    widget_replay_header.frames = frames;
    widget_replay_header.venue = venue;
    std::memset(widget_replay_header.title, 0, sizeof widget_replay_header.title);
    if (title) std::snprintf(widget_replay_header.title, k_widget_title_chars + 1, "%s", title);
}

// The frames pointer must cover the header's frame count times record_size: 367 records of 60
// bytes need 22020 bytes.
int replay_save(const void* frames, int record_size) {
    const int n = write_replay(widget_replay_header.title, widget_replay_header.event, widget_replay_header.venue,
                               frames, widget_replay_header.frames, record_size);
    debug_log("grabada repeticion %d", n);
    return n;
}

// Reads into temporaries first, so a failed read leaves both the buffer and the shared header
// untouched. The buffer needs room for capacity records.
bool replay_load(int number, uint8_t* buffer, int record_size, int capacity) {
    if (!buffer || record_size <= 0 || capacity <= 0) return false;
    replay_header h{};
    std::vector<uint8_t> frames;
    if (!read_replay(number, record_size, capacity, &h, &frames)) return false;
    // Only whole records are counted and copied: 150 bytes at 60 per record give 2.
    const size_t count = frames.size() / static_cast<size_t>(record_size);
    if (count > 0) std::memcpy(buffer, frames.data(), count * static_cast<size_t>(record_size));
    widget_replay_header = h;
    // The count actually received replaces the one in the header, so playback follows the data in
    // the buffer.
    widget_replay_header.frames = static_cast<int32_t>(count);
    return true;
}

// Call after replay_load with its result. A failed read is tested first because the shared header
// then still describes an earlier replay. The first reason that applies is logged.
bool replay_accepted(bool read_ok, int event, int number) {
    const char* why = nullptr;
    if (!read_ok)
        why = "no existe o esta danada";
    else if (widget_replay_header.event != event)
        why = "es de otra prueba";
    else if (!replay_venue_fits(event, widget_replay_header.venue_in_file))
        why = "tiene otro estadio";
    else if (widget_replay_header.frames < 1)
        why = "no tiene fotogramas";
    if (!why) return true;
    debug_log("repeticion %d rechazada: %s", number, why);
    return false;
}

int abort_event() {
    // The network abort and the flags come before RetornaPrueba, so they are already in place when
    // it runs.
    if (network_game) attempt_net_abort();
    if (split_mode || bTurno == 1) juego_abortado = 1;
    event_aborted = 1;
    RetornaPrueba();
    return 0;
}

// True only in the update where the left button goes down, so holding it does not count again.
bool fresh_click() { return g_input && (g_input->mouse_buttons & 1) && !(g_input->mouse_buttons_prev & 1); }

}  // namespace event_kit
