#include "game/machines/smooth_create_collider.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/machines/machine.h"

namespace IdleByTovrin::GameLogic {

namespace {
// Never exactly 0: a zero scale has no inverse, and children's world-to-local maths would break.
constexpr float kStartFactor = 0.001f;
}  // namespace

void SmoothCreateCollider::Awake() {
  if (Machine* m = _machine.get()) _created = m->CreateMachineEvent.Connect([this](Machine*) { OnCreate(); });
}

void SmoothCreateCollider::OnDestroy() { _created.Reset(); }

void SmoothCreateCollider::OnCreate() {
  engine::GameObject* go = _colliderObject.get();
  if (!go) return;
  // Taken once: a second creation event must not take a half-grown scale as the full one.
  if (!_hasFullScale) {
    _fullScale = go->transform().localScale();
    _hasFullScale = true;
  }
  go->SetActive(true);
  StopRoutine(_grow);
  if (_growDuration <= 0.f || !gameObject()->activeInHierarchy()) {
    go->transform().SetLocalScale(_fullScale);
    return;
  }
  go->transform().SetLocalScale(_fullScale * kStartFactor);
  _grow = StartRoutine(GrowRoutine(_fullScale));
}

engine::Routine SmoothCreateCollider::GrowRoutine(engine::Vector3 fullScale) {
  float t = 0.f;
  while (t < _growDuration) {
    co_await engine::NextFrame{};
    t += engine::Time::deltaTime();
    engine::GameObject* go = _colliderObject.get();
    if (!go) co_return;
    const float k = std::clamp(t / _growDuration, 0.f, 1.f);
    // Smoothstep: no jolt at either end.
    go->transform().SetLocalScale(fullScale * std::max(kStartFactor, k * k * (3.f - 2.f * k)));
  }
}

}  // namespace IdleByTovrin::GameLogic
