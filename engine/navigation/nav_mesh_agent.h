#pragma once
// A character that walks on its Engine's navigation mesh: to a destination along the shortest path, or
// by relative moves that slide along walls. The agent owns its object's position while enabled: it
// writes it (height taken from the mesh) whenever it moves, in Move and Warp at once and otherwise in
// NavigationSystem::OnAfterUpdate, after Update and before LateUpdate.
//
// Steering: the agent heads for the next corner of its path; its horizontal velocity changes by at most
// `acceleration` per second towards `speed` along that direction, and with auto-braking it slows so
// that it comes to rest `stoppingDistance` short of the destination along the path. A Move while it has a
// destination makes it plan again in its next step (the shortest way on may now pass the other side
// of a machine). A wall in the way slides it and takes the blocked part of its speed.
// When following a path with updateRotation on, the object turns towards its horizontal velocity at
// `angularSpeed`; Move never turns it.
//
// Placement: enabling the agent, Warp and a new mesh put it on the nearest point of the mesh within the
// mesh's placement extents; with none near, isOnNavMesh() is false and the agent does nothing until it
// is warped or its transform is set somewhere near the mesh. Setting the transform's position from
// outside counts as being put there: the agent is placed anew and keeps its destination. Disabling the
// agent (or deactivating its object) stops it, drops its path and leaves the transform where it was.
//
// Avoidance between agents is not simulated: agents pass through each other. avoidancePriority is kept
// for when it is.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/navigation/navigation_system.h"

class dtPathCorridor;

namespace engine {

class NavMeshAgent final : public Component {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  // --- Tuning ---
  float speed() const { return speed_; }  // m/s along a path
  void SetSpeed(float metresPerSecond) { speed_ = std::max(0.f, metresPerSecond); }
  float angularSpeed() const { return angularSpeed_; }  // degrees per second
  void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = std::max(0.f, degreesPerSecond); }
  float acceleration() const { return acceleration_; }  // m/s², speeding up and braking
  void SetAcceleration(float metresPerSecond2) { acceleration_ = std::max(0.f, metresPerSecond2); }
  float stoppingDistance() const { return stoppingDistance_; }  // along the path, from the destination
  void SetStoppingDistance(float metres) { stoppingDistance_ = std::max(0.f, metres); }
  bool autoBraking() const { return autoBraking_; }  // off: full speed until the stop, then none
  void SetAutoBraking(bool on) { autoBraking_ = on; }
  bool updateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool on) { updateRotation_ = on; }
  // 0 (most important) .. 99; kept, not yet used (no avoidance).
  int avoidancePriority() const { return avoidancePriority_; }
  void SetAvoidancePriority(int p) { avoidancePriority_ = std::clamp(p, 0, 99); }

  // --- State ---
  bool isOnNavMesh() const { return onMesh_; }
  // A stopped agent keeps its path and brakes to rest; Move still works.
  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }
  bool hasPath() const { return hasPath_; }
  NavPathStatus pathStatus() const { return pathStatus_; }
  // Where the path ends: the requested point snapped to the mesh, or the closest reachable point.
  const Vector3& destination() const { return destination_; }
  // Distance along the path to its end; 0 without a path. Reads stoppingDistance() exactly once the
  // agent has stopped there (within a millimetre), so `remaining <= stopping` is the arrival test.
  float remainingDistance() const { return remaining_; }
  // Displacement over the last navigation step divided by its delta time, Move included (Warp and
  // placement excluded); zero while disabled or off the mesh.
  const Vector3& velocity() const { return velocity_; }
  // The velocity path following asks for this step, before acceleration limits; zero without a path.
  const Vector3& desiredVelocity() const { return desired_; }
  // The corner the agent is heading for; its position without a path.
  const Vector3& steeringTarget() const { return steeringTarget_; }
  // Where the agent stands on the mesh (its object's position while on the mesh).
  const Vector3& nextPosition() const { return position_; }

  // --- Commands ---
  // Plans a path at once from where the agent stands. False (and no path) when the agent is disabled,
  // off the mesh, or the point is not near the mesh; a partial path is still a path (true).
  bool SetDestination(const Vector3& target);
  void ResetPath();
  // Moves by a world offset over the surface at once: only x and z count, the height comes from the
  // mesh, and an edge in the way (an obstacle, the end of the floor) stops the part of the offset that
  // goes into it while the rest slides along it. Ignored when disabled or off the mesh.
  void Move(const Vector3& offset);
  // Puts the agent on the mesh point nearest `position`, with no path and at rest. False, and nothing
  // changes, when no mesh is within the placement extents of `position`.
  bool Warp(const Vector3& position);
  // The path the agent would take to `target`, without taking it.
  bool CalculatePath(const Vector3& target, NavMeshPath& path) const;
  // The corners of the current path from the agent's position to its end; cleared without a path.
  void GetPathCorners(std::vector<Vector3>& out) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  static constexpr int kMaxCorners = 32;

  void Step(float dt);  // by the system, once per frame while enabled
  // Puts the agent on the nearest mesh point; false when none is near.
  bool Place(const Vector3& p);
  // After a new mesh or an outside write of the transform: place again and re-plan a kept destination.
  void Replace(const Vector3& p);
  bool Plan(const Vector3& target);
  // Moves towards target over the surface in steps short enough for Detour's local search.
  void MoveOnSurface(const Vector3& target);
  // Position written by someone else since our last write: place there.
  void SyncFromTransform();
  void WriteTransform(const Quaternion* rotation);
  // Corners of the corridor from position_ and the remaining distance along them; after every move.
  void RefreshCorners();
  void LeaveMesh();
  // Every polygon of the corridor is still in the mesh.
  bool CorridorValid() const;

  float speed_ = 3.5f;
  float angularSpeed_ = 120.f;
  float acceleration_ = 8.f;
  float stoppingDistance_ = 0.f;
  int avoidancePriority_ = 50;
  bool autoBraking_ = true;
  bool updateRotation_ = true;
  bool stopped_ = false;

  NavigationSystem* system_ = nullptr;  // the system this agent is registered with, while enabled
  uint32_t index_ = UINT32_MAX;         // position in system_->agents_
  uint32_t meshVersion_ = 0;            // mesh the corridor refers to
  std::unique_ptr<dtPathCorridor> corridor_;  // made in the first OnEnable, reused after
  bool onMesh_ = false;
  bool hasPath_ = false;
  bool wantsDestination_ = false;  // SetDestination succeeded and nothing cancelled it since
  bool displaced_ = false;         // a Move since the last step: the path is planned again
  NavPathStatus pathStatus_ = NavPathStatus::kInvalid;
  Vector3 requested_{0, 0, 0};     // destination as asked, re-planned after a new mesh
  Vector3 destination_{0, 0, 0};
  Vector3 position_{0, 0, 0};      // on the mesh; what was last written to the transform
  Vector3 stepStart_{0, 0, 0};     // position at the end of the last step; velocity is measured from it
  Vector3 steer_{0, 0, 0};         // horizontal velocity of path following, carried between steps
  Vector3 velocity_{0, 0, 0};
  Vector3 desired_{0, 0, 0};
  Vector3 steeringTarget_{0, 0, 0};
  float remaining_ = 0;
  // The next corners of the path, as RefreshCorners found them; the last may be short of the end.
  int cornerCount_ = 0;
  float corners_[kMaxCorners * 3];
  unsigned char cornerFlags_[kMaxCorners];
  uint32_t cornerPolys_[kMaxCorners];
  uint64_t writtenVersion_ = UINT64_MAX;  // transform version after our last write
};

}  // namespace engine
