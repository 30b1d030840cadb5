#pragma once
// Triangle meshes of the rendering model. Winding: seen from outside, a front face runs clockwise on
// screen, so in our left-handed axes its outward normal is cross(b - a, c - a). Meshes are shared
// between renderers through std::shared_ptr; blend-shape weights live on the renderer, not here.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Axis-aligned box by centre and half extents.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};

  static Bounds MinMax(const Vector3& min, const Vector3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.f; }
  void Encapsulate(const Vector3& p);
  bool Contains(const Vector3& p) const;
  // The axis-aligned box around this box moved by m (rotation and scale included).
  Bounds Transformed(const Matrix4& m) const;
};

// Per-vertex offsets added to the base mesh in proportion to the renderer's weight for the shape.
struct BlendShape {
  std::string name;
  std::vector<Vector3> deltaPositions;  // one per vertex
  std::vector<Vector3> deltaNormals;    // empty: normals are recomputed from the blended positions
};

// An index range drawn with one material of the renderer (materials[i] draws subMeshes[i]).
struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  // Blend-shape weights run 0..100, as the platforms the game was written for count them.
  static constexpr float kMaxBlendWeight = 100.f;

  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;  // one per vertex, or empty (RecalculateNormals fills them)
  std::vector<Vector4> colors;   // optional, multiplied with the material colour
  std::vector<Vector2> uvs;      // optional, for a material's texture
  // Optional second set: a layout where no two triangles share texels, for masks kept per object
  // (paint). Empty, or one per vertex.
  std::vector<Vector2> uv2;
  std::vector<uint32_t> indices;  // triangles
  // Empty: the whole index list is one sub-mesh.
  std::vector<SubMesh> subMeshes;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  size_t subMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
  SubMesh subMesh(size_t i) const;

  // Area-weighted normals over shared vertices; with unshared vertices (the flat low-poly look) these
  // are the face normals.
  void RecalculateNormals();
  // Bounds of the base mesh grown by every blend shape's reach, so that any weights stay inside.
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  // false (and no change) when the deltas do not match the vertex count.
  bool AddBlendShape(BlendShape shape);
  const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }
  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  int GetBlendShapeIndex(std::string_view shapeName) const;  // -1 when absent

  // Positions and normals with the weights applied (missing weights read 0, each clamped to 0..100).
  // The output vectors are reused: no allocation once they have the capacity.
  void EvaluateBlendShapes(std::span<const float> weights, std::vector<Vector3>& outPositions,
                           std::vector<Vector3>& outNormals) const;

  // Call after editing the arrays: recomputes bounds and tells renderers to upload the mesh again.
  void MarkChanged();
  // Never 0 and never repeated in the process, even by a mesh built where a freed one was: a version
  // seen before means the same mesh with the same bounds.
  uint64_t version() const { return version_; }

  Mesh();

 private:
  std::vector<BlendShape> blendShapes_;
  Bounds bounds_;
  uint64_t version_;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Area-weighted vertex normals of a triangle list (shared vertices average their faces).
void ComputeNormals(std::span<const Vector3> positions, std::span<const uint32_t> indices, std::vector<Vector3>& out);

}  // namespace engine
