#pragma once
// The steps shared by the movers that run without a navigation mesh.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic::MoverSteps {

inline constexpr float kMinTurnVelocitySqr = 0.001f;

// target = movement × speed; current moves toward it by at most acceleration × dt.
inline void Accelerate(engine::Vector3& current, engine::Vector3& target, const engine::Vector3& movement,
                       float moveSpeed, float acceleration, float dt) {
  target = movement * moveSpeed;
  current = engine::MoveTowards(current, target, acceleration * dt);
}

// Turns toward the horizontal look along velocity by at most rotationSpeed × dt degrees; a velocity
// too small to have a direction leaves the body as it is.
inline void TurnToward(engine::Transform& t, const engine::Vector3& velocity, float rotationSpeed, float dt) {
  if (engine::SqrMagnitude(velocity) <= kMinTurnVelocitySqr) return;
  const engine::Quaternion look = engine::LookRotation(velocity, engine::Vec3::up);
  t.SetRotation(engine::RotateTowards(t.rotation(), look, rotationSpeed * dt));
}

}  // namespace IdleByTovrin::GameLogic::MoverSteps
