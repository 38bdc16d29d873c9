// The dial's angles and green zone, and its two models.
#include "events/common/radar.h"

#include <cmath>

#include "engine/files/pack.h"
#include "engine/scene/complex2.h"

radar::radar() {
    pack data("data.dat");
    dial = new complex2("radar.o3d", &data, 1);
    needle = new complex2("radar_m.o3d", &data, 1);
}

radar::~radar() {
    delete dial;
    delete needle;
}

void radar::set_position(float x, float y, float z) {
    if (dial) dial->set_position(x, y, z);
    if (needle) needle->set_position(x, y, z);
}

void radar::set_offset(float a) { offset = std::fmod(a, 6.2832f); }

void radar::set_angle(float a) {
    // The face turns by angle plus offset while the needle takes the offset alone, so a new offset
    // shows only after the next call here.
    angle = std::fmod(a, 6.2832f);
    if (dial) dial->set_rotation(0, angle + offset, 0);
    if (needle) needle->set_rotation(0, offset, 0);
}

// For angles from 0 down to -6.2832 the two tests join into one arc around zero: 1.15 radians on
// one side, about 1.12 on the other.
bool radar::in_green_zone() const { return angle < -5.16f || angle > -1.15f; }

void radar::show(int on) {
    if (dial) dial->set_visible(on);
    if (needle) needle->set_visible(on);
}
