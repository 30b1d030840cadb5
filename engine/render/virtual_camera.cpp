#include "engine/render/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/camera.h"
#include "engine/core/random.h"

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

// Fraction of the gap an exponential chase closes in dt; frame-rate independent.
float ChaseFraction(float dt, float damping) { return damping > 0 ? 1.f - std::exp(-dt / damping) : 1.f; }
}  // namespace

// --- VirtualCamera -------------------------------------------------------------------------------------

Transform& VirtualCamera::EyeTransform() const {
  Transform* e = eye.get();
  return e ? *e : transform();
}

bool VirtualCamera::isLive() const {
  const CameraBrain* brain = CameraBrain::Find(*gameObject()->engine());
  return brain && brain->liveCamera() == this;
}

void VirtualCamera::SnapToTargets() {
  placed_ = false;
  Step(0);
}

VirtualCamera::StepInputs VirtualCamera::Inputs(float dt) const {
  StepInputs in;
  in.follow = follow.get();
  in.lookAt = lookAt.get();
  in.eye = eye.get();
  in.selfVersion = transform().version();
  // Versions are stamps never repeated in the process, so a new target where a dead one was differs.
  if (in.follow) in.followVersion = in.follow->version();
  if (in.lookAt) in.lookAtVersion = in.lookAt->version();
  if (in.eye) in.eyeVersion = in.eye->version();
  in.followOffset = followOffset;
  in.dt = dt;
  in.followDamping = followDamping;
  in.lookAtDamping = lookAtDamping;
  in.orbitDistance = orbitDistance;
  in.orbitPitch = orbitPitch;
  in.orbitYaw = orbitYaw;
  in.orbit = orbit;
  in.placed = placed_;
  return in;
}

// A rig that has come to rest (its target still, its chase closed) is not worked out again each frame.
void VirtualCamera::Step(float dt) {
  const StepInputs in = Inputs(dt);
  if (stillValid_ && in == still_) return;
  const Vector3 position = statePosition_;
  const Quaternion rotation = stateRotation_;
  Advance(dt);
  // Bit for bit, so a skipped step leaves exactly the state the step would have left.
  stillValid_ = std::memcmp(&statePosition_, &position, sizeof position) == 0 &&
                std::memcmp(&stateRotation_, &rotation, sizeof rotation) == 0 && placed_ == in.placed &&
                transform().version() == in.selfVersion;
  if (stillValid_) still_ = in;
}

void VirtualCamera::Advance(float dt) {
  Transform& self = transform();
  if (const Transform* target = follow.get()) {
    Vector3 desired = target->position() + followOffset;
    if (orbit) {
      const Quaternion around = Euler(orbitPitch, orbitYaw, 0);
      desired -= around * Vec3::forward * orbitDistance;
      // Set before the eye is read, so an eye below this object turns with the orbit.
      if (Angle(self.rotation(), around) > 1e-4f) self.SetRotation(around);
    }
    const Vector3 now = self.position();
    const Vector3 next = placed_ ? now + (desired - now) * ChaseFraction(dt, followDamping) : desired;
    // Left untouched when it would not move, so a still rig does not bump its transform's version.
    if (next != now) self.SetPosition(next);
  }
  const Transform& eyeT = EyeTransform();
  const Vector3 position = eyeT.position();
  Quaternion rotation = eyeT.rotation();
  if (const Transform* target = lookAt.get()) {
    const Vector3 toTarget = target->position() - position;
    if (SqrMagnitude(toTarget) > 1e-8f) {
      const Quaternion want = LookRotation(toTarget);
      rotation = placed_ ? Slerp(stateRotation_, want, ChaseFraction(dt, lookAtDamping)) : want;
    } else if (placed_) {
      rotation = stateRotation_;  // on top of the target: no direction to face, keep the last one
    }
  }
  statePosition_ = position;
  stateRotation_ = rotation;
  placed_ = true;
}

void VirtualCamera::OnEnable() {
  const Transform& eyeT = EyeTransform();
  statePosition_ = eyeT.position();
  stateRotation_ = eyeT.rotation();
  placed_ = false;
  stillValid_ = false;
  CameraBrain::Of(*gameObject()->engine()).Add(this);
}

void VirtualCamera::OnDisable() {
  if (CameraBrain* brain = CameraBrain::Find(*gameObject()->engine())) brain->Remove(this);
}

// --- CameraImpulseSource -------------------------------------------------------------------------------

void CameraImpulseSource::Emit(float force) {
  CameraBrain::Of(*gameObject()->engine()).AddImpulse(amplitude * force, frequency, duration);
}

// --- CameraBrain ---------------------------------------------------------------------------------------

CameraBrain::CameraBrain(Engine& engine) : engine_(&engine) { cameras_.reserve(16); }

// A module of its Engine: an Engine built where a dead one was never inherits its cameras or blend.
CameraBrain& CameraBrain::Of(Engine& engine) { return engine.Module<CameraBrain>(); }

CameraBrain* CameraBrain::Find(const Engine& engine) { return engine.FindModule<CameraBrain>(); }

void CameraBrain::OnEngineDestroyed(Engine& engine) { engine.RemoveSystem(this); }

void CameraBrain::Add(VirtualCamera* camera) {
  camera->enableOrder_ = nextEnableOrder_++;
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
}

void CameraBrain::Remove(VirtualCamera* camera) { std::erase(cameras_, camera); }

VirtualCamera* CameraBrain::PickLive() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_) {
    if (!c->isActiveAndEnabled() || c->isDestroying()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->enableOrder_ > best->enableOrder_))
      best = c;
  }
  return best;
}

size_t CameraBrain::impulseCount() const { return liveImpulses_; }

void CameraBrain::AddImpulse(float amplitude, float frequency, float duration) {
  if (duration <= 0 || amplitude == 0) return;
  Impulse* slot = nullptr;
  for (Impulse& i : impulses_) {
    if (!i.alive) {
      slot = &i;
      break;
    }
    if (!slot || i.age > slot->age) slot = &i;
  }
  Impulse& i = *slot;
  if (!i.alive) ++liveImpulses_;
  i.amplitude = amplitude;
  i.frequency = frequency;
  i.duration = duration;
  i.age = 0;
  i.phaseX = Random::Range(0.f, kTwoPi);
  i.phaseY = Random::Range(0.f, kTwoPi);
  i.lean = Random::Range(0.f, kPi);
  i.alive = true;
}

Vector3 CameraBrain::StepImpulses(float dt, const Quaternion& lens) {
  // Nothing shaking (nearly every frame): no offset, and no need to turn a zero into the lens's frame.
  if (liveImpulses_ == 0) return Vector3(0, 0, 0);
  float right = 0, up = 0;
  for (Impulse& i : impulses_) {
    if (!i.alive) continue;
    i.age += dt;
    if (i.age >= i.duration) {
      i.alive = false;
      --liveImpulses_;
      continue;
    }
    const float fade = 1.f - i.age / i.duration;
    const float a = i.amplitude * fade * fade;
    const float w = kTwoPi * i.frequency * i.age;
    // The main axis swings fully, the cross axis at half strength and an unrelated pace, so the shake
    // reads as a jolt in one direction rather than a circle.
    const float along = std::sin(w + i.phaseX) * a;
    const float across = std::sin(w * 1.37f + i.phaseY) * a * 0.5f;
    const float c = std::cos(i.lean), s = std::sin(i.lean);
    right += c * along - s * across;
    up += s * along + c * across;
  }
  return lens * Vector3(right, up, 0);
}

void CameraBrain::OnAfterLateUpdate() {
  const float dt = engine_->time().deltaTime;
  // Index walk: stepping moves transforms only, it never enables or disables anything.
  for (size_t k = 0; k < cameras_.size(); ++k) {
    VirtualCamera* c = cameras_[k];
    if (c->isActiveAndEnabled() && !c->isDestroying()) c->Step(dt);
  }

  VirtualCamera* pick = PickLive();
  if (pick != live_.get()) {
    // Blend only between two live cameras; the first camera of a scene cuts in.
    if (pick && hasOutput_ && blendTime > 0) {
      blendFromPosition_ = outPosition_;
      blendFromRotation_ = outRotation_;
      blendElapsed_ = 0;
      blendDuration_ = blendTime;
    } else {
      blendElapsed_ = blendDuration_ = 0;
    }
    live_ = pick;
  }

  if (pick) {
    Vector3 p = pick->statePosition_;
    Quaternion r = pick->stateRotation_;
    if (isBlending()) {
      blendElapsed_ += dt;
      const float t = Clamp01(blendElapsed_ / blendDuration_);
      const float eased = t * t * (3 - 2 * t);
      p = LerpUnclamped(blendFromPosition_, p, eased);
      r = Slerp(blendFromRotation_, r, eased);
    }
    outPosition_ = p;
    outRotation_ = r;
  }
  hasOutput_ = pick != nullptr;

  Camera* cam = Camera::main();
  if (cam && cam->gameObject()->engine() != engine_) cam = nullptr;
  shake_ = StepImpulses(dt, pick ? outRotation_ : (cam ? cam->transform().rotation() : QuatIdentity()));
  if (!cam) return;
  Transform& ct = cam->transform();
  if (pick) {
    ct.SetPositionAndRotation(outPosition_ + shake_, outRotation_);
  } else {
    // No view to show: the camera keeps its own pose; only last frame's shake comes off it, and only
    // if nobody has placed the camera since.
    const Vector3 base = shaken_ == cam && ct.version() == shakenVersion_ ? shakenBase_ : ct.position();
    if (base + shake_ != ct.position()) ct.SetPosition(base + shake_);
    shakenBase_ = base;
  }
  shaken_ = cam;
  shakenVersion_ = ct.version();
}

}  // namespace engine
