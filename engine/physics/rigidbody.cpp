/*
 * Stores what callers ask of a body in fields the physics step reads later, and wakes the body
 * where its rest may no longer hold.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_system.h"

namespace engine {

void Rigidbody::SetMass(float kg) {
  // Written so that NaN also ends up at the floor; mass_ is a divisor, so it must stay above zero.
  mass_ = kg > 1e-4f ? kg : 1e-4f;
  WakeUp();
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  WakeUp();
}

void Rigidbody::SetKinematic(bool on) {
  isKinematic_ = on;
  hasTarget_ = false;
  if (on) velocity_ = Vector3(0);
  WakeUp();
}

void Rigidbody::SetDrag(float perSecond) { drag_ = perSecond > 0 ? perSecond : 0; }

void Rigidbody::SetVelocity(const Vector3& v) {
  velocity_ = v;
  WakeUp();
}

void Rigidbody::AddForce(const Vector3& force) {
  // A zero force must not reset restSteps_, or a caller adding one every step would keep the body
  // awake.
  if (force == Vector3(0)) return;
  force_ += force;
  WakeUp();
}

void Rigidbody::AddImpulse(const Vector3& impulse) {
  if (impulse == Vector3(0) || isKinematic_) return;
  velocity_ += impulse / mass_;
  WakeUp();
}

void Rigidbody::MovePosition(const Vector3& target) {
  if (isKinematic_) {
    target_ = target;
    hasTarget_ = true;
    return;
  }
  transform().SetPosition(target);  // seen as moved by someone else at the next step: it wakes
}

void Rigidbody::WakeUp() {
  sleeping_ = false;
  restSteps_ = 0;
}

void Rigidbody::Sleep() {
  if (isKinematic_) return;
  sleeping_ = true;
  velocity_ = Vector3(0);
}

void Rigidbody::OnEnable() { PhysicsSystem::Of(*gameObject()->engine()).AddBody(this); }

void Rigidbody::OnDisable() {
  if (system_) system_->RemoveBody(this);
}

}  // namespace engine
