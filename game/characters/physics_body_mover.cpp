/*
 * Each Move turns a movement vector into the body's velocity and facing for one fixed step; the
 * walking velocity is carried over in this component and is not read back from the body.
 */
#include "game/characters/physics_body_mover.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/characters/mover_steps.h"

namespace IdleByTovrin::GameLogic {

void PhysicsBodyMover::Awake() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) body = gameObject()->AddComponent<engine::Rigidbody>();
  _rigidbory = body;
}

void PhysicsBodyMover::Move(const engine::Vector3& movementVector) {
  engine::Rigidbody* body = _rigidbory.get();
  if (!body) return;
  const float dt = engine::Time::fixedDeltaTime();
  MoverSteps::Accelerate(_currentVelocity, _targetVelocity, movementVector, _moveSpeed, _acceleration, dt);
  // Gravity goes into the body's velocity but not into _currentVelocity, so it stays at one step's
  // worth instead of adding up.
  body->SetVelocity(_currentVelocity + engine::Physics::gravity() * dt);
  MoverSteps::TurnToward(transform(), _currentVelocity, _rotationSpeed, dt);
}

}  // namespace IdleByTovrin::GameLogic
