// A CPU triangle mesh: positions, normals, texture coordinates, vertex colours and
// indices. Renderers share meshes through std::shared_ptr; the GPU copy follows
// version().
//
// Usage:
//   auto mesh = std::make_shared<rw::Mesh>("Crate");
//   mesh->SetVertices(positions);
//   mesh->SetUVs(uvs);
//   mesh->SetTriangles(indices);           // three indices per triangle
//   mesh->RecalculateNormals();
//   renderer->mesh = mesh;
//
// Contract:
// - Front faces are wound clockwise seen from outside (with this engine's Y-up, +Z
//   forward, +X right axes); the face normal is cross(b - a, c - a).
// - SetVertices recomputes bounds. SetTriangles refuses (logs, keeps the old ones) a
//   list whose length is not a multiple of 3 or that indexes past the vertices.
// - Normals, UVs, second UVs or colours whose count differs from the vertex count are
//   ignored by the renderer (it draws up-facing normals / zero UVs / the first UVs /
//   white) and logged once by Validate().
// - uv() is the mesh's own unwrap: painted masks (the dirt layer) and the base texture
//   ("_MainTex", often a colour atlas painted in that unwrap) are sampled with it, so
//   it should be unique over the surface. uv2(), when set, is the surface measured in
//   metres: the lit shader samples the tiling grime pattern ("_DecalTex") with it, so
//   the grime keeps its size whatever the unwrap does.
// - colors() are per-vertex: rgb tints the base colour, a is the ambient occlusion
//   baked at build time (1 open, 0 fully hidden). Absent means white, open.
// - Every change makes version() a new process-wide unique number, so a GPU cache
//   keyed by the mesh can never mistake a new mesh at a reused address for an old one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Bounds.h"

namespace rw {

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    const std::vector<glm::vec3>& vertices() const { return m_vertices; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<glm::vec2>& uv() const { return m_uv; }
    const std::vector<glm::vec2>& uv2() const { return m_uv2; }
    const std::vector<glm::vec4>& colors() const { return m_colors; }
    const std::vector<uint32_t>& triangles() const { return m_triangles; }

    void SetVertices(std::vector<glm::vec3> vertices);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUVs(std::vector<glm::vec2> uv);
    void SetUV2(std::vector<glm::vec2> uv2);
    void SetColors(std::vector<glm::vec4> colors);
    // False (logged, unchanged) for a malformed index list.
    bool SetTriangles(std::vector<uint32_t> triangles);
    void Clear();

    // Area-weighted vertex normals from the triangles (shared vertices smooth).
    void RecalculateNormals();
    void RecalculateBounds();

    const Bounds& bounds() const { return m_bounds; }
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    int triangleCount() const { return static_cast<int>(m_triangles.size() / 3); }
    uint64_t version() const { return m_version; }

    // True when normals and UVs match the vertices; logs what does not.
    bool Validate() const;

private:
    void Touch();

    std::string m_name;
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec2> m_uv;
    std::vector<glm::vec2> m_uv2;
    std::vector<glm::vec4> m_colors;
    std::vector<uint32_t> m_triangles;
    Bounds m_bounds;
    uint64_t m_version = 0;
};

} // namespace rw
