#pragma once
// Everything one Engine has to draw, kept as lists of the enabled render components, plus the settings
// of the scene's light. It is the engine System that clocks particle systems (after LateUpdate) and
// finds what the main camera sees: at the end of the frame for the renderers whose visibility the game
// reads, and for all of them when the renderer in app/ asks before it draws.
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/frustum.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class Outline;
class Silhouette;
class ParticleSystem;

struct RenderSettings {
  // Hemisphere ambient: surfaces facing up get sky, facing down get ground, in between a blend.
  Vector3 ambientSky{0.42f, 0.46f, 0.55f};
  Vector3 ambientGround{0.26f, 0.23f, 0.22f};
  // Linear distance fog toward the camera's background colour.
  bool fog = true;
  float fogStart = 25;
  float fogEnd = 90;
  // Blob shadows are drawn on this height.
  float shadowPlaneY = 0;
  float shadowStrength = 0.5f;  // darkness of a blob directly under its caster
};

class RenderScene final : public System {
 public:
  // Registers the system on first use.
  static RenderScene& Of(Engine& engine);
  // nullptr when nothing of that engine was ever drawn.
  static RenderScene* Find(const Engine& engine);

  RenderSettings settings;

  // In enable order.
  const std::vector<MeshRenderer*>& renderers() const { return Compacted(kAll); }
  const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
  // The effects owed a step every frame: enabled, and playing or with particles that may be alive.
  size_t clockedCount() const { return clocked_.size(); }
  const std::vector<Outline*>& outlines() const { return outlines_; }
  const std::vector<Silhouette*>& silhouettes() const { return silhouettes_; }
  const std::vector<Light*>& lights() const { return lights_; }
  // The first enabled directional light; nullptr when there is none (ambient only).
  Light* mainLight() const;

  // Writes every renderer's world pose, bounds and visibility against camera (none: nothing visible).
  // The renderer calls it after the tick, before drawing; until the next frame ends every answer is
  // then fresh, so reads in that time watch nothing.
  void UpdateVisibility(const Camera* camera);
  // Renderers kept at every frame end, enabled ones only.
  size_t watchedCount() const { return lists_[kWatched].items.size() - lists_[kWatched].holes; }
  // Whether the renderer drew this engine after the last frame end or the one before: motion only the
  // eye sees (waving cloth, turning rollers) can wait while nobody looks, as in a headless run.
  bool drawing() const { return drawnAt_ != 0 && frameEnds_ <= drawnAt_; }
  // Asked by many components every frame, so it is found in one step, inline.
  static bool Drawing(const Engine& engine) {
    const RenderScene* s = engine.FindModule<RenderScene>();
    return s && s->drawing();
  }

  void OnAfterLateUpdate() override;
  void OnEndOfFrame() override;
  void OnEngineDestroyed(Engine& engine) override;

  explicit RenderScene(Engine& engine);

 private:
  friend class MeshRenderer;
  friend class ParticleSystem;
  friend class Outline;
  friend class Silhouette;
  friend class Light;
  template <class T>
  static void Add(std::vector<T*>& list, T* item);
  // Works out a renderer's world pose and bounds unless its stamps show them kept (true).
  static bool KeepPose(MeshRenderer& r);
  // A renderer's pose as of now, and its answer to be worked out against the view of now when read.
  void Refresh(MeshRenderer& r);
  // The main camera's view at the last frame end, made when first needed.
  const Frustum& frustum() const;
  void TakeView(const Camera* camera);
  void Watch(MeshRenderer& r, bool always);

  // The renderers, and those kept at every frame end, each in enable order. A renderer knows its place
  // in both, so joining and leaving cost the same in a yard of any size: a leaver's entry is cleared,
  // and the holes are closed up, order kept, once they are half the list or the list is read whole.
  enum List { kAll = 0, kWatched = 1 };
  struct Listed {
    std::vector<MeshRenderer*> items;  // null: left
    size_t holes = 0;
  };
  void Enlist(List which, MeshRenderer& r);
  void Delist(List which, MeshRenderer& r);
  const std::vector<MeshRenderer*>& Compacted(List which) const;

  Engine* engine_;
  mutable Listed lists_[2];
  // The main camera's view at the last frame end, for reads between frames. Taken as the camera's pose
  // and lens; the frustum is made from them only when a renderer's answer is read, and a view like the
  // last keeps its stamp, so a still camera costs one comparison a frame.
  struct View {
    const Camera* camera = nullptr;  // null: no main camera of this engine
    uint64_t version = 0;            // of the camera's transform
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector4 lens{0};  // field of view, aspect, near, far
  };
  View view_;
  uint64_t viewStamp_ = 1;  // grows with every new view; never 0
  mutable Frustum frustum_{};
  mutable bool frustumMade_ = true;
  bool seeing_ = false;  // there was a main camera of this engine then
  uint64_t frameEnds_ = 0;
  bool allFresh_ = false;  // UpdateVisibility ran since the last frame end
  uint64_t drawnAt_ = 0;   // frameEnds_ + 1 at the last UpdateVisibility; 0: never drawn
  std::vector<ParticleSystem*> particles_;
  std::vector<ParticleSystem*> clocked_;  // the enabled ones playing or with particles alive
  std::vector<Outline*> outlines_;
  std::vector<Silhouette*> silhouettes_;
  std::vector<Light*> lights_;
};

}  // namespace engine
