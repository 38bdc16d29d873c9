// The MAP writer: prebuilt scenery with its cell tree. The tree is built by
// the engine's own splitter, so a scene loaded from its O3D file and from
// the MAP written here give the same cells.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/mapfile.h"

namespace kit {

// Throws std::invalid_argument when a count passes the int16 range.
std::vector<uint8_t> write_map(const mapfile::Data& d);
// Places, lights (with the game's start-up light) and splits an O3D scene.
std::vector<uint8_t> write_map_from_scene(const o3d::File& scene, int max_faces = 100);
// The static light of the game's start-up settings, as the scenery bakes it.
void bake_game_light(vertex* vertices, int count, const float* matrix);

}  // namespace kit
