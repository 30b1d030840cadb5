#pragma once
// A walker for characters that have no navigation mesh under them: Move shifts the object by a motion
// and then pushes it back out of the solid colliders it ran into, so it slides along walls and
// machines. No gravity and no steps: whoever moves it says where.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace IdleByTovrin::GameLogic {

class CharacterController : public engine::Component {
 public:
  float radius = 0.5f;

  void Move(const engine::Vector3& motion);
  // What the last Move actually did, per second of its frame.
  const engine::Vector3& velocity() const { return _velocity; }

 private:
  static constexpr int kResolvePasses = 3;
  std::vector<engine::Collider*> _overlaps;  // reused by every Move
  engine::Vector3 _velocity{0, 0, 0};
};

}  // namespace IdleByTovrin::GameLogic
