/*
 * Turns meshes into clipped screen triangles for the renderer. transform() or transform_shadow()
 * projects the vertices and marks the mesh; submit() takes the mark off and sends its faces
 * through the near cut and then the left, right, top and bottom edges to emit(). The corner
 * outcodes steer that chain and let faces that are fully inside skip it. Window, centre, focal
 * lengths, light and fog are shared state and have to be set before the transform, because its
 * results depend on them.
 */
#include "engine/scene/pipeline.h"

#include <cmath>
#include <cstring>

#include "engine/scene/camera.h"
#include "engine/scene/math3d.h"
#include "engine/render/renderer.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"

// Only the pipeline held here hands its light colour to the renderer, in reset() and set_light().
pipeline* g_pipeline1 = nullptr;
pipeline* g_pipeline2 = nullptr;

namespace {

float limit255(float v) { return v > 255.0f ? 255.0f : v; }

// Outcode flags sit two bits apart, so adding three corners leaves a count of 0 to 3 for each flag
// with no carry into the next. Two corners with 0x100 add up to 0x200, and a shift of 8 gives 2.
int count_bits(int32_t sum, int shift) { return (sum >> shift) & 3; }

int32_t outcode_sum(const face* f) { return f->c[0].v->outcode + f->c[1].v->outcode + f->c[2].v->outcode; }

}  // namespace

pipeline::pipeline(renderer* o, int width, int height, const camera& cam) : out(o) {
    if (out) out->base_fog_factor = 255;
    clip_left_x = 0;
    clip_top_y = 0;
    clip_right_x = static_cast<float>(width);
    clip_bottom_y = static_cast<float>(height);
    centre_x = static_cast<float>(width) * 0.5f;
    centre_y = static_cast<float>(height) * 0.5f;
    focal_x = focal_y = cam.focal;
}

void pipeline::reset(renderer* o, int width, int height, const camera& cam) {
    out = o;
    if (out) {
        out->base_fog_factor = static_cast<int32_t>(base_fog);
        if (this == g_pipeline1) out->set_light_colour(light_r, light_g, light_b);
    }
    // The centre and the right and bottom edges go back to the full size, while the left and top
    // edges keep their values. A split view therefore needs set_split() after this.
    centre_x = static_cast<float>(width) * 0.5f;
    centre_y = static_cast<float>(height) * 0.5f;
    clip_right_x = static_cast<float>(width);
    clip_bottom_y = static_cast<float>(height);
    focal_x = focal_y = cam.focal;
}

void pipeline::set_split(int width, int height, int split_flag, int orientation, bool second) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Starts from the full window and narrows it only for a split. With 640 x 480, a nonzero
    // orientation and the second view, the window runs from x = 320 to 640 with its centre at 480.
    float l = 0, t = 0, r = w, b = h, cx = w * 0.5f, cy = h * 0.5f;
    if (split_flag == 1) {
        if (orientation != 0) {
            r = w * 0.5f;
            cx = w * 0.25f;
            if (second) {
                l = w * 0.5f;
                r = w;
                cx = w * 0.5f + w * 0.25f;
            }
        } else {
            b = h * 0.5f;
            cy = h * 0.25f;
            if (second) {
                t = h * 0.5f;
                b = h;
                cy = h * 0.5f + h * 0.25f;
            }
        }
    }
    clip_left_x = l;
    clip_top_y = t;
    clip_right_x = r;
    clip_bottom_y = b;
    centre_x = cx;
    centre_y = cy;
}

// The arguments are the minimum corner followed by the maximum corner. The projection centre is
// not moved.
void pipeline::set_clip(float left, float top, float near, float right, float bottom, float far) {
    clip_left_x = left;
    clip_top_y = top;
    clip_right_x = right;
    clip_bottom_y = bottom;
    near_depth = near;
    far_depth = far;
    inv_far = far != 0.0f ? 1.0f / far : 0.0f;
}

void pipeline::set_ambient(float r, float g, float b, float base) {
    ambient_r = r * 255.0f;
    ambient_g = g * 255.0f;
    ambient_b = b * 255.0f;
    base_fog = base * 255.0f;
    if (out) out->base_fog_factor = static_cast<int32_t>(base_fog);
}

void pipeline::set_light(float lx, float ly, float lz, float r, float g, float b) {
    const float len = std::sqrt(lx * lx + ly * ly + lz * lz);
    // A zero vector has no direction, so the previous one is kept; the colour below is still taken
    // over.
    if (len > 0.0f) {
        light_x = lx / len;
        light_y = ly / len;
        light_z = lz / len;
    }
    light_r = r * 255.0f;
    light_g = g * 255.0f;
    light_b = b * 255.0f;
    light_set = 1;
    if (out && this == g_pipeline1) out->set_light_colour(light_r, light_g, light_b);
}

void pipeline::set_fog(float start, float end, int32_t colour) {
    fog_on = 1;
    fog_colour = colour;
    fog_start = start;
    fog_end = end;
    // With end <= start every z is either past the end or before the start,
    // so the scale is never used.
    fog_scale = end > start ? 1.0f / (end - start) : 0.0f;
}




// k: the combined model-view matrix; l: the light in model space (or null).
inline void pipeline::process_vertex(vertex* v, const float* k, const float* l) {
    const float px = v->x, py = v->y, pz = v->z;
    v->vx = px * k[0] + py * k[4] + pz * k[8] + k[12];
    v->vy = px * k[1] + py * k[5] + pz * k[9] + k[13];
    // rhw holds view z itself at this point; the clipping stages later read it as 1 / view z.
    v->rhw = px * k[2] + py * k[6] + pz * k[10] + k[14];
    if (l) {
        const float d = l[0] * v->nx + l[1] * v->ny + l[2] * v->nz;
        // Dynamic light is a single intensity stored in r, which is why the clipping stages
        // interpolate only that channel. Without l the vertex keeps the colour it already has.
        v->r = d <= 0.0f ? ambient_r : limit255(d * light_r + ambient_r);
    }
    if (render_flags & RF_FOG)
        fog_vertex(v);
    else
        v->fog = 255.0f;
    project_vertex(v);
}

void pipeline::transform(mesh* m, const camera& cam) {
    if (!(m->flags & MESH_VISIBLE)) return;
    render_flags = m->render_flags;
    // The vertices are already screen positions, so the faces only take over the flags and the
    // mesh is marked ready for submit().
    if (m->flags & MESH_SCREEN_SPACE) {
        for (int i = 0; i < m->face_count; ++i) m->faces[i].render_flags = render_flags;
        m->flags |= MESH_TRANSFORMED;
        polygon_count += m->face_count;
        return;
    }
    const float* mm = m->matrix;
    // Returning before the mark is set is what makes submit() skip a culled mesh.
    if ((m->flags & MESH_SPHERE_CULL) && !cam.sphere_visible(mm[12], mm[13], mm[14], m->radius)) return;
    polygon_count += m->face_count;

    float copy[16], k[16], l[3] = {0, 0, 0};
    std::memcpy(copy, mm, sizeof copy);
    const bool lit = (render_flags & RF_GOURAUD) && !(m->flags & MESH_PRELIT);
    if (render_flags & RF_GOURAUD) {
        // Dotting the light with the matrix rows brings it into model space, so the normals can be
        // used without rotating each one. Scale in the matrix carries through: a uniform scale of
        // 2 doubles the light term.
        l[0] = light_x * mm[0] + light_y * mm[1] + light_z * mm[2];
        l[1] = light_x * mm[4] + light_y * mm[5] + light_z * mm[6];
        l[2] = light_x * mm[8] + light_y * mm[9] + light_z * mm[10];
    }
    // The camera position is taken off a copy, so the mesh keeps its world matrix and the combined
    // matrix goes straight from model to view space.
    copy[12] -= cam.x;
    copy[13] -= cam.y;
    copy[14] -= cam.z;
    mat_mul(k, copy, cam.view);

    m->flags |= MESH_TRANSFORMED;
    const int32_t stamp = g_frame_count;
    for (int i = 0; i < m->face_count; ++i) {
        face& f = m->faces[i];
        f.render_flags = render_flags;
        for (auto& c : f.c) {
            // Faces share vertices, and the stamp lets each one be processed once per frame
            // number. A second transform under the same g_frame_count keeps the first result.
            if (c.v->stamp == stamp) continue;
            c.v->stamp = stamp;
            process_vertex(c.v, k, lit ? l : nullptr);
        }
    }
}

void pipeline::transform_shadow(mesh* m, const camera& cam, float ground) {
    if (!(m->flags & MESH_VISIBLE)) return;
    render_flags = m->render_flags;
    if (m->flags & MESH_SCREEN_SPACE) {
        for (int i = 0; i < m->face_count; ++i) m->faces[i].render_flags = render_flags;
        m->flags |= MESH_TRANSFORMED;
        return;
    }
    const float* mm = m->matrix;
    // All shadow vertices get this one world height, 4 above the ground, so the shadow does not
    // coincide with the ground plane.
    const float shadow_y = ground + 4.0f;
    if ((m->flags & MESH_SPHERE_CULL) &&
        !cam.sphere_visible(mm[12] - mm[13] * light_x, shadow_y, mm[14] - mm[13] * light_z, m->radius))
        return;

    m->flags |= MESH_TRANSFORMED;
    const float* v = cam.view;
    const int32_t stamp = g_frame_count;
    for (int i = 0; i < m->face_count; ++i) {
        face& f = m->faces[i];
        f.render_flags = render_flags;
        for (auto& c : f.c) {
            vertex* p = c.v;
            if (p->stamp == stamp) continue;
            p->stamp = stamp;
            // Flatten along the light: the vertex's height above the object's
            // origin (rotated, without the object's own height).
            const float h = p->x * mm[1] + p->y * mm[5] + p->z * mm[9];
            // The vertex slides against the light by its height: with light_x 0.5 and h 10, x
            // moves by -5.
            const float wx = p->x * mm[0] + p->y * mm[4] + p->z * mm[8] + mm[12] - light_x * h - cam.x;
            const float wy = shadow_y - cam.y;
            const float wz = p->x * mm[2] + p->y * mm[6] + p->z * mm[10] + mm[14] - light_z * h - cam.z;
            // The position is already relative to the camera, so only the 3x3 part of the view
            // matrix is applied.
            p->vx = wx * v[0] + wy * v[4] + wz * v[8];
            p->vy = wx * v[1] + wy * v[5] + wz * v[9];
            p->rhw = wx * v[2] + wy * v[6] + wz * v[10];
            p->r = p->g = p->b = 0.0f;
            p->fog = 255.0f;
            project_vertex(p);
        }
    }
}

// Writes a full colour into every vertex of the mesh, unlike the single intensity of transform().
// Each channel stops at 255: a light of 200 over an ambient of 100 gives 200 at d = 0.5 and 255 at
// d = 1. transform() leaves these colours alone only for meshes with MESH_PRELIT or without
// RF_GOURAUD.
void pipeline::bake_light(mesh* m) const {
    const float* mm = m->matrix;
    const float l0 = light_x * mm[0] + light_y * mm[1] + light_z * mm[2];
    const float l1 = light_x * mm[4] + light_y * mm[5] + light_z * mm[6];
    const float l2 = light_x * mm[8] + light_y * mm[9] + light_z * mm[10];
    for (int i = 0; i < m->vertex_count; ++i) {
        vertex& v = m->vertices[i];
        const float d = l0 * v.nx + l1 * v.ny + l2 * v.nz;
        if (d > 0.0f) {
            v.r = limit255(d * light_r + ambient_r);
            v.g = limit255(d * light_g + ambient_g);
            v.b = limit255(d * light_b + ambient_b);
        } else {
            v.r = limit255(ambient_r);
            v.g = limit255(ambient_g);
            v.b = limit255(ambient_b);
        }
    }
}

void pipeline::emit(face* f) {
    if (out) out->add_face(f);
}

void pipeline::submit(mesh* m) {
    if (!(m->flags & MESH_TRANSFORMED)) return;
    // The mark is used up here, so one transform leads to one submission.
    m->flags &= ~MESH_TRANSFORMED;
    // The z-buffer is switched off for this mesh alone and back on after its last face.
    if (m->flags & MESH_NO_ZBUFFER && out) out->set_zbuffer(0);
    if (m->flags & MESH_SCREEN_SPACE) {
        // Screen-space faces go out directly, with neither clipping nor a backface test.
        for (int i = 0; i < m->face_count; ++i) emit(&m->faces[i]);
    } else {
        for (int i = 0; i < m->face_count; ++i)
            if (m->faces[i].render_flags != 0) clip_near(&m->faces[i]);
    }
    if (m->flags & MESH_NO_ZBUFFER && out) out->set_zbuffer(1);
}

namespace {

// The lone corner: the one whose side of the plane differs from the others.
int lone_corner(const bool* out3, int outside_count) {
    // With one corner outside, the odd one is the outside corner; with two, it is the one inside.
    // Flags {true, false, true} and a count of 2 give corner 1. The count must be 1 or 2.
    const bool want = outside_count == 1;
    for (int i = 0; i < 3; ++i)
        if (out3[i] == want) return i;
    return 0;
}

// Splits f around the lone corner i with the two new corners a (on the edge
// towards the next corner) and b (towards the previous one). Writes one or two
// pieces that keep the face's winding; returns their count.
int build_pieces(const face& f, int i, const face_corner& a, const face_corner& b, bool lone_outside,
                 face* pieces) {
    const face_corner& n = f.c[(i + 1) % 3];
    const face_corner& p = f.c[(i + 2) % 3];
    // Cutting off one corner leaves the quad a, n, p, b, which is split along a-p into two
    // triangles.
    if (lone_outside) {
        pieces[0] = f;
        pieces[0].c[0] = a;
        pieces[0].c[1] = n;
        pieces[0].c[2] = p;
        pieces[1] = f;
        pieces[1].c[0] = a;
        pieces[1].c[1] = p;
        pieces[1].c[2] = b;
        return 2;
    }
    // With two corners outside only the tip at the lone corner remains. Copying the face first
    // carries over its texture, flags and other fields.
    pieces[0] = f;
    pieces[0].c[0] = f.c[i];
    pieces[0].c[1] = a;
    pieces[0].c[2] = b;
    return 1;
}

}  // namespace

void pipeline::clip_near(face* f) {
    const int32_t sum = outcode_sum(f);
    if (sum == 0) {
        f->texture &= ~TEX_CLIPPED;
        if (!is_backface(f)) emit(f);
        return;
    }
    // Set before any cut, so the pieces copied from this face carry the mark too.
    f->texture |= TEX_CLIPPED;
    // All three corners behind the eye or past one edge: no piece of the face
    // survives the chain, so it is dropped before the backface test and the cuts.
    if (f->c[0].v->outcode & f->c[1].v->outcode & f->c[2].v->outcode) return;
    const int behind = count_bits(sum, 8);
    if (behind == 0) {
        clip_left(f);
        return;
    }
    bool outside[3];
    // Past this point one or two corners are behind; three were dropped by the shared-bit test
    // above.
    for (int k = 0; k < 3; ++k) outside[k] = (f->c[k].v->outcode & OUT_BEHIND) != 0;
    const int i = lone_corner(outside, behind);
    const face_corner& lone = f->c[i];
    const int rf = f->render_flags;

    vertex made[2];
    face_corner cut[2];
    for (int e = 0; e < 2; ++e) {
        // The first pass takes the next corner and the second the previous one, the order
        // build_pieces() expects for a and b.
        const face_corner& other = f->c[(i + 1 + e) % 3];
        const vertex& L = *lone.v;
        const vertex& O = *other.v;
        // The vertices hold 1 / view z; they lie on opposite sides of z = 1.
        const float zl = 1.0f / L.rhw, zo = 1.0f / O.rhw;
        // Share of the way from the lone corner to the plane z = 1: depths 0.5 and 3 give 0.5 /
        // 2.5 = 0.2. The cut is made in view space, so the values below are interpolated linearly
        // without perspective correction.
        const float t = (1.0f - zl) / (zo - zl);
        vertex& v = made[e];
        // Starting from a copy of the lone vertex fills every field that is not interpolated
        // below.
        v = L;
        v.vx = L.vx + t * (O.vx - L.vx);
        v.vy = L.vy + t * (O.vy - L.vy);
        cut[e].v = &v;
        cut[e].u = lone.u;
        cut[e].v_ = lone.v_;
        if (rf & 0xFF) {
            cut[e].u = lone.u + t * (other.u - lone.u);
            cut[e].v_ = lone.v_ + t * (other.v_ - lone.v_);
        }
        if (rf & RF_GOURAUD) v.r = L.r + t * (O.r - L.r);
        if (rf & RF_FOG) v.fog = L.fog + t * (O.fog - L.fog);
        // On the near plane view z is 1: rhw 1 and the z-buffer value 16, so
        // the clipped part keeps its place in front of what lies behind it.
        v.rhw = 1.0f;
        v.depth = 16.0f;
        // With view z at 1 the projection needs no division. Screen y grows downwards, hence the
        // minus sign in the next line.
        v.sx = centre_x + focal_x * v.vx;
        v.sy = centre_y - focal_y * v.vy;
        // Replaces the outcode copied from the lone corner, which may carry the behind flag, by
        // one for the new screen position.
        v.outcode = edge_outcode(v.sx, v.sy);
    }
    face pieces[2];
    const int n = build_pieces(*f, i, cut[0], cut[1], behind == 1, pieces);
    // The pieces and their vertices live in this stack frame, so the renderer must take what it
    // needs from a face before add_face() returns.
    for (int k = 0; k < n; ++k) clip_left(&pieces[k]);
}

void pipeline::clip_left(face* f) {
    // The test waits until the near cut is done, because corners behind the eye have no usable
    // screen position to judge the winding by.
    if (is_backface(f)) return;
    clip_edge(LEFT, f);
}
void pipeline::clip_right(face* f) { clip_edge(RIGHT, f); }
void pipeline::clip_top(face* f) { clip_edge(TOP, f); }
void pipeline::clip_bottom(face* f) { clip_edge(BOTTOM, f); }

void pipeline::next_stage(int st, face* f) {
    switch (st) {
        case LEFT: clip_right(f); break;
        case RIGHT: clip_top(f); break;
        case TOP: clip_bottom(f); break;
        default: emit(f); break;
    }
}

void pipeline::clip_edge(int st, face* f) {
    const int32_t sum = outcode_sum(f);
    // No corner is outside any remaining edge, so the later stages are skipped.
    if (sum == 0) {
        emit(f);
        return;
    }
    const int outside_count = count_bits(sum, 2 * st);
    // A face wholly past this edge is dropped, and one wholly within it moves on uncut.
    if (outside_count == 3) return;
    if (outside_count == 0) {
        next_stage(st, f);
        return;
    }
    const int32_t bit = 1 << (2 * st);
    const bool on_x = st == LEFT || st == RIGHT;
    const float edge = st == LEFT ? clip_left_x : st == RIGHT ? clip_right_x : st == TOP ? clip_top_y : clip_bottom_y;
    // Outcode bits of this stage and the ones before it stay clear on new vertices.
    int32_t later = 0;
    for (int s = st + 1; s <= BOTTOM; ++s) later |= 1 << (2 * s);

    bool outside[3];
    for (int k = 0; k < 3; ++k) outside[k] = (f->c[k].v->outcode & bit) != 0;
    const int i = lone_corner(outside, outside_count);
    const face_corner& lone = f->c[i];
    const int rf = f->render_flags;

    vertex made[2];
    face_corner cut[2];
    for (int e = 0; e < 2; ++e) {
        const face_corner& other = f->c[(i + 1 + e) % 3];
        const vertex& L = *lone.v;
        const vertex& O = *other.v;
        const float al = on_x ? L.sx : L.sy, ao = on_x ? O.sx : O.sy;
        // The two corners lie on different sides of the edge, which keeps the divisor from being
        // zero. For an edge at 0 and corners at -10 and 30, t is 10 / 40 = 0.25.
        const float t = (edge - al) / (ao - al);
        vertex& v = made[e];
        v = L;
        if (on_x) {
            v.sx = edge;
            v.sy = L.sy + t * (O.sy - L.sy);
        } else {
            v.sy = edge;
            v.sx = L.sx + t * (O.sx - L.sx);
        }
        // 1 / z changes linearly across the screen, unlike z, so it can be interpolated directly.
        const float rhw = L.rhw + t * (O.rhw - L.rhw);
        v.rhw = rhw;
        v.depth = 16.0f * rhw;
        // Values are interpolated as value / z and then divided by the new 1 / z. For values 0 and
        // 1, rhw 1 and 0.5 and t = 0.5, rhw is 0.75 and the result 0.25 / 0.75, about 0.33 rather
        // than 0.5.
        auto persp = [&](float a, float b) { return (L.rhw * a + t * (O.rhw * b - L.rhw * a)) / rhw; };
        cut[e].v = &v;
        cut[e].u = lone.u;
        cut[e].v_ = lone.v_;
        if (rf & 0xFF) {
            cut[e].u = persp(lone.u, other.u);
            cut[e].v_ = persp(lone.v_, other.v_);
        }
        if (rf & RF_GOURAUD) v.r = persp(L.r, O.r);
        if (rf & RF_FOG) v.fog = persp(L.fog, O.fog);
        // A bit left for an edge already cut, for instance through rounding, would keep the
        // outcode sum from reaching 0 in the later stages.
        v.outcode = edge_outcode(v.sx, v.sy) & later;
    }
    face pieces[2];
    const int n = build_pieces(*f, i, cut[0], cut[1], outside_count == 1, pieces);
    for (int k = 0; k < n; ++k) next_stage(st, &pieces[k]);
}

void pipeline::flush() {
    // Meshes that were hidden or culled carry no mark and fall through submit(). The list itself
    // stays in place.
    for (mesh* m = meshes; m; m = m->next) submit(m);
}

void pipeline::free_meshes() {
    while (meshes) {
        mesh* m = meshes;
        // The head moves on before the mesh is deleted, since its next pointer is gone afterwards.
        // The mesh owns its three arrays, and the list ends up empty, so a repeated call does
        // nothing.
        meshes = m->next;
        delete[] m->vertices;
        delete[] m->faces;
        delete[] m->matrix;
        delete m;
    }
}
