/*
 * Moves and turns an object toward a target's pose, and turns another to look the way the main
 * camera looks. Of a Follower's three frame callbacks only the one matching _updateMode calls
 * Step, with that callback's own delta time. ToCameraRotator turns once in Start and again in each
 * LateUpdate only while _updateRotation is set.
 */
#include "game/util/follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/time.h"

namespace Internal::Utils {

void Follower::FixedUpdate() {
  if (_updateMode == UpdateMode::FIXEDUPDATE) Step(engine::Time::fixedDeltaTime());
}
void Follower::Update() {
  if (_updateMode == UpdateMode::UPDATE) Step(engine::Time::deltaTime());
}
void Follower::LateUpdate() {
  if (_updateMode == UpdateMode::LATEUPDATE) Step(engine::Time::deltaTime());
}

void Follower::Step(float dt) {
  if (!_followTarget || !_transform) return;
  const float t = _speed * dt;
  if (_isMove) {
    engine::Vector3 p = _transform->position(), q = _followTarget->position();
    switch (_followMode) {
      case FollowMode::LERP: p = engine::Lerp(p, q, t); break;
      case FollowMode::SLERP: p = engine::Slerp(p, q, t); break;
      case FollowMode::SLERPUNCLAMPED: p = engine::SlerpUnclamped(p, q, t); break;
      case FollowMode::MOVETOWARDS: p = engine::MoveTowards(p, q, _maxDeltaPos * dt); break;
    }
    _transform->SetPosition(p);
  }
  if (_isRotate) {
    engine::Quaternion r = _transform->rotation(), s = _followTarget->rotation();
    switch (_followMode) {
      case FollowMode::LERP: r = engine::Lerp(r, s, t); break;
      case FollowMode::SLERP: r = engine::Slerp(r, s, t); break;
      case FollowMode::SLERPUNCLAMPED: r = engine::SlerpUnclamped(r, s, t); break;
      case FollowMode::MOVETOWARDS: {
        float angle = engine::Angle(r, s);
        // Turns by _maxDeltaRot * dt out of the remaining angle: with a rate of 90, dt 0.02 and 9
        // left, the fraction is 1.8 / 9 = 0.2. The min keeps it from overshooting, and a zero
        // angle takes s directly to avoid dividing by zero.
        r = angle == 0.f ? s : engine::SlerpUnclamped(r, s, std::min(1.f, _maxDeltaRot * dt / angle));
        break;
      }
    }
    _transform->SetRotation(r);
  }
}

void ToCameraRotator::Start() {
  _camera = engine::Camera::main();
  _transform = &transform();
  RefreshRotation();
}

void ToCameraRotator::LateUpdate() {
  if (_updateRotation) RefreshRotation();
}

void ToCameraRotator::RefreshRotation() {
  if (!_camera || !_transform) return;
  _transform->SetRotation(engine::LookRotation(_camera->transform().forward(), engine::Vec3::up));
}

}  // namespace Internal::Utils
