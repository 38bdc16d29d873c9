/*
 * Positions a camera for one frame according to a mode number. place_camera reads the target's
 * position and heading, and many modes also keep eased positions, angles or counters in
 * camera_state and the cam_ globals, advancing them on each call. Their speed therefore depends on
 * how often they are called, and modes that share a field continue from what another left there.
 * load_tv_cameras must have filled the four positions before mode 2 is useful. The orbit pair
 * works apart from the modes and drives both game cameras at once.
 */
#include "events/common/event_camera.h"

#include <cmath>
#include <cstdio>

#include "engine/core/debug_log.h"
#include "engine/core/sys.h"
#include "engine/files/inifile.h"
#include "engine/input/input.h"
#include "engine/scene/camera.h"
#include "engine/scene/complex2.h"
#include "engine/scene/math3d.h"
#include "game/game_state.h"
#include "events/common/venue.h"
#include "platform/random.h"

vec3f tv_cameras[4] = {};
camera_state_t camera_state;
// The meaning depends on the mode: circling modes keep the angle in [0] and a height in [2], mode
// 32 takes all three as a position, and mode 43 uses [0] and [2] as offsets.
float cam_script[3] = {};
vec3f cam_rail = {};
int cam_rail_count = 0;
float cam_rail_shift = 0;
vec3f cam_focus = {};
float cam_blend = 0;
vec3f cam_offset = {};
float cam_follow_x = 0, cam_follow_z = 0, cam_follow_heading = 0;
float cam_landing_x = 0, cam_landing_z = 0;
float cam_zoom = 0, cam_zoom_step = 0, cam_zoom_limit = 0;

namespace {

const float k_spline_x[7] = {-4000, -3000, -2000, -1000, 1000, 3500, 3000};
const float k_spline_z[7] = {-5500, -5500, -6000, -6000, -6000, -5500, -5500};
// Share of a segment covered per call, one entry for each gap between the seven points. At 0.013 a
// segment takes 77 calls.
const float k_spline_step[6] = {0.013f, 0.008f, 0.022f, 0.017f, 0.015f, 0.010f};

// For these events several modes raise the camera and the point it looks at.
bool pool() { return current_event >= 19 && current_event <= 26; }

// Follow behind with radius R along direction g; writes (sx, sz) of the
// given state and remembers the target's position.
void follow(float& sx, float& sz, float& px, float& pz, float Tx, float Tz, float R, float g) {
    const float dx = std::fabs(Tx - px), dz = std::fabs(Tz - pz);
    float wx = 0, wz = 0;
    // Below 1 unit of z movement both weights stay 0 and the camera closes a tenth of the gap per
    // call. Otherwise the old position weighs more the faster the target moves: dz = 10 gives wz
    // of about 454.5, so z closes only 1/464.5 of the gap. The test looks at dz alone, even for
    // the x weight.
    if (!(dz < 1.0f)) {
        wx = dx * 0.454545f * 100.0f;
        wz = dz * 0.454545f * 100.0f;
    }
    // The goal lies R units from the target, at Tx - R sin g and Tz + R cos g; the old position
    // counts w + 9 times against it.
    sx = ((wx + 9.0f) * sx + Tx - R * std::sin(g)) / (wx + 10.0f);
    sz = ((wz + 9.0f) * sz + Tz + R * std::cos(g)) / (wz + 10.0f);
    px = Tx;
    pz = Tz;
}

void fixed_angles(camera* c, float x, float y, float z, float pitch, float yaw) {
    c->set_pos(x, y, z);
    c->set_angles(pitch, yaw, 0.0f);
}

// Uses the stored angle first and advances it afterwards. The angle stops just short of a quarter
// turn; from 0 with a step of 0.02 that takes 79 calls.
void circle(camera* c, float Tx, float Tz, float radius, float base, float a_step) {
    float& a = cam_script[0];
    float& k = cam_script[2];
    c->set_pos(Tx + radius * std::cos(a), k + base, Tz + radius * std::sin(a));
    a += a_step;
    if (a > 1.57075f) a = 1.57075f;
}

void blend_look(camera* c, float Tx, float Ty, float Tz, float step) {
    const float b = cam_blend;
    // At blend 0 the camera looks 90 above cam_focus, and the aim moves to the target as the blend
    // nears 1. With Tx = 100, focus x = 0 and b = 0.25 the aim is x = 25.
    c->look_at(Tx + (cam_focus.x - Tx) * (1 - b), Ty + (cam_focus.y + 90.0f - Ty) * (1 - b),
               Tz + (cam_focus.z - Tz) * (1 - b), 1.0f);
    // Lowers the height offset that mode 24 adds, so each blending call also affects that mode.
    cam_offset.y -= 15.0f;
    if (cam_blend < 1.0f) cam_blend += step;
}

void free_camera(camera* c) {
    if (!g_input) return;
    c->set_angles(c->pitch - g_input->mouse_dy * 0.01f, c->yaw - g_input->mouse_dx * 0.01f, c->roll);
    float step = 50.0f;
    // Keys 42 and 54 select the long step and win over 29 and 157, which select the short one.
    if (g_keys[42] || g_keys[54]) step = 250.0f;
    else if (g_keys[29] || g_keys[157]) step = 10.0f;
    if (g_input->mouse_buttons & 1) c->move_forward(step);
    if (g_input->mouse_buttons & 2) c->move_forward(-step);
    // Compares with the previous key state so that holding the key logs a single line.
    if (g_keys[28] && !g_keys_prev[28])
        debug_log("Pos %f %f %f Ang %f %f %f", static_cast<double>(c->x), static_cast<double>(c->y),
                  static_cast<double>(c->z), static_cast<double>(c->pitch), static_cast<double>(c->yaw),
                  static_cast<double>(c->roll));
}

}  // namespace

// Clears only the state of the main follow. The next easing mode that uses it starts from the
// world origin; the track_ and sx2, sz2 fields keep their values.
void reset_camera_follow() {
    camera_state.sx = camera_state.sz = camera_state.prev_x = camera_state.prev_z = 0;
}

// Cubic Hermite interpolation between v[segment] and v[segment + 1]. Inner tangents are half the
// difference of the neighbours, so the curve stays smooth across points. For k_spline_x, segment 0
// and t = 0.5, both tangents are 1000 and cancel out, giving -3500. The segment is clamped to the
// table, but t is not clamped.
float camera_spline(const float* v, float t, int segment, int count) {
    if (!v || count < 2) return v && count == 1 ? v[0] : 0.0f;
    if (segment < 0) segment = 0;
    if (segment > count - 2) segment = count - 2;
    const int i = segment, n = count - 1;
    const float p0 = v[i], p1 = v[i + 1];
    float m0, m1;
    // The end tangents are the slope of the parabola through the three outermost points; with only
    // two points the curve is a straight line.
    if (i == 0)
        m0 = count > 2 ? 2.0f * v[1] - 1.5f * v[0] - 0.5f * v[2] : p1 - p0;
    else
        m0 = (v[i + 1] - v[i - 1]) * 0.5f;
    if (i + 1 == n)
        m1 = count > 2 ? 1.5f * v[n] - 2.0f * v[n - 1] + 0.5f * v[n - 2] : p1 - p0;
    else
        m1 = (v[i + 2] - v[i]) * 0.5f;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
}

void load_tv_cameras(pack* archive) {
    inifile ini("camaras.ini", archive);
    for (int i = 0; i < 4; ++i) {
        char s[16];
        // The sections count from 1 and the array from 0, so TV_CAM1 fills entry 0.
        std::snprintf(s, sizeof s, "TV_CAM%d", i + 1);
        tv_cameras[i] = {ini.get_float(s, "CORX"), ini.get_float(s, "CORY"), ini.get_float(s, "CORZ")};
    }
}

void place_camera(camera* c, int mode, const complex2* target) {
    if (!c) return;
    camera_state_t& st = camera_state;
    // Without a target the modes work from the origin with heading 0.
    const float Tx = target ? target->x : 0, Ty = target ? target->y : 0, Tz = target ? target->z : 0;
    const float h = target ? target->angle_y : 0;
    const bool in_pool = pool();
    switch (mode) {
    case 0:
        // Eases a tenth of the way per call to a point 800 units away, on the opposite side from
        // the follow modes and turned 45 degrees. At heading 0 the goal is about 566 below the
        // target in both x and z.
        st.sx = (9 * st.sx + Tx + 800 * std::sin(h - 0.7854f)) * 0.1f;
        st.sz = (9 * st.sz + Tz - 800 * std::cos(h - 0.7854f)) * 0.1f;
        c->set_pos(st.sx, 500, st.sz);
        c->look_at(Tx, Ty + 150, Tz, 1.0f);
        break;
    case 1:
        follow(st.sx, st.sz, st.prev_x, st.prev_z, Tx, Tz, 350, h);
        c->look_at(Tx, Ty + (in_pool ? 350.0f : 150.0f), Tz, 1.0f);
        c->set_pos(st.sx, Ty + (in_pool ? 550.0f : 300.0f), st.sz);
        break;
    case 2: {
        int best = 0;
        // Picks the nearest of the four positions; on equal distance the lower index wins.
        float bd = approx_dist6(Tx, Ty, Tz, tv_cameras[0].x, tv_cameras[0].y, tv_cameras[0].z);
        for (int i = 1; i < 4; ++i) {
            const float d = approx_dist6(Tx, Ty, Tz, tv_cameras[i].x, tv_cameras[i].y, tv_cameras[i].z);
            if (d < bd) {
                bd = d;
                best = i;
            }
        }
        c->set_pos(tv_cameras[best].x, tv_cameras[best].y + (in_pool ? 250.0f : 0.0f), tv_cameras[best].z);
        c->look_at(Tx, Ty + (in_pool ? 350.0f : 150.0f), Tz, 1.0f);
        // Must come after look_at, because the move goes along the view. At a distance of 3000 it
        // advances 2200 and leaves about 800; closer than 800 the amount is negative and the
        // camera backs off.
        c->move_forward(bd - 800.0f);
        break;
    }
    case 4:
    case 6: {
        // Only mode 4 lets the mouse change the orbit; mode 6 shows the same orbit unchanged.
        if (mode == 4 && g_input) {
            st.orbit_distance += static_cast<float>(g_input->mouse_dy);
            if (st.orbit_distance < 200) st.orbit_distance = 200;
            if (st.orbit_distance > 1200) st.orbit_distance = 1200;
            st.orbit_angle += static_cast<float>(g_input->mouse_dx) * 0.01f;
        }
        const float d = st.orbit_distance, a = st.orbit_angle;
        // These fields are also the easing state of modes 20 and 40, which go on from the values
        // written here.
        if (mode == 6) {
            st.sx2 = -d * std::sin(a);
            st.sz2 = d * std::cos(a);
        }
        c->set_pos(Tx - d * std::sin(a), Ty + 200, Tz + d * std::cos(a));
        c->look_at(Tx, Ty + 150, Tz, 1.0f);
        break;
    }
    case 5:
        c->set_pos(Tx - 407, cam_rail.y, Tz - 191);
        c->look_at(Tx, Ty + 150, Tz, 1.0f);
        break;
    case 7:
        c->set_pos(Tx - 571.56f, Ty + 350, Tz - 100);
        c->look_at(Tx, Ty + 50, Tz, 1.0f);
        break;
    case 8: fixed_angles(c, -1827, 64, -5602.15f, 0.321137f, 1.0879f); break;
    case 9: fixed_angles(c, -7495.3f, 240, -4093.8f, -0.4371f, -3.8575f); break;
    case 10: fixed_angles(c, -3593, 69, -5742.86f, 0.1611f, 5.3078f); break;
    case 11: fixed_angles(c, -7587.45f, 62.41f, 3563.84f, -0.003f, -7.6316f); break;
    case 12: fixed_angles(c, 4711.44f, 30.75f, -3696.67f, 0.1199f, 1.7309f); break;
    case 13:
        c->look_at(Tx, Ty + 150, Tz, 1.0f);
        // Runs 96 steps from a count of 0, moving 192 units along each axis, and then rests. The
        // count must be reset for another run.
        if (cam_rail_count < 191) {
            cam_rail.x += 2;
            cam_rail.z -= 2;
            cam_rail_count += 2;
        }
        c->set_pos(cam_rail.x, cam_rail.y, cam_rail.z);
        break;
    case 14:
        // Travels until x reaches -3333. The first step leaves z alone, since dolly_frames is
        // still 0.
        if (st.dolly_x < -3333) {
            st.dolly_x += 10;
            st.dolly_y += 4;
            if (st.dolly_frames > 0) st.dolly_z -= 2;
            ++st.dolly_frames;
        }
        c->set_pos(st.dolly_x, st.dolly_y, st.dolly_z);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 15:
        c->set_pos(Tx + 500, Ty + 90, Tz);
        c->look_at(Tx, Ty + 80, Tz, 1.0f);
        break;
    case 16:
        c->set_pos(Tx - 400 + cam_rail_shift, st.dolly_y, st.dolly_z);
        // Neither this nor cam_rail_shift has a limit here, so the slide goes on as long as the
        // mode is called. dolly_y and dolly_z are shared with mode 14.
        st.dolly_z -= 1;
        cam_rail_shift += 3;
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 17:
        // After the sixth segment the position is no longer set: the camera stays where it is and
        // only turns to the target.
        if (st.spline_segment < 6) {
            const int s = st.spline_segment < 0 ? 0 : st.spline_segment;
            c->set_pos(camera_spline(k_spline_x, st.spline_t, s, 7), 200, camera_spline(k_spline_z, st.spline_t, s, 7));
            st.spline_t += k_spline_step[s];
            // Any excess over 1 is dropped, and each segment starts at exactly 0.
            if (st.spline_t >= 1.0f) {
                st.spline_t = 0;
                st.spline_segment = s + 1;
            }
        }
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 18:
        // Placed without easing. Writing st.sx and st.sz lets a follow mode continue from this
        // spot.
        st.sx = Tx - 300 * std::sin(h);
        st.sz = Tz + 300 * std::cos(h);
        c->set_pos(st.sx, Ty + 180, st.sz);
        c->look_at(Tx, Ty + 150, Tz, 1.0f);
        break;
    case 19: fixed_angles(c, -8495.3f, 240, -4093.8f, -0.4371f, -3.8575f); break;
    case 20:
        st.sx2 = (9 * st.sx2 + Tx + 800 * std::sin(h - 0.7854f)) * 0.1f;
        st.sz2 = (9 * st.sz2 + Tz - 800 * std::cos(h - 0.7854f)) * 0.1f;
        // The extra 400 in z goes to the camera only; adding it to st.sz2 would feed it back into
        // the easing.
        c->set_pos(st.sx2, 300, st.sz2 + 400);
        c->look_at(Tx - 100, Ty + 150, Tz, 1.0f);
        break;
    case 21:
        c->set_pos(Tx - 400, Ty + 300, Tz - 400);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 22:
        c->set_pos(Tx - 300, Ty + 200, Tz - 300);
        c->look_at(Tx, Ty + 80, Tz, 1.0f);
        break;
    case 23:
    case 24:
        // Both modes ease the same position, 250 units from the target, so switching between them
        // causes no jump in it.
        cam_follow_x = (9 * cam_follow_x + Tx - 250 * std::sin(h)) * 0.1f;
        cam_follow_z = (9 * cam_follow_z + Tz + 250 * std::cos(h)) * 0.1f;
        cam_follow_heading = h;
        if (mode == 23) {
            c->set_pos(cam_follow_x - 60, Ty + 150, cam_follow_z - 60);
            c->look_at(Tx, Ty + 100, Tz, 1.0f);
        } else {
            // Sets the position only, so the camera keeps the angles it had.
            c->set_pos(cam_offset.x + cam_follow_x + 50, cam_offset.y + Ty, cam_offset.z + cam_follow_z + 50);
        }
        break;
    case 25:
        c->set_pos(-6797.21f, 131.142f, -265.605f);
        c->look_at(Tx, Ty + 90, Tz, 1.0f);
        break;
    case 26:
        c->set_pos(-6797.21f, 131.142f, -265.605f);
        // Same spot as mode 25, but the aim glides from cam_focus to the target. The last argument
        // sets the pace: 0.03 takes 34 calls, 0.05 about 20.
        blend_look(c, Tx, Ty, Tz, 0.03f);
        break;
    case 27:
        c->set_pos(-6661.07f, 179.341f, -3465.89f);
        // The aim is fixed as well, so the target has no effect in this mode.
        c->look_at(-6310, 90, -3230, 1.0f);
        break;
    case 28:
        c->set_pos(-6579.86f, 158.247f, -3411.4f);
        blend_look(c, Tx, Ty, Tz, 0.05f);
        break;
    case 29:
        c->set_pos(-5049.4f, 543.604f, -3448.05f);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 30:
        c->set_pos(-5049.4f, 543.604f, -3448.05f);
        c->look_at(Tx, Ty, Tz, 1.0f);
        c->move_forward(cam_zoom);
        // The position is set afresh on each call, so cam_zoom is the whole distance moved in, not
        // an increment. Growth ends 20 steps early: with a limit of 1000 and a step of 10 it stops
        // at 800.
        if (cam_zoom_limit - 20 * cam_zoom_step > cam_zoom) cam_zoom += cam_zoom_step;
        break;
    case 31:
        c->set_pos(Tx - 300, 145.695f, 797.398f);
        c->look_at(Tx, Ty + 90, Tz, 1.0f);
        break;
    case 32:
        c->set_pos(cam_script[0], cam_script[1], cam_script[2]);
        blend_look(c, Tx, Ty, Tz, 0.015f);
        break;
    case 33:
        c->set_pos(Tx + 407, cam_rail.y, Tz + 191);
        c->look_at(Tx, 107, Tz, 1.0f);
        break;
    case 34:
        circle(c, Tx, Tz, 449.588f, cam_rail.y, 0.02f);
        // Climbs while circling; from 0 the height reaches 250 in 25 calls. Mode 35 sinks by 2 per
        // call down to -50.
        if (cam_script[2] < 250) cam_script[2] += 10;
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 35:
        circle(c, Tx, Tz, 449.588f, cam_rail.y, 0.02f);
        if (cam_script[2] > -50) cam_script[2] -= 2;
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 36:
        c->set_pos(4551.15f, 464.187f, 4132.98f);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 37:
        c->set_pos(-9037.98f, 109.29f, 790.16f);
        c->look_at(Tx, Ty + 160, Tz, 1.0f);
        break;
    case 38:
        c->set_pos(721.333f, 34.9177f, 5020.07f);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 39:
        // Keeps its own track_ state, so it can be used beside mode 1 without disturbing that
        // follow.
        follow(st.track_x, st.track_z, st.track_prev_x, st.track_prev_z, Tx, Tz, 350, h);
        c->set_pos(st.track_x, Ty + (in_pool ? 550.0f : 300.0f), st.track_z);
        c->look_at(Tx, Ty + (in_pool ? 350.0f : 150.0f), Tz, 1.0f);
        break;
    case 40:
        st.sx2 = (9 * st.sx2 + Tx + 600 * std::sin(h - 0.7854f)) * 0.1f;
        st.sz2 = (9 * st.sz2 + Tz - 600 * std::cos(h - 0.7854f)) * 0.1f;
        c->set_pos(st.sx2, 300, st.sz2);
        c->look_at(Tx, Ty + 100, Tz, 1.0f);
        break;
    case 41:
        c->set_pos(Tx + 507, 150, Tz + 191);
        c->look_at(Tx, 107, Tz, 1.0f);
        break;
    case 42:
        circle(c, Tx, Tz, 549.588f, 150, 0.01f);
        // A slower and wider circle than in modes 34 and 35: half a unit of height per call, up to
        // 150.
        if (cam_script[2] < 150) cam_script[2] += 0.5f;
        c->look_at(Tx, 80, Tz, 1.0f);
        break;
    case 43:
        // cam_script[1] plays no part here; the height is fixed at 810.
        c->set_pos(cam_landing_x + cam_script[0] + 900, 810, cam_landing_z + cam_script[2] + 1000);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 44:
        c->set_pos(5535.64f, 98.5022f, 1043.5f);
        c->look_at(Tx, Ty, Tz, 1.0f);
        break;
    case 45:
        c->set_pos(5535.64f, 98.5022f, 1043.5f);
        c->look_at(Tx, Ty + 90, Tz, 1.0f);
        break;
    case 46:
        follow(st.sx, st.sz, st.prev_x, st.prev_z, Tx, Tz, 150, h);
        c->set_pos(st.sx, Ty + 1200, st.sz);
        c->look_at(Tx, Ty + 150, Tz, 1.0f);
        break;
    case 47:
        // The added quarter turn puts the goal beside the target instead of in line with its
        // heading.
        follow(st.sx, st.sz, st.prev_x, st.prev_z, Tx, Tz, 850, h + 1.5708f);
        c->set_pos(st.sx, Ty + (in_pool ? 600.0f : 400.0f), st.sz);
        c->look_at(Tx, Ty + (in_pool ? 300.0f : 100.0f), Tz, 1.0f);
        break;
    case 48:
        c->set_pos(2273, 412, -5760.53f);
        c->look_at(2273.48f, 50, -142.532f, 1.0f);
        break;
    case 49: fixed_angles(c, 1629.4f, 668.523f, 1104.95f, -0.4371f, -3.4575f); break;
    case 50: fixed_angles(c, -2330.99f, 152.713f, 444.794f, -0.234006f, -1.58042f); break;
    case 51: fixed_angles(c, 4691.72f, 201.855f, 652.469f, -0.254006f, -2.05042f); break;
    case 52:
        c->set_pos(Tx - 300, Ty + 130, Tz - 300);
        c->look_at(Tx, 140, Tz, 1.0f);
        break;
    case 53: fixed_angles(c, -2144.88f, 282.906f, -1013.71f, -0.174006f, -1.62042f); break;
    case 54: fixed_angles(c, 3134.43f, 228.185f, -1005.49f, 0.015994f, -1.55042f); break;
    case 55: fixed_angles(c, -2197.58f, 191.696f, -1076.56f, -0.124006f, -1.48042f); break;
    case 56:
        c->set_pos(1001.61f, 514.671f, -985.654f);
        c->look_at(Tx, Ty + 350, Tz, 1.0f);
        break;
    case 57: fixed_angles(c, 4077.09f, 264.502f, -31.5385f, 0.066663f, 1.51192f); break;
    case 58: fixed_angles(c, -3159.16f, 305.209f, 4898.52f, 0.229999f, 1.56628f); break;
    case 64: free_camera(c); break;
    default: break;  // 3, 59..63 and any other number: the camera stays
    }
    // Runs for every mode, including those that leave the camera still, so the dome stays centred
    // on the camera and its edge does not come nearer.
    if (sky_dome) sky_dome->set_position(c->x, c->y, c->z);
}

void start_orbit_camera(float x, float y, float z, float angle) {
    camera_state_t& st = camera_state;
    st.orbit_cx = x;
    st.orbit_cy = y;
    st.orbit_cz = z;
    st.orbit_a = angle;
    // Gives a height of 101 to 150 above the centre.
    st.orbit_height = static_cast<float>(150 - plat::random15() % 50);
    // Gives 0.002 to 0.0029 radians per update, so a full circle takes roughly 2170 to 3140
    // updates.
    st.orbit_step = 0.002f + 0.0001f * static_cast<float>(plat::random15() % 10);
    // Places the cameras at once, so the first frame already shows the new orbit.
    update_orbit_camera();
}

void update_orbit_camera() {
    camera_state_t& st = camera_state;
    // Both cameras get the same pose, and a null one is skipped.
    for (camera* c : {g_camera1, g_camera2}) {
        if (!c) continue;
        c->set_pos(st.orbit_cx + 200 * std::sin(st.orbit_a), st.orbit_cy + st.orbit_height,
                   st.orbit_cz + 200 * std::cos(st.orbit_a));
        c->look_at(st.orbit_cx, st.orbit_cy + 150, st.orbit_cz, 1.0f);
    }
    // Advanced once after the loop; inside it the second camera would run one step ahead of the
    // first.
    st.orbit_a += st.orbit_step;
}
