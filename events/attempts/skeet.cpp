#include "events/attempts/skeet.h"

#include <cmath>

#include "platform/random.h"

namespace tiroplato {

void plato::launch(float height, float lateral_speed) {
    life = 200;
    x = -3000;
    y = height;
    vy = 6.0f;
    vx = static_cast<float>(plat::random15() % 15) + 5.0f;
    if (side == 1) {
        z = -2000;
        vz = lateral_speed;
    } else {
        z = 0;
        vz = -lateral_speed;
    }
    flying = 1;
    hit = 0;
    free = 0;
}

void plato::update() {
    if (life <= 0 || z > 0 || z < -2000) free = 1;
    if (free) return;
    life -= 1;
    vy -= 0.15f;
    x += vx;
    y += vy;
    z += vz;
}

void plato_launcher::start_series(int length) {
    remaining = length;
    side_flag = 1;
    stopped = 0;
}

void plato_launcher::update() {
    for (plato* t : targets) {
        if (!t) continue;
        t->update();
        if (t->free && remaining > 0) {
            --remaining;
            if (!stopped) {
                t->side = side_flag;
                side_flag = !side_flag;
                // the height is drawn first
                const float height = static_cast<float>(plat::random15() % 400 + 440);
                const float lateral = static_cast<float>(plat::random15() % 15 + 20);
                t->launch(height, lateral);
            }
        }
    }
}

bool plato_launcher::series_done() const {
    if (remaining > 0) return false;
    for (const plato* t : targets)
        if (t && !t->free) return false;
    return true;
}

void anim_sequencer::select(int32_t key) {
    if (current && current->key == key && frame != current->end) return;
    for (int i = 0; i < count; ++i)
        if (entries[i].key == key) {
            current = &entries[i];
            frame = entries[i].start;
        }
}

float anim_sequencer::step() {
    if (current && frame != current->end) {
        frame += current->step;
        // whole steps land on the end; a step past it stops there
        if ((current->step > 0 && frame > current->end) || (current->step < 0 && frame < current->end))
            frame = current->end;
    }
    return frame;
}

int aim_target(const plato* const targets[2]) {
    int best = -1;
    for (int i = 0; i < 2; ++i) {
        const plato* t = targets[i];
        if (!t || !t->flying || t->free) continue;
        if (best < 0 || t->life < targets[best]->life) best = i;
    }
    return best;
}

float turn_towards(float shown, float wanted) {
    const float d = wanted - shown;
    if (std::fabs(d) <= k_turn_step) return wanted;
    return shown + (d > 0 ? k_turn_step : -k_turn_step);
}

shot charge_step(float& charge, bool sequence_ended, bool held) {
    shot s = SHOT_NONE;
    if (sequence_ended && held) {
        charge += 0.5f;
    } else if (sight_hits(charge)) {
        s = SHOT_HIT;
    } else if (charge > 0) {
        s = SHOT_MISS;
    }
    if (charge > 8) charge = 8;
    return s;
}

bool sight_hits(float charge) { return charge > 3 && charge < 6; }

void sight_position(const plato& t, float c, float* x, float* y, float* z) {
    *x = t.x + c * t.vx;
    *y = t.y + c * t.vy - 0.15f * c;
    *z = t.z + c * t.vz + (t.vz > 0 ? -32.0f : 32.0f);
}

void book_series(float* results, int series, int hits) {
    if (series < 0 || series > 2) return;
    results[series + 1] = (series == 0 ? 0 : results[series]) + static_cast<float>(hits);
}

}  // namespace tiroplato
