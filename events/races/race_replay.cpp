#include "events/races/race_replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/debug_log.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/complex2.h"
#include "events/common/le_fields.h"
#include "game/competition.h"
#include "events/common/event_camera.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "events/races/race_core.h"
#include "game/athlete_db.h"
#include "platform/files.h"

velocidad_frame g_frames_velocidad[kReplayFrames];
race_viewer_t race_viewer;
const int32_t k_viewer_cameras[4] = {46, 1, 2, 47};

namespace {

const race_replay_codec* g_codec = &velocidad_codec;

// Positions and headings beyond this are no pose of a race: a record that
// holds one is refused rather than drawn.
constexpr float kFarthest = 1.0e6f;

bool sane(float v) { return std::isfinite(v) && v > -kFarthest && v < kFarthest; }

using le_fields::get16;
using le_fields::getf;
using le_fields::le32;
using le_fields::put16;
using le_fields::putf;

int slots() { return n_play < 0 ? 0 : (n_play > kRunners ? kRunners : n_play); }

// ---- the sprint's codec ----

void velocidad_record(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    velocidad_frame& f = g_frames_velocidad[frame];
    for (int i = 0; i < slots(); ++i) race_pose_store(i, &f.row[i], &f.frame[i], &f.x[i], &f.z[i], &f.heading[i]);
}

void velocidad_play(int frame) {
    if (frame < 0 || frame >= kReplayFrames) return;
    const velocidad_frame& f = g_frames_velocidad[frame];
    for (int i = 0; i < slots(); ++i) race_pose_apply(i, f.row[i], f.frame[i], f.x[i], f.z[i], f.heading[i]);
}

void velocidad_encode(int frame, uint8_t* out) {
    if (frame < 0 || frame >= kReplayFrames) return;
    race_base_encode(g_frames_velocidad[frame], out);
}

bool velocidad_decode(const uint8_t* in, int frame) {
    if (frame < 0 || frame >= kReplayFrames) return false;
    return race_base_decode(in, g_frames_velocidad[frame]);
}

void show(int sprite, int on) {
    if (sys && sprite >= 0) sys->show_sprite(sprite, on);
}

// A model archive that opens and holds the body levels; a file that is not
// an archive is refused here, before the loader would stop the program.
bool model_usable(const char* name) {
    if (!safe_model_name(name)) return false;
    const std::string host = plat::resolve_read(name);
    if (!host.empty()) {
        std::FILE* f = std::fopen(host.c_str(), "rb");
        char magic[4] = {};
        const bool archive = f && std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "PACK", 4) == 0;
        if (f) std::fclose(f);
        if (!archive) return false;
    }
    pack p(name);
    for (const char* level : {"alta.o3d", "media.o3d", "baja.o3d", "rebaja.o3d"})
        if (p.member_size(level) == 0) return false;
    return true;
}

}  // namespace

const race_replay_codec velocidad_codec = {static_cast<int32_t>(kVelocidadFrameBytes), velocidad_record,
                                           velocidad_play, velocidad_encode, velocidad_decode};

void race_replay_use(const race_replay_codec* codec) { g_codec = codec ? codec : &velocidad_codec; }
const race_replay_codec* race_replay_codec_in_use() { return g_codec; }

// ---------------------------------------------------------------- poses

void race_pose_store(int slot, int16_t* row, int16_t* frame, float* x, float* z, float* heading) {
    const complex2* b = slot >= 0 && slot < kRunners ? race_state.runner_body[slot] : nullptr;
    if (!b) {
        *row = *frame = 0;
        *x = *z = *heading = 0;
        return;
    }
    *row = static_cast<int16_t>(b->current_anim);
    *frame = static_cast<int16_t>(b->frame);
    *x = b->x;
    *z = b->z;
    *heading = b->angle_y;
}

void race_pose_apply(int slot, int row, int frame, float x, float z, float heading) {
    if (slot < 0 || slot >= kRunners) return;
    for (complex2* m : {race_state.runner_body[slot], race_state.runner_shadow[slot]}) {
        if (!m) continue;
        m->set_anim(row, 0);
        m->set_frame(static_cast<float>(frame));
        m->set_speed(0);  // the records drive the animation
        m->set_position(x, m->y, z);
        m->set_rotation(m->angle_x, heading, m->angle_z);
    }
}

void race_base_encode(const velocidad_frame& f, uint8_t* out) {
    const int n = slots();
    uint8_t* p = out;
    for (int i = 0; i < kRunners; ++i) put16(p, i < n ? f.row[i] : 0);
    for (int i = 0; i < kRunners; ++i) put16(p, i < n ? f.frame[i] : 0);
    for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.x[i] : 0.0f);
    for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.z[i] : 0.0f);
    for (int i = 0; i < kRunners; ++i) putf(p, i < n ? f.heading[i] : 0.0f);
}

bool race_base_decode(const uint8_t* in, velocidad_frame& f) {
    velocidad_frame g{};
    const uint8_t* p = in;
    for (int16_t& v : g.row) v = get16(p);
    for (int16_t& v : g.frame) v = get16(p);
    for (float& v : g.x) v = getf(p);
    for (float& v : g.z) v = getf(p);
    for (float& v : g.heading) v = getf(p);
    for (int i = 0; i < kRunners; ++i) {
        if (g.row[i] < 0 || g.frame[i] < 0 || !sane(g.x[i]) || !sane(g.z[i]) || !sane(g.heading[i])) return false;
    }
    f = g;
    return true;
}

// ---------------------------------------------------------------- files

void race_replay_title(char* out, size_t size) {
    if (!out || size == 0) return;
    const int p = pla_one >= 0 && pla_one < kRunners ? pla_one : 0;
    const race_state_t& r = race_state;
    char time[24];
    if (r.runner_time_min[p] == 0)
        std::snprintf(time, sizeof time, "%02d.%02d", r.runner_time_sec[p], r.runner_time_cs[p]);
    else
        std::snprintf(time, sizeof time, "%02d:%02d.%02d", r.runner_time_min[p], r.runner_time_sec[p],
                      r.runner_time_cs[p]);
    char team[sizeof MiVPartida.e[0].name + 1] = {};
    std::memcpy(team, MiVPartida.e[p].name, sizeof MiVPartida.e[p].name);
    char whole[160];
    std::snprintf(whole, sizeof whole, "%.63s/%s/%s", r.g_event_title, team, time);
    size_t cut = std::strlen(whole);
    if (cut > static_cast<size_t>(kReplayTitleChars)) cut = kReplayTitleChars;
    if (cut > size - 1) cut = size - 1;
    std::memcpy(out, whole, cut);
    out[cut] = '\0';
}

int race_replay_save() {
    const race_replay_codec* c = g_codec;
    int n = race_state.g_num_frames;
    if (n < 0) n = 0;
    if (n > kReplayFrames) n = kReplayFrames;
    std::vector<uint8_t> frames(static_cast<size_t>(n) * static_cast<size_t>(c->record_bytes));
    for (int i = 0; i < n; ++i) c->encode(i, frames.data() + static_cast<size_t>(i) * c->record_bytes);
    char title[kReplayTitleChars + 1];
    race_replay_title(title, sizeof title);
    const int number = write_replay(title, current_event, g_estadio, frames.data(), n, c->record_bytes);
    if (number < 0)
        debug_log("La repeticion no se ha guardado");
    else
        debug_log("Repeticion %05d guardada: %d imagenes", number, n);
    return number;
}

void velocidad_SaveReplay() {
    race_replay_use(&velocidad_codec);
    race_replay_save();
}

bool race_replay_load(replay_header* header) {
    char name[32];
    replay_name(replay_number, name, sizeof name);
    std::vector<uint8_t> data;
    if (!plat::read_file(name, data)) {
        debug_log("Repeticion %s rechazada: no se puede abrir", name);
        return false;
    }
    return race_replay_parse(data.data(), data.size(), name, header);
}

bool race_replay_parse(const uint8_t* data, size_t size, const char* name, replay_header* header) {
    const race_replay_codec* c = g_codec;
    if (!name) name = "";
    // Everything is checked before the file's competition replaces the game's.
    if (!data || size < kReplayFramesOffset) {
        debug_log("Repeticion %s rechazada: %zu bytes, corta para cabecera y bloque", name, size);
        return false;
    }
    const uint8_t* p = data + 52;
    const int32_t event = static_cast<int32_t>(le32(p));
    const int32_t declared = static_cast<int32_t>(le32(p + 4));
    if (event != current_event) {
        debug_log("Repeticion %s de la prueba %d, no de la %d: rechazada", name, event, current_event);
        return false;
    }
    const size_t available = (size - kReplayFramesOffset) / static_cast<size_t>(c->record_bytes);
    int count = declared < 0 ? 0 : declared;
    if (count > kReplayFrames) count = kReplayFrames;
    if (static_cast<size_t>(count) > available) count = static_cast<int>(available);
    if (count <= 0) {
        debug_log("Repeticion %s sin imagenes (%d en la cabecera): rechazada", name, declared);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!c->decode(data + kReplayFramesOffset + static_cast<size_t>(i) * c->record_bytes, i)) {
            debug_log("Repeticion %s: la imagen %d no es valida: rechazada", name, i);
            return false;
        }
    }
    if (game_mode == 7) keep_state_before_replay();
    replay_header h{};
    if (!parse_replay(data, size, c->record_bytes, kReplayFrames, &h, nullptr)) {
        debug_log("Repeticion %s rechazada: el bloque de competicion no se lee", name);
        return false;
    }
    race_state.g_num_frames = static_cast<int16_t>(count);
    race_state.cnt_frame = 0;
    g_estadio = h.venue;
    debug_log("Repeticion %s: prueba %d, %d imagenes, estadio %d", name, event, count, h.venue);
    if (header) *header = h;
    return true;
}

int race_replay_check_athletes() {
    int changed = 0;
    pack skins("MODELS\\SKINS.DAT");
    // Every slot's model archive is opened, the skins only of the runners.
    for (int i = 0; i < kRunners; ++i) {
        athlete_record* a = competitor_athletes[i];
        if (!a) continue;
        if (!model_usable(a->model)) {
            const char* first = team_sex == 1 ? (models_women_count > 0 ? models_women[0] : nullptr)
                                              : (models_men_count > 0 ? models_men[0] : nullptr);
            const char* fallback = first ? first : (team_sex == 1 ? "models\\mujer1.dat" : "models\\hombre1.dat");
            debug_log("Repeticion: el modelo \"%s\" no existe: se toma \"%s\"", a->model, fallback);
            copy_text(a->model, sizeof a->model, fallback);
            ++changed;
        }
        if (i < slots() && (!safe_skin_name(a->skin) || skins.member_size(a->skin) == 0)) {
            char skin[16];
            std::snprintf(skin, sizeof skin, "%c%02d_1.bmp", team_sex == 1 ? 'm' : 'h', a->nPais);
            debug_log("Repeticion: la piel \"%s\" no existe: se toma \"%s\"", a->skin, skin);
            copy_text(a->skin, sizeof a->skin, skin);
            ++changed;
        }
    }
    return changed;
}

// ---------------------------------------------------------------- viewer

int race_viewer_button(int x) {
    if (x < 141 || x > 499) return -1;
    const int b = (x - 156) / 46;  // truncated toward zero: 141..155 is button 0 too
    return b >= 0 && b <= 6 ? b : -1;
}

void race_viewer_open(pack* archive, bool from_file) {
    race_state_t& r = race_state;
    race_viewer_t& v = race_viewer;
    v.from_file = from_file ? 1 : 0;
    v.viewer_playing = 0;
    v.viewer_blink_count = 0;
    v.mark_shown = 0;
    v.viewer_cursor_x = 320;
    v.viewer_cursor_y = 444;
    v.banner_item = -1;
    v.bar_bitmap = v.pause_bitmap = v.cursor_bitmap = v.mark_bitmap = -1;
    v.bar_sprite = v.pause_sprite = v.cursor_sprite = v.mark_sprite = -1;
    r.g_live = 0;
    r.g_recording = 0;
    r.cnt_frame = 0;
    if (sys) {
        v.bar_bitmap = sys->load_bmp("moviola.bmp", archive, 0);
        v.pause_bitmap = sys->load_bmp("Pause.bmp", archive, 0);
        v.cursor_bitmap = sys->load_bmp("cursor.bmp", archive, 0);
        v.mark_bitmap = sys->load_bmp("r.bmp", archive, 0);
        if (v.bar_bitmap >= 0) v.bar_sprite = sys->add_sprite(v.bar_bitmap, 140, 408, 0);
        if (v.pause_bitmap >= 0) v.pause_sprite = sys->add_sprite(v.pause_bitmap, 257, 434, 0);
        if (v.cursor_bitmap >= 0) v.cursor_sprite = sys->add_sprite(v.cursor_bitmap, 320, 440, 0);
        if (v.mark_bitmap >= 0) {
            v.mark_sprite = sys->add_sprite(v.mark_bitmap, 0, 0, 0);
            show(v.mark_sprite, 0);
        }
    }
    if (from_file) {
        r.cam1_mode = k_viewer_cameras[1];
        v.viewer_cam_index = 1;
    } else {
        v.viewer_cam_index = 1;
        for (int i = 0; i < 4; ++i)
            if (k_viewer_cameras[i] == r.cam1_mode) v.viewer_cam_index = i;
        std::snprintf(v.banner_text, sizeof v.banner_text, "NUEVO RECORD MUNDIAL");
        if (sys) v.banner_item = sys->add_text(292, 30, v.banner_text, 1, 8);
    }
    debug_log("Visor de repeticion: %d imagenes%s", r.g_num_frames, from_file ? " (fichero)" : " (record)");
}

int race_viewer_frame() {
    race_state_t& r = race_state;
    race_viewer_t& v = race_viewer;
    const int last = r.g_num_frames > 0 ? (r.g_num_frames > kReplayFrames ? kReplayLastFrame : r.g_num_frames - 1) : 0;
    if (r.cnt_frame < 0) r.cnt_frame = 0;
    if (r.cnt_frame > last) r.cnt_frame = static_cast<int16_t>(last);

    // 1. every runner in the pose of the frame
    g_codec->play(r.cnt_frame);

    // 2. the cursor
    if (g_input) {
        v.viewer_cursor_x += g_input->mouse_dx;
        v.viewer_cursor_y += g_input->mouse_dy;
    }
    if (v.viewer_cursor_x < 141) v.viewer_cursor_x = 141;
    if (v.viewer_cursor_x > 499) v.viewer_cursor_x = 499;
    if (v.viewer_cursor_y < 408) v.viewer_cursor_y = 408;
    if (v.viewer_cursor_y > 479) v.viewer_cursor_y = 479;
    if (sys && v.cursor_sprite >= 0) sys->move_sprite(v.cursor_sprite, v.viewer_cursor_x, v.viewer_cursor_y - 4, -1);

    // 3. playing
    if (v.viewer_playing) {
        if (r.cnt_frame < last) ++r.cnt_frame;
        if (++v.viewer_blink_count >= 12) {
            v.viewer_blink_count = 0;
            v.mark_shown = !v.mark_shown;
            show(v.mark_sprite, v.mark_shown);
        }
    }

    // 4. the camera button's hold
    v.viewer_cam_hold += static_cast<float>(g_frame_delta);
    if (v.viewer_cam_hold > 500) v.viewer_cam_hold = 500;

    // 5. the buttons
    if (g_input && (g_input->mouse_buttons & 1)) {
        switch (race_viewer_button(v.viewer_cursor_x)) {
            case 0:
                if (r.cnt_frame > 0) --r.cnt_frame;
                break;
            case 1:
                if (r.cnt_frame > 0) --r.cnt_frame;
                g_input->wait_buttons_up();
                break;
            case 2:
                v.viewer_playing = !v.viewer_playing;
                show(v.pause_sprite, v.viewer_playing ? 0 : 1);
                g_input->wait_buttons_up();
                break;
            case 3:
                if (r.cnt_frame < last) ++r.cnt_frame;
                g_input->wait_buttons_up();
                break;
            case 4:
                if (r.cnt_frame < last) ++r.cnt_frame;
                break;
            case 5:
                if (v.viewer_cam_hold >= 500) {
                    v.viewer_cam_index = (v.viewer_cam_index + 1) % 4;
                    r.cam1_mode = k_viewer_cameras[v.viewer_cam_index];
                    v.viewer_cam_hold = 0;
                }
                break;
            case 6:
                debug_log("Visor de repeticion: salida en la imagen %d", r.cnt_frame);
                if (!v.from_file) {
                    v.viewer_playing = 0;
                    r.g_live = 1;
                    if (sys && v.banner_item >= 0) sys->remove_text(v.banner_item);
                    v.banner_item = -1;
                    for (int s : {v.bar_sprite, v.pause_sprite, v.cursor_sprite, v.mark_sprite}) show(s, 0);
                }
                RetornaPrueba();
                return 0;
            default:
                break;
        }
    }

    // 6. the camera
    const int t = r.cam1_target >= 0 && r.cam1_target < kRunners ? r.cam1_target : 0;
    place_camera(g_camera1, r.cam1_mode, r.runner_body[t]);
    return 1;
}
