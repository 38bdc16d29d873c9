// The dial's angles and green zone. Its two models are not loaded yet: the
// dial is pure state until they come.
#include "events/common/radar.h"

#include <cmath>

radar::radar() = default;
radar::~radar() = default;

void radar::set_position(float, float, float) {}

void radar::set_offset(float a) { offset = std::fmod(a, 6.2832f); }

void radar::set_angle(float a) { angle = std::fmod(a, 6.2832f); }

bool radar::in_green_zone() const { return angle < -5.16f || angle > -1.15f; }

void radar::show(int) {}
