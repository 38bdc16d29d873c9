/*
 * Holds the rules and scene work shared by the throws: which copy of the implement is visible,
 * when a release counts, how the flight arc and mark are computed, and how the judge walks out and
 * measures. An attempt starts with judge_ready, the release is read once per frame, the landing
 * calls judge_at_landing, and judge_measure then runs each frame until the results appear. The
 * judge's progress lives in g_judge, while angle, power, foul and landing point are globals shared
 * with the event. The rule functions take plain numbers and touch no scene object.
 */
#include "events/attempts/throw_core.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/anim.h"
#include "engine/scene/bitmap3d.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/common/event_camera.h"
#include "events/common/hud.h"
#include "events/common/radar.h"
#include "events/common/reaction.h"
#include "events/common/sound_banks.h"
#include "events/common/venue.h"
#include "events/races/race_state.h"
#include "game/competition.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace throw_core {

judge_walk g_judge;

namespace {

// A null object is skipped, so callers can pass pairs whose model or shadow was not loaded.
void show(complex2* o, int on) {
    if (o) o->set_visible(on);
}

void copy_pose(const complex2* from, complex2* to, float dy = 0) {
    if (!from || !to) return;
    to->x = from->x, to->y = from->y + dy, to->z = from->z;
    to->angle_x = from->angle_x, to->angle_y = from->angle_y, to->angle_z = from->angle_z;
    // The clip is switched before the frame is set, so the frame lands on the right clip. An equal
    // clip is left alone, and a source without a clip (negative) leaves the target on its own.
    if (to->current_anim != from->current_anim && from->current_anim >= 0) to->set_anim(from->current_anim, 0);
    to->set_frame(from->frame);
}

void set_marker(int bitmap) {
    // Attempts count from 1 and the markers from 0. Values outside 1 to 3 are pulled in, so
    // attempt 0 uses marker 0 and attempt 5 uses marker 2.
    const int k = g_attempt < 1 ? 0 : g_attempt > 3 ? 2 : g_attempt - 1;
    if (g_scene.spr_marker[k] >= 0 && bitmap >= 0) sys->set_sprite_bmp(g_scene.spr_marker[k], bitmap);
}

float horizontal(float ax, float az, float bx, float bz) { return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)); }

}  // namespace

// ------------------------------------------------------------------ implement

void throw_implement::show_in_hand() {
    flying_shown = 0;
    show(in_hand.model, 1);
    show(in_hand.shadow, hand_shadow && cfg_shadows ? 1 : 0);
    show(flying.model, 0);
    show(flying.shadow, 0);
    show(resting.model, 0);
    show(resting.shadow, 0);
}

// Touches the hand and flying pairs but leaves the resting pair as it was.
void throw_implement::show_flying() {
    flying_shown = 1;
    show(in_hand.model, 0);
    show(in_hand.shadow, 0);
    show(flying.model, 1);
    show(flying.shadow, cfg_shadows ? 1 : 0);
}

void throw_implement::show_resting() {
    // hide_all also clears flying_shown, which lets shown() get past the flying model and reach
    // the resting one.
    hide_all();
    show(resting.model, 1);
    show(resting.shadow, cfg_shadows ? 1 : 0);
}

void throw_implement::hide_all() {
    flying_shown = 0;
    for (implement_pair* p : {&in_hand, &flying, &resting}) {
        show(p->model, 0);
        show(p->shadow, 0);
    }
}

void throw_implement::sync_shadows() {
    copy_pose(in_hand.model, in_hand.shadow);
    copy_pose(flying.model, flying.shadow, flying_shadow_y);
    copy_pose(resting.model, resting.shadow);
}

complex2* throw_implement::shown() const {
    if (flying_shown) return flying.model;
    // The resting model counts when it is visible and the hand's is not. In every other case the
    // hand's model is the answer, which may be hidden or null.
    if (resting.model && resting.model->visible && !(in_hand.model && in_hand.model->visible)) return resting.model;
    return in_hand.model;
}

void throw_implement::add_to_scene() {
    for (implement_pair* p : {&in_hand, &flying, &resting}) {
        if (p->shadow) {
            // The flag is set before the shadow enters the scene, and each shadow goes in ahead of
            // its model.
            p->shadow->set_flag(64);
            sys->add_object(p->shadow);
        }
        if (p->model) sys->add_object(p->model);
    }
}

void throw_implement::free_all() {
    for (implement_pair* p : {&in_hand, &flying, &resting})
        for (complex2** o : {&p->model, &p->shadow})
            if (*o) {
                // Taken out of the scene before deletion so the scene keeps no pointer to freed
                // memory. The pointer is then cleared, so a second call finds nothing to do.
                sys->remove_object(*o);
                delete *o;
                *o = nullptr;
            }
    flying_shown = 0;
}

// ------------------------------------------------------------------ rules

bool sector_fair(float heading, bool float_bounds) {
    if (!std::isfinite(heading)) return false;
    // Both ends of the sector are inside it. The flag picks float or double limits, which can
    // differ in the last digits, so a heading right on the line may be judged differently. For
    // example 1.5 is fair and 1.0 is not.
    if (float_bounds) return heading >= kSectorLowF && heading <= kSectorHighF;
    const double h = heading;
    return h >= kSectorLow && h <= kSectorHigh;
}

bool net_hit(float distance, float heading, float beyond) {
    // Written as a negated test so that a NaN distance also counts as no hit. The net's opening is
    // shifted against the sector: heading 1.1 is a fair direction but hits the net, while 2.2
    // clears the net and is outside the sector.
    if (!(distance > beyond)) return false;
    const double h = heading;
    return h < kNetLow || h > kNetHigh;
}

float throw_speed(float power, bool foul, float foul_share, float fair_base) {
    // A foul scales the power by foul_share and ignores fair_base. Power 50 gives 800 when fair
    // with the base of 300, and 550 on a foul with a share of 0.5.
    return foul ? power * foul_share * 10.0f + 300.0f : power * 10.0f + fair_base;
}

float throw_mark(float distance_cm, bool foul, float plus) {
    if (foul || !std::isfinite(distance_cm)) return 0;
    // Centimetres become metres and plus is added on top, so 2000 with 0.8 gives 20.8. A foul or
    // non-finite distance returned 0 above, without the addition.
    return distance_cm * 0.01f + plus;
}

arc_point flight_arc(float t, float v, float a, float y0) {
    arc_point p{};
    p.d = std::cos(a) * t * v;
    p.up = t * v * std::sin(a);
    p.down = 4.905f * t * t;
    // up and down are in metres, and 4.905 is half of 9.81. The net rise is halved and turned into
    // centimetres, so t = 1, v = 20 and a = 0.5236 give about 10 up, 4.905 down and a height near
    // y0 + 255.
    p.height = (p.up - p.down) * 0.5f * 100.0f + y0;
    return p;
}

// The minus sign makes travel run against the heading, and 100 turns metres into centimetres. With
// h + k = 0, d = 10 and b = 0 the point is x0 - 1000, z0. A tilt b shortens both axes alike.
void arc_position(float x0, float z0, float h, float k, float d, float b, float* x, float* z) {
    *x = x0 + std::cos(h + k) * (-100.0f * d * std::cos(b));
    *z = z0 + std::sin(h + k) * (-100.0f * d * std::cos(b));
}

float follow_tilt(float up, float down, float v, float a, float offset) {
    const float s = v * std::sin(a);
    // a level or motionless flight has no slope to follow
    if (!std::isfinite(s) || std::fabs(s) < 1e-6f) return 0;
    // The net rise divided by the vertical launch speed falls as the flight goes on, so the tilt
    // turns over with it. Up 10, down 4.905, vertical speed 10 and offset 0 give about -0.267. The
    // result is held within kTiltLimit either way.
    float r = ((up - down) / s - offset) * -kTiltLimit;
    if (!std::isfinite(r)) return 0;
    if (r > kTiltLimit) r = kTiltLimit;
    if (r < -kTiltLimit) r = -kTiltLimit;
    return r;
}

float sane(float v) { return std::isfinite(v) ? v : 0.0f; }

// ------------------------------------------------------------------ input

bool throw_release_input(float mouse_cap) {
    // Used by the mouse branch below; the use_teclado branch reads its own key or the joystick
    // button.
    const bool held = iControl ? key_map_held(cfg_keys_one[3]) : (g_input && (g_input->controls & CTL_CTRL));
    bool let_go;
    if (use_teclado) {
        // The angle is raised before the release is tested, so the final comparison sees this
        // frame's value.
        raise_release_angle();
        if (bTurno) {
            let_go = !key_map_held(cfg_keys_two[4]);
        } else {
            const bool joy = g_input && g_input->joystick_present && g_input->joy_down;
            let_go = g_joy_angle ? !joy : !key_map_held(cfg_keys_one[4]);
        }
    } else {
        if (held) {
            // The step is added once per call and is not scaled by frame time. With the default
            // cap of 1.1781, 1.17 plus 0.02 stops at the cap and the text shows 67 degrees.
            g_angulo += g_ini_ang_velocidad;
            if (g_angulo > 6.2832f || g_angulo > mouse_cap) g_angulo = mouse_cap;
            std::snprintf(g_angle_text, sizeof g_angle_text, "%02d", static_cast<int>(g_angulo * 57.2956f));
        }
        let_go = !held;
    }
    // A key that was not pressed also reads as let go, so the angle must have risen above its
    // starting value before a release counts.
    return let_go && g_angulo > g_ini_ang_init;
}

void throw_foul(const char* foul_text) {
    g_foul = 1;
    std::snprintf(attempt_text(g_attempt), 16, "%.15s", foul_text ? foul_text : "");
    // Picks one of slots 3 to 6 at random.
    if (g_estadio > 0) play_sample(throw_samples[plat::random15() % 4 + 3]);
    show_picture(g_scene.spr_foul, 1);
    set_marker(g_scene.bmp_invalid);
}

void throw_fair_marker() { set_marker(g_scene.bmp_valid); }

int release_cheer_slot(float share, bool angle_window) {
    // The comparison is strict. With a ceiling of 100 and a share of 0.8, power 85 is loud and 80
    // is not. The optional window also wants an angle of roughly 30 to 60 degrees, so 85 at angle
    // 1.1 gives slot 9.
    bool loud = g_fuerza > share * g_ini_max_fuerza;
    if (angle_window) loud = loud && g_angulo > 0.5236f && g_angulo < 1.0472f;
    return loud ? 8 : 9;
}

void release_cheer(float share, bool angle_window) {
    if (g_estadio > 0) play_sample(throw_samples[release_cheer_slot(share, angle_window)]);
}

int landing_slot(float distance, float beyond) { return distance > beyond ? 7 : 10; }

void landing_sample(float distance, float beyond) {
    // Silent after a foul, because throw_foul has its own sample.
    if (g_estadio > 0 && !g_foul) play_sample(throw_samples[landing_slot(distance, beyond)]);
}

void book_mark(float distance_cm, bool foul, float plus) {
    // Guards the array write below. results is indexed by the attempt number itself, so slots 1 to
    // 3 are used.
    if (pla_one < 0 || pla_one >= kTeamCount || g_attempt < 1 || g_attempt > 3) return;
    MiVPartida.e[pla_one].results[g_attempt] = throw_mark(distance_cm, foul, plus);
}

void mark_text(char* out, int size, float mark) { format_mark(out, static_cast<size_t>(size), "%.2fm", mark); }

// ------------------------------------------------------------------ judge

void judge_reset() {
    // Assigning a fresh judge_walk zeroes the timer and flags and turns drift back on.
    g_judge = judge_walk{};
    for (complex2* j : {g_scene.judge, g_scene.judge_shadow})
        if (j) {
            j->set_anim(0, 0);
            j->set_frame(0);
            j->set_speed(1.0f);
            j->set_position(0, 0, 0);
        }
    show(g_scene.judge, 1);
    show(g_scene.judge_shadow, cfg_shadows ? 1 : 0);
}

void judge_hide() {
    g_judge.walking = 0;
    show(g_scene.judge, 0);
    show(g_scene.judge_shadow, 0);
}

// cam_landing_x and cam_landing_z must hold the landing point before this call, since the judge is
// placed relative to it and turned towards it. Setting walking makes judge_measure bring him in.
void judge_at_landing(float dx, float dz) {
    g_judge.walking = 1;
    for (complex2* j : {g_scene.judge, g_scene.judge_shadow})
        if (j) {
            j->set_position(cam_landing_x + dx, 0, cam_landing_z + dz);
            j->set_anim(2, 5);
            j->set_speed(1.0f);
            j->look_at(cam_landing_x, 0, cam_landing_z, 1.0f);
        }
    show(g_scene.judge, 1);
    show(g_scene.judge_shadow, cfg_shadows ? 1 : 0);
    g_camera_mode = 43;
    // judge_measure moves these two values on each call, so they have to start from zero.
    cam_script[0] = 0;
    cam_script[2] = 0;
}

void judge_face(const complex2* target) {
    if (!g_scene.judge || !target || !target->visible) return;
    g_scene.judge->look_at(target->x, 0, target->z, 1.0f);
    if (g_scene.judge_shadow) g_scene.judge_shadow->angle_y = g_scene.judge->angle_y;
}

void judge_measure(float stop, int reaction_slot, int reaction_variant, void (*show_mark)()) {
    complex2* j = g_scene.judge;
    const bool walking = g_judge.walking && j && j->visible;
    bool measuring = false;
    if (walking) {
        // While he is farther off than stop he is aimed again and moved 6 per call, and the timer
        // stands still. The results delay therefore begins on arrival.
        if (horizontal(j->x, j->z, cam_landing_x, cam_landing_z) > stop) {
            for (complex2* o : {g_scene.judge, g_scene.judge_shadow})
                if (o) {
                    o->look_at(cam_landing_x, 0, cam_landing_z, 1.0f);
                    o->move(6);
                }
        } else {
            // The clip is started once; restarting it on each call would hold it at frame 0 and
            // the mark would not be shown.
            if (j->current_anim != 3)
                for (complex2* o : {g_scene.judge, g_scene.judge_shadow})
                    if (o) {
                        o->set_anim(3, 5);
                        o->set_frame(0);
                        o->set_speed(1.0f);
                    }
            g_judge.timer += g_frame_delta;
        }
        measuring = j->current_anim == 3;
    } else {
        // Without a visible walking judge, as after judge_hide, the timer runs from the first call
        // so the results still come up.
        g_judge.timer += g_frame_delta;
    }
    if (g_judge.drift) {
        if (measuring) {
            cam_script[0] -= 6;
        } else {
            cam_script[0] += 2;
            cam_script[2] += 2;
        }
    }
    // Stopping the judge makes this fire once: he stays on frame 29, but his speed is then 0. The
    // cast accepts any fraction, such as 29.4.
    if (measuring && static_cast<int>(j->frame) == 29 && j->speed != 0) {
        j->set_speed(0);
        if (g_scene.judge_shadow) g_scene.judge_shadow->set_speed(0);
        if (!g_foul && show_mark) show_mark();
    }
    if (g_judge.timer >= 2500 && !g_judge.results_shown && !split_mode && !network_game) {
        debug_log("caso 1");
        // After a human player's third attempt in this mode, a standing other than -1 loads the
        // reaction scene and moves to state 7, which keeps the results table below from opening.
        if (event_mode == 1 && g_attempt == 3 && !g_cpu_plays && !tutorial_mode) {
            debug_log("caso 3");
            g_judge.results_shown = 1;
            const int r = player_standing();
            if (r != -1) {
                debug_log("caso 4");
                load_reaction(g_scene.athlete_anims, g_scene.athlete, g_scene.twin, reaction_slot, r, 130.0f, 0, 0,
                              reaction_variant);
                g_attempt_state = 7;
                if (g_radar) g_radar->show(0);
            }
        }
        // Set even when no table opens, as in the tutorial, so this block does not run again
        // during the attempt.
        g_judge.results_shown = 1;
        if (g_attempt_state != 7 && !tutorial_mode) attempt_results_table();
    }
    if (g_judge.timer >= 6800) g_judge.drift = 0;
}

void play_sample(int slot, int loop) {
    if (g_sound && slot >= 0) g_sound->play(slot, loop);
}

void hide_splashes(Bitmap3d* const* splashes, int count) {
    for (int i = 0; i < count; ++i) {
        Bitmap3d* s = splashes[i];
        if (s && s->visible && s->frame > 17) s->set_visible(0);
    }
}

void clear_splashes(Bitmap3d* const* splashes, int count) {
    for (int i = 0; i < count; ++i)
        if (splashes[i]) splashes[i]->set_visible(0);
}

void hand_point(const complex2& athlete, int hand, float* x, float* y, float* z) {
    float ox = 0, oy = 150, oz = 0;
    // The 150 default is used when there is no hand index. Non-finite offsets are dropped to 0
    // before the athlete's own position is added.
    if (hand >= 0) athlete.get_subobj_world(hand, athlete.frame, &ox, &oy, &oz);
    *x = athlete.x + sane(ox), *y = athlete.y + sane(oy), *z = athlete.z + sane(oz);
}

float clamp_frame(float frame, const complex2& o) {
    float fr = sane(frame);
    const float last = o.frame_count() - 1;
    if (fr < 0) fr = 0;
    // On a 30-frame clip, 45 becomes 29. A clip without frames makes last -1 and skips this upper
    // limit.
    if (last >= 0 && fr > last) fr = last;
    return fr;
}

void apply_athlete(int anim, float frame, float x, float z, int lowest, int fallback_count) {
    complex2& a = *g_scene.athlete;
    const int count = g_scene.athlete_anims ? g_scene.athlete_anims->anim_count() : fallback_count;
    const int shown = anim < lowest || anim >= count ? 1 : anim;
    for (complex2* o : {&a, g_scene.twin})
        if (o && o->current_anim != shown) o->set_anim(shown, 0);
    a.set_speed(0);
    // The clip is chosen before this line because clamp_frame takes its limit from the athlete's
    // frame count.
    a.set_frame(clamp_frame(frame, a));
    a.x = sane(x);
    a.z = sane(z);
}

void judge_follow(const complex2* target) {
    // In state 6 judge_measure aims the judge at the landing point, and turning him here as well
    // would undo that.
    if (g_attempt_state != 6) judge_face(target);
    if (g_scene.judge && g_scene.judge_shadow) {
        complex2& j = *g_scene.judge;
        complex2& js = *g_scene.judge_shadow;
        js.x = j.x, js.y = j.y, js.z = j.z, js.angle_y = j.angle_y;
    }
}

void load_splashes(pack* p, Bitmap3d** splashes) {
    const int sizes[2] = {48, 32};
    // Static, so the name pointers placed in the list stay valid after the return. The names run
    // from arena02.bmp to arena19.bmp, and a null entry ends the list.
    static char names[18][16];
    bitmap3d_frame list[19];
    for (int k = 0; k < 18; ++k) {
        std::snprintf(names[k], sizeof names[k], "arena%02d.bmp", k + 2);
        list[k] = {names[k], p, 256};
    }
    list[18] = {nullptr, nullptr, 0};
    for (int i = 0; i < 2; ++i) {
        splashes[i] = new Bitmap3d(sizes[i], sizes[i], list, 64);
        splashes[i]->set_speed(0.4f);
        splashes[i]->set_visible(0);
        sys->add_object(splashes[i]);
    }
}

Bitmap3d* load_arrow(pack* p) {
    Bitmap3d* arrow = new Bitmap3d(48, 48, "_flecha.bmp", p, 2304, 2112);
    arrow->angle_x = arrow->angle_y = arrow->angle_z = 0;
    arrow->set_visible(0);
    sys->add_object(arrow);
    return arrow;
}

void load_figures(const char* const* files, int count, complex2** out) {
    // With figures off, out is not written, so its pointers must already be null if they are later
    // passed to free_objects.
    if (!iFigurantes) return;
    pack figures("figurant.dat");
    for (int i = 0; i < count; ++i) {
        out[i] = new complex2(files[i], &figures, 10);
        sys->add_object(out[i]);
    }
}

void free_objects(std::initializer_list<complex2**> objects) {
    for (complex2** m : objects)
        if (*m) {
            sys->remove_object(*m);
            delete *m;
            *m = nullptr;
        }
}

void free_objects(std::initializer_list<Bitmap3d**> objects) {
    for (Bitmap3d** b : objects)
        if (*b) {
            sys->remove_object(*b);
            delete *b;
            *b = nullptr;
        }
}

void judge_ready() {
    judge_reset();
    // Has to follow judge_reset, which makes the judge visible.
    if (tutorial_mode) judge_hide();
}

void camera_reset() {
    camera_state.spline_t = 0;
    camera_state.spline_segment = 0;
    cam_follow_x = -1.0f;
    cam_follow_heading = 0;
    cam_offset = {0, 0, 0};
    cam_blend = 0;
}

}  // namespace throw_core
