/*
 * Bakes the scene's walkable triangles and obstacle boxes into a tiled Detour mesh, answers
 * nearest-point, path and ray queries on it, and steps the agents each frame. Build replaces mesh
 * and query whole; Rebake compares the gathered obstacles with the last list, bakes just the tiles
 * they touch in batches over several OnInput calls, and swaps them in together. PrepareFloor bakes
 * floors ahead on helper threads into a cache that later bakes share, so whatever bakes or
 * replaces that data first calls WaitForFloor. After a mesh change, the agents it affects are
 * placed again or taken off the mesh.
 */
#include "engine/navigation/navigation_system.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_sources.h"

namespace engine {

static_assert(std::is_same_v<dtPolyRef, uint32_t>, "the agent and system headers store polygon refs as uint32_t");

namespace {

// Tiles bake apart from each other; the helpers only shorten the wait, they change nothing baked.
// Eight is what a phone has; the yard's 24 tiles then bake three to a thread.
int BakeThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// Sizes pathScratch_ and is also the limit given to findPath and raycast, so the two must stay
// equal or Detour could write past the buffer.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxPathCorners = 256;

Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

}  // namespace

// Zero for fewer than two corners, as the loop starts at the second. Corners (0,0,0), (3,0,4),
// (3,0,5) give 5 + 1 = 6.
float NavMeshPath::Length() const {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += Distance(corners[i - 1], corners[i]);
  return sum;
}

// Detour allocates these objects with its own allocator, so they must go back through its free
// functions and not through delete.
void NavigationSystem::MeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
void NavigationSystem::QueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavigationSystem& NavigationSystem::Of(Engine& engine) { return engine.Module<NavigationSystem>(); }

// The agents normally all left in their OnDisable; one enabled since (by a destroy callback) is let go
// here, so that it never reaches the system once the Engine frees it.
void NavigationSystem::OnEngineDestroyed(Engine& engine) {
  // The helpers work on this object's members, so they have to be joined before anything is taken
  // apart.
  WaitForFloor();
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->index_ = UINT32_MAX;
    a->LeaveMesh();
  }
  agents_.clear();
  engine.RemoveSystem(this);
}

// The scratch buffers get their full size once and are then written by const queries such as
// CalculatePath and Raycast. Two of those queries must therefore not run at the same time on one
// system.
NavigationSystem::NavigationSystem(Engine& engine) : engine_(&engine), filter_(std::make_unique<dtQueryFilter>()) {
  agents_.reserve(64);
  pathScratch_.resize(kMaxPathPolys);
  cornerScratch_.resize(kMaxPathCorners * 3);
}

// With its Engine, after every object; agents have all left by then. The query goes before the mesh
// it reads.
NavigationSystem::~NavigationSystem() {
  WaitForFloor();
  query_.reset();
  mesh_.reset();
}

// Appends to `input` and counts up in `report` without resetting either, so callers pass fresh
// ones. Triangles follow the Engine's object order, and Rebake compares them in that order.
void NavigationSystem::Gather(nav_detail::BuildInput& input, NavBuildReport& report) const {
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
      // The eight corners are reduced to their outline seen from above plus a height range, so a
      // tilted box counts as an upright prism around it.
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
}

// A bake that starts before the preparation is done takes over: the helpers finish the floor in hand
// and stop, and the tiles still without one bake theirs as they would unprepared. No bake ever waits
// for more than one tile's floor.
void NavigationSystem::WaitForFloor() {
  if (floorJobs_.empty()) return;
  floorStop_ = true;
  // Emptying the list joins the helpers. The flag may go back to false only after that: reset
  // earlier, a helper could miss it and carry on through the remaining tiles.
  floorJobs_.clear();
  floorStop_ = false;
}

void NavigationSystem::PrepareFloor(const NavBuildSettings& settings) {
  // Running helpers read floorInput_, floorSettings_ and floorGrid_, so they must have stopped
  // before these are overwritten below.
  WaitForFloor();
  nav_detail::BuildInput input;
  NavBuildReport ignored;  // a floor that cannot be baked is reported by the bake itself
  Gather(input, ignored);
  // Just the triangles are kept, since floors are baked without obstacles. They go into members
  // because the helpers go on reading them after this call has returned.
  floorInput_.triangles = std::move(input.triangles);
  floorSettings_ = settings;
  if (!nav_detail::PlanGrid(floorInput_, floorSettings_, floorGrid_, ignored)) return;
  floorCache_.Prepare(floorInput_.triangles, floorSettings_, floorGrid_.TileCount());
  floorNext_ = 0;
  floorsDone_ = 0;
  auto work = [this] {
    // Helpers draw tile indices from one shared counter, so no two bake the same tile. An index
    // drawn just as the stop is set is left unbaked, and the later bake makes that floor itself.
    for (int i = floorNext_++; i < floorGrid_.TileCount() && !floorStop_; i = floorNext_++) {
      nav_detail::BakeTileFloor(floorInput_, floorSettings_, floorGrid_, i, floorCache_);
      floorsDone_.fetch_add(1, std::memory_order_release);
    }
  };
  const int threads = std::min(BakeThreads(), floorGrid_.TileCount());
  for (int t = 0; t < threads; ++t) floorJobs_.emplace_back(work);
}

// out[i] is the bake of tile indices[i], whichever thread made it. On an error it returns false
// with the first failing tile in list order named in the report; the polygon and vertex counts
// then cover just the tiles before it.
bool NavigationSystem::BakeTiles(const std::vector<int>& indices, std::vector<nav_detail::TileBake>& out, int threads,
                                 NavBuildReport& report) {
  WaitForFloor();
  // A floor prepared since for another floor gives way to the one these tiles are baked from.
  floorCache_.Prepare(input_.triangles, settings_, grid_.TileCount());
  out.clear();
  out.resize(indices.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < indices.size(); i = next++)
      nav_detail::BakeTile(input_, settings_, grid_, indices[i], out[i], &floorCache_);
  };
  // The calling thread works too, hence the minus one: 8 threads and 3 tiles start 2 helpers, and
  // 1 thread starts none. An empty list gives -1, and the loop below does not run.
  const int extra = std::min(threads, static_cast<int>(indices.size())) - 1;
  {
    // The block is there for its end, where the jthreads join. Only then are all entries of `out`
    // written and fit to be read, and `next` and `work` must outlive the helpers that refer to
    // them.
    std::vector<std::jthread> helpers;
    for (int t = 0; t < extra; ++t) helpers.emplace_back(work);
    work();
  }
  bool reused = true;
  for (size_t i = 0; i < out.size(); ++i) {
    const nav_detail::TileBake& b = out[i];
    if (!b.error.empty()) {
      report.error = "tile " + std::to_string(indices[i]) + ": " + b.error;
      return false;
    }
    report.polygons += b.polygons;
    report.vertices += b.vertices;
    reused = reused && b.floorReused;
  }
  report.tilesBaked += static_cast<int>(out.size());
  report.floorReused = reused && !out.empty();
  return true;
}

NavBuildReport NavigationSystem::Build(const NavBuildSettings& settings) {
  const auto t0 = std::chrono::steady_clock::now();
  NavBuildReport report;
  WaitForFloor();
  const Scene* scene = engine_->activeScene();
  input_ = {};
  Gather(input_, report);
  settings_ = settings;
  // Half-finished rebakes hold indices into the old grid, which PlanGrid is about to replace.
  pending_.clear();
  pendingBakes_.clear();

  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  bool ok = nav_detail::PlanGrid(input_, settings, grid_, report);
  std::vector<nav_detail::TileBake> bakes;
  if (ok) {
    floorCache_.Prepare(input_.triangles, settings, grid_.TileCount());
    std::vector<int> all(static_cast<size_t>(grid_.TileCount()));
    for (int i = 0; i < grid_.TileCount(); ++i) all[static_cast<size_t>(i)] = i;
    ok = BakeTiles(all, bakes, BakeThreads(), report);
  }
  // Tiles can all bake without error and still hold no polygon. That counts as a failed build, so
  // no empty mesh is installed.
  if (ok && report.polygons == 0) {
    report.error = "nothing walkable is left after filtering, obstacles and erosion by the agent radius";
    ok = false;
  }
  if (ok) {
    dtNavMeshParams params{};
    std::copy(grid_.bmin, grid_.bmin + 3, params.orig);
    // Detour finds a tile from a world position by this size, so it must match the baked grid: 64
    // cells of 0.25 would make tiles 16 wide.
    params.tileWidth = static_cast<float>(grid_.tileCellsX) * grid_.cs;
    params.tileHeight = static_cast<float>(grid_.tileCellsZ) * grid_.cs;
    params.maxTiles = grid_.TileCount();
    params.maxPolys = grid_.maxPolysPerTile;
    mesh.reset(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
      report.error = "detour mesh init";
      ok = false;
    }
  }
  for (size_t i = 0; ok && i < bakes.size(); ++i) {
    nav_detail::TileBake& b = bakes[i];
    if (!b.data) continue;
    // The flag makes the mesh free the buffer, but only once the tile has been added. After a
    // failure the buffer still belongs to `b`, which is why the pointer is cleared on success
    // alone.
    if (dtStatusFailed(mesh->addTile(b.data, b.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      report.error = "detour mesh: tile " + std::to_string(i) + " not added";
      ok = false;
      break;
    }
    b.data = nullptr;  // the mesh owns it now
  }
  if (ok) {
    query.reset(dtAllocNavMeshQuery());
    // The search node pool never goes below 64: a setting of 10 gives 64, one of 2048 stays 2048.
    if (!query || dtStatusFailed(query->init(mesh.get(), std::max(64, settings.maxSearchNodes)))) {
      report.error = "detour query init";
      ok = false;
    }
  }
  report.ok = ok;
  report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  // The old query points into the old mesh and goes first. The replacement happens on failure as
  // well, so a failed build leaves no mesh at all, not the previous one.
  query_.reset();
  mesh_ = std::move(mesh);
  query_ = std::move(query);
  if (!ok) {
    mesh_.reset();
    Log("Navigation mesh not built: " + report.error);
  }
  report_ = report;
  // Counts up even when the build failed, because the mesh that older corridors refer to is gone
  // either way.
  ++meshVersion_;
  builtFor_ = scene;
  // Index loop over a stable list: placing writes transforms and runs no callbacks.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    // An agent on the mesh is placed from its mesh position, one off it from its transform, so
    // agents that found no floor before get another try.
    a->Replace(a->onMesh_ ? a->position_ : a->transform().position());
  }
  return report;
}

NavBuildReport NavigationSystem::Rebake(const NavBuildSettings& settings) {
  const auto t0 = std::chrono::steady_clock::now();
  // Single tiles can be exchanged only in an existing mesh with the same settings and scene.
  // Anything else, like changed floor triangles below, falls back to a full Build.
  if (!mesh_ || !(settings == settings_) || engine_->activeScene() != builtFor_) return Build(settings);
  NavBuildReport report;
  nav_detail::BuildInput input;
  Gather(input, report);
  if (input.triangles != input_.triangles) return Build(settings);
  // PlanGrid does not run on this path, so the grid figures come from the grid kept since the last
  // Build.
  report.gridWidth = grid_.width;
  report.gridDepth = grid_.depth;
  report.triangles = static_cast<int>(input.triangles.size() / 3);
  report.tiles = grid_.TileCount();

  // Obstacles in one list and not the other, as multisets: a machine that stayed where it was changes
  // nothing, whatever the order the scene lists them in.
  std::vector<bool> kept(input_.obstacles.size(), false);
  std::vector<const nav_detail::ObstacleInput*> changed;
  // Each old entry can be matched once. With old {A, A, B} and new {A, B, C}, C finds no partner
  // and the second A is left over, so the tiles under C and under that A are baked again.
  for (const nav_detail::ObstacleInput& o : input.obstacles) {
    bool found = false;
    for (size_t i = 0; i < input_.obstacles.size() && !found; ++i)
      if (!kept[i] && input_.obstacles[i] == o) kept[i] = found = true;
    if (!found) changed.push_back(&o);
  }
  for (size_t i = 0; i < input_.obstacles.size(); ++i)
    if (!kept[i]) changed.push_back(&input_.obstacles[i]);
  // Starts from the tiles still waiting, since the mesh shows an older layout there even if their
  // obstacles have not changed this time.
  std::vector<int> tiles = pending_, under;
  for (const nav_detail::ObstacleInput* o : changed) {
    nav_detail::TilesUnder(grid_, *o, under);
    tiles.insert(tiles.end(), under.begin(), under.end());
  }
  // Several obstacles may touch one tile. Sorting brings equal indices together, as unique drops
  // only neighbouring repeats, so each tile is baked once.
  std::sort(tiles.begin(), tiles.end());
  tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
  // `changed` points into both obstacle lists, so this move has to come after its last use.
  input_ = std::move(input);
  // Tiles baked from the previous list are baked again from this one, so the swap is of one layout.
  pending_ = std::move(tiles);
  pendingBakes_.clear();
  report.ok = true;
  if (!pending_.empty()) StepPending(settings.rebakeTilesPerFrame, report);
  report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  report_ = report;
  return report;
}

// pendingBakes_[i] belongs to pending_[i], so the number of finished bakes is also where the next
// batch starts. With 10 tiles and a budget of 4 the batches are 0-3, 4-7 and 8-9, and the third
// one triggers the swap. A budget below 1 counts as 1, so the work still moves on.
void NavigationSystem::StepPending(int budget, NavBuildReport& report) {
  const size_t from = pendingBakes_.size();
  const size_t to = std::min(pending_.size(), from + static_cast<size_t>(std::max(1, budget)));
  const std::vector<int> batch(pending_.begin() + static_cast<std::ptrdiff_t>(from),
                               pending_.begin() + static_cast<std::ptrdiff_t>(to));
  std::vector<nav_detail::TileBake> baked;
  if (!BakeTiles(batch, baked, 1, report)) {
    // A tile that bakes once bakes again from the same floor; this is out of memory or the like.
    report.ok = false;
    Log("Navigation tiles not rebaked: " + report.error);
    pending_.clear();
    pendingBakes_.clear();
    return;
  }
  for (nav_detail::TileBake& b : baked) pendingBakes_.push_back(std::move(b));
  if (pendingBakes_.size() == pending_.size()) SwapPending();
}

// Runs only when every pending tile is baked, so queries see the old layout or the new one and no
// mix. The old tiles go first, because Detour does not add a tile where one already sits. The mesh
// object stays the same, so query_ remains valid.
void NavigationSystem::SwapPending() {
  for (int index : pending_) {
    // Tiles are numbered row by row: with 6 tiles along x, index 15 is x = 3, z = 2. The same
    // mapping is used in TileData.
    const dtTileRef ref = mesh_->getTileRefAt(index % grid_.tilesX, index / grid_.tilesX, 0);
    if (ref) mesh_->removeTile(ref, nullptr, nullptr);
  }
  for (size_t i = 0; i < pending_.size(); ++i) {
    nav_detail::TileBake& b = pendingBakes_[i];
    // A tile without data has nothing to add: the old one is already removed, and its place stays
    // empty.
    if (!b.data) continue;
    if (dtStatusSucceed(mesh_->addTile(b.data, b.size, DT_TILE_FREE_DATA, 0, nullptr)))
      b.data = nullptr;
    else
      Log("Navigation tile " + std::to_string(pending_[i]) + " not added");
  }
  lastRebaked_ = std::move(pending_);
  // A moved-from vector has no guaranteed content, and OnInput takes a non-empty list as work to
  // do.
  pending_.clear();
  pendingBakes_.clear();
  ++tileVersion_;
  // A removed tile's polygons are gone for good (their ids carry the tile's old salt), so a corridor
  // over one is stale: its agent is placed again where it stands and re-plans.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    // Agents whose corridor avoids the swapped tiles keep their path untouched.
    if (a->onMesh_ && !a->CorridorValid()) a->Replace(a->position_);
  }
}

std::vector<unsigned char> NavigationSystem::TileData(int index) const {
  if (!mesh_ || index < 0 || index >= grid_.TileCount()) return {};
  const dtMeshTile* t = mesh_->getTileAt(index % grid_.tilesX, index / grid_.tilesX, 0);
  if (!t || !t->header) return {};
  // What was baked, not how it is linked: the link lists change as neighbouring tiles come and go.
  std::vector<unsigned char> out;
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  const dtMeshHeader& h = *t->header;
  put(t->verts, sizeof(float) * 3 * static_cast<size_t>(h.vertCount));
  // Polygons are copied field by field because dtPoly also holds the index of its first link,
  // which must stay out of the result.
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = t->polys[i];
    put(p.verts, sizeof(p.verts));
    put(p.neis, sizeof(p.neis));
    put(&p.flags, sizeof(p.flags));
    put(&p.vertCount, sizeof(p.vertCount));
    put(&p.areaAndtype, sizeof(p.areaAndtype));
  }
  put(t->detailMeshes, sizeof(dtPolyDetail) * static_cast<size_t>(h.detailMeshCount));
  put(t->detailVerts, sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount));
  put(t->detailTris, 4 * static_cast<size_t>(h.detailTriCount));
  return out;
}

void NavigationSystem::Clear() {
  // Pending tiles must go along with the mesh, or the next OnInput would bake on and swap them
  // into a mesh that no longer exists.
  pending_.clear();
  pendingBakes_.clear();
  query_.reset();
  mesh_.reset();
  ++meshVersion_;
  for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->LeaveMesh();
}

void NavigationSystem::AddAgent(NavMeshAgent* a) {
  a->index_ = static_cast<uint32_t>(agents_.size());
  agents_.push_back(a);
}

// Fills the gap with the last agent, so removal takes constant time but changes the order. An
// agent that is not registered fails the check and is ignored.
void NavigationSystem::RemoveAgent(NavMeshAgent* a) {
  const uint32_t i = a->index_;
  if (i >= agents_.size() || agents_[i] != a) return;
  agents_[i] = agents_.back();
  agents_[i]->index_ = i;
  agents_.pop_back();
  // Must come last: when `a` is itself the last entry, the line that renumbers the moved agent has
  // just written `i` into it again.
  a->index_ = UINT32_MAX;
}

// Returns 0, which is no valid polygon in Detour, when there is no mesh or nothing within the
// placement extents; onMesh is then left as it was. Passing &p.x relies on Vector3 holding x, y
// and z in a row.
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
  // Written as a negation so that a NaN distance is refused along with zero and negative ones.
  if (!query_ || !(maxDistance > 0)) return false;
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  query_->findNearestPoly(&p.x, ext, filter_.get(), &ref, nearest);
  if (!ref) return false;
  const float d = Distance(p, V(nearest));
  // Detour searches a box, whose corners reach farther than maxDistance. With a maximum of 1, a
  // point 0.9 off in both x and z is found but lies about 1.27 away, and is refused here.
  if (d > maxDistance) return false;
  hit.position = V(nearest);
  hit.distance = d;
  hit.hit = true;
  return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls it straight
// into corners. The path is cleared first, so it holds no corners whenever this returns false.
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
  // findPath ends in the polygon nearest the goal if it cannot reach it. The end is moved into
  // that polygon, so that the last corner is a point an agent can get to.
  if (partial) query_->closestPointOnPoly(pathScratch_[static_cast<size_t>(n - 1)], &end.x, &end.x, nullptr);
  int count = 0;
  if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, pathScratch_.data(), n, cornerScratch_.data(), nullptr,
                                              nullptr, &count, kMaxPathCorners)))
    return false;
  for (int i = 0; i < count; ++i) path.corners.push_back(V(&cornerScratch_[static_cast<size_t>(i) * 3]));
  path.status = partial ? NavPathStatus::kPartial : NavPathStatus::kComplete;
  return true;
}

// True means that the ray could be cast, not that it met something; hit.hit tells that. The ray
// starts from the mesh point nearest `from`, and hit.distance is measured from there.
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
  // Detour leaves t at FLT_MAX when the ray reaches its end, otherwise t is the fraction covered:
  // from x = 0 to x = 10 with t = 0.3 the hit is at x = 3.
  Vector3 p = blocked ? start + (to - start) * t : to;
  if (n > 0) {
    // The cast works in the xz plane alone, so the height is read from the last polygon crossed.
    // If that fails, the height on the straight line stays.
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
  // Comes after the scene check, as Clear also empties this list and so no tile of the old scene
  // is baked. The results are added to the report of the Rebake that queued the tiles.
  if (!pending_.empty()) {
    NavBuildReport step;
    step.ok = true;
    StepPending(settings_.rebakeTilesPerFrame, step);
    report_.tilesBaked += step.tilesBaked;
    if (!step.ok) {
      report_.ok = false;
      report_.error = step.error;
    }
  }
}

void NavigationSystem::OnAfterUpdate() {
  const float dt = engine_->time().deltaTime;
  for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->Step(dt);
}

// --- Navigation --------------------------------------------------------------------------------------

NavBuildReport Navigation::Build(Engine& engine, const NavBuildSettings& settings) {
  return NavigationSystem::Of(engine).Build(settings);
}
// Like its neighbours, this keeps no state: it looks up the Engine's system through Of and passes
// the call on.
NavBuildReport Navigation::Rebake(Engine& engine, const NavBuildSettings& settings) {
  return NavigationSystem::Of(engine).Rebake(settings);
}
void Navigation::PrepareFloor(Engine& engine, const NavBuildSettings& settings) {
  NavigationSystem::Of(engine).PrepareFloor(settings);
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
