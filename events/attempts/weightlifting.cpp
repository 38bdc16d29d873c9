#include "events/attempts/weightlifting.h"

namespace halterofilia {

int weight_max(int sex) { return sex == 1 ? 200 : 300; }

int weight_min(int attempt, int sex, int previous) {
    if (attempt <= 0) return sex == 1 ? 100 : 200;
    return previous;
}

int choose_weight(int weight, int d, int attempt, int sex, int previous) {
    if (d > -51 && d < 51) return weight;
    const int hi = weight_max(sex), lo = weight_min(attempt, sex, previous);
    if (d > 0 && weight < hi) return weight + 1;
    if (d < 0 && weight > lo) return weight - 1;
    return weight;
}

float press_gain(float g, int weight, int sex) {
    const int base = sex == 1 ? 100 : 200;
    const int q = (weight - base) / 100;
    return g * (1.7f - 0.7f * static_cast<float>(q));
}

int lift_step(lift_state& s, uint32_t bits, int frame_ms, int weight, int sex, const lift_tuning& t,
              uint32_t* events) {
    uint32_t ev = 0;
    if (frame_ms < 0) frame_ms = 0;
    s.clock_ms += frame_ms;
    s.shake = false;
    if (s.frame >= k_effort_frame && !s.effort_played) {
        s.effort_played = true;
        ev |= LIFT_EFFORT1;
    }
    if (bits & 1) {
        s.power += press_gain(t.gain, weight, sex);
        if (s.power > 1) s.power = 1;
        s.idle_ms = 0;
    } else {
        if (s.idle_ms < 1000) s.idle_ms += frame_ms;
        if (s.idle_ms >= 1000) {
            s.frame -= 1;
            if (s.frame < 0) s.frame = 0;
        }
    }
    s.power -= t.decay;
    if (s.power < 0) s.power = 0;
    s.frame += s.power;
    if ((bits & 4) && s.frame >= k_phases[s.phase].to && s.phase < 2) {
        ++s.phase;
        ev |= s.phase == 1 ? LIFT_EFFORT2 : LIFT_EFFORT3;
    }
    if (s.frame < k_phases[s.phase].from) {
        s.frame = static_cast<float>(k_phases[s.phase].from);
        if (s.phase > 0) --s.phase;
    }
    if (s.frame >= k_phases[s.phase].to) {
        ev |= LIFT_CUE;
        s.shake = true;
        s.frame = static_cast<float>(k_phases[s.phase].to);
    }
    int next = ATTEMPT_LIFT;
    if (s.frame >= k_bar_up) {
        ev &= ~LIFT_CUE;
        ++s.hold;
        if (s.hold >= t.hold_frames) next = ATTEMPT_GOOD;
    } else {
        s.hold = 0;
    }
    // whole seconds of the attempt, past any minute: a long frame cannot step over the limit
    if (s.clock_ms / 1000 >= t.limit_seconds) next = ATTEMPT_FAILED;
    if (events) *events = ev;
    return next;
}

bool drop_step(lift_state& s, int last_frame, uint32_t* events) {
    uint32_t ev = 0;
    s.shake = false;
    if (s.frame < last_frame) {
        const float before = s.frame;
        s.frame += 1;
        if (s.frame > last_frame) s.frame = static_cast<float>(last_frame);
        if (before < k_crash_frame && s.frame >= k_crash_frame) ev |= LIFT_CRASH;
    }
    if (events) *events = ev;
    return s.frame >= last_frame;
}

}  // namespace halterofilia
