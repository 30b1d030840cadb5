#include "engine/navigation/nav_mesh_agent.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "engine/core/engine.h"

namespace engine {

namespace {

constexpr int kMaxCorridor = 256;  // polygons; longer paths end partial
// Detour's surface walk searches a small neighbourhood (16 polygons in the corridor); longer moves go
// in steps of this length so none outruns it.
constexpr float kMaxSurfaceStep = 0.5f;
constexpr float kArrivalSlack = 1e-3f;

Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }

}  // namespace

NavMeshAgent::NavMeshAgent() = default;

NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->RemoveAgent(this);
}

void NavMeshAgent::OnEnable() {
  if (!corridor_) {
    corridor_ = std::make_unique<dtPathCorridor>();
    corridor_->init(kMaxCorridor);
  }
  system_ = &NavigationSystem::Of(*gameObject()->engine());
  system_->AddAgent(this);
  wantsDestination_ = false;
  Place(transform().position());
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->RemoveAgent(this);
  system_ = nullptr;
  wantsDestination_ = false;
  LeaveMesh();
}

void NavMeshAgent::LeaveMesh() {
  onMesh_ = false;
  hasPath_ = false;
  pathStatus_ = NavPathStatus::kInvalid;
  remaining_ = 0;
  cornerCount_ = 0;
  steer_ = velocity_ = desired_ = Vector3(0);
}

bool NavMeshAgent::CorridorValid() const {
  const dtNavMeshQuery* q = system_ ? system_->query() : nullptr;
  const dtNavMesh* mesh = q ? q->getAttachedNavMesh() : nullptr;
  if (!mesh) return false;
  const dtPolyRef* path = corridor_->getPath();
  for (int i = 0; i < corridor_->getPathCount(); ++i)
    if (!mesh->isValidPolyRef(path[i])) return false;
  return true;
}

bool NavMeshAgent::Place(const Vector3& p) {
  steer_ = velocity_ = desired_ = Vector3(0);
  hasPath_ = false;
  pathStatus_ = NavPathStatus::kInvalid;
  remaining_ = 0;
  cornerCount_ = 0;
  if (!system_) return false;
  meshVersion_ = system_->meshVersion();
  Vector3 on;
  const dtPolyRef ref = system_->FindNearest(p, on);
  if (!ref) {
    LeaveMesh();
    return false;
  }
  corridor_->reset(ref, &on.x);
  onMesh_ = true;
  position_ = stepStart_ = steeringTarget_ = on;
  WriteTransform(nullptr);
  return true;
}

void NavMeshAgent::Replace(const Vector3& p) {
  if (Place(p) && wantsDestination_ && !Plan(requested_)) wantsDestination_ = false;
}

bool NavMeshAgent::Plan(const Vector3& target) {
  dtNavMeshQuery* q = system_->query();
  Vector3 end;
  const dtPolyRef endRef = system_->FindNearest(target, end);
  if (!endRef) return false;
  std::vector<uint32_t>& polys = system_->pathScratch_;
  const int cap = std::min(kMaxCorridor, static_cast<int>(polys.size()));
  int n = 0;
  const dtStatus st =
      q->findPath(corridor_->getFirstPoly(), endRef, &position_.x, &end.x, &system_->filter(), polys.data(), &n, cap);
  if (dtStatusFailed(st) || n == 0) return false;
  const bool partial = polys[static_cast<size_t>(n - 1)] != endRef;
  if (partial) q->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], &end.x, &end.x, nullptr);
  corridor_->setCorridor(&end.x, polys.data(), n);
  destination_ = end;
  hasPath_ = true;
  pathStatus_ = partial ? NavPathStatus::kPartial : NavPathStatus::kComplete;
  RefreshCorners();
  return true;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!system_) return false;
  SyncFromTransform();
  if (!onMesh_) return false;
  requested_ = target;
  if (!Plan(target)) {
    ResetPath();
    return false;
  }
  wantsDestination_ = true;
  return true;
}

void NavMeshAgent::ResetPath() {
  wantsDestination_ = false;
  hasPath_ = false;
  pathStatus_ = NavPathStatus::kInvalid;
  remaining_ = 0;
  cornerCount_ = 0;
  desired_ = Vector3(0);
  steeringTarget_ = position_;
  if (onMesh_) corridor_->reset(corridor_->getFirstPoly(), &position_.x);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  if (!system_) return false;
  Vector3 on;
  if (!system_->FindNearest(position, on)) return false;  // a failed warp leaves the agent as it was
  wantsDestination_ = false;
  return Place(position);
}

void NavMeshAgent::Move(const Vector3& offset) {
  if (!system_) return;
  SyncFromTransform();
  if (!onMesh_) return;
  MoveOnSurface(position_ + offset);
  displaced_ = true;
  if (hasPath_) RefreshCorners();
  WriteTransform(nullptr);
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
  if (!system_ || !onMesh_) {
    path.Clear();
    return false;
  }
  return system_->CalculatePath(position_, target, path);
}

void NavMeshAgent::GetPathCorners(std::vector<Vector3>& out) const {
  out.clear();
  if (!hasPath_) return;
  out.push_back(position_);
  for (int i = 0; i < cornerCount_; ++i) out.push_back(V(&corners_[i * 3]));
  if (cornerCount_ == 0 || !(cornerFlags_[cornerCount_ - 1] & DT_STRAIGHTPATH_END)) out.push_back(destination_);
}

void NavMeshAgent::MoveOnSurface(const Vector3& target) {
  const Vector3 delta = Flat(target - position_);
  const float len = Magnitude(delta);
  if (len < 1e-6f) return;
  const int steps = static_cast<int>(std::ceil(len / kMaxSurfaceStep));
  const Vector3 step = delta / static_cast<float>(steps);
  dtNavMeshQuery* q = system_->query();
  for (int i = 0; i < steps; ++i) {
    const Vector3 want = position_ + step;
    if (!corridor_->movePosition(&want.x, q, &system_->filter())) {
      // The corridor's polygon is gone from under the agent; stand on whatever is nearest.
      Replace(position_);
      return;
    }
    position_ = V(corridor_->getPos());
  }
}

void NavMeshAgent::RefreshCorners() {
  cornerCount_ = 0;
  if (!hasPath_) {
    remaining_ = 0;
    return;
  }
  dtNavMeshQuery* q = system_->query();
  cornerCount_ = corridor_->findCorners(corners_, cornerFlags_, cornerPolys_, kMaxCorners, q, &system_->filter());
  // findCorners drops corners closer than a centimetre, the end too: then the agent is there.
  float sum = 0;
  Vector3 from = position_;
  for (int i = 0; i < cornerCount_; ++i) {
    const Vector3 c = V(&corners_[i * 3]);
    sum += Distance(from, c);
    from = c;
  }
  if (cornerCount_ == 0 || !(cornerFlags_[cornerCount_ - 1] & DT_STRAIGHTPATH_END)) sum += Distance(from, destination_);
  // Within a millimetre of the stopping point counts as there, so `remaining <= stopping` holds on
  // arrival despite rounding.
  remaining_ = sum <= stoppingDistance_ + kArrivalSlack ? std::min(sum, stoppingDistance_) : sum;
  steeringTarget_ = cornerCount_ > 0 ? V(corners_) : destination_;
}

void NavMeshAgent::SyncFromTransform() {
  Transform& t = transform();
  const uint64_t v = t.version();
  if (v == writtenVersion_) return;
  writtenVersion_ = v;
  const Vector3 p = t.position();
  if (onMesh_ && Distance(Flat(p), Flat(position_)) < 1e-4f && std::fabs(p.y - position_.y) < 1e-3f) return;
  Replace(p);
}

void NavMeshAgent::WriteTransform(const Quaternion* rotation) {
  Transform& t = transform();
  if (rotation)
    t.SetPositionAndRotation(position_, *rotation);
  else
    t.SetPosition(position_);
  writtenVersion_ = t.version();
}

void NavMeshAgent::Step(float dt) {
  SyncFromTransform();
  if (onMesh_ && meshVersion_ != system_->meshVersion()) Replace(position_);
  if (!onMesh_) return;
  if (!(dt > 0)) return;
  if (displaced_) {
    // Moved off the path since the last step: the corridor only grew by the polygons crossed, and the
    // shortest way on may now pass the other side of a machine. Plan again, once a frame at most.
    displaced_ = false;
    if (hasPath_ && wantsDestination_) Plan(requested_);
  }

  desired_ = Vector3(0);
  float allowed = -1;  // longest step along the path this frame; negative: no limit
  if (hasPath_) {
    const float left = remaining_ - stoppingDistance_;
    allowed = std::max(0.f, left);
    if (!stopped_ && left > kArrivalSlack) {
      Vector3 dir;
      if (cornerCount_ >= 2) {
        // Turns are anticipated: aim a little inside the corner after next, as crowds do.
        const Vector3 d0 = Flat(V(corners_) - position_);
        const Vector3 d1 = Normalized(Flat(V(&corners_[3]) - position_));
        dir = Normalized(d0 - d1 * (Magnitude(d0) * 0.5f));
        if (Dot(dir, d0) <= 0) dir = Normalized(d0);
      } else {
        dir = Normalized(Flat(steeringTarget_ - position_));
      }
      float want = speed_;
      if (autoBraking_) want = std::min(want, std::sqrt(2.f * acceleration_ * left));
      desired_ = dir * want;
    }
  }
  steer_ = MoveTowards(steer_, desired_, acceleration_ * dt);

  const Vector3 before = position_;
  if (SqrMagnitude(steer_) > 0) {
    Vector3 step = steer_ * dt;
    const float len = Magnitude(step);
    if (allowed >= 0 && len > allowed) step *= allowed / len;
    MoveOnSurface(position_ + step);
    if (!onMesh_) return;
    // What a wall took is gone from the velocity too, so the agent does not lurch when it frees.
    steer_ = Flat(position_ - before) / dt;
  }
  if (hasPath_) RefreshCorners();

  Quaternion turned;
  const bool turn = updateRotation_ && hasPath_ && SqrMagnitude(steer_) > 1e-6f;
  if (turn)
    turned = RotateTowards(transform().rotation(), LookRotation(Normalized(steer_)), angularSpeed_ * dt);
  velocity_ = (position_ - stepStart_) / dt;
  stepStart_ = position_;
  if (turn || position_ != before) WriteTransform(turn ? &turned : nullptr);
}

}  // namespace engine
