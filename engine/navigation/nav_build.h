#pragma once
// How a navigation mesh is baked from scene geometry, and what a bake reports.
//
// The bake is Recast's tiled pipeline: the floor's grid is cut into square tiles, and each tile is
// baked on its own from the geometry within a border around it, so that changing one obstacle bakes
// only the tiles it reaches. Per tile, walkable triangles are voxelised; ledges, low ceilings and steps
// higher than the climb are filtered; obstacle footprints are cut out; the walkable area is eroded by
// the agent radius (so the mesh is where an agent's centre may be); regions are found (watershed by
// default), traced, simplified into convex polygons and given a height detail mesh for Detour.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

struct rcCompactHeightfield;

namespace engine {

// How the walkable area is split into regions before tracing: watershed gives the best-shaped
// polygons and is the slowest stage of a bake (about a third of it); monotone is quickest but leaves
// long thin polygons; layers sits between.
enum class NavPartition : uint8_t { kWatershed, kMonotone, kLayers };

// Defaults suit a 60 x 60 m yard of flat ground and machines walked by one kind of character.
struct NavBuildSettings {
  float agentRadius = 0.4f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.3f;    // highest step walked up or down
  float agentMaxSlope = 45.f;    // degrees; steeper faces are not floor
  float cellSize = 0.1f;         // voxel edge in xz: the precision of outlines around obstacles
  float cellHeight = 0.05f;      // voxel edge in y: the precision of floor heights
  float minRegionArea = 1.0f;    // m²; smaller islands are dropped
  float mergeRegionArea = 9.0f;  // m²; regions smaller than this merge into neighbours when they can
  float maxEdgeLength = 12.f;    // m; longer outline edges are split (keeps polygons from getting thin)
  float maxSimplificationError = 1.3f;  // cells an outline may stray from the voxel boundary
  int maxVertsPerPoly = 6;              // at most 6 (Detour's limit)
  NavPartition partition = NavPartition::kWatershed;
  float detailSampleDistance = 0.6f;    // m between height samples; below 0.9 cells samples only corners
  float detailSampleMaxError = 0.05f;   // m a sampled height may stray from the voxels
  // Half size of the box searched for the nearest polygon when an agent is placed or a point is snapped
  // (Warp, enabling, SetDestination).
  Vector3 placementExtents{1.0f, 2.0f, 1.0f};
  int maxSearchNodes = 4096;  // A* node pool of the query; bounds the longest path search
  // m along a tile's side (rounded to whole cells); 0 bakes one tile over the whole floor. Smaller tiles
  // make the rebake after an obstacle change cheaper and the full bake a little dearer (each tile bakes
  // a border of its neighbours' cells too).
  float tileSize = 0;
  // Tiles baked per frame when obstacles change (Navigation::Rebake); the changed tiles are swapped in
  // together once the last is baked, so no frame pays for more than this many.
  int rebakeTilesPerFrame = 2;
  bool operator==(const NavBuildSettings&) const = default;
};

struct NavBuildReport {
  bool ok = false;
  std::string error;  // empty when ok
  int walkableSources = 0;
  int obstacleSources = 0;
  int triangles = 0;  // walkable geometry fed to the voxeliser
  int gridWidth = 0;  // voxel columns in x and z
  int gridDepth = 0;
  int polygons = 0;           // over the tiles baked
  int vertices = 0;
  int tiles = 0;              // tiles of the grid
  int tilesBaked = 0;         // tiles this call baked (a Rebake bakes only the changed ones)
  bool floorReused = false;   // every baked tile's floor came from the previous bake (same floor, same settings)
  double milliseconds = 0;    // wall time of the call, gathering included
};

namespace nav_detail {

struct ObstacleInput {
  std::vector<Vector2> footprint;  // convex, xz, in order
  float minY = 0;
  float maxY = 0;
  bool operator==(const ObstacleInput&) const = default;
};

struct BuildInput {
  std::vector<Vector3> triangles;  // three vertices each
  std::vector<ObstacleInput> obstacles;
};

// The voxel grid over the floor and how it is cut into tiles. Tile (x, z) covers cells
// [x * tileCellsX, (x + 1) * tileCellsX) along x (likewise z) and is baked from a field reaching
// `border` cells past each side, so its outlines meet its neighbours'.
struct TileGrid {
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
  float cs = 0, ch = 0;
  int width = 0, depth = 0;           // cells of the whole grid
  int tileCellsX = 0, tileCellsZ = 0;
  int tilesX = 0, tilesZ = 0;
  int border = 0;
  int maxPolysPerTile = 0;  // what a tile's polygon ids have room for
  int TileCount() const { return tilesX * tilesZ; }
  // xz bounds of the field tile `index` is baked from: min x, min z, max x, max z.
  void FieldBounds(int index, float out[4]) const;
};

// Checks the settings and the input and lays the grid over the walkable triangles; on failure
// report.error says why. Fills report.gridWidth/gridDepth/triangles/tiles.
bool PlanGrid(const BuildInput& input, const NavBuildSettings& settings, TileGrid& grid, NavBuildReport& report);

// Tiles (indices x + z * tilesX, ascending) whose field the obstacle's footprint reaches: the only
// tiles whose bake it changes.
void TilesUnder(const TileGrid& grid, const ObstacleInput& obstacle, std::vector<int>& out);

class FloorCache;

struct TileBake {
  unsigned char* data = nullptr;  // dtAlloc'ed, for dtNavMesh::addTile with DT_TILE_FREE_DATA; none when
  int size = 0;                   // nothing in the tile is walkable
  int polygons = 0;
  int vertices = 0;
  bool floorReused = false;
  std::string error;  // the stage that failed, and why; empty when the bake worked
  TileBake() = default;
  TileBake(const TileBake&) = delete;
  TileBake& operator=(const TileBake&) = delete;
  TileBake(TileBake&& o) noexcept;
  TileBake& operator=(TileBake&& o) noexcept;
  ~TileBake();
};

// Voxelises tile `index`'s floor into the cache (prepared for this floor and grid) when it holds none
// yet: the part of a tile's bake that no obstacle changes, done ahead of the bake, which then starts
// from it as from any stored floor. Threads may fill different tiles of one cache at once.
void BakeTileFloor(const BuildInput& input, const NavBuildSettings& settings, const TileGrid& grid, int index,
                   FloorCache& cache);

// Bakes one tile. With a cache (prepared for this floor and grid), the tile's floor is taken from it
// when it holds one and stored in it otherwise. Tiles may be baked on several threads at once, each
// its own tile.
bool BakeTile(const BuildInput& input, const NavBuildSettings& settings, const TileGrid& grid, int index,
              TileBake& out, FloorCache* cache = nullptr);

// The voxelised floor of each tile of the last bake, before any obstacle is cut. When only obstacles
// changed (a machine placed or moved), a tile's next bake starts from a copy of it instead of
// voxelising and filtering the floor again; every later stage runs as before on the same field, so the
// mesh is the one a bake from scratch gives. Holds about 13 bytes per floor column (5 MB for a
// 60 x 60 m yard).
class FloorCache {
 public:
  FloorCache() = default;
  ~FloorCache();
  FloorCache(const FloorCache&) = delete;
  FloorCache& operator=(const FloorCache&) = delete;
  void Clear();
  // Keeps the stored floors when they were made from these triangles with these settings, drops them
  // otherwise; true when kept. Called before the tiles of a bake, on one thread.
  bool Prepare(const std::vector<Vector3>& triangles, const NavBuildSettings& settings, int tileCount);

 private:
  friend bool BakeTile(const BuildInput&, const NavBuildSettings&, const TileGrid&, int, TileBake&, FloorCache*);
  friend void BakeTileFloor(const BuildInput&, const NavBuildSettings&, const TileGrid&, int, FloorCache&);
  bool Matches(const std::vector<Vector3>& triangles, const NavBuildSettings& s) const;

  std::vector<Vector3> triangles_;
  NavBuildSettings settings_;
  bool valid_ = false;
  std::vector<rcCompactHeightfield*> fields_;  // by tile; null until that tile is baked
};

// Convex hull of points projected on xz, counter-clockwise in (x, z) taken as a plane.
std::vector<Vector2> ConvexHullXZ(const Vector3* points, int count);

}  // namespace nav_detail
}  // namespace engine
