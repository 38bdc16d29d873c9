/*
 * Runs the aim, scoring and small shared chores of the shooting events. start_aim puts two markers
 * at their start and derives a speed from the power; tiroarco_Aim then moves one marker per call,
 * first along x and then along y, until fire, the computer's stop point or the marker's return
 * ends each sweep. The stop point left in g_aim goes through tiroarco_RingScore, add_points and
 * form_total into the competitor's results, whose third entry tiroarco_PlayerStanding compares.
 * Sprite and bitmap handles are kept at file level with -1 for "not there", so a missing picture
 * leaves the aim itself working.
 */
#include "events/attempts/shooting.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/pump.h"
#include "engine/core/sys.h"
#include "engine/files/pack.h"
#include "engine/input/input.h"
#include "engine/scene/anim.h"
#include "engine/scene/complex2.h"
#include "engine/sound/sound.h"
#include "events/attempts/attempt_event.h"
#include "events/attempts/attempt_routines.h"
#include "events/attempts/attempt_state.h"
#include "events/common/event_camera.h"
#include "events/common/hud.h"
#include "game/competition.h"
#include "game/config.h"
#include "game/game_state.h"
#include "platform/random.h"

namespace shooting {

aim_state g_aim;

namespace {
int g_target = -1, g_markers[2] = {-1, -1}, g_hits[3] = {-1, -1, -1};
int g_bitmaps[4] = {-1, -1, -1, -1};

// A missing file is logged and gives -1, which the marker and hit code treats as nothing to move.
// The bitmap is loaded only while its slot is empty, so the three hit crosses, all on slot 3,
// share one bitmap but get a sprite each. Sprites start hidden.
int picture(pack* p, const char* file, int slot, int x, int y, int anchor) {
    if (!p || p->member_size(file) == 0) {
        debug_log("falta %s", file);
        return -1;
    }
    if (g_bitmaps[slot] < 0) g_bitmaps[slot] = sys->load_bmp(file, p, 0);
    const int s = sys->add_sprite(g_bitmaps[slot], x, y, anchor);
    sys->show_sprite(s, 0);
    return s;
}

// The computer's stop points for arrows 1, 2, 3.
const int k_cpu_x[3] = {560, 540, 580}, k_cpu_y[3] = {380, 420, 400};
}  // namespace

// Falls back to row 0 when pla_one is outside the table, so the result functions can index with it
// unchecked.
int me() { return pla_one < 0 || pla_one >= kTeamCount ? 0 : pla_one; }

// A larger share of the ceiling gives a slower, easier sweep: half gives q = 3 and step 6, the
// full ceiling q = 6 and step 3. The early return at q >= 8 also keeps a huge quotient out of the
// int conversion, which would be undefined.
int aim_step(float power, float ceiling) {
    if (!(ceiling > 0) || !std::isfinite(power) || !std::isfinite(ceiling)) return 9;
    const double q = 6.0 * static_cast<double>(power) / static_cast<double>(ceiling);
    if (q >= 8) return 1;
    if (q <= 0) return 9;
    const int s = 9 - static_cast<int>(q);
    return s < 1 ? 1 : s > 9 ? 9 : s;
}

// Leaves g_aim.shot alone, so the caller must have set it for the computer's stop points to match
// the arrow.
void start_aim(float power, float ceiling) {
    g_aim.x = kMinX;
    g_aim.y = kMinY;
    g_aim.phase = 0;
    g_aim.direction = 0;
    g_aim.vertical_ms = 0;
    g_aim.step = aim_step(power, ceiling);
    if (sys) {
        if (g_markers[0] >= 0) sys->move_sprite(g_markers[0], g_aim.x, kMarkerY, 64);
        if (g_markers[1] >= 0) sys->move_sprite(g_markers[1], kMarkerX, g_aim.y, 64);
    }
    show_markers(1);
}

bool fire_held() {
    if (use_teclado) {
        if (bTurno) return key_map_held(cfg_keys_two[4]);
        const bool joy = g_input && g_input->joystick_present && g_input->joy_down;
        // Reading the joystick button has a side effect: g_joy_angle is set while it is down.
        if (joy) g_joy_angle = 1;
        return key_map_held(cfg_keys_one[4]) || joy;
    }
    if (iControl == 0) return g_input && (g_input->controls & CTL_CTRL);
    return key_map_held(cfg_keys_one[3]);
}

void load_pictures(pack* p) {
    g_target = picture(p, "diana.bmp", 0, 511, 350, 0);
    show_picture(g_target, 1);
    g_markers[0] = picture(p, "flecha1b.bmp", 1, kMinX, kMarkerY, 64);
    g_markers[1] = picture(p, "flecha2b.bmp", 2, kMarkerX, kMinY, 64);
    for (int k = 0; k < 3; ++k) g_hits[k] = picture(p, "x2.bmp", 3, kCentreX, kCentreY, 64);
}

// Back at -1, the bitmap slots make the next load_pictures load afresh, and the sprite handles
// turn the marker and hit calls into harmless ones.
void free_pictures() {
    for (int& b : g_bitmaps) {
        if (b >= 0 && sys) sys->unload_bmp(b);
        b = -1;
    }
    g_target = g_markers[0] = g_markers[1] = -1;
    for (int& h : g_hits) h = -1;
}

void show_markers(int on) {
    show_picture(g_markers[0], on);
    show_picture(g_markers[1], on);
}

void hide_hits() {
    for (int h : g_hits) show_picture(h, 0);
}

void show_hit(int shot, int x, int y) {
    if (shot < 0 || shot > 2 || g_hits[shot] < 0 || !sys) return;
    sys->move_sprite(g_hits[shot], x, y, 64);
    show_picture(g_hits[shot], 1);
}

int hit_sprite(int shot) { return shot < 0 || shot > 2 ? -1 : g_hits[shot]; }
int marker_sprite(int which) { return which < 0 || which > 1 ? -1 : g_markers[which]; }

// Results are indexed by attempt number 1 to 3, not from 0. A value that is not finite is
// restarted at 0, since adding to it would never give a number again.
void add_points(int points) {
    if (g_attempt < 1 || g_attempt > 3) return;
    float& r = MiVPartida.e[me()].results[g_attempt];
    if (!std::isfinite(r)) r = 0;
    r += static_cast<float>(points);
    format_points(attempt_text(g_attempt), 16, "%d Puntos", r);
}

// Call it once per attempt, after its points are in: hits of 20, 25 and 18 become 20, 45 and 63. A
// second call for the same attempt would add the earlier total again.
void form_total(int attempt) {
    if (attempt < 2 || attempt > 3) return;
    float* r = MiVPartida.e[me()].results;
    r[attempt] += r[attempt - 1];
}

void clear_results() {
    for (int k = 1; k <= 3; ++k) MiVPartida.e[me()].results[k] = 0;
}

void play(int s) {
    if (g_sound && s >= 0) g_sound->play(s, 0);
}

void set_speeds(float s) {
    if (g_scene.athlete) g_scene.athlete->set_speed(s);
    if (g_scene.twin) g_scene.twin->set_speed(s);
}

void set_frames(float f) {
    if (g_scene.athlete) g_scene.athlete->set_frame(f);
    if (g_scene.twin) g_scene.twin->set_frame(f);
}

void prepare_anims() {
    for (int r = 0; r < g_scene.athlete_anims->anim_count(); ++r) g_scene.athlete_anims->zero_root(r);
}

// Takes pointers so that the owner's handle itself becomes -1, even without a sound system; a
// repeated call then does nothing.
void unload_sounds(std::initializer_list<int*> sounds) {
    for (int* s : sounds) {
        if (g_sound && *s >= 0) {
            g_sound->stop(*s);
            g_sound->unload(*s);
        }
        *s = -1;
    }
}

// The first attempt only needs its speeds set; later ones go through attempt_setup.
void begin_attempt(int show_number) {
    cnt_frame = 0;
    if (g_attempt == 1)
        set_speeds(1.0f);
    else
        attempt_setup();
    if (show_number && g_attempt >= 1 && g_attempt <= 3) show_picture(g_scene.spr_attempt[g_attempt - 1], 1);
    g_needle_angle = 0;
    g_attempt_state = 2;
}

void begin_power() {
    update_power_meter();
    g_attempt_state = 4;
    for (int k = 0; k < 3; ++k) show_picture(g_scene.spr_attempt[k], 0);
}

// Infinity and NaN become 0, other values are held within plus or minus a million.
float sane(float v) {
    if (!std::isfinite(v)) return 0;
    return v > 1.0e6f ? 1.0e6f : v < -1.0e6f ? -1.0e6f : v;
}

bool known_camera(int m) { return m == 1 || m == 4 || m == 17 || m == 64 || (m >= 50 && m <= 55); }

bool any_record(const uint8_t*, int) { return true; }

void viewer_extras(int viewer) {
    if (viewer) show_markers(0);
}

// The frame loses its fraction in the 16-bit field, so a replay shows whole frames.
pose_fields current_pose() {
    pose_fields f;
    const complex2& a = *g_scene.athlete;
    f.anim = static_cast<int16_t>(a.current_anim);
    f.frame = static_cast<int16_t>(a.frame);
    f.x = a.x, f.y = a.y, f.z = a.z;
    f.state = g_attempt_state;
    f.camera = g_camera_mode;
    return f;
}

void apply_pose(int anim_in, int frame, float x, float y, float z, int state, int camera) {
    complex2& a = *g_scene.athlete;
    const int rows = g_scene.athlete_anims ? g_scene.athlete_anims->anim_count() : 0;
    // An unknown clip falls back to 1, or to 0 when the library has no clip 1.
    const int anim = anim_in >= 0 && anim_in < rows ? anim_in : 1 < rows ? 1 : 0;
    if (a.current_anim != anim && rows > 0) {
        a.set_anim(anim, 0);
        if (g_scene.twin) g_scene.twin->set_anim(anim, 0);
    }
    // Speed 0 leaves the frame to the record instead of the clip's own advance. The frame is then
    // limited to the last one: 40 in a clip of 30 frames becomes 29.
    a.set_speed(0);
    const float n = a.frame_count();
    const float fr = frame < 0 ? 0 : static_cast<float>(frame);
    a.set_frame(n > 1 && fr > n - 1 ? n - 1 : fr);
    a.x = sane(x), a.y = sane(y), a.z = sane(z);
    const int s = state;
    // A state outside 0, 2 to 7 and 9 becomes 0, while an unknown camera leaves the present one in
    // place.
    g_attempt_state = s == 0 || (s >= 2 && s <= 7) || s == 9 ? s : 0;
    if (known_camera(camera)) g_camera_mode = camera;
}

}  // namespace shooting

using shooting::g_aim;

// With step 9 the computer's first arrow stops x after five calls (515 + 45 = 560) and y after
// three (353 + 27 = 380). The local clamps on arrow and step keep the table index and the movement
// in range whatever g_aim holds.
int tiroarco_Aim() {
    using namespace shooting;
    const int arrow = g_aim.shot < 0 ? 0 : g_aim.shot > 2 ? 2 : g_aim.shot;
    const int step = g_aim.step < 1 ? 1 : g_aim.step > 9 ? 9 : g_aim.step;
    if (g_aim.phase == 0) {
        bool back = false;
        if (g_aim.direction == 0) {
            g_aim.x += step;
            if (g_aim.x >= kMaxX) g_aim.x = kMaxX, g_aim.direction = 1;
        } else {
            g_aim.x -= step;
            // A marker that has gone out and come back stops by itself, so a player who never
            // fires still gets a shot, at the minimum edge.
            if (g_aim.x <= kMinX) g_aim.x = kMinX, back = true;
        }
        if (sys && marker_sprite(0) >= 0) sys->move_sprite(marker_sprite(0), g_aim.x, kMarkerY, 64);
        const bool fire = g_cpu_plays ? g_aim.x >= k_cpu_x[arrow] : fire_held();
        if (fire || back) {
            g_aim.phase = 1;
            g_aim.direction = 0;
            g_aim.vertical_ms = 0;
        }
        return 1;
    }
    bool back = false;
    if (g_aim.direction == 0) {
        g_aim.y += step;
        if (g_aim.y >= kMaxY) g_aim.y = kMaxY, g_aim.direction = 1;
    } else {
        g_aim.y -= step;
        if (g_aim.y <= kMinY) g_aim.y = kMinY, back = true;
    }
    g_aim.vertical_ms += static_cast<int32_t>(g_frame_delta);
    if (sys && marker_sprite(1) >= 0) sys->move_sprite(marker_sprite(1), kMarkerX, g_aim.y, 64);
    // fire_held reports a held key, so the press that ended the horizontal sweep would end this
    // one on the next frame without the wait. The computer needs no wait.
    const bool fire = g_cpu_plays ? g_aim.y >= k_cpu_y[arrow] : fire_held() && g_aim.vertical_ms >= kFireWaitMs;
    if (fire || back) {
        g_aim.phase = 0;
        g_aim.direction = 0;
        return 0;
    }
    return 1;
}

// The distance is truncated before it is graded: 5 gives 10, 6 to 10 give 9, 23 gives (23 + 4) / 5
// = 5 and so 6 points, and 50.9 still counts as 50 for 1 point.
int tiroarco_RingScore(int x, int y) {
    const double dx = x - shooting::kCentreX, dy = y - shooting::kCentreY;
    const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    if (d > 50) return 0;
    const int k = d <= 5 ? 1 : (d + 4) / 5;
    return 11 - k;
}

// Compares row 0 with the other rows in play; negative or non-finite totals count as 0. Ties
// favour row 0: equal scores leave both flags true and best is tested first, as it is for a single
// player. A last place picks reaction 1 or 2 at random.
int tiroarco_PlayerStanding() {
    const int n = n_play < 1 ? 1 : n_play > kTeamCount ? kTeamCount : n_play;
    float score[kTeamCount] = {};
    for (int i = 0; i < n; ++i) {
        const float v = MiVPartida.e[i].results[3];
        score[i] = std::isfinite(v) && v > 0 ? v : 0;
        debug_log("Mejor de %d es:%f", i, static_cast<double>(score[i]));
    }
    bool best = true, worst = true;
    for (int i = 1; i < n; ++i) {
        if (score[0] < score[i]) best = false;
        if (score[0] > score[i]) worst = false;
    }
    debug_log("The best:%d", best ? 1 : 0);
    debug_log("The worst:%d", worst ? 1 : 0);
    if (best) return 0;
    if (worst) return plat::random15() % 10 < 5 ? 1 : 2;
    return -1;
}

void tiroprecision_ResultsTable() { attempt_results_table(); }
