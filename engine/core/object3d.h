// The base of every display object. Constructing one links it at the tail of
// the display list of `sys`; destroying it unlinks it. The list never owns
// its objects: the screen that made them frees them in its End.
#pragma once
#include <cstdint>

// Set by the events while they are paused: objects then stand still.
extern int event_paused;

class object3d {
public:
    object3d();
    virtual ~object3d();
    object3d(const object3d&) = delete;
    object3d& operator=(const object3d&) = delete;

    // Renders the object for each viewport, then advances it by one frame.
    virtual void draw();
    // Advances the animation by one frame without drawing (nothing while
    // event_paused is set or the object is hidden).
    virtual void advance();

    void set_position(float px, float py, float pz);

    int32_t visible = 1;
    int32_t id = 0;
    float x = 0, y = 0, z = 0;
    float angle_x = 0, angle_y = 0, angle_z = 0;
    object3d* next = nullptr;
    object3d* prev = nullptr;
};
