#pragma once
// A mover for a character without a navigation mesh that drives a rigid body: the same Move contract as
// CharacterMover, called from the fixed step. Each step the body's velocity becomes the walking
// velocity plus one step of gravity, which keeps it pressed to the ground without letting it fall fast.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

namespace IdleByTovrin::GameLogic {

class PhysicsBodyMover : public engine::Component {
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
  engine::Ref<engine::Rigidbody> _rigidbory;
};

}  // namespace IdleByTovrin::GameLogic
