/*
 * Loads the keys of a one-object O3D file and tracks progress along them as a closed loop.
 * follow() moves the path's own current key, while follow_key() moves one kept by the caller, so
 * several followers can share a path. Both advance by testing the point against planes across the
 * segments.
 */
#include "engine/scene/path.h"

#include <string>

#include "engine/core/debug_log.h"

path::path(const char* name, const uint8_t* data, size_t size) { load(name, data, size); }

path::path(const char* file, pack* p) {
    const std::vector<uint8_t> b = o3d::read_model_file(file, p);
    load(file ? file : "", b.data(), b.size());
}

path::~path() {
    keys_.clear();
    key_count_ = 0;
}

bool path::load(const char* name, const uint8_t* data, size_t size) {
    o3d::File f;
    std::string why;
    if (!o3d::parse(data, size, f, &why)) {
        debug_log("objeto %s no valido.", name);
        debug_log("%s: %s", name, why.c_str());
        return false;
    }
    if (f.objects.size() != 1) {
        debug_log("Solo se permite un objeto en la definicion de un path.");
        return false;
    }
    keys_ = std::move(f.objects[0].keys);
    key_count_ = static_cast<int>(keys_.size());
    return true;
}

// The remainder takes the sign of n, so negatives are shifted up: with 5 keys, 7 gives 2 and -1
// gives 4. Without keys it returns 0 and avoids a modulo by zero.
int path::wrap(int n) const {
    if (key_count_ <= 0) return 0;
    int m = n % key_count_;
    return m < 0 ? m + key_count_ : m;
}

void path::get_point(int n, float* x, float* y, float* z) const {
    if (key_count_ <= 0) {
        *x = *y = *z = 0;
        return;
    }
    const o3d::Key& k = keys_[static_cast<size_t>(wrap(n))];
    *x = k.px;
    *y = k.py;
    *z = k.pz;
}

int path::follow(float x, float y, float z) {
    if (key_count_ <= 0) return 0;
    // At most one lap per call: coinciding keys give no plane to pass.
    for (int step = 0; step < key_count_; ++step) {
        const o3d::Key& c = keys_[static_cast<size_t>(wrap(current_))];
        const int n = wrap(current_ + 1);
        const o3d::Key& k = keys_[static_cast<size_t>(n)];
        // The dot product is zero or more once the point reaches the plane through the current
        // key, square to the segment towards the next one.
        const float d = (k.px - c.px) * (x - c.px) + (k.py - c.py) * (y - c.py) + (k.pz - c.pz) * (z - c.pz);
        if (d < 0) break;
        current_ = n;
        look_ahead_ = wrap(n + 2);
    }
    return look_ahead_;
}

int path::follow_key(int* key, float x, float y, float z) {
    if (key_count_ <= 0) return 0;
    int k = wrap(*key);
    for (int step = 0; step < key_count_; ++step) {
        const o3d::Key& a = keys_[static_cast<size_t>(k)];
        const int n = wrap(k + 1);
        const o3d::Key& b = keys_[static_cast<size_t>(n)];
        // Unlike in follow(), the plane goes through the next key b, so the caller's key stays at
        // the start of the segment until its end is reached.
        const float d = (b.px - a.px) * (x - b.px) + (b.py - a.py) * (y - b.py) + (b.pz - a.pz) * (z - b.pz);
        if (d < 0) break;
        k = n;
    }
    *key = k;
    look_ahead2_ = wrap(k + 2);
    return look_ahead2_;
}

void path::set_key(int n) {
    current_ = n;
    // Only one lap is taken off, so n must be a valid key index: with 10 keys, 9 gives 11 and then
    // 1.
    look_ahead_ = n + 2;
    if (look_ahead_ >= key_count_) look_ahead_ -= key_count_;
    look_ahead2_ = look_ahead_;
}
