// A closed polyline of key positions read from an O3D file with exactly one
// object. The caller tracks a position along it; the path hands back a key a
// little ahead to steer towards. Indexes wrap around.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/o3d.h"

class pack;

class path {
public:
    path() = default;
    // From a member of the archive (a game file without one).
    path(const char* file, pack* p);
    // From a file in memory; name is for the log. An invalid file leaves no keys.
    path(const char* name, const uint8_t* data, size_t size);
    ~path();

    int key_count() const { return key_count_; }
    int current_key() const { return current_; }
    int look_ahead_key() const { return look_ahead_; }
    int second_look_ahead_key() const { return look_ahead2_; }

    // Position of key n mod count (a negative remainder taken positive).
    // Without keys: the origin.
    void get_point(int n, float* x, float* y, float* z) const;
    // Moves the current key past the point; returns the look-ahead key.
    int follow(float x, float y, float z);
    // The same on a key held by the caller; returns the second look-ahead key.
    int follow_key(int* key, float x, float y, float z);
    void set_key(int n);

private:
    int wrap(int n) const;
    bool load(const char* name, const uint8_t* data, size_t size);

    int key_count_ = 0;
    int current_ = 0;
    int look_ahead_ = 2;
    std::vector<o3d::Key> keys_;
    int look_ahead2_ = 2;
};
