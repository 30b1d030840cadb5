#pragma once
// Draws a mesh with materials at its object's transform. Whether it was inside the main camera's view
// in the last frame is known to the game (isVisible), windowed or headless alike. Only renderers whose
// answer someone reads are kept up at every frame end; the rest are worked out once per drawn frame.
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshPtr mesh;
  // materials[i] draws sub-mesh i; sub-meshes past the end use the last one; none draws plain white.
  std::vector<MaterialPtr> materials;
  // A soft round shadow on the ground under the renderer (see RenderSettings::shadowPlaneY).
  bool castShadow = true;
  float shadowSize = 0;  // blob diameter in metres; 0 takes an ellipse from the world bounds

  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr material) : mesh(std::move(m)) { materials.push_back(std::move(material)); }

  void SetMaterial(MaterialPtr m);
  Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
  Material* materialFor(size_t subMesh) const;

  // Weights 0..100 per blend shape of the mesh (see Mesh::EvaluateBlendShapes).
  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(int index) const;
  std::span<const float> blendShapeWeights() const { return weights_; }
  // Bumped on every weight change, so a renderer re-evaluates the shapes only then.
  uint64_t blendShapeVersion() const { return weightsVersion_; }

  // Inside the main camera's view at the end of the last frame; false while disabled or inactive.
  // The first read of a renderer not watched yet is answered from its pose now (the same answer unless
  // it moved since the frame ended); from then on it is kept at every frame end.
  bool isVisible() const {
    Watch();
    if (pendingView_) Decide();
    return visible_;
  }
  // World pose and bounds as of the end of the last frame (the renderer draws with these).
  const Matrix4& localToWorld() const {
    Watch();
    return world_;
  }
  const Bounds& worldBounds() const {
    Watch();
    return worldBounds_;
  }
  // Keeps the answers above at every frame end from now on, headless too; components that will read
  // them call it when they are made, so even their first read is of the last frame's end.
  void WatchVisibility() const {
    if (!watched_) StartWatching(true);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderScene;
  void Watch() const {
    if (!watched_) StartWatching(false);
  }
  void StartWatching(bool always) const;
  void Decide() const;  // visible_ against the view of pendingView_
  std::vector<float> weights_;
  uint64_t weightsVersion_ = 0;
  mutable bool visible_ = false;
  // The frame end's view (the render scene's stamp of it) that visible_ is still to be tested against,
  // 0 when decided; and the view it was decided or is pending for, so a still renderer under a still
  // camera is not tested again.
  mutable uint64_t pendingView_ = 0;
  uint64_t viewOfAnswer_ = 0;
  Matrix4 world_{1};
  Bounds worldBounds_;
  // world_ and worldBounds_ hold for these stamps (they keep counting while the renderer is disabled).
  bool poseValid_ = false;
  uint64_t poseTransformVersion_ = 0;
  uint64_t poseMeshVersion_ = 0;  // 0: no mesh
  bool watched_ = false;          // kept at every frame end (stays so while disabled)
  uint32_t listedAt_[2] = {UINT32_MAX, UINT32_MAX};  // its entries in the render scene's two lists
  uint64_t enabledAtFrameEnd_ = 0;  // the scene's frame-end count when it was last enabled
};

// Outlines every MeshRenderer on its object and below it: a band of `color` around the silhouette,
// `width` pixels of a 1920-pixel-high screen (scaled with the real height). Disable it to hide it.
class Outline : public Component {
 public:
  Vector4 color{1.f, 0.85f, 0.2f, 1.f};
  float width = 6;

  void OnEnable() override;
  void OnDisable() override;
};

// Draws every MeshRenderer on its object and below it as a flat `color` wherever something nearer hides
// it, so a character stays readable behind what stands between him and the camera. Its own parts do
// not show through each other. Disable it to hide it.
class Silhouette : public Component {
 public:
  Vector4 color{0.3f, 0.6f, 1.f, 0.55f};

  void OnEnable() override;
  void OnDisable() override;
};

enum class LightType { Directional };

// The sun: shines along its transform's forward.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Vector3 color{1.f, 0.97f, 0.9f};
  float intensity = 1;

  Vector3 direction() const { return transform().forward(); }
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
