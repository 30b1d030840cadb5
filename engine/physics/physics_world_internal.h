#pragma once
// Shared by the files of the physics world (physics_*.cpp) and by nothing else: the solver's tuning,
// small helpers, and the solver's window onto Rigidbody's private state.
#include <cmath>
#include <cstdint>

#include "engine/physics/narrow_phase.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/settings.h"

namespace engine {

namespace physics_detail {

inline constexpr float kMargin = 0.04f;        // contacts are gathered this far out, plus the step's closing motion
inline constexpr float kSlop = 0.005f;         // penetration left alone, so resting contacts stay closed
inline constexpr float kTouch = 0.01f;         // closer than this counts as touching
inline constexpr float kBaumgarte = 0.5f;      // share of the remaining penetration removed per position pass
inline constexpr float kMaxCorrection = 0.2f;  // per pass, so bodies spawned inside each other part gently
inline constexpr int kVelocityIterations = 10;
inline constexpr int kShockIterations = 2;       // last velocity passes treat the lower body of a contact as fixed
inline constexpr uint32_t kFloating = 1u << 20;  // level of a body nothing holds up
inline constexpr int kPositionIterations = 4;
inline constexpr float kRestitution = 0.1f;
inline constexpr float kBounceSpeed = 1.f;  // slower impacts do not bounce at all
inline constexpr float kFriction = 0.5f;
inline constexpr float kSleepSpeed = 0.05f;
inline constexpr float kMaxSpeed = 100.f;
inline constexpr int64_t kMaxCells = 64;         // bigger colliders go to the oversized list
inline constexpr int64_t kMaxQueryCells = 4096;  // bigger queries look at every collider

inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct KeyOrder {
  template <class T>
  bool operator()(const T& x, const T& y) const {
    return x.key < y.key;
  }
};
inline constexpr KeyOrder ByKey;

inline bool InMask(uint32_t mask, int layer) { return static_cast<unsigned>(layer) < 32 && ((mask >> layer) & 1u); }

}  // namespace physics_detail

// Rigidbody state is private to the world; these read it for the solver.
struct BodyAccess {
  static bool Dynamic(const Rigidbody* b) { return b && !b->isKinematic_ && !b->sleeping_; }
  static float InvMass(const Rigidbody* b) { return Dynamic(b) ? 1.f / b->mass_ : 0.f; }
  static Vector3 Velocity(const Rigidbody* b) {
    return b && (!b->sleeping_ || b->isKinematic_) ? b->velocity_ : Vector3(0);
  }
  static Vector3 Delta(const Rigidbody* b) { return b ? b->delta_ : Vector3(0); }
};

}  // namespace engine
