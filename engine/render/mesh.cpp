/*
 * Derives bounds, normals and blended vertices from a mesh's public arrays. Edits to those arrays
 * go unnoticed until MarkChanged or RecalculateBounds runs, which refits the bounds and takes a
 * new version from one process-wide counter. AddBlendShape does this itself, RecalculateNormals
 * does not. Blending writes only to the caller's vectors, so one mesh can serve several sets of
 * weights.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

// A default Bounds is a point at the origin, not an empty box, so growing one keeps the origin
// inside.
void Bounds::Encapsulate(const Vector3& p) {
  Vector3 lo = glm::min(min(), p), hi = glm::max(max(), p);
  *this = MinMax(lo, hi);
}

bool Bounds::Contains(const Vector3& p) const {
  Vector3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::Transformed(const Matrix4& m) const {
  // The new half extents are the absolute matrix applied to the old ones.
  Vector3 c = Vector3(m * Vector4(center, 1));
  Vector3 e{0, 0, 0};
  // Extents (2, 1, 1) turned 90 degrees about z become (1, 2, 1).
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) e[row] += std::fabs(m[col][row]) * extents[col];
  return {c, e};
}

SubMesh Mesh::subMesh(size_t i) const {
  // Without sub-meshes i is ignored; otherwise it must be below subMeshes.size(), as nothing
  // checks it here.
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  return subMeshes[i];
}

void ComputeNormals(std::span<const Vector3> positions, std::span<const uint32_t> indices, std::vector<Vector3>& out) {
  out.assign(positions.size(), Vector3(0));
  // An incomplete last triangle is dropped, and one with an index out of range is skipped.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Unnormalised: its length is twice the area, which weights the average.
    Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    out[a] += n;
    out[b] += n;
    out[c] += n;
  }
  for (Vector3& n : out) {
    float len = glm::length(n);
    // Vertices with no usable triangle get an up vector instead of a division by nearly zero.
    n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
  }
}

void Mesh::RecalculateNormals() { ComputeNormals(positions, indices, normals); }

namespace {
// Meshes are also made off the main thread (paint layouts of car models), so the stamp is atomic.
std::atomic<uint64_t> g_meshStamp{0};
}

// fetch_add returns the old count, so the first stamp is 1.
Mesh::Mesh() : version_(g_meshStamp.fetch_add(1, std::memory_order_relaxed) + 1) {}

void Mesh::RecalculateBounds() {
  version_ = g_meshStamp.fetch_add(1, std::memory_order_relaxed) + 1;  // cached world bounds of its renderers go stale with it
  if (positions.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo(INFINITY), hi(-INFINITY);
  for (size_t v = 0; v < positions.size(); ++v) {
    // Each shape pulls a vertex at most its full delta; all shapes at full weight bound the sum.
    Vector3 down = positions[v], up = positions[v];
    // A vertex at x = 1 with deltas +2 and -3 spans -2 to 3.
    for (const BlendShape& s : blendShapes_) {
      down += glm::min(s.deltaPositions[v], Vector3(0));
      up += glm::max(s.deltaPositions[v], Vector3(0));
    }
    lo = glm::min(lo, down);
    hi = glm::max(hi, up);
  }
  bounds_ = Bounds::MinMax(lo, hi);
}

bool Mesh::AddBlendShape(BlendShape shape) {
  // Loops over vertices index the deltas unchecked, so the sizes must keep matching after later
  // edits to positions.
  if (shape.deltaPositions.size() != positions.size()) return false;
  if (!shape.deltaNormals.empty() && shape.deltaNormals.size() != positions.size()) return false;
  blendShapes_.push_back(std::move(shape));
  MarkChanged();
  return true;
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  // With duplicate names the first shape added wins.
  for (size_t i = 0; i < blendShapes_.size(); ++i)
    if (blendShapes_[i].name == shapeName) return static_cast<int>(i);
  return -1;
}

void Mesh::EvaluateBlendShapes(std::span<const float> weights, std::vector<Vector3>& outPositions,
                               std::vector<Vector3>& outNormals) const {
  outPositions.assign(positions.begin(), positions.end());
  bool recompute = false;
  bool anyNormalDelta = false;
  for (size_t s = 0; s < blendShapes_.size(); ++s) {
    // A weight of 25 scales the deltas by 0.25.
    float w = s < weights.size() ? std::clamp(weights[s], 0.f, kMaxBlendWeight) / kMaxBlendWeight : 0.f;
    if (w == 0) continue;
    const BlendShape& shape = blendShapes_[s];
    for (size_t v = 0; v < outPositions.size(); ++v) outPositions[v] += shape.deltaPositions[v] * w;
    if (shape.deltaNormals.empty())
      recompute = true;
    else
      anyNormalDelta = true;
  }
  // One active shape without normal deltas is enough to recompute every normal from the blended
  // positions; the normal deltas of other shapes are then not used.
  if (recompute || normals.size() != positions.size()) {
    ComputeNormals(outPositions, indices, outNormals);
    return;
  }
  outNormals.assign(normals.begin(), normals.end());
  if (!anyNormalDelta) return;
  for (size_t s = 0; s < blendShapes_.size(); ++s) {
    float w = s < weights.size() ? std::clamp(weights[s], 0.f, kMaxBlendWeight) / kMaxBlendWeight : 0.f;
    if (w == 0) continue;
    for (size_t v = 0; v < outNormals.size(); ++v) outNormals[v] += blendShapes_[s].deltaNormals[v] * w;
  }
  for (Vector3& n : outNormals) n = Normalized(n);
}

void Mesh::MarkChanged() { RecalculateBounds(); }

}  // namespace engine
