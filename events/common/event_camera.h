// The event cameras: one call per frame points a camera by a mode number
// (follow, orbit, fixed spots, TV cameras, rails, the fly-over spline), and
// the sky dome goes with it. Also the venue's TV camera places and the
// races' orbit camera.
#pragma once

class camera;
class complex2;
class pack;

struct vec3f {
    float x, y, z;
};

extern vec3f tv_cameras[4];

struct camera_state_t {
    float sx = 0, sz = 0, prev_x = 0, prev_z = 0;        // modes 0, 1, 18, 46, 47
    float sx2 = -1.0f, sz2 = 0;                          // modes 6, 20, 40
    float track_x = 0, track_z = 0, track_prev_x = 0, track_prev_z = 0;  // mode 39
    float orbit_distance = 250.0f, orbit_angle = 0;      // modes 4, 6
    float spline_t = 0;                                  // mode 17
    int spline_segment = 0;
    float dolly_x = 0, dolly_y = 0, dolly_z = 0;         // modes 14, 16
    int dolly_frames = 0;
    float orbit_cx = 0, orbit_cy = 0, orbit_cz = 0, orbit_step = 0, orbit_height = 0, orbit_a = 0;
};
extern camera_state_t camera_state;

// Values the attempt events set for their shots.
extern float cam_script[3];
extern vec3f cam_rail;
extern int cam_rail_count;
extern float cam_rail_shift;
extern vec3f cam_focus;
extern float cam_blend;
extern vec3f cam_offset;
extern float cam_follow_x, cam_follow_z, cam_follow_heading;
extern float cam_landing_x, cam_landing_z;
extern float cam_zoom, cam_zoom_step, cam_zoom_limit;

// Resets the follow state of modes 0, 1, 18, 46, 47 (the event Inits).
void reset_camera_follow();
void place_camera(camera* cam, int mode, const complex2* target);
// Hermite interpolation with Catmull-Rom tangents over values[0..count-1].
float camera_spline(const float* values, float t, int segment, int count);
void load_tv_cameras(pack* archive);
void start_orbit_camera(float x, float y, float z, float angle);
void update_orbit_camera();
