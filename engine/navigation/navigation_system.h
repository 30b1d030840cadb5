#pragma once
// The navigation mesh of one Engine, the queries on it, and the stepping of its agents.
//
// Building: Navigation::Build(engine, settings) bakes one mesh from the active scene's NavWalkable and
// NavObstacle components and replaces the previous one; its tiles are baked on a few threads at once
// and put together in a fixed order, so the mesh is the same however the threads ran. Nothing builds on
// its own: content calls Build at the end of a scene's builder (the builder's objects exist by then;
// their Awake has not run, which the bake does not need). Every enabled agent is placed on the new mesh
// at once (near where it stood, or where its object is if it was off the mesh) and re-plans the
// destination it had. A scene load that does not build again drops the mesh at the next OnInput, so
// agents never walk on the floor of a scene that is gone.
//
// Preparing: PrepareFloor(settings) starts voxelising the active scene's floor on the bake threads
// and returns at once; the next Build or Rebake stops it (after the floors in hand) and starts each
// tile from its prepared floor where there is one. A scene builder that calls it once its floor
// exists has the floor baked while the rest of the scene is made and wakes. The mesh is the one a bake
// without it gives; a floor changed in between is simply baked again.
//
// Rebaking: when the layout changes (a machine appears), Navigation::Rebake compares the scene's
// obstacles with the ones the mesh was baked from and bakes again only the tiles whose field a changed
// obstacle reaches, rebakeTilesPerFrame of them in the call and as many at the start (OnInput) of each
// following frame; the new tiles replace the old ones together, after the last is baked. The number
// of frames that takes depends only on the number of tiles, so a run replays the same. When the tiles
// are swapped in, every agent whose corridor crossed one of them (or who stands on one) is placed
// again and re-plans. A changed floor, other settings or another scene bake everything (Build).
//
// Frame order: agents move in OnAfterUpdate — after every Update and the routine step, before
// LateUpdate — so destinations set and Move calls made in Update show in the same frame, and LateUpdate
// (cameras following the character) sees where the agent ended up. Move and Warp act at once.
//
// Lifetime: the system is a module of its Engine (NavigationSystem::Of(engine) is
// engine.Module<NavigationSystem>()), made on first use; every agent leaves it in the objects'
// OnDisable, and it is freed with the Engine, so an Engine made later, even at the same address, starts
// without a mesh.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/navigation/nav_build.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMeshAgent;

enum class NavPathStatus : uint8_t {
  kComplete,  // reaches the requested point (snapped to the mesh)
  kPartial,   // the point is not reachable; ends at the reachable point closest to it
  kInvalid,   // no path: no mesh, or an end is not near the mesh
};

struct NavMeshPath {
  std::vector<Vector3> corners;  // start, turning points, end; on the mesh surface
  NavPathStatus status = NavPathStatus::kInvalid;
  float Length() const;
  void Clear() {
    corners.clear();
    status = NavPathStatus::kInvalid;
  }
};

struct NavMeshHit {
  Vector3 position{0, 0, 0};
  Vector3 normal{0, 0, 0};  // Raycast: the wall's normal in xz; SamplePosition: zero
  float distance = 0;
  bool hit = false;
};

class NavigationSystem final : public System {
 public:
  static NavigationSystem& Of(Engine& engine);

  explicit NavigationSystem(Engine& engine);
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // Replaces the mesh with one baked from the active scene now. On failure the mesh is gone (the scene
  // has no usable floor), the report says why and one log line does too.
  NavBuildReport Build(const NavBuildSettings& settings);
  // Brings the mesh up to date with the active scene's obstacles, baking only the tiles they changed
  // (see above); report.tilesBaked counts the tiles baked in this call.
  NavBuildReport Rebake(const NavBuildSettings& settings);
  // Starts baking the active scene's floor for the Build or Rebake to come (see above).
  void PrepareFloor(const NavBuildSettings& settings);
  // Tiles whose floor the last preparation has finished so far.
  int floorsPrepared() const { return floorsDone_.load(std::memory_order_acquire); }
  void Clear();
  bool hasMesh() const { return mesh_ != nullptr; }
  // Bumped by every Build and Clear.
  uint32_t meshVersion() const { return meshVersion_; }
  // Bumped whenever rebaked tiles are swapped in.
  uint32_t tileVersion() const { return tileVersion_; }
  // Tiles waiting to be baked or swapped in; 0 when the mesh matches the last Rebake's obstacles.
  size_t pendingTiles() const { return pending_.size(); }
  // The tiles (x + z * tilesX) swapped in by the last rebake, ascending.
  const std::vector<int>& lastRebakedTiles() const { return lastRebaked_; }
  const nav_detail::TileGrid& grid() const { return grid_; }
  // The tile's polygons, vertices and detail as baked, in bytes, for comparing meshes; empty when the
  // tile has nothing walkable.
  std::vector<unsigned char> TileData(int index) const;
  const NavBuildSettings& settings() const { return settings_; }
  const NavBuildReport& lastBuild() const { return report_; }

  // Nearest point of the mesh within maxDistance of p (a box search, then checked as a distance).
  bool SamplePosition(const Vector3& p, float maxDistance, NavMeshHit& hit) const;
  // The shortest path over the mesh; both ends are snapped with the placement extents. `path` is
  // reused (its capacity kept). False when there is no path at all (status kInvalid).
  bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;
  // Walks a straight line over the surface from `from` towards `to`; hit.hit when an edge of the mesh
  // stops it, at hit.position. False (and no hit) when `from` is not near the mesh.
  bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const;

  size_t agentCount() const { return agents_.size(); }

  void OnInput() override;
  void OnAfterUpdate() override;
  void OnEngineDestroyed(Engine& engine) override;

  // For the agents, which keep their own corridors over the mesh.
  dtNavMeshQuery* query() const { return query_.get(); }
  const dtQueryFilter& filter() const { return *filter_; }

 private:
  friend class NavMeshAgent;
  struct MeshDeleter {
    void operator()(dtNavMesh* m) const;
  };
  struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const;
  };

  void AddAgent(NavMeshAgent* a);
  void RemoveAgent(NavMeshAgent* a);
  // The active scene's sources, as the bake reads them.
  void Gather(nav_detail::BuildInput& input, NavBuildReport& report) const;
  // Bakes the tiles of `indices` into `out` (same order), on up to `threads` threads; false with
  // report.error naming the first tile that failed.
  bool BakeTiles(const std::vector<int>& indices, std::vector<nav_detail::TileBake>& out, int threads,
                 NavBuildReport& report);
  // Joins the floor preparation, if one runs: the cache is the bake's again.
  void WaitForFloor();
  // Bakes up to `budget` pending tiles; swaps them all in once the last is baked.
  void StepPending(int budget, NavBuildReport& report);
  void SwapPending();
  // Nearest polygon within the placement extents; 0 when none.
  uint32_t FindNearest(const Vector3& p, Vector3& onMesh) const;

  Engine* engine_;
  NavBuildSettings settings_;
  NavBuildReport report_;
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  std::unique_ptr<dtQueryFilter> filter_;
  uint32_t meshVersion_ = 0;
  uint32_t tileVersion_ = 0;
  nav_detail::FloorCache floorCache_;  // the last bake's floor, for rebakes that only move obstacles
  nav_detail::BuildInput input_;       // the sources of the mesh (of the pending tiles while a rebake runs)
  nav_detail::TileGrid grid_;
  std::vector<int> pending_;           // tiles to bake again, ascending
  std::vector<nav_detail::TileBake> pendingBakes_;  // baked so far, in the order of pending_
  std::vector<int> lastRebaked_;
  const Scene* builtFor_ = nullptr;    // active scene at the last Build; another one drops the mesh
  std::vector<NavMeshAgent*> agents_;  // enabled agents; each knows its index
  mutable std::vector<uint32_t> pathScratch_;  // polygon corridor of CalculatePath
  mutable std::vector<float> cornerScratch_;
  // What a floor preparation reads while it runs; the threads are joined before any of it changes.
  NavBuildSettings floorSettings_;
  nav_detail::BuildInput floorInput_;
  nav_detail::TileGrid floorGrid_;
  std::atomic<int> floorNext_{0};
  std::atomic<bool> floorStop_{false};
  std::atomic<int> floorsDone_{0};
  std::vector<std::jthread> floorJobs_;  // last: joined before what they read goes
};

// Static entry points on an Engine's navigation, for content and game code.
class Navigation {
 public:
  static NavBuildReport Build(Engine& engine, const NavBuildSettings& settings = {});
  static NavBuildReport Rebake(Engine& engine, const NavBuildSettings& settings = {});
  static void PrepareFloor(Engine& engine, const NavBuildSettings& settings = {});
  static void Clear(Engine& engine);
  static bool SamplePosition(Engine& engine, const Vector3& p, float maxDistance, NavMeshHit& hit);
  static bool CalculatePath(Engine& engine, const Vector3& from, const Vector3& to, NavMeshPath& path);
  static bool Raycast(Engine& engine, const Vector3& from, const Vector3& to, NavMeshHit& hit);
};

}  // namespace engine
