#pragma once
// How a navigation mesh is baked from scene geometry, and what a bake reports.
//
// The bake is Recast's single-tile pipeline: walkable triangles are voxelised; ledges, low ceilings and
// steps higher than the climb are filtered; obstacle footprints are cut out; the walkable area is eroded
// by the agent radius (so the mesh is where an agent's centre may be); regions are found (watershed by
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
};

struct NavBuildReport {
  bool ok = false;
  std::string error;  // empty when ok
  int walkableSources = 0;
  int obstacleSources = 0;
  int triangles = 0;  // walkable geometry fed to the voxeliser
  int gridWidth = 0;  // voxel columns in x and z
  int gridDepth = 0;
  int polygons = 0;
  int vertices = 0;
  bool floorReused = false;  // the voxelised floor came from the previous bake (same floor, same settings)
  double milliseconds = 0;   // wall time of the whole Build, gathering included
};

namespace nav_detail {

struct ObstacleInput {
  std::vector<Vector2> footprint;  // convex, xz, in order
  float minY = 0;
  float maxY = 0;
};

struct BuildInput {
  std::vector<Vector3> triangles;  // three vertices each
  std::vector<ObstacleInput> obstacles;
};

class FloorCache;

// Runs the bake; on success *data (dtAlloc'ed, for dtNavMesh::init with DT_TILE_FREE_DATA) and *size
// are set. On failure report.error says which stage failed and why. With a cache, the floor is taken
// from it when it matches and stored in it otherwise.
bool BakeTileData(const BuildInput& input, const NavBuildSettings& settings, unsigned char** data, int* size,
                  NavBuildReport& report, FloorCache* cache = nullptr);

// The voxelised floor of the last bake, before any obstacle is cut. When only obstacles changed (a
// machine placed or moved), the next bake starts from a copy of it instead of voxelising and filtering
// the whole floor again; every later stage runs as before on the same field, so the mesh is the one a
// bake from scratch gives. Holds about 13 bytes per floor column (5 MB for a 60 x 60 m yard).
class FloorCache {
 public:
  FloorCache() = default;
  ~FloorCache();
  FloorCache(const FloorCache&) = delete;
  FloorCache& operator=(const FloorCache&) = delete;
  void Clear();

 private:
  friend bool BakeTileData(const BuildInput&, const NavBuildSettings&, unsigned char**, int*, NavBuildReport&,
                           FloorCache*);
  bool Matches(const std::vector<Vector3>& triangles, const NavBuildSettings& s) const;

  std::vector<Vector3> triangles_;
  NavBuildSettings settings_;
  rcCompactHeightfield* field_ = nullptr;
};

// Convex hull of points projected on xz, counter-clockwise in (x, z) taken as a plane.
std::vector<Vector2> ConvexHullXZ(const Vector3* points, int count);

}  // namespace nav_detail
}  // namespace engine
