#pragma once
// Meshes: vertex lists (positions, normals, texture coordinates, colours) and
// triangle or line index lists per sub-mesh, procedural primitives, and the
// MeshFilter component that gives a mesh to a MeshRenderer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace platform {

enum class PrimitiveType { Quad, Plane, Cube, Sphere, Capsule, Cylinder };
enum class MeshTopology { Triangles, Lines };

class Mesh final : public Object {
 public:
  Mesh();
  ~Mesh() override;

  // A mesh owned by the engine until destroyed or the engine ends.
  static Mesh* Create();
  // The shared primitive of the current engine (also "Builtin/Quad", ... as assets).
  static Mesh* GetPrimitive(PrimitiveType type);
  // Fills `mesh` with a primitive: Quad 1x1 in x-y facing -z; Plane 10x10 in
  // x-z facing +y; Cube 1; Sphere diameter 1; Capsule height 2 diameter 1
  // along y; Cylinder height 2 diameter 1 along y.
  static void BuildPrimitive(Mesh& mesh, PrimitiveType type);
  // The round primitives (Sphere, Capsule, Cylinder) with fewer facets:
  // detail 0 is the shared primitive, each level up has fewer, down to
  // kPrimitiveDetailLevels - 1. Others ignore the level.
  static constexpr int kPrimitiveDetailLevels = 5;
  static void BuildPrimitive(Mesh& mesh, PrimitiveType type, int detail);
  // Half the angle between neighbouring facets of a round primitive at a
  // level, in radians: how far its outline strays from the true curve is
  // radius * (1 - cos(angle)).
  static float PrimitiveFacetHalfAngle(int detail);
  static bool ParsePrimitive(const std::string& name, PrimitiveType& out);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color32>& colors32() const { return colors_; }
  std::vector<Color> colors() const;
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int n);
  MeshTopology GetTopology(int subMesh) const;
  // Indices of sub-mesh 0 (all triangles when there is one sub-mesh).
  const std::vector<uint32_t>& triangles() const;
  const std::vector<uint32_t>& GetIndices(int subMesh) const;
  std::vector<uint32_t> GetTriangles(int subMesh) const { return GetIndices(subMesh); }

  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetColors(const std::vector<Color>& c);
  void SetColors32(std::vector<Color32> c);
  void SetTriangles(std::vector<uint32_t> tris, int subMesh = 0);
  void SetIndices(std::vector<uint32_t> indices, MeshTopology topology, int subMesh = 0);
  void Clear();
  void RecalculateNormals();
  void RecalculateBounds();
  // Local-space box of the vertices (recomputed by RecalculateBounds and every SetVertices).
  const Bounds& bounds() const { return bounds_; }

  bool isReadable = true;
  mutable GpuHandle gpu;
  uint32_t version() const { return version_; }

  // Parses a .mesh.json description: {"primitive": "Sphere"} or
  // {"vertices": [[x,y,z],...], "uv": [...], "colors": [...], "normals": [...], "triangles": [...]}.
  bool LoadJson(const std::string& text, const std::string& file);

 private:
  struct SubMesh {
    std::vector<uint32_t> indices;
    MeshTopology topology = MeshTopology::Triangles;
  };
  std::vector<Vector3> vertices_, normals_;
  std::vector<Vector2> uv_;
  std::vector<Color32> colors_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  uint32_t version_ = 1;
};

// Gives a mesh to the renderer on the same object. "primitive" names a built-in
// mesh when no mesh asset is set.
class MeshFilter final : public Component {
 public:
  Mesh* sharedMesh() const;
  void SetSharedMesh(Mesh* mesh);
  // This filter's own copy, made on first call.
  Mesh* mesh();
  void SetMesh(Mesh* m) { SetSharedMesh(m); }
  void Fields(FieldVisitor& v) override;
  void OnDestroy() override;

 private:
  Ref<Mesh> mesh_;
  std::string primitive_;
  Mesh* own_ = nullptr;
  // The shared primitive that `primitive_` named when last asked (renderers
  // ask every frame): looked up again when the name changes or the mesh goes.
  mutable Ref<Mesh> primitiveMesh_;
  mutable std::string primitiveMeshName_;
};

}  // namespace platform
