#pragma once
// A body the world moves: gravity, forces, velocity, contacts with the ground and other colliders. It
// does not rotate — loot and piles need stacking that stays put, not tumbling. The body's shape is
// the solid colliders on its object and on descendants without a Rigidbody of their own.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class PhysicsSystem;
struct BodyAccess;

class Rigidbody final : public Component {
 public:
  float mass() const { return mass_; }
  void SetMass(float kg);  // values below 1e-4 are raised to it
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // A kinematic body is moved only by MovePosition (or its transform) and pushes dynamic bodies as if
  // it had infinite mass.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  // Linear damping per second: v *= 1 / (1 + drag * dt) each step.
  float drag() const { return drag_; }
  void SetDrag(float perSecond);

  const Vector3& velocity() const { return velocity_; }
  void SetVelocity(const Vector3& v);
  // Newtons, summed until the next fixed step applies them, then cleared.
  void AddForce(const Vector3& force);
  // Changes the velocity at once by impulse / mass.
  void AddImpulse(const Vector3& impulse);
  // Kinematic: the body is at `target` after the next fixed step, with the velocity that took it there.
  // Dynamic: the same as setting the transform's position.
  void MovePosition(const Vector3& target);

  // A body at rest for a while stops being simulated until something touches, pushes or moves it.
  bool IsSleeping() const { return sleeping_; }
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  friend struct BodyAccess;
  float mass_ = 1;
  float drag_ = 0;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  Vector3 velocity_{0, 0, 0};
  Vector3 force_{0, 0, 0};  // cleared by each step

  // --- World state (owned by the PhysicsSystem while registered) ---
  PhysicsSystem* system_ = nullptr;
  bool sleeping_ = false;
  uint32_t restSteps_ = 0;  // steps in a row spent slow
  bool hasTarget_ = false;  // MovePosition waiting for the next step
  Vector3 target_{0, 0, 0};
  Vector3 position_{0, 0, 0};             // world position, as last read from or written to the transform
  Vector3 delta_{0, 0, 0};                // displacement during the current step
  uint64_t writtenVersion_ = UINT64_MAX;  // transform version after our last write; else it was moved
  bool mover_ = false;                    // simulated this step (awake dynamic, or kinematic being moved)
  bool processed_ = false;                // its contacts were gathered this step
  uint32_t moverIndex_ = 0;               // position among this step's movers (union-find of islands)
  uint32_t level_ = 0;                    // bodies under it down to something static, plus one; this step
  uint32_t index_ = UINT32_MAX;           // position in the world's body list
  std::vector<uint32_t> colliders_;       // collider slots that move with this body
};

}  // namespace engine
