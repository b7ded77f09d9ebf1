#pragma once
// The triangle data a mesh collider is built from: vertex positions, three
// vertex indices per triangle and optional per-vertex texture coordinates.
// Physics keeps its own small type so that it does not depend on the renderer;
// `PhysicsMesh::From` copies any mesh type that exposes the same three lists.
#include <cstdint>
#include <vector>

#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace platform {

struct PhysicsMesh : Serializable {
  std::vector<Vector3> vertices;
  // Three indices per triangle. The front face is the one from which the
  // corners appear clockwise; its normal is Cross(b - a, c - a).
  std::vector<int32_t> triangles;
  std::vector<Vector2> uvs;  // one per vertex, or empty

  void Fields(FieldVisitor& v) override { v("vertices", vertices)("triangles", triangles)("uv", uvs); }

  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  bool empty() const { return vertices.empty() || triangles.size() < 3; }
  // Indices that point outside the vertex list, or a uv list of the wrong length.
  bool valid() const;

  // Copies a mesh whose vertices, triangles and uvs are readable either as
  // members (`m.vertices`, `m.triangles`, `m.uv`) or as accessors
  // (`m.vertices()`, `m.triangles()`, `m.uv()`).
  template <class M>
  static PhysicsMesh From(const M& mesh);

 private:
  template <class Out, class In>
  static void CopyList(std::vector<Out>& out, const In& in) {
    out.clear();
    out.reserve(in.size());
    for (const auto& e : in) out.push_back(static_cast<Out>(e));
  }
};

template <class M>
PhysicsMesh PhysicsMesh::From(const M& mesh) {
  PhysicsMesh out;
  if constexpr (requires { mesh.vertices(); })
    CopyList(out.vertices, mesh.vertices());
  else
    CopyList(out.vertices, mesh.vertices);
  if constexpr (requires { mesh.triangles(); })
    CopyList(out.triangles, mesh.triangles());
  else
    CopyList(out.triangles, mesh.triangles);
  if constexpr (requires { mesh.uv(); })
    CopyList(out.uvs, mesh.uv());
  else if constexpr (requires { mesh.uv; })
    CopyList(out.uvs, mesh.uv);
  else if constexpr (requires { mesh.uvs(); })
    CopyList(out.uvs, mesh.uvs());
  else if constexpr (requires { mesh.uvs; })
    CopyList(out.uvs, mesh.uvs);
  return out;
}

}  // namespace platform
