#include "platform/device3d.h"

namespace plat {
void RasterDevice::draw_triangle(const TLVertex&, const TLVertex&, const TLVertex&) {}
void RasterDevice::draw_line(const TLVertex&, const TLVertex&) {}
}  // namespace plat
