#pragma once
// Where paint can go on a mesh: a square mask of texels laid on the mesh's second uv set, each covered
// texel knowing the point of the surface it stands for (in the mesh's own space) and the share of the
// surface area it carries. Built once per mesh and shared by every object that paints that mesh; the
// paint itself lives per object (PaintableMesh).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

// Texel rectangle [x0, x1) x [y0, y1) of a mask; empty when x0 >= x1 or y0 >= y1.
struct PaintRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return empty() ? 0 : x1 - x0; }
  int height() const { return empty() ? 0 : y1 - y0; }
  void Add(int x, int y);  // grows to hold texel (x, y)
  void Add(const PaintRect& r);
  bool operator==(const PaintRect&) const = default;
};

// A copy of `mesh` whose uv2 lays every triangle of the listed sub-meshes into its own place in the
// unit square: triangles are grouped into nearly flat charts (neighbours across a shared edge whose
// normals stay within about 25 degrees of the chart's first one), each chart is projected onto its
// plane at one scale for the whole mesh (so texels stand for about the same area everywhere) and the
// charts are packed in rows with a margin of `padTexels` texels of a `resolution`-wide mask around
// each. Vertices shared by two charts are split; blend shapes follow the split. Triangles of other
// sub-meshes get uv2 (0, 0). Positions, normals, colours, uvs, sub-meshes and the triangle order are
// kept, so materials still draw the same sub-meshes.
MeshPtr UnwrapForPaint(const Mesh& mesh, std::span<const int> paintedSubMeshes, int resolution, int padTexels = 2);

class PaintLayout {
 public:
  // Rasterises every triangle of the painted sub-meshes (all when the list is empty) into the mask by
  // the mesh's uv2, which must be one per vertex and must not overlap (UnwrapForPaint makes such a
  // mesh). A texel belongs to the first triangle whose inside holds its centre; each triangle's area
  // is shared equally by its texels, and a triangle too small to hold a texel centre gives its area
  // to the texel under its centroid, so the texels' areas add up to the painted surface exactly.
  // nullptr when the mesh has no uv2 per vertex or resolution is outside 8..4096.
  static std::shared_ptr<const PaintLayout> Build(MeshPtr mesh, int resolution, std::span<const int> paintedSubMeshes);

  int resolution() const { return resolution_; }
  const MeshPtr& mesh() const { return mesh_; }
  // True for the sub-meshes that take paint.
  bool paints(size_t subMesh) const;
  std::span<const int> paintedSubMeshes() const { return painted_; }

  // Covered texels, in cell order of the search grid.
  size_t texelCount() const { return texel_.size(); }
  uint32_t texel(size_t i) const { return texel_[i]; }  // y * resolution + x
  const Vector3& position(size_t i) const { return position_[i]; }
  float area(size_t i) const { return area_[i]; }
  double totalArea() const { return totalArea_; }
  // Uncovered texels next to covered texel i: bilinear sampling at a chart's border reads them, so
  // they take the same paint.
  std::span<const uint32_t> border(size_t i) const {
    return {borderTexel_.data() + borderStart_[i], borderTexel_.data() + borderStart_[i + 1]};
  }

  // Every covered texel i whose position p has |linear * (p - center)| <= radius, where linear maps
  // mesh space to world space (the object's transform without its translation); `center` is in mesh
  // space. Calls fn(i), in ascending i.
  template <class Fn>
  void ForEachInSphere(const Vector3& center, float radius, const glm::mat3& linear, Fn&& fn) const;

  // The same texels, a cell of the search grid at a time, so a caller may keep something per cell:
  // cell(c) says whether to look into cell c at all; then each texel of it in the sphere is handed to
  // fn(i), and done(c, whole) follows, whole when every texel of the cell was in the sphere.
  template <class CellFn, class Fn, class DoneFn>
  void ForEachInSphereByCell(const Vector3& center, float radius, const glm::mat3& linear, CellFn&& cell, Fn&& fn,
                             DoneFn&& done) const;
  size_t cellCount() const { return cellStart_.empty() ? 0 : cellStart_.size() - 1; }

  // Bytes held by this layout (shared by every object painting the mesh).
  size_t memoryBytes() const;

  PaintLayout() = default;

 private:
  int resolution_ = 0;
  MeshPtr mesh_;
  std::vector<int> painted_;
  std::vector<uint32_t> texel_;
  std::vector<Vector3> position_;
  std::vector<float> area_;
  std::vector<uint32_t> borderStart_;  // texelCount() + 1 entries
  std::vector<uint32_t> borderTexel_;
  double totalArea_ = 0;
  // Search grid over the covered texels' positions: cells of cellSize_, cellStart_ into the texel order.
  Vector3 gridMin_{0};
  float cellSize_ = 1;
  int cells_[3] = {1, 1, 1};
  std::vector<uint32_t> cellStart_;
  // Per cell, the box around its texels' positions: a sphere tells from it which cells it misses
  // and which it holds whole, so only the cells on its rim are tested texel by texel.
  std::vector<Vector3> cellCenter_;
  std::vector<Vector3> cellHalf_;
};

template <class CellFn, class Fn, class DoneFn>
void PaintLayout::ForEachInSphereByCell(const Vector3& center, float radius, const glm::mat3& linear, CellFn&& cell,
                                        Fn&& fn, DoneFn&& done) const {
  if (texel_.empty() || !(radius > 0)) return;
  // The world sphere seen in mesh space is an ellipsoid; its box reaches radius * |row i of inverse|.
  const glm::mat3 inv = glm::inverse(linear);
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    const float reach = radius * glm::length(Vector3(inv[0][a], inv[1][a], inv[2][a]));
    const float c = (center[a] - gridMin_[a]) / cellSize_;
    const float r = reach / cellSize_;
    lo[a] = std::max(0, static_cast<int>(std::floor(c - r)));
    hi[a] = std::min(cells_[a] - 1, static_cast<int>(std::floor(c + r)));
    if (lo[a] > hi[a]) return;
  }
  // How far linear stretches any vector at most: the square root of a bound on the largest eigenvalue
  // of its Gram matrix (the largest row sum, exact for a rotation times a scale).
  float stretch2 = 0;
  for (int i = 0; i < 3; ++i) {
    float row = 0;
    for (int j = 0; j < 3; ++j) row += std::fabs(glm::dot(linear[i], linear[j]));
    stretch2 = std::max(stretch2, row);
  }
  const float stretch = std::sqrt(stretch2);
  const float r2 = radius * radius;
  const float centerSize = std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z);
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y) {
      const size_t row = (static_cast<size_t>(z) * cells_[1] + y) * cells_[0];
      for (int x = lo[0]; x <= hi[0]; ++x) {
        const size_t id = row + static_cast<size_t>(x);
        const uint32_t begin = cellStart_[id], end = cellStart_[id + 1];
        if (begin == end || !cell(id)) continue;
        // A cell is missed or held whole only with room to spare: far more than the rounding of the
        // texel test below, so what is called is exactly what that test alone would pass.
        const Vector3& cc = cellCenter_[id];
        const float spread = stretch * glm::length(cellHalf_[id]);
        const float d = glm::length(linear * (cc - center));
        const float slack =
            1e-4f * (radius + stretch * (centerSize + std::fabs(cc.x) + std::fabs(cc.y) + std::fabs(cc.z)) + spread);
        if (d - spread > radius + slack) continue;
        const bool whole = d + spread < radius - slack;
        if (whole) {
          for (uint32_t i = begin; i < end; ++i) fn(static_cast<size_t>(i));
        } else {
          for (uint32_t i = begin; i < end; ++i) {
            const Vector3 w = linear * (position_[i] - center);
            if (glm::dot(w, w) <= r2) fn(static_cast<size_t>(i));
          }
        }
        done(id, whole);
      }
    }
}

template <class Fn>
void PaintLayout::ForEachInSphere(const Vector3& center, float radius, const glm::mat3& linear, Fn&& fn) const {
  ForEachInSphereByCell(center, radius, linear, [](size_t) { return true; }, fn, [](size_t, bool) {});
}

// Nearest hit of a ray (origin, direction, both in mesh space) on the mesh's triangles, either side;
// false when it misses. `distance` is along direction in its own units.
bool RaycastMesh(const Mesh& mesh, const Vector3& origin, const Vector3& direction, float& distance,
                 uint32_t* triangle = nullptr);

// Ray against one triangle (Moller-Trumbore), either side; false when parallel, outside or behind.
bool RayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b, const Vector3& c,
                 float& distance);

}  // namespace engine
