// The records every 3D object is made of: vertices, faces and meshes. The
// pipeline transforms them and hands the faces to the renderer. The vertex
// layout is stored raw in MAP files, so its field order and size are fixed.
#pragma once
#include <cstdint>

struct vertex {
    float sx, sy;        // screen position, pixels (y down)
    float depth;         // 16 / view z (z-buffer value; larger is nearer)
    float rhw;           // 1 / view z (holds view z during the transform)
    float fog;           // 0..255; 255 = no fog
    float unused20;
    float r, g, b;       // lit colour 0..255; r is the grey intensity the renderer uses
    int32_t outcode;     // 1 left, 4 right, 16 above, 64 below, 256 behind the near plane
    float x, y, z;       // model space
    float vx, vy;        // view space
    float nx, ny, nz;    // model-space normal
    float cr, cg, cb;    // base colour 0..1
    float zero84;
    int32_t stamp;       // g_frame_count when last transformed
};
static_assert(sizeof(vertex) == 92, "vertex is stored raw in MAP files");

struct face_corner {
    vertex* v;
    float u, v_;
};

struct face {
    int32_t render_flags;  // bit 0 flat intensity, bit 1 Gouraud, bit 2 fog; 0 = not drawn
    face_corner c[3];
    float nx, ny, nz;      // unit face normal, model space
    int32_t texture;       // low byte slot (255 none); 0x100, 0x200, 0x2000, 0x8000 clipped
    int32_t weld;          // 1 when a corner was re-pointed by the welding table
};

enum : int32_t {
    MESH_VISIBLE = 0x01,
    MESH_PRELIT = 0x02,
    MESH_SPHERE_CULL = 0x04,
    MESH_TRANSFORMED = 0x08,
    MESH_SCREEN_SPACE = 0x10,
    MESH_SHADOW = 0x40,
    MESH_NO_ZBUFFER = 0x80,
    MESH_SHADOW_AT_OWN_HEIGHT = 0x100,
};

struct mesh {
    int32_t flags;
    int32_t render_flags;
    int32_t vertex_count;
    int32_t face_count;
    float radius;
    char name[32];
    vertex* vertices;
    face* faces;
    float* matrix;       // 4x4 row-major, row vectors, translation in 12..14
    vertex box[8];       // bounding-box corners (positions only)
    mesh* next;          // the pipeline's retained list
};

// Texture handle flags (bits 8-15 of a texture handle; bits 0-7 are the slot).
enum : int32_t {
    TEX_TRANSLUCENT = 0x100,
    TEX_COLOUR_KEYED = 0x200,
    TEX_ALPHA_FROM_BLUE = 0x400,
    TEX_MULTIPLICATIVE = 0x1000,
    TEX_VERTEX_COLOUR = 0x2000,
    TEX_MIPMAPPED = 0x8000,
    TEX_CLIPPED = 0x8000,
};
