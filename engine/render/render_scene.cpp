#include "engine/render/render_scene.h"

#include <algorithm>
#include <memory>

#include "engine/core/camera.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {
struct World {
  Engine* engine;
  std::unique_ptr<RenderScene> scene;
};
// Kept for the process: components of a dead Engine have left their lists in its destructor, and an
// Engine made where a dead one was takes the entry over (Of registers the system again).
std::vector<World>& Worlds() {
  static std::vector<World> worlds;
  return worlds;
}
}  // namespace

RenderScene::RenderScene(Engine& engine) : engine_(&engine) {
  renderers_.reserve(256);
  particles_.reserve(32);
}

RenderScene& RenderScene::Of(Engine& engine) {
  for (World& w : Worlds()) {
    if (w.engine == &engine) {
      engine.AddSystem(w.scene.get());
      return *w.scene;
    }
  }
  Worlds().push_back({&engine, std::make_unique<RenderScene>(engine)});
  RenderScene& s = *Worlds().back().scene;
  engine.AddSystem(&s);
  return s;
}

RenderScene* RenderScene::Find(const Engine& engine) {
  for (World& w : Worlds())
    if (w.engine == &engine) return w.scene.get();
  return nullptr;
}

template <class T>
void RenderScene::Add(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

Light* RenderScene::mainLight() const {
  for (Light* l : lights_)
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

void RenderScene::UpdateVisibility(const Camera* camera) {
  const bool sameEngine = camera && camera->gameObject()->engine() == engine_;
  Frustum f{};
  if (sameEngine) f = Frustum::FromCamera(*camera);
  for (MeshRenderer* r : renderers_) {
    r->world_ = r->transform().localToWorldMatrix();
    if (!r->mesh) {
      r->worldBounds_ = {Vector3(r->world_[3]), Vector3(0)};
      r->visible_ = false;
      continue;
    }
    r->worldBounds_ = r->mesh->bounds().Transformed(r->world_);
    r->visible_ = sameEngine && f.Intersects(r->worldBounds_);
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
