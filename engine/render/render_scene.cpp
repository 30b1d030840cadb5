#include "engine/render/render_scene.h"

#include <algorithm>
#include <memory>

#include "engine/core/camera.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

RenderScene::RenderScene(Engine& engine) : engine_(&engine) {
  renderers_.reserve(256);
  particles_.reserve(32);
}

RenderScene& RenderScene::Of(Engine& engine) { return engine.Module<RenderScene>(); }

RenderScene* RenderScene::Find(const Engine& engine) { return engine.FindModule<RenderScene>(); }

// Every renderer, outline, light and particle system left its list in its OnDisable by now; the scene
// itself is freed with the Engine.
void RenderScene::OnEngineDestroyed(Engine& engine) { engine.RemoveSystem(this); }

template <class T>
void RenderScene::Add(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

Light* RenderScene::mainLight() const {
  for (Light* l : lights_)
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

// Most of the yard stands still, so a renderer's world pose and bounds are kept until its transform
// chain or its mesh shows a new stamp (both stamps only grow and never repeat); only the frustum test
// runs for every renderer in every frame. It stays here rather than in isVisible(): asked later, the
// answer would come from poses moved since the frame ended.
void RenderScene::UpdateVisibility(const Camera* camera) {
  const bool sameEngine = camera && camera->gameObject()->engine() == engine_;
  Frustum f{};
  if (sameEngine) f = Frustum::FromCamera(*camera);
  for (MeshRenderer* r : renderers_) {
    const uint64_t transformVersion = r->transform().version();
    const uint64_t meshVersion = r->mesh ? r->mesh->version() : 0;
    const bool kept = r->poseValid_ && r->poseTransformVersion_ == transformVersion &&
                      r->poseMeshVersion_ == meshVersion;
    if (!kept) {
      r->world_ = r->transform().localToWorldMatrix();
      r->worldBounds_ =
          r->mesh ? r->mesh->bounds().Transformed(r->world_) : Bounds{Vector3(r->world_[3]), Vector3(0)};
      r->poseValid_ = true;
      r->poseTransformVersion_ = transformVersion;
      r->poseMeshVersion_ = meshVersion;
    }
    r->visible_ = sameEngine && r->mesh && f.Intersects(r->worldBounds_);
  }
}

void RenderScene::OnAfterLateUpdate() {
  const float dt = Time::deltaTime();
  // Index walk: the list does not change here (simulation calls no game code), but stays cheap.
  for (size_t i = 0; i < particles_.size(); ++i) particles_[i]->Simulate(dt);
}

void RenderScene::OnEndOfFrame() { UpdateVisibility(Camera::main()); }

// --- Component registration --------------------------------------------------------------------------

void MeshRenderer::OnEnable() { RenderScene::Add(RenderScene::Of(*gameObject()->engine()).renderers_, this); }

void MeshRenderer::OnDisable() {
  visible_ = false;
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->renderers_, this);
}

void Outline::OnEnable() { RenderScene::Add(RenderScene::Of(*gameObject()->engine()).outlines_, this); }

void Outline::OnDisable() {
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->outlines_, this);
}

void Light::OnEnable() { RenderScene::Add(RenderScene::Of(*gameObject()->engine()).lights_, this); }

void Light::OnDisable() {
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->lights_, this);
}

void ParticleSystem::OnEnable() {
  RenderScene::Add(RenderScene::Of(*gameObject()->engine()).particles_, this);
  if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
  Stop(true);
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->particles_, this);
}

}  // namespace engine
