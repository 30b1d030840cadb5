/*
 * Picks the material for a sub-mesh and keeps blend weights in an array grown on demand, raising
 * its version only when a stored weight really changes.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace engine {

void MeshRenderer::SetMaterial(MaterialPtr m) {
  materials.clear();
  materials.push_back(std::move(m));
}

Material* MeshRenderer::materialFor(size_t subMesh) const {
  if (materials.empty()) return nullptr;
  // With two materials, sub-mesh 5 takes index 1. The empty check above keeps size() - 1 from
  // wrapping round.
  return materials[std::min(subMesh, materials.size() - 1)].get();
}

void MeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0) return;
  weight = std::clamp(weight, 0.f, Mesh::kMaxBlendWeight);
  const size_t i = static_cast<size_t>(index);
  if (i >= weights_.size()) {
    if (weight == 0) return;  // an absent weight already reads 0
    weights_.resize(i + 1, 0.f);
  }
  if (weights_[i] == weight) return;
  weights_[i] = weight;
  ++weightsVersion_;
}

float MeshRenderer::GetBlendShapeWeight(int index) const {
  return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)] : 0.f;
}

}  // namespace engine
