#pragma once
// Virtual cameras: scene objects that each describe a view (where the lens sits, what it follows, what
// it looks at). One CameraBrain per Engine, a System, puts the main Camera at the live one once every
// frame after LateUpdate, so whatever moved targets in LateUpdate is already seen, and the render
// scene's visibility pass at the end of the frame sees the final pose.
//
// The live camera is the active, enabled virtual camera with the highest priority; of equal ones the
// most recently enabled. A change of live camera blends from the pose last shown to the new camera
// (which keeps moving during the blend) over the brain's blend time. Impulses (shakes) add a decaying
// offset to the position only: the rotation the game steers by never trembles.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

class Camera;

class VirtualCamera : public Component {
 public:
  int priority = 10;

  // While set, this object's world position chases follow's position + followOffset (world space).
  TransformRef follow;
  Vector3 followOffset{0, 0, 0};
  // Seconds in which the chase closes about two thirds of the gap; 0 keeps it exactly on target.
  float followDamping = 0;

  // With orbit on (and follow set) the followed point is the centre of an orbit: this object sits
  // orbitDistance back from it along the view given by orbitPitch (degrees down from level) and
  // orbitYaw (degrees about up), turned to face it. Turning around a target is changing the yaw.
  bool orbit = false;
  float orbitDistance = 10;
  float orbitPitch = 30;
  float orbitYaw = 0;

  // While set, the lens turns to face lookAt's position; otherwise it keeps the eye's own rotation.
  TransformRef lookAt;
  float lookAtDamping = 0;

  // Where the lens sits: usually a child that the follow carries along (a boom at some distance);
  // this object itself when empty.
  TransformRef eye;

  // The view this camera gives, as of the brain's last step (or its transform before the first).
  Vector3 statePosition() const { return statePosition_; }
  Quaternion stateRotation() const { return stateRotation_; }
  // The brain shows this camera, or is blending into it.
  bool isLive() const;

  // Puts the camera on its targets at once; the next step starts from there without damping.
  void SnapToTargets();
  // One step of dt seconds of follow and look-at; the brain calls it for every active camera.
  void Step(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraBrain;
  Transform& EyeTransform() const;

  // Everything a step reads. A step is a function of these and the state it starts from, so once a
  // step changed nothing, the next with the same inputs would change nothing either and is skipped.
  struct StepInputs {
    const Transform* follow = nullptr;
    const Transform* lookAt = nullptr;
    const Transform* eye = nullptr;
    uint64_t selfVersion = 0, followVersion = 0, lookAtVersion = 0, eyeVersion = 0;
    Vector3 followOffset{0};
    float dt = 0, followDamping = 0, lookAtDamping = 0, orbitDistance = 0, orbitPitch = 0, orbitYaw = 0;
    bool orbit = false, placed = false;
    bool operator==(const StepInputs&) const = default;
  };
  StepInputs Inputs(float dt) const;
  void Advance(float dt);  // the step itself
  StepInputs still_;          // the inputs of the last step, when it changed nothing
  bool stillValid_ = false;

  Vector3 statePosition_{0, 0, 0};
  Quaternion stateRotation_{1, 0, 0, 0};
  bool placed_ = false;        // the first step after enabling snaps instead of damping
  uint64_t enableOrder_ = 0;   // breaks priority ties: the later enabled wins
};

// Emits shakes into the brain of its Engine. The offset of one impulse at age t is
// amplitude * (1 - t / duration)^2 times a pair of sines of `frequency` Hz in the lens's right/up
// plane, with phases and a lean drawn from engine::Random at Emit, so a seeded run shakes the same.
class CameraImpulseSource : public Component {
 public:
  float amplitude = 0.25f;  // metres at the start
  float frequency = 14.f;   // Hz
  float duration = 0.35f;   // seconds until it has faded out

  void Emit() { Emit(1.f); }
  // force scales the amplitude.
  void Emit(float force);
};

class CameraBrain final : public System {
 public:
  // At most this many shakes overlap; a new one beyond that replaces the oldest.
  static constexpr size_t kMaxImpulses = 8;

  // Registers the brain on first use.
  static CameraBrain& Of(Engine& engine);
  // nullptr while no virtual camera of that engine was ever enabled.
  static CameraBrain* Find(const Engine& engine);

  // Seconds of a blend between two live cameras (eased in and out); 0 cuts.
  float blendTime = 0.6f;

  VirtualCamera* liveCamera() const { return live_.get(); }
  bool isBlending() const { return blendElapsed_ < blendDuration_; }
  // The pose given to the main camera before the shake, as of the last step.
  Vector3 outputPosition() const { return outPosition_; }
  Quaternion outputRotation() const { return outRotation_; }
  // The shake added to it, world space.
  Vector3 shakeOffset() const { return shake_; }
  size_t impulseCount() const;

  void AddImpulse(float amplitude, float frequency, float duration);

  void OnAfterLateUpdate() override;
  void OnEngineDestroyed(Engine& engine) override;

  explicit CameraBrain(Engine& engine);

 private:
  friend class VirtualCamera;
  struct Impulse {
    float amplitude = 0, frequency = 0, duration = 0, age = 0;
    float phaseX = 0, phaseY = 0, lean = 0;  // drawn once; the lean tilts the shake's main axis
    bool alive = false;
  };

  void Add(VirtualCamera* camera);
  void Remove(VirtualCamera* camera);
  VirtualCamera* PickLive() const;
  Vector3 StepImpulses(float dt, const Quaternion& lens);

  Engine* engine_;
  std::vector<VirtualCamera*> cameras_;  // enabled ones, in enable order
  uint64_t nextEnableOrder_ = 1;
  Ref<VirtualCamera> live_;
  bool hasOutput_ = false;  // a pose was shown: the next change of camera blends from it
  Vector3 outPosition_{0, 0, 0};
  Quaternion outRotation_{1, 0, 0, 0};
  Vector3 blendFromPosition_{0, 0, 0};
  Quaternion blendFromRotation_{1, 0, 0, 0};
  float blendElapsed_ = 0, blendDuration_ = 0;
  std::array<Impulse, kMaxImpulses> impulses_{};
  size_t liveImpulses_ = 0;  // of impulses_, the ones alive
  Vector3 shake_{0, 0, 0};
  // The main camera as the brain last left it, so a shake can be taken off again next frame when no
  // virtual camera is live and the camera's own pose is the base. The base is kept rather than the
  // offset subtracted, so the camera comes back to exactly where it was.
  Ref<Camera> shaken_;
  uint64_t shakenVersion_ = 0;
  Vector3 shakenBase_{0, 0, 0};
};

}  // namespace engine
