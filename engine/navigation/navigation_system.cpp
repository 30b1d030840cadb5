#include "engine/navigation/navigation_system.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <chrono>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_sources.h"

namespace engine {

static_assert(std::is_same_v<dtPolyRef, uint32_t>, "the agent and system headers store polygon refs as uint32_t");

namespace {

constexpr int kMaxPathPolys = 512;
constexpr int kMaxPathCorners = 256;

Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

}  // namespace

float NavMeshPath::Length() const {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += Distance(corners[i - 1], corners[i]);
  return sum;
}

void NavigationSystem::MeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
void NavigationSystem::QueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavigationSystem& NavigationSystem::Of(Engine& engine) { return engine.Module<NavigationSystem>(); }

// The agents normally all left in their OnDisable; one enabled since (by a destroy callback) is let go
// here, so that it never reaches the system once the Engine frees it.
void NavigationSystem::OnEngineDestroyed(Engine& engine) {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->index_ = UINT32_MAX;
    a->LeaveMesh();
  }
  agents_.clear();
  engine.RemoveSystem(this);
}

NavigationSystem::NavigationSystem(Engine& engine) : engine_(&engine), filter_(std::make_unique<dtQueryFilter>()) {
  agents_.reserve(64);
  pathScratch_.resize(kMaxPathPolys);
  cornerScratch_.resize(kMaxPathCorners * 3);
}

// With its Engine, after every object; agents have all left by then. The query goes before the mesh
// it reads.
NavigationSystem::~NavigationSystem() {
  query_.reset();
  mesh_.reset();
}

NavBuildReport NavigationSystem::Build(const NavBuildSettings& settings) {
  const auto t0 = std::chrono::steady_clock::now();
  NavBuildReport report;
  nav_detail::BuildInput input;
  const Scene* scene = engine_->activeScene();
  std::vector<NavWalkable*> walkables;
  std::vector<NavObstacle*> obstacles;
  for (const auto& go : engine_->objects()) {
    if (!go || go->isDestroying() || !go->activeInHierarchy() || go->scene() != scene) continue;
    walkables.clear();
    obstacles.clear();
    go->GetComponents(walkables);
    go->GetComponents(obstacles);
    for (NavWalkable* w : walkables) {
      if (!w->enabled()) continue;
      w->AppendTriangles(input.triangles);
      ++report.walkableSources;
    }
    for (NavObstacle* o : obstacles) {
      if (!o->enabled()) continue;
      Vector3 c[8];
      o->GetCorners(c);
      nav_detail::ObstacleInput in;
      in.footprint = nav_detail::ConvexHullXZ(c, 8);
      in.minY = in.maxY = c[0].y;
      for (const Vector3& p : c) {
        in.minY = std::min(in.minY, p.y);
        in.maxY = std::max(in.maxY, p.y);
      }
      input.obstacles.push_back(std::move(in));
      ++report.obstacleSources;
    }
  }

  unsigned char* data = nullptr;
  int size = 0;
  bool ok = nav_detail::BakeTileData(input, settings, &data, &size, report, &floorCache_);
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  if (ok) {
    mesh.reset(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
      dtFree(data);  // the mesh frees its tile only once init took it
      report.error = "detour mesh init";
      ok = false;
    }
  }
  if (ok) {
    query.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), std::max(64, settings.maxSearchNodes)))) {
      report.error = "detour query init";
      ok = false;
    }
  }
  report.ok = ok;
  report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  query_.reset();
  mesh_ = std::move(mesh);
  query_ = std::move(query);
  if (!ok) {
    mesh_.reset();
    Log("Navigation mesh not built: " + report.error);
  }
  settings_ = settings;
  report_ = report;
  ++meshVersion_;
  builtFor_ = scene;
  // Index loop over a stable list: placing writes transforms and runs no callbacks.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    a->Replace(a->onMesh_ ? a->position_ : a->transform().position());
  }
  return report;
}

void NavigationSystem::Clear() {
  query_.reset();
  mesh_.reset();
  ++meshVersion_;
  for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->LeaveMesh();
}

void NavigationSystem::AddAgent(NavMeshAgent* a) {
  a->index_ = static_cast<uint32_t>(agents_.size());
  agents_.push_back(a);
}

void NavigationSystem::RemoveAgent(NavMeshAgent* a) {
  const uint32_t i = a->index_;
  if (i >= agents_.size() || agents_[i] != a) return;
  agents_[i] = agents_.back();
  agents_[i]->index_ = i;
  agents_.pop_back();
  a->index_ = UINT32_MAX;
}

uint32_t NavigationSystem::FindNearest(const Vector3& p, Vector3& onMesh) const {
  if (!query_) return 0;
  dtPolyRef ref = 0;
  float nearest[3] = {p.x, p.y, p.z};
  query_->findNearestPoly(&p.x, &settings_.placementExtents.x, filter_.get(), &ref, nearest);
  if (ref) onMesh = V(nearest);
  return ref;
}

bool NavigationSystem::SamplePosition(const Vector3& p, float maxDistance, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  if (!query_ || !(maxDistance > 0)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  query_->findNearestPoly(&p.x, ext, filter_.get(), &ref, nearest);
  if (!ref) return false;
  const float d = Distance(p, V(nearest));
  if (d > maxDistance) return false;
  hit.position = V(nearest);
  hit.distance = d;
  hit.hit = true;
  return true;
}

bool NavigationSystem::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
  path.Clear();
  Vector3 start, end;
  const dtPolyRef startRef = FindNearest(from, start);
  const dtPolyRef endRef = startRef ? FindNearest(to, end) : 0;
  if (!startRef || !endRef) return false;
  int n = 0;
  const dtStatus st =
      query_->findPath(startRef, endRef, &start.x, &end.x, filter_.get(), pathScratch_.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return false;
  const bool partial = pathScratch_[static_cast<size_t>(n - 1)] != endRef;
  if (partial) query_->closestPointOnPoly(pathScratch_[static_cast<size_t>(n - 1)], &end.x, &end.x, nullptr);
  int count = 0;
  if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, pathScratch_.data(), n, cornerScratch_.data(), nullptr,
                                              nullptr, &count, kMaxPathCorners)))
    return false;
  for (int i = 0; i < count; ++i) path.corners.push_back(V(&cornerScratch_[static_cast<size_t>(i) * 3]));
  path.status = partial ? NavPathStatus::kPartial : NavPathStatus::kComplete;
  return true;
}

bool NavigationSystem::Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  Vector3 start;
  const dtPolyRef startRef = FindNearest(from, start);
  if (!startRef) return false;
  float t = 0;
  float normal[3] = {0, 0, 0};
  int n = 0;
  if (dtStatusFailed(query_->raycast(startRef, &start.x, &to.x, filter_.get(), &t, normal, pathScratch_.data(), &n,
                                     kMaxPathPolys)))
    return false;
  const bool blocked = t < FLT_MAX;
  Vector3 p = blocked ? start + (to - start) * t : to;
  if (n > 0) {
    float h = p.y;
    if (dtStatusSucceed(query_->getPolyHeight(pathScratch_[static_cast<size_t>(n - 1)], &p.x, &h))) p.y = h;
  }
  hit.position = p;
  hit.normal = blocked ? V(normal) : Vector3(0);
  hit.distance = Distance(start, p);
  hit.hit = blocked;
  return true;
}

void NavigationSystem::OnInput() {
  // The scene loaded this frame finished before OnInput; if its builder did not build, the mesh is the
  // old scene's floor.
  if (mesh_ && engine_->activeScene() != builtFor_) Clear();
}

void NavigationSystem::OnAfterUpdate() {
  const float dt = engine_->time().deltaTime;
  for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->Step(dt);
}

// --- Navigation --------------------------------------------------------------------------------------

NavBuildReport Navigation::Build(Engine& engine, const NavBuildSettings& settings) {
  return NavigationSystem::Of(engine).Build(settings);
}
void Navigation::Clear(Engine& engine) { NavigationSystem::Of(engine).Clear(); }
bool Navigation::SamplePosition(Engine& engine, const Vector3& p, float maxDistance, NavMeshHit& hit) {
  return NavigationSystem::Of(engine).SamplePosition(p, maxDistance, hit);
}
bool Navigation::CalculatePath(Engine& engine, const Vector3& from, const Vector3& to, NavMeshPath& path) {
  return NavigationSystem::Of(engine).CalculatePath(from, to, path);
}
bool Navigation::Raycast(Engine& engine, const Vector3& from, const Vector3& to, NavMeshHit& hit) {
  return NavigationSystem::Of(engine).Raycast(from, to, hit);
}

}  // namespace engine
