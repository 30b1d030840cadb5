/*
 * Moves a character by a motion and then resolves the overlaps this caused. Move collects the
 * colliders around the new position, PushOut gives the way out of each shape, and each push is
 * applied before the next is computed. The transform is written once, after the last pass, and the
 * velocity comes from the distance really covered.
 */
#include "game/characters/character_controller.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace IdleByTovrin::GameLogic {

namespace {

// Smallest push that takes a sphere of `radius` at `p` out of the shape; zero when they do not meet.
engine::Vector3 PushOut(const engine::physics_detail::WorldShape& s, const engine::Vector3& p, float radius) {
  using engine::physics_detail::ShapeKind;
  if (s.kind == ShapeKind::kSphere) {
    const engine::Vector3 d = p - s.center;
    const float dist = engine::Magnitude(d);
    const float reach = s.radius + radius;
    if (dist >= reach) return engine::Vec3::zero;
    // With the centres nearly on one point there is no direction to divide out, so forward is
    // used.
    const engine::Vector3 n = dist > 1e-6f ? d / dist : engine::Vec3::forward;
    return n * (reach - dist);
  }
  // The transpose undoes the rotation and takes the centre into the box's own space; the pushes
  // return through s.axes.
  const engine::Vector3 local = glm::transpose(s.axes) * (p - s.center);
  const engine::Vector3 clamped = glm::clamp(local, -s.half, s.half);
  const engine::Vector3 d = local - clamped;
  const float dist = engine::Magnitude(d);
  if (dist > 1e-6f) {
    if (dist >= radius) return engine::Vec3::zero;
    return s.axes * (d / dist * (radius - dist));
  }
  // The centre is inside the box: leave through the nearest face.
  int axis = 0;
  float best = s.half[0] - std::fabs(local[0]);
  for (int i = 1; i < 3; ++i) {
    const float depth = s.half[i] - std::fabs(local[i]);
    if (depth < best) {
      best = depth;
      axis = i;
    }
  }
  engine::Vector3 push(0);
  // The way to the face plus the radius clears the box: half 1, local 0.8 and radius 0.5 give 0.7,
  // ending at 1.5.
  push[axis] = (local[axis] >= 0 ? 1.f : -1.f) * (best + radius);
  return s.axes * push;
}

}  // namespace

void CharacterController::Move(const engine::Vector3& motion) {
  engine::Transform& t = transform();
  const engine::Vector3 start = t.position();
  engine::Vector3 p = start + motion;
  auto& world = engine::PhysicsSystem::Of(*gameObject()->engine());
  // Leaving one collider can lead into another, so the query is repeated from the corrected
  // position.
  for (int pass = 0; pass < kResolvePasses; ++pass) {
    world.OverlapSphere(p, radius, engine::Physics::kAllLayers, _overlaps, false);
    bool pushed = false;
    for (engine::Collider* c : _overlaps) {
      // The character's own colliders and its children's would otherwise push it away from itself.
      if (c->gameObject() == gameObject() || c->transform().IsChildOf(&t)) continue;
      const engine::Vector3 push = PushOut(c->worldShape(), p, radius);
      if (engine::SqrMagnitude(push) > 0) {
        p += push;
        pushed = true;
      }
    }
    if (!pushed) break;
  }
  t.SetPosition(p);
  const float dt = engine::Time::deltaTime();
  _velocity = dt > 0 ? (p - start) / dt : engine::Vec3::zero;
}

}  // namespace IdleByTovrin::GameLogic
