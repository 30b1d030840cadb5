#include "engine/navigation/nav_build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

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

bool Fail(TileBake& out, const std::string& stage, const BakeContext& ctx) {
  out.error = stage;
  if (!ctx.lastError.empty()) out.error += ": " + ctx.lastError;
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

// Recast's settings in cells, from the world lengths of the build settings.
rcConfig CellConfig(const NavBuildSettings& s, const TileGrid& g) {
  rcConfig cfg{};
  cfg.cs = g.cs;
  cfg.ch = g.ch;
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
  cfg.borderSize = g.border;
  return cfg;
}

int Log2Ceil(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

bool Overlaps(const float a[4], const float b[4]) { return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]; }

void FootprintBounds(const ObstacleInput& o, float grow, float out[4]) {
  out[0] = out[1] = FLT_MAX;
  out[2] = out[3] = -FLT_MAX;
  for (const Vector2& p : o.footprint) {
    out[0] = std::min(out[0], p.x - grow);
    out[1] = std::min(out[1], p.y - grow);
    out[2] = std::max(out[2], p.x + grow);
    out[3] = std::max(out[3], p.y + grow);
  }
}

}  // namespace

TileBake::TileBake(TileBake&& o) noexcept { *this = std::move(o); }

TileBake& TileBake::operator=(TileBake&& o) noexcept {
  if (this != &o) {
    if (data) dtFree(data);
    data = std::exchange(o.data, nullptr);
    size = std::exchange(o.size, 0);
    polygons = o.polygons;
    vertices = o.vertices;
    floorReused = o.floorReused;
    error = std::move(o.error);
  }
  return *this;
}

TileBake::~TileBake() {
  if (data) dtFree(data);
}

void TileGrid::FieldBounds(int index, float out[4]) const {
  const int tx = index % tilesX, tz = index / tilesX;
  out[0] = bmin[0] + static_cast<float>(tx * tileCellsX - border) * cs;
  out[1] = bmin[2] + static_cast<float>(tz * tileCellsZ - border) * cs;
  out[2] = bmin[0] + static_cast<float>((tx + 1) * tileCellsX + border) * cs;
  out[3] = bmin[2] + static_cast<float>((tz + 1) * tileCellsZ + border) * cs;
}

FloorCache::~FloorCache() { Clear(); }

void FloorCache::Clear() {
  for (rcCompactHeightfield*& f : fields_)
    if (f) rcFreeCompactHeightfield(f);
  fields_.clear();
  triangles_.clear();
  valid_ = false;
}

// Only what the floor's voxels depend on: the triangles and the settings read before obstacles are cut
// (with tiles, the radius too: it sets how far a tile's field reaches).
bool FloorCache::Matches(const std::vector<Vector3>& triangles, const NavBuildSettings& s) const {
  const NavBuildSettings& c = settings_;
  return valid_ && c.cellSize == s.cellSize && c.cellHeight == s.cellHeight && c.agentHeight == s.agentHeight &&
         c.agentMaxClimb == s.agentMaxClimb && c.agentMaxSlope == s.agentMaxSlope && c.tileSize == s.tileSize &&
         (s.tileSize == 0 || c.agentRadius == s.agentRadius) && triangles == triangles_;
}

bool FloorCache::Prepare(const std::vector<Vector3>& triangles, const NavBuildSettings& s, int tileCount) {
  if (Matches(triangles, s) && static_cast<int>(fields_.size()) == tileCount) return true;
  Clear();
  triangles_ = triangles;
  settings_ = s;
  fields_.assign(static_cast<size_t>(std::max(tileCount, 0)), nullptr);
  valid_ = true;
  return false;
}

bool PlanGrid(const BuildInput& input, const NavBuildSettings& s, TileGrid& g, NavBuildReport& report) {
  g = TileGrid{};
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentMaxClimb < 0) {
    report.error = "settings: cell sizes and agent height must be positive, radius and climb not negative";
    return false;
  }
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > DT_VERTS_PER_POLYGON) {
    report.error = "settings: maxVertsPerPoly must be 3.." + std::to_string(DT_VERTS_PER_POLYGON);
    return false;
  }
  if (!(s.tileSize >= 0) || (s.tileSize > 0 && s.tileSize < 8 * s.cellSize)) {
    report.error = "settings: tileSize must be 0 (one tile) or at least 8 cells";
    return false;
  }
  const int ntris = static_cast<int>(input.triangles.size() / 3);
  if (ntris == 0) {
    report.error = "no walkable geometry (no enabled NavWalkable in the active scene)";
    return false;
  }
  static_assert(sizeof(Vector3) == 3 * sizeof(float));
  g.cs = s.cellSize;
  g.ch = s.cellHeight;
  rcCalcBounds(&input.triangles[0].x, static_cast<int>(input.triangles.size()), g.bmin, g.bmax);
  // The grid lies on world multiples of the cell sizes, so an outline at such a coordinate is cut the
  // same wherever the rest of the scene reaches, and floors at such heights (0, 0.5, ...) come out
  // exact (see the shift in BakeTile). Two spare columns each side keep geometry off the grid's border.
  for (int axis : {0, 2}) {
    g.bmin[axis] = (std::floor(g.bmin[axis] / g.cs) - 2) * g.cs;
    g.bmax[axis] = (std::ceil(g.bmax[axis] / g.cs) + 2) * g.cs;
  }
  g.bmin[1] = std::floor(g.bmin[1] / g.ch) * g.ch;
  // Headroom above the highest floor, so its spans have an open top like every other.
  g.bmax[1] += s.agentHeight;
  rcCalcGridSize(g.bmin, g.bmax, g.cs, &g.width, &g.depth);
  report.gridWidth = g.width;
  report.gridDepth = g.depth;
  report.triangles = ntris;
  if (g.width <= 0 || g.depth <= 0) {
    report.error = "walkable geometry has no extent in x or z";
    return false;
  }
  if (s.tileSize > 0) {
    g.tileCellsX = g.tileCellsZ = std::max(8, static_cast<int>(std::lround(s.tileSize / s.cellSize)));
    // Enough for the erosion by the radius and the region and outline passes to see across a side.
    g.border = std::max(0, CeilCells(s.agentRadius, s.cellSize)) + 3;
  } else {
    // One tile is the whole grid, whose two spare columns already keep every floor off its edge.
    g.tileCellsX = g.width;
    g.tileCellsZ = g.depth;
  }
  g.tilesX = (g.width + g.tileCellsX - 1) / g.tileCellsX;
  g.tilesZ = (g.depth + g.tileCellsZ - 1) / g.tileCellsZ;
  report.tiles = g.TileCount();
  // Detour packs salt, tile and polygon into 32 bits; the salt needs ten of them.
  const int tileBits = Log2Ceil(static_cast<unsigned>(g.TileCount()));
  if (tileBits > 14) {
    report.error = "settings: too many tiles (" + std::to_string(g.TileCount()) + "); use a larger tileSize";
    return false;
  }
  g.maxPolysPerTile = 1 << (22 - tileBits);
  return true;
}

void TilesUnder(const TileGrid& g, const ObstacleInput& o, std::vector<int>& out) {
  out.clear();
  if (o.footprint.empty() || g.TileCount() == 0) return;
  // The cut grows the footprint by under half a cell; a whole cell more keeps rounding on the safe side.
  float box[4];
  FootprintBounds(o, 1.5f * g.cs, box);
  float field[4];
  for (int i = 0; i < g.TileCount(); ++i) {
    g.FieldBounds(i, field);
    if (Overlaps(box, field)) out.push_back(i);
  }
}

namespace {

// Recast's settings for tile `index`, whose field's xz bounds go to `field`.
rcConfig TileConfig(const NavBuildSettings& s, const TileGrid& g, int index, float field[4]) {
  rcConfig cfg = CellConfig(s, g);
  g.FieldBounds(index, field);
  cfg.width = g.tileCellsX + 2 * g.border;
  cfg.height = g.tileCellsZ + 2 * g.border;
  cfg.bmin[0] = field[0];
  cfg.bmin[1] = g.bmin[1];
  cfg.bmin[2] = field[1];
  cfg.bmax[0] = field[2];
  cfg.bmax[1] = g.bmax[1];
  cfg.bmax[2] = field[3];
  return cfg;
}

// The tile's floor: the walkable triangles that reach its field voxelised, with ledges, low ceilings
// and climbs filtered, before any obstacle is cut. nullptr (and out.error) when a stage fails.
rcCompactHeightfield* BakeFloor(const BuildInput& input, const rcConfig& cfg, const float field[4], BakeContext& ctx,
                                TileBake& out) {
  // Only the triangles that reach the field: Recast would clip the rest away one by one.
  std::vector<int> tris;
  const int ntris = static_cast<int>(input.triangles.size() / 3);
  for (int t = 0; t < ntris; ++t) {
    const Vector3* v = &input.triangles[static_cast<size_t>(t) * 3];
    const float box[4] = {std::min({v[0].x, v[1].x, v[2].x}), std::min({v[0].z, v[1].z, v[2].z}),
                          std::max({v[0].x, v[1].x, v[2].x}), std::max({v[0].z, v[1].z, v[2].z})};
    if (Overlaps(box, field))
      for (int k = 0; k < 3; ++k) tris.push_back(t * 3 + k);
  }
  const float* verts = &input.triangles[0].x;
  const int nverts = static_cast<int>(input.triangles.size());
  const int count = static_cast<int>(tris.size() / 3);
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    Fail(out, "heightfield", ctx);
    return nullptr;
  }
  std::vector<unsigned char> areas(static_cast<size_t>(count), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), count, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), count, *solid, cfg.walkableClimb)) {
    Fail(out, "rasterise", ctx);
    return nullptr;
  }
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    Fail(out, "compact heightfield", ctx);
    return nullptr;
  }
  return chf.release();
}

}  // namespace

void BakeTileFloor(const BuildInput& input, const NavBuildSettings& s, const TileGrid& g, int index,
                   FloorCache& cache) {
  if (index < 0 || index >= g.TileCount() || !cache.valid_ || static_cast<size_t>(index) >= cache.fields_.size() ||
      cache.fields_[static_cast<size_t>(index)])
    return;
  BakeContext ctx;
  TileBake ignored;  // a floor that fails here fails again in the tile's own bake, which says why
  float field[4];
  const rcConfig cfg = TileConfig(s, g, index, field);
  cache.fields_[static_cast<size_t>(index)] = BakeFloor(input, cfg, field, ctx, ignored);
}

bool BakeTile(const BuildInput& input, const NavBuildSettings& s, const TileGrid& g, int index, TileBake& out,
              FloorCache* cache) {
  BakeContext ctx;
  out = TileBake{};
  if (index < 0 || index >= g.TileCount()) {
    out.error = "no such tile";
    return false;
  }
  const int tx = index % g.tilesX, tz = index / g.tilesX;
  float field[4];
  const rcConfig cfg = TileConfig(s, g, index, field);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf;
  rcCompactHeightfield** slot = nullptr;
  if (cache && cache->valid_ && static_cast<size_t>(index) < cache->fields_.size())
    slot = &cache->fields_[static_cast<size_t>(index)];
  if (slot && *slot) chf.reset(CopyField(**slot));
  out.floorReused = chf != nullptr;
  if (!chf) {
    chf.reset(BakeFloor(input, cfg, field, ctx, out));
    if (!chf) return false;
    // Stored before the obstacles, which change from bake to bake, are cut into it.
    if (slot) *slot = CopyField(*chf);
  }

  // Obstacles are cut before erosion, so the radius is kept from them as from any other edge. The
  // footprint grows by just under half a cell so that every column the box overlaps goes, not only
  // those whose centre it covers, while columns that merely touch its side stay; a floor goes when an
  // agent standing on it would reach into the box.
  std::vector<float> poly, grown(64 * 3);
  for (const ObstacleInput& o : input.obstacles) {
    if (o.footprint.size() < 3) continue;
    float box[4];
    FootprintBounds(o, cfg.cs, box);
    if (!Overlaps(box, field)) continue;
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

  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail(out, "erode", ctx);
  switch (s.partition) {
    case NavPartition::kWatershed:
      if (!rcBuildDistanceField(&ctx, *chf)) return Fail(out, "distance field", ctx);
      if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(out, "regions", ctx);
      break;
    case NavPartition::kMonotone:
      if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(out, "regions", ctx);
      break;
    case NavPartition::kLayers:
      if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return Fail(out, "regions", ctx);
      break;
  }

  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return Fail(out, "contours", ctx);
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return Fail(out, "polygon mesh", ctx);
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return Fail(out, "detail mesh", ctx);
  chf.reset();
  cset.reset();

  out.polygons = pmesh->npolys;
  out.vertices = pmesh->nverts;
  if (pmesh->npolys == 0) return true;  // nothing walkable here: the tile stays empty
  if (pmesh->npolys > g.maxPolysPerTile) {
    out.error = "detour data: " + std::to_string(pmesh->npolys) + " polygons in one tile; use a smaller tileSize";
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
  params.tileX = tx;
  params.tileY = tz;
  params.tileLayer = 0;
  // A flat face fills the voxel it lies on, so every floor comes out one cell height too high; move the
  // surface down by that cell (polygon corners through the origin, detail samples one by one).
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch;
  rcVcopy(params.bmin, pmesh->bmin);
  params.bmin[1] -= cfg.ch;
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "detour data: too many vertices or polygons for one tile";
    return false;
  }
  return true;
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

}  // namespace engine::nav_detail
