/*
 * Plays the two closing scenes, the podium and the record photo, each as an Init, Loop and End set
 * that Init installs as the current screen. Init loads athletes, animations and sounds into the
 * ceremony globals and sets the camera's centre and angle; Loop turns and lowers the camera each
 * frame until it asks for the results screen and returns 0; End stops the sounds and frees
 * everything. Both scenes use the same globals, so one must have ended before the other starts.
 */
#include "events/common/ceremony.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/render/geometry.h"
#include "engine/scene/anim.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/pipeline.h"
#include "engine/sound/sound.h"
#include "game/competition.h"
#include "events/common/event_launch.h"
#include "game/game_state.h"
#include "events/common/menu_session.h"
#include "events/common/replay_file.h"
#include "events/common/venue.h"
#include "game/archives.h"

// Centre of the camera's circle. cx and cz stay put during a scene, while cy is the camera's own
// height and sinks frame by frame.
float ceremony_cx = 0, ceremony_cy = 0, ceremony_cz = 0;
float ceremony_angle = 0;
// Indexed by podium place, 0 being the winner. A slot stays null when nobody holds the place or
// its competitor has no athlete, so users test it first.
complex2* ceremony_bodies[3] = {};
complex2* ceremony_shadows[3] = {};
complex2* ceremony_podium = nullptr;
animlib* ceremony_anims = nullptr;
animlib* record_photo_anims[4] = {};
animlib* record_anims = nullptr;
complex2* record_photographers[4] = {};
// -1 means no sample is loaded; the helpers below ignore negative slots.
int32_t ceremony_crowd_sample = -1;
int32_t ceremony_tune_sample = -1;

namespace {

// Clip frames at which the scenes stop, as upper limits: ceremony_stop_frame brings them down for
// shorter clips.
constexpr float kPodiumStop = 594.0f;
constexpr float kRecordEnd = 438.0f;

bool swimming(int e) { return e >= 19 && e <= 26; }
bool shooting(int e) { return e >= 28 && e <= 30; }

const char* shooting_archive(int e) { return e == 28 ? "arco.dat" : e == 29 ? "plato.dat" : "precisi.dat"; }

// A fresh Esc (down now, up in the previous frame) or a mouse button held.
bool leave_pressed() {
    const bool esc = key_map_pressed(1);
    const bool mouse = g_input && (g_input->mouse_buttons & 3);
    return esc || mouse;
}

int load_sample(const char* name, pack* p) { return g_sound ? g_sound->load(name, p) : -1; }

void stop_sample(int32_t slot) {
    if (g_sound && slot >= 0) g_sound->stop(slot);
}

// Takes the slot by reference and resets it, so unloading twice does no harm.
void unload_sample(int32_t& slot) {
    if (g_sound && slot >= 0) g_sound->unload(slot);
    slot = -1;
}

void play_loop(int32_t slot) {
    if (g_sound && slot >= 0) g_sound->play(slot, 1);
}

// Nulls the pointer as well, because the loops and a repeated End decide by null whether a model
// is there.
template <class T>
void destroy(T*& p) {
    delete p;
    p = nullptr;
}

// The body and shadow of podium place `place` for the athlete of competitor
// `who`; both bound to `lib` and playing `anim` from frame 0.
void load_athlete(int place, int who, int model_number, animlib* lib, int anim) {
    const int e = current_event;
    if (who < 0 || who >= 8 || !competitor_athletes[who]) {
        debug_log("Podio: el puesto %d no tiene atleta", place);
        return;
    }
    // The sanitizing works on a copy, so the shared competitor record keeps its values.
    athlete_record a = *competitor_athletes[who];
    sanitize_athlete(a, team_sex);
    // References to the global slots, so the models created in the branches below land there
    // directly.
    complex2*& body = ceremony_bodies[place];
    complex2*& shadow = ceremony_shadows[place];
    if (swimming(e)) {
        pack models(team_sex == 1 ? "models2\\nadadora.dat" : "models2\\nadador.dat");
        shadow = new complex2("baja.o3d", &models, 129);
        body = new complex2("alta.o3d", &models, 138);
        pack skins("models2\\SKINS.DAT");
        body->set_texture(a.skin, &skins, 0, "skin.bmp");
    } else if (shooting(e)) {
        pack models(shooting_archive(e));
        char name[16];
        // Shooters get a complete model per place and sex instead of a skin: model_number 2 gives
        // podia2.o3d when team_sex is 1, podio2.o3d otherwise.
        std::snprintf(name, sizeof name, team_sex == 1 ? "podia%d.o3d" : "podio%d.o3d", model_number);
        shadow = new complex2(name, &models, 129);
        body = new complex2(name, &models, 138);
    } else {
        pack models(a.model);
        shadow = new complex2("baja.o3d", &models, 129);
        body = new complex2("alta.o3d", &models, 138);
        pack skins("MODELS\\SKINS.DAT");
        body->set_texture(a.skin, &skins, 0, "skin1.bmp");
        char bib[16];
        // The bib follows the podium place, not the competitor: d0.bmp for the winner up to
        // d2.bmp.
        std::snprintf(bib, sizeof bib, "d%d.bmp", place);
        body->set_texture(bib, data_pack, 0, "dorsal.bmp");
    }
    shadow->set_flag(MESH_SHADOW);
    // The shadow is a second model with the same clip, start frame and speed as the body. Whatever
    // stops or moves one must do so to the other, or they drift apart.
    for (complex2* m : {body, shadow}) {
        m->set_animlib(lib);
        m->set_anim(anim, 0);
        m->set_frame(0);
        m->set_speed(1);
    }
}

void stop_at(complex2* m) {
    if (m) m->set_speed(0);
}

float frame_of(const complex2* m) { return m ? m->frame : 0.0f; }

void ceremony_camera(float radius, float look_y_x, float look_y, float look_z) {
    if (!g_camera1) return;
    // A point on a circle round (cx, cz) at height cy. At an angle of 1.5708 the cosine is about 0
    // and the sine 1, so with radius 500 and cz -189.6 the camera stands at z -689.6.
    g_camera1->set_pos(ceremony_cx + radius * std::cos(ceremony_angle), ceremony_cy,
                       ceremony_cz - radius * std::sin(ceremony_angle));
    g_camera1->look_at(look_y_x, look_y, look_z, 1.0f);
}

// The end of both ceremonies: the results screen after the menu session,
// which opens only once the ceremony's End has freed the venue and the
// models (their textures belong to the renderer the menu replaces).
void go_to_results() { reopen_menu_then(results_screen(current_event)); }

}  // namespace

const char* anthem_file(const char* team) {
    // The literal is split after \xD1 because a hex escape would take the following A as one more
    // digit. Names are compared byte for byte, so the team name must use the same one-byte
    // encoding.
    static const char* const k_names[10] = {"ESPA\xD1" "A", "ALEMANIA", "BRASIL", "CUBA",  "USA",
                                            "FRANCIA",      "REINO UNIDO", "KENIA", "ITALIA", "JAPON"};
    // Paired with k_names by index, so both lists must keep the same order. A null or unknown team
    // gets the first file.
    static const char* const k_files[10] = {"espa.wav",    "alemania.wav", "brasil.wav", "cuba.wav",   "usa.wav",
                                            "francia.wav", "reinouni.wav", "kenia.wav",  "italia.wav", "japon.wav"};
    for (int i = 0; i < 10 && team; ++i)
        if (std::strcmp(team, k_names[i]) == 0) return k_files[i];
    return "espa.wav";
}

// The last frame is count - 1: a clip of 400 frames with 594 wanted stops at 399, while one of 595
// or more stops at 594. Without a body or a frame count the wanted frame stands.
float ceremony_stop_frame(const complex2* body, float wanted) {
    if (!body) return wanted;
    const float count = body->frame_count();
    if (count > 0 && count < wanted + 1) {
        return count - 1;
    }
    return wanted;
}

void black_pages(bool letterbox) {
    if (!sys) return;
    // Clearing is switched on just for this and off again at the end. The screen is cleared before
    // and after present, so that the next page starts black as well as the one just shown.
    sys->clearing_enabled = 1;
    sys->set_clear_color(0);
    sys->clear();
    sys->clear_background();
    sys->present();
    sys->clear();
    if (g_pipeline1) {
        // The letterbox leaves a tenth of the height free at top and bottom: 48 to 432 on a height
        // of 480. The End functions restore the full area by passing false.
        const float w = static_cast<float>(sys->width), h = static_cast<float>(sys->height);
        if (letterbox)
            g_pipeline1->set_clip(0.0f, h * 0.1f, 1.0f, w, h * 0.9f, 1.0f);
        else
            g_pipeline1->set_clip(0.0f, 0.0f, 1.0f, w, h, 1.0f);
    }
    sys->clearing_enabled = 0;
}

// ---------------------------------------------------------------- podium

int Initpodium() {
    debug_log("Initpodium INIT");
    const int e = current_event;
    {
        pack samples("sonidos\\samples.dat");
        ceremony_crowd_sample = load_sample("02_2.wav", &samples);
    }
    pack figures("figurant.dat");
    // The defaults serve every event outside 19..30; the tests below replace both the venue and
    // the podium model.
    const char* model = "podio.o3d";
    int venue = 1;
    if (swimming(e)) venue = 10, model = "podion.o3d";
    else if (e == 27) venue = 11, model = "podioh.o3d";
    else if (e == 28) venue = 12, model = "podioa.o3d";
    else if (e == 29) venue = 13, model = "podiop.o3d";
    else if (e == 30) venue = 14, model = "podiopr.o3d";
    set_venue(venue);
    ceremony_podium = new complex2(model, &figures, 10);

    ceremony_anims = new animlib();
    int anims[3];
    for (int i = 0; i < 3; ++i) {
        char name[16];
        // Events 19..30 use the clips podio4 to podio6 and the others podio1 to podio3, one clip
        // per place.
        std::snprintf(name, sizeof name, "podio%d.o3d", (e >= 19 && e <= 30 ? 4 : 1) + i);
        anims[i] = ceremony_anims->add_anim(name, &figures, 1);
    }
    g_screen_loop = Looppodium;
    g_screen_end = Endpodium;

    for (int i = 0; i < 3; ++i) {
        if (podium_places[i] < 0) continue;  // nobody holds this place
        load_athlete(i, podium_places[i], i + 1, ceremony_anims, anims[i]);
        complex2* b = ceremony_bodies[i];
        complex2* s = ceremony_shadows[i];
        if (!b || !s) continue;
        if (swimming(e)) {
            // The shift is added to the position the model was loaded with. The body moves first
            // because the shadow takes over its new x and z, while the shadow's height is
            // absolute.
            b->set_position(b->x + 1665.368f, b->y + 301.629f, b->z - 100.863f);
            s->set_position(b->x, 306.629f, b->z);
        } else if (e == 27 || shooting(e)) {
            const float dx = e == 27 ? 2693.121f : e == 28 ? 2198.347f : e == 29 ? -3409.821f : 1495.365f;
            const float dz = e == 27 ? 174.086f : e == 28 ? 676.076f : e == 29 ? -842.662f : 347.242f;
            b->set_position(b->x + dx, b->y, b->z + dz);
            s->set_position(b->x, 5.0f, b->z);
        } else if (i > 0) {
            // Only second and third place step aside here; the winner keeps the position of the
            // loaded model.
            b->set_position(b->x + (i == 1 ? -75.0f : 70.0f), b->y, b->z);
            s->set_position(b->x, 5.0f, b->z);
        }
    }

    if (swimming(e)) {
        // The centre is the default one below plus the shift given to the athletes: here 470 +
        // 301.629 = 771.629 in height and -189.6 - 100.863 = -290.463 in z. Changing a shift means
        // changing its centre too.
        ceremony_cx = 1671.668f, ceremony_cy = 771.629f, ceremony_cz = -290.463f;
    } else if (e == 28) {
        ceremony_cx = 2204.647f, ceremony_cy = 470, ceremony_cz = 486.476f;
    } else if (e == 30) {
        ceremony_cx = 1501.665f, ceremony_cy = 470, ceremony_cz = 157.642f;
    } else if (e == 29) {
        ceremony_cx = -3404.521f, ceremony_cy = 470, ceremony_cz = -1032.262f;
    } else if (e == 27) {
        ceremony_cx = 2699.421f, ceremony_cy = 470, ceremony_cz = -15.514f;
    } else {
        ceremony_cx = 6.3f, ceremony_cy = 470, ceremony_cz = -189.6f;
    }
    ceremony_angle = e >= 19 && e <= 30 ? 3.1416f : 1.5708f;

    play_loop(ceremony_crowd_sample);
    black_pages(true);
    debug_log("Initpodium END");

    pack anthems("sonidos\\himnos.dat");
    const int winner = podium_places[0];
    const char* team = winner >= 0 && winner < kTeamCount ? MiVPartida.e[winner].name : "";
    // Zeroed and one byte longer than the field, so the copy is terminated even if the name fills
    // the field. A negative winner copies nothing and ends up with the default anthem.
    char name[sizeof MiVPartida.e[0].name + 1] = {};
    std::memcpy(name, team, winner >= 0 ? sizeof MiVPartida.e[0].name : 0);
    ceremony_tune_sample = load_sample(anthem_file(name), &anthems);
    play_loop(ceremony_tune_sample);
    return 1;
}

int Looppodium() {
    debug_log("Looppodium INIT");
    const int e = current_event;
    // The podium has no timed end: after the clips have stopped it stays on screen until the
    // player leaves.
    if (leave_pressed()) {
        go_to_results();
        return 0;
    }
    if (e < 19 || e > 30)
        for (int i = 1; i < 3; ++i) {
            if (ceremony_bodies[i]) ceremony_bodies[i]->move(0);
            if (ceremony_shadows[i]) ceremony_shadows[i]->move(0);
        }
    complex2* winner = ceremony_bodies[0];
    // A clip shorter than the ceremony stops on its last frame, so the camera
    // never sinks on for good.
    if (winner && frame_of(winner) >= ceremony_stop_frame(winner, kPodiumStop)) {
        stop_at(winner);
        stop_at(ceremony_shadows[0]);
    } else {
        // 594 such steps turn the camera by 6.27 radians, just short of a full circle, and lower
        // it by 297, from 470 to 173 on the default podium.
        ceremony_angle -= 0.01055f;
        ceremony_cy -= 0.5f;
    }
    // The other two stop on their own clip's end, without affecting the camera, which follows the
    // winner alone.
    for (int i = 1; i < 3; ++i)
        if (ceremony_bodies[i] && frame_of(ceremony_bodies[i]) >= ceremony_stop_frame(ceremony_bodies[i], kPodiumStop)) {
            stop_at(ceremony_bodies[i]);
            stop_at(ceremony_shadows[i]);
        }
    ceremony_camera(500.0f, ceremony_cx, swimming(e) ? 451.629f : 150.0f, ceremony_cz);
    debug_log("Looppodium END");
    return 1;
}

void Endpodium() {
    debug_log("Endpodium INIT");
    stop_sample(ceremony_crowd_sample);
    stop_sample(ceremony_tune_sample);
    debug_log("Endpodium P1");
    free_venue();
    debug_log("Endpodium P2");
    destroy(ceremony_podium);
    for (int i = 0; i < 3; ++i) {
        debug_log("Endpodium P%d", 3 + i * 3);
        destroy(ceremony_bodies[i]);
        debug_log("Endpodium P%d", 4 + i * 3);
        destroy(ceremony_shadows[i]);
    }
    debug_log("Endpodium P11");
    black_pages(false);
    debug_log("Endpodium END");
    // The library goes after the bodies and shadows that were bound to it.
    destroy(ceremony_anims);
    unload_sample(ceremony_crowd_sample);
    unload_sample(ceremony_tune_sample);
}

// ---------------------------------------------------------------- record

int Init_Record() {
    debug_log("Init_Record INIT");
    const int e = current_event;
    {
        pack samples("sonidos\\samples.dat");
        ceremony_tune_sample = load_sample("08_1.wav", &samples);
        ceremony_crowd_sample = load_sample("02_2.wav", &samples);
    }
    // Overwrites the podium order with 0, 1, 2, so an earlier ranking is lost from here on.
    podium_places[0] = 0, podium_places[1] = 1, podium_places[2] = 2;
    choose_venue();
    {
        pack finals("finales.dat");
        // Each photographer has a library of its own with a single clip, which is why all four
        // play animation 0 below.
        for (int i = 0; i < 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "fotoani%d.o3d", i + 1);
            record_photo_anims[i] = new animlib();
            record_photo_anims[i]->add_anim(name, &finals, 1);
        }
        for (int i = 0; i < 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "foto%d.o3d", i + 1);
            record_photographers[i] = new complex2(name, &finals, 138);
        }
        record_anims = new animlib();
        record_anims->add_anim("record.o3d", &finals, 1);
    }
    g_screen_loop = Loop_Record;
    g_screen_end = End_Record;

    // The record scene shows competitor 0 in place 0 only; places 1 and 2 are neither loaded here
    // nor freed in End_Record.
    load_athlete(0, 0, 1, record_anims, 0);
    for (int i = 0; i < 4; ++i) {
        record_photographers[i]->set_animlib(record_photo_anims[i]);
        record_photographers[i]->set_anim(0, 0);
        record_photographers[i]->set_frame(0);
    }

    // Each table has six rows: row 0 places the athlete and shadow, rows 1 to 4 the photographers,
    // and row 5 is the camera centre, 570 above the athlete.
    struct spot {
        float x, y, z;
    };
    static const spot k_swim[6] = {{1671.66f, 301.629f, -290.515f}, {1547.76f, 282.129f, -98.815f},
                                   {1754.46f, 283.12f, -77.715f},   {1637.66f, 296.629f, -58.015f},
                                   {1482.26f, 299.629f, -138.815f}, {1671.66f, 871.629f, -290.515f}};
    static const spot k_hall[6] = {{2699.413f, 0, -15.566f},       {2575.513f, -19.5f, 176.134f},
                                   {2782.213f, -18.5f, 197.234f},  {2665.413f, -5, 217.634f},
                                   {2510.013f, -2, 136.134f},      {2699.413f, 570, -15.566f}};
    static const spot k_other[6] = {{6498.5f, 0, -273.7f},  {6374.6f, -19.5f, -82.0f}, {6581.3f, -18.5f, -60.9f},
                                    {6464.5f, -5, -40.5f},  {6309.1f, -2, -122.0f},    {6498.5f, 570, -273.7f}};
    const spot* t = swimming(e) ? k_swim : e == 27 ? k_hall : k_other;
    // The athlete may be missing and is tested, while the photographers were all created above.
    if (ceremony_bodies[0]) ceremony_bodies[0]->set_position(t[0].x, t[0].y, t[0].z);
    if (ceremony_shadows[0]) ceremony_shadows[0]->set_position(t[0].x, t[0].y, t[0].z);
    for (int i = 0; i < 4; ++i) record_photographers[i]->set_position(t[1 + i].x, t[1 + i].y, t[1 + i].z);
    ceremony_cx = t[5].x, ceremony_cy = t[5].y, ceremony_cz = t[5].z;
    ceremony_angle = 1.5708f;
    if (g_camera1) g_camera1->look_at(t[0].x, t[0].y + 100, t[0].z, 1.0f);

    play_loop(ceremony_tune_sample);
    play_loop(ceremony_crowd_sample);
    black_pages(true);
    debug_log("Init_Record END");
    return 1;
}

int Loop_Record() {
    complex2* body = ceremony_bodies[0];
    complex2* first = record_photographers[0];
    const float body_end = ceremony_stop_frame(body, kRecordEnd);
    // Unlike the podium, this scene ends by itself, as soon as the first photographer or the
    // athlete reaches the stop frame.
    if (leave_pressed() || (first && frame_of(first) >= ceremony_stop_frame(first, kRecordEnd))) {
        go_to_results();
        return 0;
    }
    if (body && frame_of(body) >= body_end) {
        stop_at(body);
        stop_at(ceremony_shadows[0]);
        go_to_results();
        return 0;
    }
    // The remaining photographers may have shorter clips; each one freezes on its own last frame
    // while the scene goes on.
    for (complex2* p : record_photographers)
        if (p && frame_of(p) >= ceremony_stop_frame(p, kRecordEnd)) stop_at(p);
    // Cuts the music one frame before the end: with a stop at 438 this matches frames from 437 up
    // to 438. The cast makes fractional frames count.
    if (body && static_cast<int>(frame_of(body)) == static_cast<int>(body_end) - 1) stop_sample(ceremony_tune_sample);
    // Over 438 frames this adds up to 6.28 radians, a full circle, while the camera sinks by 438.
    ceremony_angle -= 0.01434f;
    ceremony_cy -= 1.0f;
    // Without an athlete the camera circles and faces its own centre, taking 0 as the ground
    // height.
    const float bx = body ? body->x : ceremony_cx, by = body ? body->y : 0, bz = body ? body->z : ceremony_cz;
    ceremony_camera(450.0f, bx, by + 100, bz);
    return 1;
}

void End_Record() {
    debug_log("End_Record INIT");
    stop_sample(ceremony_tune_sample);
    stop_sample(ceremony_crowd_sample);
    free_venue();
    destroy(ceremony_bodies[0]);
    destroy(ceremony_shadows[0]);
    for (animlib*& a : record_photo_anims) destroy(a);
    destroy(record_anims);
    unload_sample(ceremony_tune_sample);
    unload_sample(ceremony_crowd_sample);
    for (complex2*& p : record_photographers) destroy(p);
    black_pages(false);
    debug_log("End_Record END");
}
