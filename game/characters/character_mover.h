#pragma once
// A mover for a character without a navigation mesh, with the same Move contract as the rigid-body
// one: a movement vector whose length scales the speed, eased in and out by the acceleration, the
// body turned toward where it goes. Called once per frame; moves a character controller.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/characters/character_controller.h"

namespace IdleByTovrin::GameLogic {

class CharacterMover : public engine::Component {
 public:
  float _moveSpeed = 10.f;
  float _rotationSpeed = 10.f;  // degrees per second
  float _acceleration = 10.f;

  void Awake() override;
  void Move(const engine::Vector3& movementVector);
  const engine::Vector3& CurrentVelocity() const { return _currentVelocity; }

 private:
  engine::Vector3 _currentVelocity{0, 0, 0};
  engine::Vector3 _targetVelocity{0, 0, 0};
  engine::Ref<CharacterController> _controller;
};

}  // namespace IdleByTovrin::GameLogic
