/*
 * Attaches a gun object to the hand "MANOD", as keys in a clip and as geometry in a model. Both
 * functions append it last, with the hand as parent and the same palm offset, so its index agrees
 * between clip and model only if both held equally many objects before. The hand must exist at the
 * index athlete::index_of gives.
 */
#include "tools/kit/shotgun.h"

#include "tools/kit/athlete.h"
#include "tools/kit/o3d_writer.h"

namespace shotgun {

namespace {

// A box along the hand's length (its -y), x across, z through the palm.
void box(o3d::Object& o, float x0, float x1, float y0, float y1, float z0, float z1, float r, float g, float b) {
    // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z, so i = 5 is x1, y0,
    // z1.
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    // Faces count from here, which lets several boxes share one object.
    const int base = static_cast<int>(o.vertices.size());
    for (int i = 0; i < 8; ++i) {
        o3d::Vertex v;
        v.x = xs[i & 1], v.y = ys[(i >> 1) & 1], v.z = zs[(i >> 2) & 1];
        v.r = r, v.g = g, v.b = b;
        v.u = static_cast<float>(i & 1), v.v = static_cast<float>((i >> 1) & 1);
        kit::set_normal(v, 0, 1, 0);
        o.vertices.push_back(v);
    }
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each quad is laid twice with opposite windings, giving 24 triangles a box, so either side
    // has a front face.
    for (const auto& q : quads)
        for (int side = 0; side < 2; ++side) {
            o3d::Face a, c;
            a.v[0] = base + q[0], a.v[1] = base + q[side ? 2 : 1], a.v[2] = base + q[side ? 1 : 2];
            c.v[0] = base + q[0], c.v[1] = base + q[side ? 3 : 2], c.v[2] = base + q[side ? 2 : 3];
            o.faces.push_back(a);
            o.faces.push_back(c);
        }
}

int hand_index() { return athlete::index_of("MANOD"); }

}  // namespace

void add_track(o3d::File& clip) {
    const int hand = hand_index();
    o3d::Object gun;
    gun.name = "ESCOPETA";
    // One gun key per hand key keeps the two tracks equally long.
    for (const o3d::Key& k : clip.objects[static_cast<size_t>(hand)].keys) {
        o3d::Key g = k;  // the hand's turn; held at the palm
        g.px = 0, g.py = -6, g.pz = 0;
        gun.keys.push_back(g);
    }
    clip.objects.push_back(gun);
    if (clip.has_parents) clip.parents.push_back(hand);
}

void add_model(o3d::File& model, int material) {
    const int hand = hand_index();
    o3d::Object gun;
    gun.name = "ESCOPETA";
    // the barrels forward of the hand, the action in it, the stock behind
    box(gun, -1.5f, 1.5f, -70, 0, -1.5f, 1.5f, 0.25f, 0.25f, 0.28f);
    box(gun, -2.2f, 2.2f, 0, 14, -3, 3, 0.35f, 0.35f, 0.38f);
    box(gun, -2, 2, 14, 48, -4, 5, 0.55f, 0.33f, 0.16f);
    for (o3d::Face& f : gun.faces) f.material = material;
    gun.flags = 0;
    kit::fit_box(gun);
    o3d::Key k = model.objects[static_cast<size_t>(hand)].keys.empty() ? o3d::Key{}
                                                                         : model.objects[static_cast<size_t>(hand)].keys[0];
    k.px = 0, k.py = -6, k.pz = 0;
    // The hand's first key is repeated to match its key count; a hand without keys leaves the gun
    // without any.
    gun.keys.assign(model.objects[static_cast<size_t>(hand)].keys.size(), k);
    model.objects.push_back(gun);
    if (model.has_parents) model.parents.push_back(hand);
}

}  // namespace shotgun
