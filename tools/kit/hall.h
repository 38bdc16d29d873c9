// The venues that are not athletics stadiums: the pool hall, the
// weightlifting hall and the three ranges. Plain boxes and quads with a
// video board, a flat floor at the ceremony spots and four TV camera places.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/o3d.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/bytes.h"

namespace hall {

enum class kind { pool, lifting, archery, skeet, shooting };

struct spot {
    float x, y, z;
};

struct style {
    kind k;
    uint32_t floor, wall, stand, roof, frame;
};

o3d::File interior(const style& s);
o3d::File shadows(const style& s);
kit::Bytes cameras_ini(const style& s);
// The pictures the materials name: "suelo.bmp", "muro.bmp", "grada.bmp",
// "techo.bmp", "agua.bmp", "valla.bmp", "#sombra.bmp", "marcp.bmp".
struct texture {
    const char* name;
    kit::Image24 picture;
};
std::vector<texture> textures(const style& s);
// The archery range's face (the player's boss; its neighbours at z +-400)
// and its shooting line.
constexpr float kArcheryFaceX = 4952.0f, kArcheryFaceY = 130.0f, kArcheryFaceZ = 505.0f;
constexpr float kArcheryRingWidth = 5.7f, kArcheryFaceRadius = 57.0f;
constexpr float kArcheryLineX = -2000.0f;
// The shooting range's raised firing point (its top at kFiringPointTop) and
// the backstop behind the target's place.
constexpr float kFiringPointX = -1969.534f, kFiringPointZ = -999.625f, kFiringPointTop = 84.0f;
constexpr float kFiringPointLength = 300.0f, kFiringPointWidth = 200.0f;
constexpr float kBackstopX = 3760.0f;
// The skeet station's deck (200 x 200 round its centre) and the houses'
// launch windows (x -3000, from y kSkeetWindowY0 to kSkeetWindowY1).
constexpr float kSkeetDeckX = -4480.0f, kSkeetDeckZ = -996.0f, kSkeetDeckTop = 84.0f;
constexpr float kSkeetWindowY0 = 430.0f, kSkeetWindowY1 = 850.0f;
// The face's picture ("dianaar.bmp") and the colour of a ring by its points.
kit::Image24 archery_face();
uint32_t archery_ring_colour(int points);
// The TV camera places (also checked by the tests).
std::vector<spot> camera_spots(const style& s);

}  // namespace hall
