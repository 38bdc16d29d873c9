/*
 * Draws textured rectangles placed in the 3D world, and collects screen-space triangles for the
 * renderer. A Bitmap3d loads its frames, derives a box from its size and anchor, and builds a mesh
 * of four vertices and two faces once. Each draw then refreshes the texture, places the mesh for
 * the camera, sends it through one or two pipelines and steps the animation. A polylist bypasses
 * the pipelines: it keeps scaled copies of the triangles it is given and hands them straight to
 * the renderer inside a scene.
 */
#include "engine/scene/bitmap3d.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/scene/camera.h"
#include "engine/core/debug_log.h"
#include "engine/scene/math3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/shell.h"
#include "engine/core/sys.h"

namespace {

renderer* the_renderer() { return sys ? sys->rend : nullptr; }

// Gives -1 when there is no renderer, the same value current_texture uses for having no frame.
int load_frame(const char* file, pack* pk, int flags) {
    renderer* r = the_renderer();
    return r ? r->loadtexture(file, pk, flags) : -1;
}

}  // namespace

// The order matters: build_mesh reads the frame list for the face texture and the box for the
// vertex positions.
Bitmap3d::Bitmap3d(float w, float h, const char* file, pack* pk, int texture_flags, int anchor_flags)
    : width(w), height(h), anchor(anchor_flags) {
    frames[0] = load_frame(file, pk, texture_flags);
    frame_count = 1;
    init_box();
    build_mesh();
}

// The list ends at the first entry with a null file. A null list gives no frames, and the faces
// then get texture -1.
Bitmap3d::Bitmap3d(float w, float h, const bitmap3d_frame* list, int anchor_flags)
    : width(w), height(h), anchor(anchor_flags) {
    for (const bitmap3d_frame* e = list; e && e->file; ++e) {
        if (frame_count == MAX_FRAMES) {
            debug_log("Bitmap3d: more than %d frames, the rest are left out", MAX_FRAMES);
            break;
        }
        // A failed load keeps its place as -1, so frame numbers still match the list.
        frames[frame_count++] = load_frame(e->file, e->pk, e->flags);
    }
    init_box();
    build_mesh();
}

Bitmap3d::~Bitmap3d() {
    if (renderer* r = the_renderer())
        for (int i = 0; i < frame_count; ++i)
            if (frames[i] != -1) r->unloadtexture(frames[i] & 0xFF);
    delete[] m.vertices;
    delete[] m.faces;
    delete[] m.matrix;
}

// The box is laid out around the object's origin, which is the anchor point. For w = 64 and h =
// 32, top left gives x 0..64 and y -32..0, while the centred default gives x -32..32 and y
// -16..16.
void Bitmap3d::init_box() {
    const float w = width, h = height;
    // Centre unless an anchor says otherwise; the later row wins.
    const struct { int32_t flag; float x0, y0, x1, y1; } rows[] = {
        {ANCHOR_TOP_LEFT, 0, -h, w, 0},
        {ANCHOR_TOP_CENTRE, -w / 2, -h, w / 2, 0},
        {ANCHOR_TOP_RIGHT, -w, -h, 0, 0},
        {ANCHOR_MIDDLE_LEFT, 0, -h / 2, w, h / 2},
        {ANCHOR_MIDDLE_RIGHT, -w, -h / 2, 0, h / 2},
        {ANCHOR_BOTTOM_LEFT, 0, 0, w, h},
        {ANCHOR_BOTTOM_CENTRE, -w / 2, 0, w / 2, h},
        {ANCHOR_BOTTOM_RIGHT, -w, 0, 0, h},
    };
    x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
    for (const auto& r : rows)
        if (anchor & r.flag) x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
}

// The constructors ignore the result; draw() tests the three pointers instead, so a mesh cut short
// by a failed allocation is not drawn.
bool Bitmap3d::build_mesh() {
    std::strncpy(m.name, "Bitmap3d", sizeof m.name - 1);
    m.flags = 0x21;
    m.render_flags = 14;
    m.vertex_count = 4;
    m.face_count = 2;
    m.vertices = new (std::nothrow) vertex[4]();
    if (!m.vertices) {
        debug_log("Error: creando vertices de objeto 3d.");
        return false;
    }
    m.faces = new (std::nothrow) face[2]();
    if (!m.faces) {
        debug_log("Error: creando caras de objeto 3d.");
        return false;
    }
    m.matrix = new (std::nothrow) float[16];
    if (!m.matrix) {
        debug_log("Error: creando matriz de objeto 3d.");
        return false;
    }
    mat_identity(m.matrix);
    for (int i = 0; i < 4; ++i) {
        vertex& v = m.vertices[i];
        v.nz = -1.0f;
        v.cr = v.cg = v.cb = 1.0f;
        v.r = v.g = v.b = 255.0f;
        v.fog = 255.0f;
    }
    vertex* p = &m.vertices[0];
    vertex* q = &m.vertices[1];
    vertex* r = &m.vertices[2];
    vertex* s = &m.vertices[3];
    face& f0 = m.faces[0];
    face& f1 = m.faces[1];
    // The two triangles share the diagonal P to S and have the same winding. Texture coordinates
    // sit on the face corners, so set_window must fill both faces.
    f0.c[0].v = p, f0.c[1].v = s, f0.c[2].v = r;
    f1.c[0].v = p, f1.c[1].v = q, f1.c[2].v = s;
    for (face* f : {&f0, &f1}) {
        f->render_flags = 1;
        f->nz = -1.0f;
        f->texture = current_texture();
    }
    set_window(0, 0, 1, 1);
    return true;
}

// The arguments are fractions of the box: a to c across, b to d upwards. With x0 = -50, x1 = 50
// and scale 1, a = 0 and c = 0.5 give x from -50 to 0. Scale and uv_factor are baked into the mesh
// here, so a change to either shows only after another call.
void Bitmap3d::set_window(float a, float b, float c, float d) {
    if (!m.vertices || !m.faces) return;
    const float w = x1 - x0, h = y1 - y0;
    const float left = (x0 + a * w) * scale, right = (x1 - (1 - c) * w) * scale;
    const float bottom = (y0 + b * h) * scale, top = (y1 - (1 - d) * h) * scale;
    // The range 0..1 maps to 0.01..0.99 before uv_factor, which keeps the edges of the quad off
    // the outermost hundredth of the image.
    const float ul = (0.01f + 0.98f * a) * uv_factor, ur = (0.01f + 0.98f * c) * uv_factor;
    const float vt = (0.01f + 0.98f * b) * uv_factor, vb = (0.01f + 0.98f * d) * uv_factor;
    vertex* v = m.vertices;
    v[0].x = left, v[0].y = bottom;   // P
    v[1].x = right, v[1].y = bottom;  // Q
    v[2].x = left, v[2].y = top;      // R
    v[3].x = right, v[3].y = top;     // S
    for (int i = 0; i < 4; ++i) v[i].z = 0.0f;
    // (P, S, R) and (P, Q, S).
    const float uv0[3][2] = {{ul, vb}, {ur, vt}, {ul, vt}};
    const float uv1[3][2] = {{ul, vb}, {ur, vb}, {ur, vt}};
    for (int k = 0; k < 3; ++k) {
        m.faces[0].c[k].u = uv0[k][0], m.faces[0].c[k].v_ = uv0[k][1];
        m.faces[1].c[k].u = uv1[k][0], m.faces[1].c[k].v_ = uv1[k][1];
    }
}

int32_t Bitmap3d::current_texture() const {
    if (frame_count <= 0) return -1;
    // The fraction is dropped, so frame 2.7 shows image 2; a position outside the list falls back
    // to image 0.
    int i = static_cast<int>(frame);
    if (i < 0 || i >= frame_count) i = 0;
    return frames[i];
}

// An index outside the list is ignored and the current frame stays.
void Bitmap3d::set_frame(int f) {
    if (f >= 0 && f < frame_count) frame = static_cast<float>(f);
}

void Bitmap3d::set_visible(int on) {
    visible = on;
    if (on)
        m.flags |= MESH_VISIBLE;
    else
        m.flags &= ~MESH_VISIBLE;
}

// Speed is in images per step and may be fractional: with 4 frames and speed 0.5, 3.75 becomes
// 4.25 and wraps to 0.25. There is one wrap per step, enough while the speed is no larger than the
// frame count.
void Bitmap3d::step_frame() {
    if (frame_count <= 0) return;
    frame += speed;
    const float n = static_cast<float>(frame_count);
    if (frame >= n) frame -= n;
    // Running backwards wraps the same way, so the frame stays in the list.
    if (frame < 0.0f) frame += n;
}

// draw() steps the frame as well, so using both in one game frame moves the animation twice.
void Bitmap3d::advance() {
    if (event_paused || !visible) return;
    step_frame();
}

// The mesh matrix for a camera: facing it, or the object's own angles.
void Bitmap3d::place(const camera& cam) {
    float* mm = m.matrix;
    // Own angles are in radians, and the three rotations are multiplied in the order roll,
    // heading, pitch.
    if (anchor & ANCHOR_OWN_ANGLES) {
        float rroll[16], rheading[16], rpitch[16], tmp[16];
        mat_identity(rroll);
        mat_identity(rheading);
        mat_identity(rpitch);
        float s = std::sin(angle_z), c = std::cos(angle_z);
        rroll[0] = c, rroll[1] = s, rroll[4] = -s, rroll[5] = c;
        s = std::sin(angle_y), c = std::cos(angle_y);
        rheading[0] = c, rheading[2] = s, rheading[8] = -s, rheading[10] = c;
        s = std::sin(angle_x), c = std::cos(angle_x);
        rpitch[5] = c, rpitch[6] = -s, rpitch[9] = s, rpitch[10] = c;
        mat_mul(tmp, rroll, rheading);
        mat_mul(mm, tmp, rpitch);
    } else {
        mat_identity(mm);
        // Copies the transpose of the view's 3x3 part. For a pure rotation that is its inverse, so
        // it cancels the camera's turn and leaves the quad parallel to the screen.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mm[i * 4 + j] = cam.view[j * 4 + i];
    }
    mm[12] = x, mm[13] = y, mm[14] = z;
}

// The matrix depends on the camera, so it is rebuilt before each transform.
void Bitmap3d::draw_for(camera* cam, pipeline* p) {
    if (!cam || !p) return;
    place(*cam);
    p->transform(&m, *cam);
    p->submit(&m);
}

void Bitmap3d::draw() {
    if (!visible || !m.vertices || !m.faces || !m.matrix) return;
    const int32_t tex = current_texture();
    m.faces[0].texture = tex;
    m.faces[1].texture = tex;
    draw_for(g_camera1, g_pipeline1);
    if (sys && sys->split == 1 && g_camera2 && g_pipeline2) {
        // Both views use the same four vertices, so their stamp is set back to the previous frame
        // number before the second pass. The subtraction is unsigned because signed overflow would
        // be undefined.
        const int32_t older = static_cast<int32_t>(static_cast<uint32_t>(g_frame_count) - 1u);
        for (int i = 0; i < 4; ++i) m.vertices[i].stamp = older;
        draw_for(g_camera2, g_pipeline2);
    }
    // Stepping after both views makes them show the same image. During an event pause the object
    // is still drawn, with its frame held.
    if (!event_paused) step_frame();
}

// Storage is sized once, three vertices per triangle, because the faces point into vertices_ and
// growing it would leave those pointers dangling.
polylist::polylist(int cap) : capacity(cap > 0 ? cap : 0) {
    faces.resize(static_cast<size_t>(capacity));
    vertices_.resize(static_cast<size_t>(capacity) * 3);
}

// Returns the new count, or the unchanged count when full. The caller's vertices get depth and rhw
// set to 1, but scaling and the colour change from 0..1 to 0..255 touch only the copies, so a
// vertex can be passed again for a neighbouring triangle.
int polylist::add_triangle(vertex* a, vertex* b, vertex* c) {
    if (count >= capacity) {
        debug_log("polylist: full (%d triangles), triangle left out", capacity);
        return count;
    }
    vertex* in[3] = {a, b, c};
    face& f = faces[static_cast<size_t>(count)];
    f = face{};
    for (int i = 0; i < 3; ++i) {
        in[i]->depth = 1.0f;
        in[i]->rhw = 1.0f;
        vertex& v = vertices_[static_cast<size_t>(count) * 3 + i];
        v = *in[i];
        v.sx *= g_scale_x;
        v.sy *= g_scale_y;
        v.r *= 255.0f;
        v.g *= 255.0f;
        v.b *= 255.0f;
        f.c[i].v = &v;
    }
    f.render_flags = 1;
    // The low byte is 0xFF, the renderer's NO_TEXTURE slot, so the triangle is drawn untextured.
    f.texture = 0x31FF;
    return ++count;
}

// The count is not reset here, so the same triangles are handed over again at the next call unless
// the owner clears it.
void polylist::draw() {
    renderer* r = sys ? sys->rend : nullptr;
    if (!enabled || !r || !r->in_scene) return;
    for (int i = 0; i < count; ++i) r->add_face(&faces[static_cast<size_t>(i)]);
}
