// Test helpers for the geometry pipeline: a renderer stand-in that records
// what it is handed, and small meshes.
#pragma once
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/scene/math3d.h"
#include "engine/scene/pipeline.h"
#include "engine/render/renderer.h"
#include "engine/core/shell.h"
#include "platform/surface.h"

// One face as the renderer saw it, with copies of its corners (clipped faces'
// vertices are temporary).
struct seen_face {
    face f;
    vertex v[3];
    float u[3], v_[3];
};

// The surface the recording renderer is made on (a base, so that it exists
// before the renderer does).
struct small_back_buffer {
    plat::Surface surface{16, 16};
};

// The real renderer with its face hand-over and z-buffer switch recorded.
class recording_sink : private small_back_buffer, public renderer {
public:
    recording_sink() : renderer(&surface, false) {}
    void add_face(const face* f) override {
        seen_face s;
        s.f = *f;
        for (int i = 0; i < 3; ++i) {
            s.v[i] = *f->c[i].v;
            s.u[i] = f->c[i].u;
            s.v_[i] = f->c[i].v_;
        }
        faces.push_back(s);
        events.push_back("face");
    }
    void set_zbuffer(int on) override { events.push_back(on ? "z on" : "z off"); }

    std::vector<seen_face> faces;
    std::vector<std::string> events;
};

// A mesh with its own storage: one triangle per three points, identity matrix.
struct test_mesh {
    std::vector<vertex> vertices;
    std::vector<face> faces;
    float matrix[16];
    mesh m{};

    explicit test_mesh(const std::vector<std::vector<float>>& points, int render_flags = RF_FLAT,
                       int32_t flags = MESH_VISIBLE) {
        vertices.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            vertex& v = vertices[i];
            v = vertex{};
            v.x = points[i][0];
            v.y = points[i][1];
            v.z = points[i][2];
            v.nz = -1.0f;
            v.cr = v.cg = v.cb = 1.0f;
            v.stamp = -1;
        }
        faces.resize(points.size() / 3);
        for (size_t i = 0; i < faces.size(); ++i) {
            face& f = faces[i];
            f = face{};
            f.texture = 255;
            for (int k = 0; k < 3; ++k) f.c[k].v = &vertices[i * 3 + k];
        }
        mat_identity(matrix);
        m.flags = flags;
        m.render_flags = render_flags;
        m.vertex_count = static_cast<int32_t>(vertices.size());
        m.face_count = static_cast<int32_t>(faces.size());
        m.vertices = vertices.data();
        m.faces = faces.data();
        m.matrix = matrix;
    }
    test_mesh(const test_mesh&) = delete;
    test_mesh& operator=(const test_mesh&) = delete;
};
