#include "engine/render/render_scene.h"

#include <algorithm>
#include <memory>

#include "engine/core/camera.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

RenderScene::RenderScene(Engine& engine) : engine_(&engine) {
  lists_[kAll].items.reserve(256);
  particles_.reserve(32);
  clocked_.reserve(32);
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

void RenderScene::Enlist(List which, MeshRenderer& r) {
  if (r.listedAt_[which] != UINT32_MAX) return;
  r.listedAt_[which] = static_cast<uint32_t>(lists_[which].items.size());
  lists_[which].items.push_back(&r);
}

void RenderScene::Delist(List which, MeshRenderer& r) {
  Listed& l = lists_[which];
  const uint32_t at = r.listedAt_[which];
  if (at == UINT32_MAX) return;
  l.items[at] = nullptr;
  r.listedAt_[which] = UINT32_MAX;
  if (++l.holes * 2 > l.items.size()) Compacted(which);
}

const std::vector<MeshRenderer*>& RenderScene::Compacted(List which) const {
  Listed& l = lists_[which];
  if (l.holes == 0) return l.items;
  size_t w = 0;
  for (MeshRenderer* r : l.items)
    if (r) {
      r->listedAt_[which] = static_cast<uint32_t>(w);
      l.items[w++] = r;
    }
  l.items.resize(w);
  l.holes = 0;
  return l.items;
}

Light* RenderScene::mainLight() const {
  for (Light* l : lights_)
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

// Most of the yard stands still, so a renderer's world pose and bounds are kept until its transform
// chain or its mesh shows a new stamp (both stamps only grow and never repeat). It is worked out at the
// frame end rather than when read: asked later, the answer would come from poses moved since the frame
// ended. Whether those bounds are in view is worked out when read, against the frame end's view.
bool RenderScene::KeepPose(MeshRenderer& r) {
  const uint64_t transformVersion = r.transform().version();
  const uint64_t meshVersion = r.mesh ? r.mesh->version() : 0;
  if (r.poseValid_ && r.poseTransformVersion_ == transformVersion && r.poseMeshVersion_ == meshVersion) return true;
  r.world_ = r.transform().localToWorldMatrix();
  r.worldBounds_ = r.mesh ? r.mesh->bounds().Transformed(r.world_) : Bounds{Vector3(r.world_[3]), Vector3(0)};
  r.poseValid_ = true;
  r.poseTransformVersion_ = transformVersion;
  r.poseMeshVersion_ = meshVersion;
  return false;
}

void RenderScene::Refresh(MeshRenderer& r) {
  // The same bounds against the same view: the answer given, or still to be worked out, stands.
  if (KeepPose(r) && r.viewOfAnswer_ == viewStamp_) return;
  r.viewOfAnswer_ = viewStamp_;
  const bool open = seeing_ && r.mesh;
  r.visible_ = false;
  r.pendingView_ = open ? viewStamp_ : 0;
}

void RenderScene::TakeView(const Camera* camera) {
  View v;
  if (camera) {
    v.camera = camera;
    v.version = camera->transform().version();
    v.lens = {camera->fieldOfView, camera->aspect(), camera->nearClipPlane, camera->farClipPlane};
  }
  if (v.camera == view_.camera && v.version == view_.version && v.lens == view_.lens) return;
  if (camera) {
    v.position = camera->transform().position();
    v.rotation = camera->transform().rotation();
  }
  view_ = v;
  ++viewStamp_;
  frustumMade_ = false;
}

const Frustum& RenderScene::frustum() const {
  if (!frustumMade_) {
    // The camera's own formulas, so the planes are the ones it would give, float for float.
    frustum_ = view_.camera ? Frustum::FromMatrix(Camera::Projection(view_.lens.x, view_.lens.y, view_.lens.z, view_.lens.w) *
                                                  Camera::View(view_.position, view_.rotation))
                            : Frustum{};
    frustumMade_ = true;
  }
  return frustum_;
}

void MeshRenderer::Decide() const {
  const RenderScene* s = RenderScene::Find(*gameObject()->engine());
  // Pending only for the scene's latest view: every frame end refreshes the watched renderers.
  visible_ = s && s->viewStamp_ == pendingView_ && s->frustum().Intersects(worldBounds_);
  pendingView_ = 0;
}

void RenderScene::UpdateVisibility(const Camera* camera) {
  const bool sameEngine = camera && camera->gameObject()->engine() == engine_;
  Frustum f{};
  if (sameEngine) f = Frustum::FromCamera(*camera);
  for (MeshRenderer* r : Compacted(kAll)) {
    KeepPose(*r);
    r->visible_ = sameEngine && r->mesh && f.Intersects(r->worldBounds_);
    r->pendingView_ = 0;
    r->viewOfAnswer_ = 0;  // not a frame end's view: the next frame end tests it again
  }
  allFresh_ = true;
  drawnAt_ = frameEnds_ + 1;
}

// Between a full walk and the next frame end every answer is fresh: reads then (the renderer's own)
// watch nothing.
void RenderScene::Watch(MeshRenderer& r, bool always) {
  if (allFresh_ && !always) return;
  r.watched_ = true;
  if (!r.isActiveAndEnabled()) return;  // joins the list when enabled
  Enlist(kWatched, r);
  // Enabled before the last frame end: answered now, from the pose it has kept since, most likely.
  if (!allFresh_ && r.enabledAtFrameEnd_ < frameEnds_) Refresh(r);
}

void MeshRenderer::StartWatching(bool always) const {
  auto& self = const_cast<MeshRenderer&>(*this);  // the answer's cache, not the renderer, changes
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine()))
    s->Watch(self, always);
  else
    self.watched_ = true;
}

void RenderScene::OnAfterLateUpdate() {
  const float dt = Time::deltaTime();
  // Finished effects leave the list until played or fed again; the order of the rest does not matter,
  // as each draws from its own stream. Owing a step calls no game code, so the list holds still here.
  size_t w = 0;
  for (size_t i = 0; i < clocked_.size(); ++i) {
    ParticleSystem* ps = clocked_[i];
    if (ps->Owe(dt))
      clocked_[w++] = ps;
    else
      ps->clocked_ = false;
  }
  clocked_.resize(w);
}

void RenderScene::OnEndOfFrame() {
  const Camera* camera = Camera::main();
  seeing_ = camera && camera->gameObject()->engine() == engine_;
  TakeView(seeing_ ? camera : nullptr);
  ++frameEnds_;
  allFresh_ = false;
  for (MeshRenderer* r : lists_[kWatched].items)
    if (r) Refresh(*r);
}

// --- Component registration --------------------------------------------------------------------------

void MeshRenderer::OnEnable() {
  RenderScene& s = RenderScene::Of(*gameObject()->engine());
  s.Enlist(RenderScene::kAll, *this);
  enabledAtFrameEnd_ = s.frameEnds_;
  if (watched_) s.Enlist(RenderScene::kWatched, *this);
}

void MeshRenderer::OnDisable() {
  visible_ = false;
  pendingView_ = viewOfAnswer_ = 0;
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) {
    s->Delist(RenderScene::kAll, *this);
    s->Delist(RenderScene::kWatched, *this);
  }
}

void Outline::OnEnable() { RenderScene::Add(RenderScene::Of(*gameObject()->engine()).outlines_, this); }

void Outline::OnDisable() {
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->outlines_, this);
}

void Silhouette::OnEnable() { RenderScene::Add(RenderScene::Of(*gameObject()->engine()).silhouettes_, this); }

void Silhouette::OnDisable() {
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->silhouettes_, this);
}

void Light::OnEnable() { RenderScene::Add(RenderScene::Of(*gameObject()->engine()).lights_, this); }

void Light::OnDisable() {
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) std::erase(s->lights_, this);
}

void ParticleSystem::OnEnable() {
  RenderScene::Add(RenderScene::Of(*gameObject()->engine()).particles_, this);
  if (playOnEnable) Play();
  if (!Finished()) Wake();  // particles emitted while it was off
}

void ParticleSystem::OnDisable() {
  Stop(true);
  if (RenderScene* s = RenderScene::Find(*gameObject()->engine())) {
    std::erase(s->particles_, this);
    if (clocked_) std::erase(s->clocked_, this);
  }
  clocked_ = false;
}

void ParticleSystem::Wake() {
  if (clocked_ || !isActiveAndEnabled()) return;
  RenderScene* s = RenderScene::Find(*gameObject()->engine());
  if (!s) return;
  s->clocked_.push_back(this);
  clocked_ = true;
}

}  // namespace engine
