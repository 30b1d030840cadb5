#include "engine/navigation/nav_build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace engine::nav_detail {

namespace {

// Recast reports failures through its context; only errors are kept, so the report can name them.
class BakeContext final : public rcContext {
 public:
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
  }
};

struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

float Cross2(const Vector2& o, const Vector2& a, const Vector2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Fail(NavBuildReport& report, const std::string& stage, const BakeContext& ctx) {
  report.ok = false;
  report.error = stage;
  if (!ctx.lastError.empty()) report.error += ": " + ctx.lastError;
  return false;
}

// Voxel counts from world lengths; the epsilon keeps 0.3 / 0.05 from flooring to 5.
int FloorCells(float metres, float cell) { return static_cast<int>(std::floor(metres / cell + 1e-3f)); }
int CeilCells(float metres, float cell) { return static_cast<int>(std::ceil(metres / cell - 1e-3f)); }

// Deep copy; nullptr when out of memory. Taken before any distance field exists, so there is none to copy.
rcCompactHeightfield* CopyField(const rcCompactHeightfield& from) {
  rcCompactHeightfield* to = rcAllocCompactHeightfield();
  if (!to) return nullptr;
  to->width = from.width;
  to->height = from.height;
  to->spanCount = from.spanCount;
  to->walkableHeight = from.walkableHeight;
  to->walkableClimb = from.walkableClimb;
  to->borderSize = from.borderSize;
  to->maxDistance = from.maxDistance;
  to->maxRegions = from.maxRegions;
  rcVcopy(to->bmin, from.bmin);
  rcVcopy(to->bmax, from.bmax);
  to->cs = from.cs;
  to->ch = from.ch;
  const size_t cells = static_cast<size_t>(from.width) * static_cast<size_t>(from.height);
  const size_t spans = static_cast<size_t>(from.spanCount);
  to->cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * std::max<size_t>(cells, 1), RC_ALLOC_PERM));
  to->spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * std::max<size_t>(spans, 1), RC_ALLOC_PERM));
  to->areas = static_cast<unsigned char*>(rcAlloc(std::max<size_t>(spans, 1), RC_ALLOC_PERM));
  if (!to->cells || !to->spans || !to->areas) {
    rcFreeCompactHeightfield(to);
    return nullptr;
  }
  std::memcpy(to->cells, from.cells, sizeof(rcCompactCell) * cells);
  std::memcpy(to->spans, from.spans, sizeof(rcCompactSpan) * spans);
  std::memcpy(to->areas, from.areas, spans);
  return to;
}

}  // namespace

FloorCache::~FloorCache() { Clear(); }

void FloorCache::Clear() {
  if (field_) rcFreeCompactHeightfield(field_);
  field_ = nullptr;
  triangles_.clear();
}

// Only what the floor's voxels depend on: the triangles and the settings read before obstacles are cut.
bool FloorCache::Matches(const std::vector<Vector3>& triangles, const NavBuildSettings& s) const {
  const NavBuildSettings& c = settings_;
  return field_ && c.cellSize == s.cellSize && c.cellHeight == s.cellHeight && c.agentHeight == s.agentHeight &&
         c.agentMaxClimb == s.agentMaxClimb && c.agentMaxSlope == s.agentMaxSlope && triangles == triangles_;
}

std::vector<Vector2> ConvexHullXZ(const Vector3* points, int count) {
  std::vector<Vector2> p;
  p.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) p.emplace_back(points[i].x, points[i].z);
  std::sort(p.begin(), p.end(),
            [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  // Monotone chain, counter-clockwise in (x, z) taken as a plane: the winding rcOffsetPoly grows.
  std::vector<Vector2> hull(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross2(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
    hull[k++] = p[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

bool BakeTileData(const BuildInput& input, const NavBuildSettings& s, unsigned char** data, int* size,
                  NavBuildReport& report, FloorCache* cache) {
  BakeContext ctx;
  *data = nullptr;
  *size = 0;
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentMaxClimb < 0) {
    report.error = "settings: cell sizes and agent height must be positive, radius and climb not negative";
    return false;
  }
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > DT_VERTS_PER_POLYGON) {
    report.error = "settings: maxVertsPerPoly must be 3.." + std::to_string(DT_VERTS_PER_POLYGON);
    return false;
  }
  const int ntris = static_cast<int>(input.triangles.size() / 3);
  if (ntris == 0) {
    report.error = "no walkable geometry (no enabled NavWalkable in the active scene)";
    return false;
  }

  // Recast reads flat arrays; each triangle keeps its own three vertices.
  static_assert(sizeof(Vector3) == 3 * sizeof(float));
  const float* verts = &input.triangles[0].x;
  const int nverts = static_cast<int>(input.triangles.size());
  std::vector<int> tris(static_cast<size_t>(nverts));
  for (int i = 0; i < nverts; ++i) tris[static_cast<size_t>(i)] = i;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = std::max(3, CeilCells(s.agentHeight, s.cellHeight));
  cfg.walkableClimb = FloorCells(s.agentMaxClimb, s.cellHeight);
  cfg.walkableRadius = std::max(0, CeilCells(s.agentRadius, s.cellSize));
  cfg.maxEdgeLen = std::max(0, static_cast<int>(s.maxEdgeLength / s.cellSize));
  cfg.maxSimplificationError = s.maxSimplificationError;
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
  cfg.maxVertsPerPoly = s.maxVertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0.f : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
  // The grid lies on world multiples of the cell sizes, so an outline at such a coordinate is cut the
  // same wherever the rest of the scene reaches, and floors at such heights (0, 0.5, ...) come out
  // exact (see the shift below). Two spare columns each side keep geometry off the grid's border.
  for (int axis : {0, 2}) {
    cfg.bmin[axis] = (std::floor(cfg.bmin[axis] / cfg.cs) - 2) * cfg.cs;
    cfg.bmax[axis] = (std::ceil(cfg.bmax[axis] / cfg.cs) + 2) * cfg.cs;
  }
  cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch;
  // Headroom above the highest floor, so its spans have an open top like every other.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  report.gridWidth = cfg.width;
  report.gridDepth = cfg.height;
  report.triangles = ntris;
  if (cfg.width <= 0 || cfg.height <= 0) {
    report.error = "walkable geometry has no extent in x or z";
    return false;
  }

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf;
  if (cache && cache->Matches(input.triangles, s)) chf.reset(CopyField(*cache->field_));
  report.floorReused = chf != nullptr;
  if (!chf) {
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
      return Fail(report, "heightfield", ctx);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
      return Fail(report, "rasterise", ctx);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    chf.reset(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
      return Fail(report, "compact heightfield", ctx);
    if (cache) {
      // Stored before the obstacles, which change from bake to bake, are cut into it.
      cache->Clear();
      if ((cache->field_ = CopyField(*chf))) {
        cache->triangles_ = input.triangles;
        cache->settings_ = s;
      }
    }
  }

  // Obstacles are cut before erosion, so the radius is kept from them as from any other edge. The
  // footprint grows by just under half a cell so that every column the box overlaps goes, not only
  // those whose centre it covers, while columns that merely touch its side stay; a floor goes when an
  // agent standing on it would reach into the box.
  std::vector<float> poly, grown(64 * 3);
  for (const ObstacleInput& o : input.obstacles) {
    if (o.footprint.size() < 3) continue;
    poly.clear();
    for (const Vector2& p : o.footprint) {
      poly.push_back(p.x);
      poly.push_back(o.minY);
      poly.push_back(p.y);
    }
    const int n = rcOffsetPoly(poly.data(), static_cast<int>(o.footprint.size()), 0.49f * cfg.cs, grown.data(), 64);
    const float* use = n >= 3 ? grown.data() : poly.data();
    const int count = n >= 3 ? n : static_cast<int>(o.footprint.size());
    rcMarkConvexPolyArea(&ctx, use, count, o.minY - s.agentHeight, o.maxY + 2 * cfg.ch, RC_NULL_AREA, *chf);
  }

  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail(report, "erode", ctx);
  switch (s.partition) {
    case NavPartition::kWatershed:
      if (!rcBuildDistanceField(&ctx, *chf)) return Fail(report, "distance field", ctx);
      if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return Fail(report, "regions", ctx);
      break;
    case NavPartition::kMonotone:
      if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(report, "regions", ctx);
      break;
    case NavPartition::kLayers:
      if (!rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea)) return Fail(report, "regions", ctx);
      break;
  }

  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return Fail(report, "contours", ctx);
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return Fail(report, "polygon mesh", ctx);
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return Fail(report, "detail mesh", ctx);
  chf.reset();
  cset.reset();

  report.polygons = pmesh->npolys;
  report.vertices = pmesh->nverts;
  if (pmesh->npolys == 0) {
    report.error = "nothing walkable is left after filtering, obstacles and erosion by the agent radius";
    return false;
  }
  // One walkable kind: every polygon passes the query filter's default include flags.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  // A flat face fills the voxel it lies on, so every floor comes out one cell height too high; move the
  // surface down by that cell (polygon corners through the origin, detail samples one by one).
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch;
  rcVcopy(params.bmin, pmesh->bmin);
  params.bmin[1] -= cfg.ch;
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, data, size)) {
    report.error = "detour data: too many vertices or polygons for one tile";
    return false;
  }
  return true;
}

}  // namespace engine::nav_detail
