// The rhythm dial: a small 3D dial with a rotating face and a fixed needle,
// marking the moment for timed presses (its green zone). Both models come
// from "data.dat".
#pragma once

class complex2;

class radar {
public:
    radar();   // loads the dial and needle models
    ~radar();
    radar(const radar&) = delete;
    radar& operator=(const radar&) = delete;

    void set_position(float x, float y, float z);
    // The remainder of angle / 6.2832 with the sign of angle (fmod).
    void set_offset(float angle);
    void set_angle(float angle);
    // True when angle < -5.16 or angle > -1.15.
    bool in_green_zone() const;
    void show(int on);

    float angle = 0.0f;   // radians
    float offset = 0.0f;  // radians
    complex2* dial = nullptr;    // "radar.o3d"
    complex2* needle = nullptr;  // "radar_m.o3d"
};
