/*
 * Without a `sys`, objects are built and destroyed unlisted; the base draws nothing and only
 * passes draw to advance.
 */
#include "engine/core/object3d.h"

#include "engine/core/sys.h"

int event_paused = 0;

object3d::object3d() {
    if (sys) sys->add_object(this);
}

object3d::~object3d() {
    if (sys) sys->remove_object(this);
}

void object3d::draw() { advance(); }

void object3d::advance() {}

void object3d::set_position(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
}
