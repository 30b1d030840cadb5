/*
 * Eases a velocity toward the wanted movement and passes it to a CharacterController, which Awake
 * adds if the object has none.
 */
#include "game/characters/character_mover.h"

#include "engine/core/time.h"
#include "game/characters/character_controller.h"
#include "game/characters/mover_steps.h"

namespace IdleByTovrin::GameLogic {

void CharacterMover::Awake() {
  CharacterController* controller = GetComponent<CharacterController>();
  if (!controller) controller = gameObject()->AddComponent<CharacterController>();
  _controller = controller;
}

void CharacterMover::Move(const engine::Vector3& movementVector) {
  CharacterController* controller = _controller.get();
  if (!controller) return;
  const float dt = engine::Time::deltaTime();
  // Runs first because the move and the turn below both use the updated velocity, which does not
  // reflect collisions.
  MoverSteps::Accelerate(_currentVelocity, _targetVelocity, movementVector, _moveSpeed, _acceleration, dt);
  controller->Move(_currentVelocity * dt);
  MoverSteps::TurnToward(transform(), _currentVelocity, _rotationSpeed, dt);
}

}  // namespace IdleByTovrin::GameLogic
