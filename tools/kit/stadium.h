// The procedural athletics stadium. The races' fixed geometry fits it: the
// home straight runs along +x with the finish line at x = 2273, lane L is
// centred at z = -3911 - 123 L, the bends are centred at (2264, -280) and
// (-5377, -280) with lane 1's inner edge at radius 3692.5, and the home
// straight goes on west to x = -9200 for the 100 m and 110 m hurdles starts.
// Infield grass, an apron, stands all round, a sky dome, the stands'
// shadows, and the four TV camera places. On the apron between lane 8 and
// the home straight's stand lie the jumps' runway and sand pit: the runway
// along +x, the pit at its east end, both flush with the apron (the ground is
// cut round them), the sand framed by a low kerb. On the back straight's
// apron lies the vault runway, 5 cm proud of the apron, with the box sunk at
// its west end and flat apron beyond for the uprights and the mat; in the
// east end of the infield the high jump's fan of track surface lies flush
// with the grass.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/o3d.h"
#include "tools/kit/bmp_writer.h"
#include "tools/kit/bytes.h"
#include "tools/kit/o3d_writer.h"

namespace stadium {

constexpr float kFinishX = 2273.0f;
constexpr float kEastX = 2264.0f;
constexpr float kWestX = -5377.0f;
constexpr float kAxisZ = -280.0f;
constexpr float kLaneWidth = 123.0f;
constexpr float kInnerEdge = 3692.5f;  // lane 1's inner edge from the bend centres
constexpr int kLanes = 8;
constexpr float kSpurWestX = -9200.0f;
constexpr float kStandFront = 6176.0f;  // distance of the stands' front wall

// The jumps' runway and pit (the long jump's board is at x 2014, the triple
// jump's at 911).
constexpr float kRunwayZ = -5495.4f;        // centre line of runway and pit
constexpr float kRunwayWidth = 122.0f;
constexpr float kRunwayStartX = -3600.0f;
constexpr float kPitNearX = 2143.2f;        // where the sand starts
constexpr float kPitFarX = 3100.0f;
constexpr float kPitWidth = 275.0f;
constexpr float kKerbWidth = 10.0f;         // round the sand; the runway ends at the near kerb
constexpr float kKerbHeight = 4.0f;

// The vault runway along -x (the bar line at x -3834) and its box.
constexpr float kVaultZ = 4882.3f;        // centre line
constexpr float kVaultWidth = 122.0f;
constexpr float kVaultStartX = 800.0f;    // the east end, where the run starts
constexpr float kVaultHeight = 5.0f;      // the surface above the apron
constexpr float kBoxBackX = -3774.0f;     // the stop board
constexpr float kBoxMouthX = -3674.0f;    // where the runway meets the box
constexpr float kBoxWidth = 60.0f;
constexpr float kBoxDepth = 20.0f;        // below the apron

// The high jump's fan in the infield.
constexpr float kFanX0 = 3000.0f, kFanX1 = 5550.0f;
constexpr float kFanZ0 = -600.0f, kFanZ1 = 1250.0f;

inline float lane_z(int lane) { return -3911.0f - kLaneWidth * static_cast<float>(lane); }

// The centre of lane 1..8 as a closed path, counter-clockwise seen from
// above (along +x on the home straight), about one key per step cm.
std::vector<kit::point3> lane_path(int lane, float step = 250.0f);

o3d::File interior();  // "interior.map" (written as a MAP)
o3d::File shadows();   // "sombras.map"
o3d::File dome();      // "cupula.o3d"
kit::Bytes cameras_ini();

struct texture {
    const char* name;
    kit::Image24 (*make)();
};
// The scenery's pictures, by the member names the materials give.
const std::vector<texture>& textures();

// The video board's picture (256 x 256): a dark screen in a frame of the colour.
kit::Image24 board_picture(uint32_t frame);

}  // namespace stadium
