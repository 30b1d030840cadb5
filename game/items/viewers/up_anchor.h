#pragma once
// A point that chases its target with lag, for a stack to lean toward: its target speed grows with the
// squared distance up to _maxSpeed (reached at _maxSpeedSqrDeviation), and its velocity eases toward
// that at _inertia per second. At Start it leaves its parent (keeping its world position) so that it
// no longer moves with the carrier, and takes the world rotation identity.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Core::CollectableItems::Items::Viewers {

class UpAnchor : public engine::Component {
 public:
  engine::TransformRef _target;
  float _inertia = 0.f;               // per second
  float _maxSpeedSqrDeviation = 0.f;  // a squared distance; 0 or less: full speed at any distance
  float _maxSpeed = 0.f;

  void Start() override;
  void Update() override;
  // One chase step over dt seconds.
  void Step(float dt);

  const engine::Vector3& TargetVelocity() const { return _targetVelocity; }
  const engine::Vector3& CurrentVelocity() const { return _currentVelocity; }
  float SqrDistance() const { return _sqrDistance; }

 private:
  engine::Vector3 _targetVelocity{0, 0, 0};
  engine::Vector3 _currentVelocity{0, 0, 0};
  engine::Vector3 _heading{0, 0, 0};
  engine::Vector3 _direction{0, 0, 0};
  float _sqrDistance = 0.f;
};

}  // namespace Core::CollectableItems::Items::Viewers
