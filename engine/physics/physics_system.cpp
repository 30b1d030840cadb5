// The world of one Engine: its lifetime and the order of one step.
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/physics/physics_world_internal.h"

namespace engine {

// The world's tuning and helpers (physics_world_internal.h).
using namespace physics_detail;

// --- World lifetime ------------------------------------------------------------------------------------

PhysicsSystem& PhysicsSystem::Of(Engine& engine) { return engine.Module<PhysicsSystem>(); }

// Colliders and bodies normally all left in their OnDisable; one enabled since (by a destroy callback)
// is let go here without events, so that it never reaches the world once the Engine frees it.
void PhysicsSystem::OnEngineDestroyed(Engine& engine) {
  for (Slot& slot : slots_)
    if (slot.collider) {
      moved_->Unwatch(slot.collider->transform());
      slot.collider->system_ = nullptr;
      slot.collider->slot_ = UINT32_MAX;
    }
  for (Rigidbody* b : LiveBodies()) {
    b->system_ = nullptr;
    b->index_ = UINT32_MAX;
  }
  engine.RemoveSystem(this);
}

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(&engine), moved_(&MovedTransforms::Of(engine)) {
  slots_.reserve(256);
  bodies_.reserve(64);
  contacts_.reserve(256);
  found_.reserve(256);
  pairs_.reserve(256);
  solids_.Reset(GlobalSettings().cellSize);
  triggers_.Reset(GlobalSettings().cellSize);
}

// With its Engine, after every object; OnEngineDestroyed has let go of every collider and body.
PhysicsSystem::~PhysicsSystem() = default;

uint64_t PhysicsSystem::Key(uint32_t serialA, uint32_t serialB) {
  if (serialA > serialB) std::swap(serialA, serialB);
  return (static_cast<uint64_t>(serialA) << 32) | serialB;
}

// --- Step ------------------------------------------------------------------------------------------------

void PhysicsSystem::OnFixedStep() { Step(engine_->time().fixedDeltaTime); }

void PhysicsSystem::Step(float dt) {
  if (inStep_ || !(dt > 0)) return;  // a receiver stepping the world again would corrupt this step
  inStep_ = true;
  stats_ = {};
  ApplySettings();
  PrepareBodies(dt);
  SyncAll(dt);
  Simulate(dt);
  FindTriggerPairs();
  MergeTriggerPairs();
  MergeTouching(dt);
  stats_.contacts = static_cast<uint32_t>(contacts_.size());
  Dispatch();
  inStep_ = false;
}

}  // namespace engine
