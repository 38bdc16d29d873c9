// The shooting range's own rules: where a stop point's hole lands on the
// face texture at every texture size, and the 68-byte frame record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "events/attempts/precision.h"
#include "events/attempts/shooting.h"

namespace {

using tiroprecision::hole_at;

TEST(PrecisionHoles, StopPointsLandInTheirRingOnEveryTextureSize) {
    struct row {
        int x, y, width;
        int hx, hy, size;
    } const rows[] = {
        {564, 403, 256, 126, 131, 8},  // the centre: the hole round (130, 135)
        {564, 403, 128, 63, 65, 4},    // half-size textures: the same spot
        {564, 403, 64, 31, 32, 2},
        {515, 353, 256, 0, 1, 8},
        {614, 452, 256, 256, 257, 8},  // off the face's corner: clipped by the painter
    };
    for (const row& r : rows) {
        const int side = static_cast<int>(tiroprecision::side_of(r.x));
        const int drop = static_cast<int>(tiroprecision::drop_of(r.y));
        const tiroprecision::hole_rect h = hole_at(side, drop, r.width);
        EXPECT_EQ(h.x, r.hx) << r.x << "," << r.y << " at " << r.width;
        EXPECT_EQ(h.y, r.hy) << r.x << "," << r.y << " at " << r.width;
        EXPECT_EQ(h.size, r.size) << r.width;
    }
    // hole coordinates read from a file stay near the face whatever they are
    for (int v : {9999, -9999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        const tiroprecision::hole_rect h = hole_at(v, v, 256);
        EXPECT_GE(h.x, -64);
        EXPECT_LE(h.x, 320);
        EXPECT_GE(h.y, -70);
        EXPECT_LE(h.y, 320);
    }
    // the centre hole's middle texel scores the gold on the HUD target
    EXPECT_EQ(tiroarco_RingScore(564, 403), 10);
}

TEST(PrecisionRecord, SixtyEightBytesFieldByField) {
    tiroprecision::tiroprecision_frame f;
    f.anim = 1, f.frame = 156, f.x = -1969.5f, f.y = 84, f.z = -999.6f, f.state = 6, f.camera = 53;
    f.smoke_visible = 1, f.smoke_frame = 7, f.smoke_x = -1879.5f, f.smoke_y = 200, f.smoke_z = -999.6f;
    f.shot = 2;
    f.holes[0][0] = 126, f.holes[0][1] = 137, f.holes[2][0] = -5, f.holes[2][1] = 263;
    uint8_t buf[tiroprecision::kRecordSize + 4];
    std::memset(buf, 0xAB, sizeof buf);
    tiroprecision::write_frame(f, buf);
    EXPECT_EQ(buf[tiroprecision::kRecordSize], 0xAB) << "nothing past 68 bytes";
    int32_t shot = 0, hole_y3 = 0;
    int16_t smoke_frame = 0;
    std::memcpy(&smoke_frame, buf + 26, 2);
    std::memcpy(&shot, buf + 40, 4);
    std::memcpy(&hole_y3, buf + 64, 4);
    EXPECT_EQ(smoke_frame, 7);
    EXPECT_EQ(shot, 2);
    EXPECT_EQ(hole_y3, 263);
    const tiroprecision::tiroprecision_frame g = tiroprecision::read_frame(buf);
    EXPECT_EQ(std::memcmp(&g.holes, &f.holes, sizeof f.holes), 0);
    EXPECT_EQ(g.smoke_x, f.smoke_x);
    EXPECT_EQ(g.camera, 53);
}

}  // namespace
