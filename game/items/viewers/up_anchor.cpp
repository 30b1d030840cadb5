/*
 * Chases a target with a smoothed velocity, so the anchor trails behind it and eases in when
 * close.
 */
#include "game/items/viewers/up_anchor.h"

#include <algorithm>

#include "engine/core/time.h"

namespace Core::CollectableItems::Items::Viewers {

void UpAnchor::Start() {
  engine::Transform& t = transform();
  // Detached with its world pose kept, so a moving parent no longer carries it along.
  t.SetParent(nullptr, true);
  t.SetRotation(engine::QuatIdentity());
}

void UpAnchor::Update() { Step(engine::Time::deltaTime()); }

void UpAnchor::Step(float dt) {
  const engine::Transform* target = _target.get();
  if (!target) return;
  engine::Transform& t = transform();
  _heading = target->position() - t.position();
  const float sqrLength = engine::SqrMagnitude(_heading);
  _sqrDistance = std::min(_maxSpeedSqrDeviation, sqrLength);
  _direction = engine::Normalized(_heading);
  // With a limit of 4, a distance of 1 gives a quarter of _maxSpeed, and 2 or more gives all of
  // it.
  const float share = _maxSpeedSqrDeviation > 0.f ? engine::Clamp01(_sqrDistance / _maxSpeedSqrDeviation)
                                                  : (sqrLength > 0.f ? 1.f : 0.f);
  _targetVelocity = _direction * _maxSpeed * share;
  // Inertia 5 with dt 0.1 closes half the velocity gap; the clamp stops a long frame from
  // overshooting.
  _currentVelocity += (_targetVelocity - _currentVelocity) * engine::Clamp01(_inertia * dt);
  t.SetPosition(t.position() + _currentVelocity * dt);
}

}  // namespace Core::CollectableItems::Items::Viewers
