// The ceremonies' and the attempt events' props: the podiums, the rhythm dial
// and its needle, the photographers' bodies and the clips the ceremonies and
// reactions play on the athlete skeleton.
#pragma once
#include <string>

#include "engine/scene/o3d.h"
#include "tools/kit/bmp_writer.h"

namespace props {

// ---- podiums ----
// A podium's three blocks around a spot: either in a row across x facing -z
// (athletics) or across z facing -x (the other venues).
enum class podium_kind { athletics, row_along_z };
o3d::File podium(podium_kind kind, float x, float y, float z);
kit::Image24 podium_texture();  // "podio.bmp": the numbers 1..3 and a plain field
// Block heights of place 0..2 of each kind.
float block_height(podium_kind kind, int place);

// ---- the rhythm dial ----
inline constexpr float kDialRadius = 30.0f;
// Dial-local angles (about +y, as set_rotation turns a model, from the
// needle's rest direction -z) of the green zone.
inline constexpr float kGreenFrom = -1.12f, kGreenTo = 1.15f;
o3d::File dial();    // "radar.o3d" with "radar.bmp"
o3d::File needle();  // "radar_m.o3d" with "radarm.bmp"
kit::Image24 dial_texture();
kit::Image24 needle_texture();
// The dial-local angle of a point of the face (x, z in model units).
float dial_angle(float x, float z);

// ---- photographers ----
// The athlete skeleton plus "CAMARA" (in the right hand) and "FLASH".
o3d::File photographer(int number);  // 1..4; materials "fotog<n>.bmp", "camara.bmp"
kit::Image24 photographer_texture(int number);
kit::Image24 camera_texture();
// The clip of photographer n: turned towards the athlete, the camera raised,
// the flash fired at its own rhythm; frames frames.
o3d::File photographer_clip(int number, int frames);
// Whether photographer n's flash is shown at frame f.
bool flash_on(int number, int frame);

// ---- clips on the athlete skeleton ----
// kind 0 won, 1 lost (head down, hands on hips), 2 lost the second way
// (crouched, hands on head, a slow rise); variant 0..3 changes the rhythm.
// Kinds 3 and 4 are won and lost in the pool: treading water with the
// shoulders at the surface (y 270), a punch and splashes, or the hands on
// the head sinking to the chin.
o3d::File reaction(int kind, int variant, int frames);
o3d::File record_celebration(int frames);
// Places 0..2 of the athletics podium (steps up / walks on by root steps),
// or of the other venues (constant offsets onto the blocks, facing -x).
o3d::File podium_clip(podium_kind kind, int place, int frames);

}  // namespace props
