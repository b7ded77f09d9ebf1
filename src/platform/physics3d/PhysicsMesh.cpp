/*
 * Checks that triangles are whole, uvs match the vertices or are absent, and indices are in range;
 * an empty mesh passes.
 */
#include "platform/physics3d/PhysicsMesh.h"

namespace platform {

bool PhysicsMesh::valid() const {
  if (triangles.size() % 3 != 0) return false;
  if (!uvs.empty() && uvs.size() != vertices.size()) return false;
  for (int32_t i : triangles)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return false;
  return true;
}

}  // namespace platform
