/*
 * Lays a mesh's surface out on a square texture for painting, and casts rays at its triangles.
 * UnwrapForPaint cuts the painted triangles into nearly flat charts, packs them and returns a new
 * mesh with their places in uv2. PaintLayout::Build takes a mesh with such a uv2 and lists the
 * texels its painted triangles cover, with a surface position and an area for each, sorted into a
 * search grid. Give both steps the same sub-mesh list and resolution: unpainted triangles get uv2
 * (0, 0), and the padding is counted in texels of that resolution. RayTriangle and RaycastMesh
 * need neither step.
 */
#include "engine/painting/paint_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace engine {

// The rectangle is half open: x1 and y1 lie one past the last texel. Adding (3, 5) to an empty one
// gives 3, 5, 4, 6, and adding (1, 5) then gives 1, 5, 4, 6.
void PaintRect::Add(int x, int y) {
  if (empty()) {
    *this = {x, y, x + 1, y + 1};
    return;
  }
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x + 1);
  y1 = std::max(y1, y + 1);
}

void PaintRect::Add(const PaintRect& r) {
  // An empty rectangle's corners mean nothing, so on either side they must stay out of the min and
  // max below.
  if (r.empty()) return;
  if (empty()) {
    *this = r;
    return;
  }
  x0 = std::min(x0, r.x0);
  y0 = std::min(y0, r.y0);
  x1 = std::max(x1, r.x1);
  y1 = std::max(y1, r.y1);
}

namespace {

// Sub-mesh of every triangle.
std::vector<int> TriangleSubMeshes(const Mesh& mesh) {
  // A triangle that no sub-mesh covers keeps -1; where sub-meshes overlap, the later one wins.
  std::vector<int> sub(mesh.triangleCount(), -1);
  for (size_t s = 0; s < mesh.subMeshCount(); ++s) {
    const SubMesh sm = mesh.subMesh(s);
    // The second bound keeps a sub-mesh range that runs past the index buffer from writing outside
    // sub.
    for (size_t t = sm.indexStart / 3; t < (sm.indexStart + sm.indexCount) / 3 && t < sub.size(); ++t)
      sub[t] = static_cast<int>(s);
  }
  return sub;
}

// An empty list means every sub-mesh, including the -1 of triangles that belong to none.
// UnwrapForPaint, Build and paints share this test, so they agree on what is painted.
bool Listed(std::span<const int> list, int subMesh) {
  return list.empty() || std::find(list.begin(), list.end(), subMesh) != list.end();
}

// Twice the signed area of the triangle spanned by a and b; the sign tells the winding.
float Cross2(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// A group of connected triangles flattened onto one plane. u and v are unit axes of that plane, so
// min and max, the box of the projected corners, are in mesh units until Pack's scale turns them
// into texels.
struct Chart {
  std::vector<uint32_t> triangles;
  Vector3 u{1, 0, 0}, v{0, 0, 1};
  Vector2 min{0}, max{0};
  int x = 0, y = 0;  // placement in texels
};

// Row packing of the charts' boxes at `scale` texels per metre; false when they do not fit.
bool Pack(std::vector<Chart>& charts, const std::vector<uint32_t>& order, float scale, int res, int pad) {
  int x = 0, y = 0, rowH = 0;
  for (uint32_t c : order) {
    Chart& ch = charts[c];
    // The padding is added after scaling and on both sides, so it stays the same at any scale: 0.5
    // m at 100 texels per metre with pad 2 takes 50 + 4 = 54 texels.
    const int w = static_cast<int>(std::ceil((ch.max.x - ch.min.x) * scale)) + 2 * pad;
    const int h = static_cast<int>(std::ceil((ch.max.y - ch.min.y) * scale)) + 2 * pad;
    if (w > res || h > res) return false;
    // The row is full, so the next one starts below its tallest box.
    if (x + w > res) {
      y += rowH;
      x = 0;
      rowH = 0;
    }
    // Placements are written as the loop goes, so a call that returns false leaves some charts
    // moved and others not.
    ch.x = x;
    ch.y = y;
    x += w;
    rowH = std::max(rowH, h);
    if (y + rowH > res) return false;
  }
  return true;
}

}  // namespace

// Returns a new mesh and leaves the given one alone. Vertices on chart seams are doubled, while
// triangles keep their order. Null when the resolution is under 8, the padding is negative, an
// index is out of range, or the charts do not fit even at scale zero.
MeshPtr UnwrapForPaint(const Mesh& mesh, std::span<const int> paintedSubMeshes, int resolution, int padTexels) {
  const size_t triCount = mesh.triangleCount();
  const size_t vCount = mesh.vertexCount();
  if (resolution < 8 || padTexels < 0) return nullptr;
  for (uint32_t i : mesh.indices)
    if (i >= vCount) return nullptr;
  const std::vector<int> sub = TriangleSubMeshes(mesh);
  std::vector<Vector3> normal(triCount);
  std::vector<uint8_t> painted(triCount);
  for (size_t t = 0; t < triCount; ++t) {
    const Vector3& a = mesh.positions[mesh.indices[t * 3]];
    const Vector3& b = mesh.positions[mesh.indices[t * 3 + 1]];
    const Vector3& c = mesh.positions[mesh.indices[t * 3 + 2]];
    const Vector3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle without area gets a zero normal. Its dot product with any seed normal is 0, below
    // kFlatEnough, so it never joins a neighbour's chart and ends up as a chart of its own.
    normal[t] = len > 1e-12f ? n / len : Vector3(0);
    painted[t] = Listed(paintedSubMeshes, sub[t]) ? 1 : 0;
  }

  // Edges keyed by their two vertex indices, to find the triangles across each edge.
  std::vector<std::pair<uint64_t, uint32_t>> edges;
  edges.reserve(triCount * 3);
  // The smaller index goes in the high half, so both directions of an edge give one key: 7 to 3
  // and 3 to 7 are both (3 << 32) | 7.
  auto key = [](uint32_t i, uint32_t j) { return (static_cast<uint64_t>(std::min(i, j)) << 32) | std::max(i, j); };
  for (size_t t = 0; t < triCount; ++t) {
    if (!painted[t]) continue;
    for (int k = 0; k < 3; ++k)
      edges.emplace_back(key(mesh.indices[t * 3 + k], mesh.indices[t * 3 + (k + 1) % 3]), static_cast<uint32_t>(t));
  }
  // Sorting puts the triangles of one edge side by side for the binary search below, in ascending
  // order, which also makes the charts come out the same on each run.
  std::sort(edges.begin(), edges.end());

  constexpr float kFlatEnough = 0.9f;  // cos of about 25 degrees
  std::vector<int> chartOf(triCount, -1);
  std::vector<Chart> charts;
  std::vector<uint32_t> queue;
  // Flood fill: each painted triangle without a chart starts one and spreads across shared edges.
  // Edges match by vertex index, so triangles that meet only at duplicated vertices are not
  // connected here.
  for (size_t seed = 0; seed < triCount; ++seed) {
    if (!painted[seed] || chartOf[seed] >= 0) continue;
    const int id = static_cast<int>(charts.size());
    charts.emplace_back();
    Chart& ch = charts.back();
    const Vector3 n0 = normal[seed];
    chartOf[seed] = id;
    queue.assign(1, static_cast<uint32_t>(seed));
    for (size_t q = 0; q < queue.size(); ++q) {
      const uint32_t t = queue[q];
      ch.triangles.push_back(t);
      if (n0 == Vector3(0)) continue;  // a degenerate seed stays alone
      for (int k = 0; k < 3; ++k) {
        const uint64_t e = key(mesh.indices[t * 3 + k], mesh.indices[t * 3 + (k + 1) % 3]);
        auto it = std::lower_bound(edges.begin(), edges.end(), std::pair<uint64_t, uint32_t>(e, 0));
        for (; it != edges.end() && it->first == e; ++it) {
          const uint32_t o = it->second;
          // The comparison is with the seed's normal, not the neighbour's. Otherwise a chart could
          // creep around a cylinder in small steps and fold over itself when flattened.
          if (chartOf[o] >= 0 || glm::dot(normal[o], n0) < kFlatEnough) continue;
          // Marked when queued rather than when visited, so a triangle reached over two edges is
          // queued once.
          chartOf[o] = id;
          queue.push_back(o);
        }
      }
    }
    // The chart's plane: its area-weighted normal.
    Vector3 n(0);
    // The cross products are left unnormalised: their length is twice the triangle's area, which
    // does the weighting.
    for (uint32_t t : ch.triangles) {
      const Vector3& a = mesh.positions[mesh.indices[t * 3]];
      n += glm::cross(mesh.positions[mesh.indices[t * 3 + 1]] - a, mesh.positions[mesh.indices[t * 3 + 2]] - a);
    }
    // If the sum vanishes, the seed's normal stands in, and for a degenerate seed the up axis, so
    // that normalize never gets a zero vector.
    n = glm::length(n) > 1e-12f ? glm::normalize(n) : (n0 == Vector3(0) ? Vector3(0, 1, 0) : n0);
    // The helper axis must not be nearly parallel to n, or the cross product below would collapse.
    // X is used when n points mostly up or down, Y otherwise.
    const Vector3 axis = std::fabs(n.y) > 0.7f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    ch.u = glm::normalize(glm::cross(axis, n));
    ch.v = glm::cross(n, ch.u);
    bool first = true;
    for (uint32_t t : ch.triangles)
      for (int k = 0; k < 3; ++k) {
        const Vector3& p = mesh.positions[mesh.indices[t * 3 + k]];
        const Vector2 q(glm::dot(p, ch.u), glm::dot(p, ch.v));
        ch.min = first ? q : glm::min(ch.min, q);
        ch.max = first ? q : glm::max(ch.max, q);
        first = false;
      }
  }

  // One scale for every chart, the largest that still packs (found by bisection).
  std::vector<uint32_t> order(charts.size());
  std::iota(order.begin(), order.end(), 0u);
  // Tallest first, so boxes in a row have similar heights and less space is lost under them. The
  // stable sort keeps equal heights in chart order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return charts[a].max.y - charts[a].min.y > charts[b].max.y - charts[b].min.y;
  });
  double boxArea = 0;
  float longest = 0;
  for (const Chart& ch : charts) {
    const Vector2 s = ch.max - ch.min;
    boxArea += static_cast<double>(s.x) * s.y;
    longest = std::max({longest, s.x, s.y});
  }
  const float usable = static_cast<float>(resolution - 2 * padTexels);
  // Upper bound for the scale: the longest side plus its padding must fit the texture, and the
  // boxes together cannot exceed its area. At 1024 texels with pad 2, a 2 by 2 m chart gives
  // min(1020 / 2, 1024 / 2) = 510.
  float hi = longest > 0 ? usable / longest : 1.f;
  if (boxArea > 0) hi = std::min(hi, static_cast<float>(resolution / std::sqrt(boxArea)));
  float lo = 0;
  // At scale zero each chart still needs its padding square. If those do not fit, no scale will.
  if (!charts.empty() && !Pack(charts, order, lo, resolution, padTexels)) return nullptr;
  if (Pack(charts, order, hi, resolution, padTexels)) {
    lo = hi;
  } else {
    // Throughout the search lo is a scale that packed and hi one that did not, so lo can be used
    // whenever the loop ends.
    for (int i = 0; i < 40; ++i) {
      const float mid = (lo + hi) * 0.5f;
      (Pack(charts, order, mid, resolution, padTexels) ? lo : hi) = mid;
    }
  }
  // The last trial may have failed at another scale and left its placements behind; packing again
  // at lo makes them match the scale used for the UVs.
  Pack(charts, order, lo, resolution, padTexels);
  const float scale = lo;

  // New vertices: one per (chart, vertex) pair; triangles outside every chart share one group.
  auto out = std::make_shared<Mesh>();
  out->name = mesh.name;
  out->subMeshes = mesh.subMeshes;
  out->indices.resize(mesh.indices.size());
  std::vector<uint32_t> source;  // old vertex of each new one
  // One remembered group per vertex is enough because each group is emitted in a single run. The
  // start value -2 differs from every chart number and from the -1 of unpainted triangles.
  std::vector<int64_t> lastGroup(vCount, -2);
  std::vector<uint32_t> lastNew(vCount, 0);
  const float inv = 1.f / static_cast<float>(resolution);
  auto emit = [&](uint32_t t, int64_t group, const Chart* ch) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t old = mesh.indices[t * 3 + k];
      if (lastGroup[old] != group) {
        lastGroup[old] = group;
        lastNew[old] = static_cast<uint32_t>(source.size());
        source.push_back(old);
        Vector2 uv(0);
        if (ch) {
          const Vector3& p = mesh.positions[old];
          const Vector2 q(glm::dot(p, ch->u), glm::dot(p, ch->v));
          // Box corner plus padding plus scaled offset, then divided by the resolution. With x =
          // 54, pad 2, scale 100 and an offset of 0.25 m, the texel is 81 and u at 1024 is about
          // 0.079.
          uv = (Vector2(ch->x + padTexels, ch->y + padTexels) + (q - ch->min) * scale) * inv;
        }
        out->uv2.push_back(uv);
      }
      // Each triangle keeps its slot in the index buffer, so the copied sub-mesh ranges still
      // hold.
      out->indices[t * 3 + k] = lastNew[old];
    }
  };
  for (size_t c = 0; c < charts.size(); ++c)
    for (uint32_t t : charts[c].triangles) emit(t, static_cast<int64_t>(c), &charts[c]);
  for (size_t t = 0; t < triCount; ++t)
    if (!painted[t]) emit(static_cast<uint32_t>(t), -1, nullptr);

  // Expands a per-vertex array to the new vertices. One that does not have an entry per old
  // vertex, such as absent normals, is left empty.
  auto copy = [&](const auto& from, auto& to) {
    if (from.size() != vCount) return;
    to.reserve(source.size());
    for (uint32_t s : source) to.push_back(from[s]);
  };
  copy(mesh.positions, out->positions);
  copy(mesh.normals, out->normals);
  copy(mesh.colors, out->colors);
  copy(mesh.uvs, out->uvs);
  for (const BlendShape& shape : mesh.blendShapes()) {
    BlendShape b;
    b.name = shape.name;
    copy(shape.deltaPositions, b.deltaPositions);
    copy(shape.deltaNormals, b.deltaNormals);
    out->AddBlendShape(std::move(b));
  }
  out->MarkChanged();
  return out;
}

// Builds the texel list in three steps: rasterise the painted triangles in uv2, sort the texels
// into grid cells, then attach the border texels. Null without a mesh, for a resolution outside 8
// to 4096, for an index out of range, or when uv2 does not have one entry per vertex.
std::shared_ptr<const PaintLayout> PaintLayout::Build(MeshPtr mesh, int resolution,
                                                      std::span<const int> paintedSubMeshes) {
  if (!mesh || resolution < 8 || resolution > 4096 || mesh->uv2.size() != mesh->vertexCount()) return nullptr;
  for (uint32_t i : mesh->indices)
    if (i >= mesh->vertexCount()) return nullptr;
  auto layout = std::make_shared<PaintLayout>();
  PaintLayout& L = *layout;
  L.resolution_ = resolution;
  L.mesh_ = mesh;
  L.painted_.assign(paintedSubMeshes.begin(), paintedSubMeshes.end());

  const size_t texels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
  // For each texel of the texture, its index in the parallel lists tex, pos and area, or -1 while
  // nothing covers it.
  std::vector<int32_t> claim(texels, -1);
  std::vector<uint32_t> tex;
  std::vector<Vector3> pos;
  std::vector<float> area;
  std::vector<uint32_t> mine;
  const std::vector<int> sub = TriangleSubMeshes(*mesh);
  const float res = static_cast<float>(resolution);
  for (size_t t = 0; t < mesh->triangleCount(); ++t) {
    if (!Listed(paintedSubMeshes, sub[t])) continue;
    const uint32_t ia = mesh->indices[t * 3], ib = mesh->indices[t * 3 + 1], ic = mesh->indices[t * 3 + 2];
    const Vector3 &pa = mesh->positions[ia], &pb = mesh->positions[ib], &pc = mesh->positions[ic];
    const float triArea = 0.5f * glm::length(glm::cross(pb - pa, pc - pa));
    const Vector2 A = mesh->uv2[ia] * res, B = mesh->uv2[ib] * res, C = mesh->uv2[ic] * res;
    const float d = Cross2(B - A, C - A);
    mine.clear();
    // Dividing by the signed d makes the weights right for either winding, so mirrored UVs work.
    // Triangles that are flat in UV space skip this and go to the centroid case below.
    if (std::fabs(d) > 1e-9f) {
      const Vector2 lo = glm::min(A, glm::min(B, C)), hi = glm::max(A, glm::max(B, C));
      // Texel x has its centre at x + 0.5, hence the half. The range is slightly generous: 10.2 to
      // 12.9 gives texels 9 to 13, and the weights reject the ones outside.
      const int x0 = std::max(0, static_cast<int>(std::floor(lo.x - 0.5f)));
      const int y0 = std::max(0, static_cast<int>(std::floor(lo.y - 0.5f)));
      const int x1 = std::min(resolution - 1, static_cast<int>(std::ceil(hi.x - 0.5f)));
      const int y1 = std::min(resolution - 1, static_cast<int>(std::ceil(hi.y - 0.5f)));
      constexpr float kEdge = -1e-5f;  // a centre on a shared edge goes to the first of its triangles
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const Vector2 P(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          const float wb = Cross2(P - A, C - A) / d, wc = Cross2(B - A, P - A) / d, wa = 1 - wb - wc;
          if (wa < kEdge || wb < kEdge || wc < kEdge) continue;
          const size_t id = static_cast<size_t>(y) * resolution + x;
          // The first triangle to cover a texel owns it, so overlapping UVs never list a texel
          // twice.
          if (claim[id] >= 0) continue;
          claim[id] = static_cast<int32_t>(tex.size());
          mine.push_back(static_cast<uint32_t>(tex.size()));
          tex.push_back(static_cast<uint32_t>(id));
          pos.push_back(pa * wa + pb * wb + pc * wc);
          area.push_back(0);
        }
    }
    if (!mine.empty()) {
      // The triangle's surface area is split evenly over the texels it claimed: 0.02 over 8 texels
      // is 0.0025 each.
      const float share = triArea / static_cast<float>(mine.size());
      for (uint32_t i : mine) area[i] = share;
    } else if (triArea > 0) {
      // A triangle that claimed no centre, being too small or already covered, gives its whole
      // area to the texel under its UV centroid. This way the areas still add up to the painted
      // surface.
      const Vector2 g = (A + B + C) / 3.f;
      const int x = std::clamp(static_cast<int>(g.x), 0, resolution - 1);
      const int y = std::clamp(static_cast<int>(g.y), 0, resolution - 1);
      const size_t id = static_cast<size_t>(y) * resolution + x;
      if (claim[id] >= 0) {
        area[static_cast<size_t>(claim[id])] += triArea;
      } else {
        claim[id] = static_cast<int32_t>(tex.size());
        tex.push_back(static_cast<uint32_t>(id));
        pos.push_back((pa + pb + pc) / 3.f);
        area.push_back(triArea);
      }
    }
  }

  // Search grid: about 32 cells along the longest side, texels sorted by cell.
  const size_t n = tex.size();
  Vector3 mn(0), mx(0);
  for (size_t i = 0; i < n; ++i) {
    mn = i ? glm::min(mn, pos[i]) : pos[i];
    mx = i ? glm::max(mx, pos[i]) : pos[i];
  }
  const Vector3 ext = mx - mn;
  // The lower limit avoids a division by zero when the texels share one point or there are none.
  L.cellSize_ = std::max(std::max({ext.x, ext.y, ext.z}) / 32.f, 1e-4f);
  L.gridMin_ = mn;
  // The extra cell holds positions on the far side. An extent of 1.6 by 0.8 by 0 gives cells of
  // 0.05 and a grid of 33 by 17 by 1.
  for (int a = 0; a < 3; ++a) L.cells_[a] = std::clamp(static_cast<int>(ext[a] / L.cellSize_) + 1, 1, 64);
  const size_t cellCount = static_cast<size_t>(L.cells_[0]) * L.cells_[1] * L.cells_[2];
  std::vector<uint32_t> cellOf(n);
  // Counting sort. Counts go one slot up, so the running sum below turns them into starts: 2, 0
  // and 3 texels give 0, 2, 2, 5, and cell c holds the range from cellStart_[c] up to cellStart_[c
  // + 1].
  L.cellStart_.assign(cellCount + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    int c[3];
    for (int a = 0; a < 3; ++a)
      c[a] = std::clamp(static_cast<int>((pos[i][a] - mn[a]) / L.cellSize_), 0, L.cells_[a] - 1);
    cellOf[i] = static_cast<uint32_t>((static_cast<size_t>(c[2]) * L.cells_[1] + c[1]) * L.cells_[0] + c[0]);
    ++L.cellStart_[cellOf[i] + 1];
  }
  for (size_t c = 0; c < cellCount; ++c) L.cellStart_[c + 1] += L.cellStart_[c];
  // A moving write position for each cell, copied so that cellStart_ itself stays intact.
  std::vector<uint32_t> fill(L.cellStart_.begin(), L.cellStart_.end() - 1);
  L.texel_.resize(n);
  L.position_.resize(n);
  L.area_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t at = fill[cellOf[i]]++;
    L.texel_[at] = tex[i];
    L.position_[at] = pos[i];
    L.area_[at] = area[i];
    claim[tex[i]] = static_cast<int32_t>(at);
  }
  for (float a : L.area_) L.totalArea_ += a;
  L.cellCenter_.assign(cellCount, Vector3(0));
  L.cellHalf_.assign(cellCount, Vector3(0));
  for (size_t c = 0; c < cellCount; ++c) {
    // Empty cells keep a zero box at the origin, so their range must be checked before the box
    // means anything. For the others it fits the texels and may be smaller than the cell.
    if (L.cellStart_[c] == L.cellStart_[c + 1]) continue;
    Vector3 lo = L.position_[L.cellStart_[c]], hi = lo;
    for (uint32_t i = L.cellStart_[c] + 1; i < L.cellStart_[c + 1]; ++i) {
      lo = glm::min(lo, L.position_[i]);
      hi = glm::max(hi, L.position_[i]);
    }
    L.cellCenter_[c] = (lo + hi) * 0.5f;
    L.cellHalf_[c] = (hi - lo) * 0.5f;
  }

  // Border texels: each uncovered texel next to a covered one takes the paint of the first such.
  std::vector<uint8_t> taken(texels, 0);
  // Same range scheme as cellStart_: texel i's border texels run from borderStart_[i] up to
  // borderStart_[i + 1].
  L.borderStart_.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const int x = static_cast<int>(L.texel_[i] % resolution), y = static_cast<int>(L.texel_[i] / resolution);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= resolution || ny >= resolution) continue;
        const size_t id = static_cast<size_t>(ny) * resolution + nx;
        // Skips covered texels, and those an earlier texel has taken, so each border texel has
        // exactly one source. Texels are visited in grid order, which decides who is first.
        if (claim[id] >= 0 || taken[id]) continue;
        taken[id] = 1;
        L.borderTexel_.push_back(static_cast<uint32_t>(id));
      }
    L.borderStart_[i + 1] = static_cast<uint32_t>(L.borderTexel_.size());
  }
  return layout;
}

bool PaintLayout::paints(size_t subMesh) const { return Listed(painted_, static_cast<int>(subMesh)); }

// Counts capacity, so memory reserved but not filled is included; the mesh is not.
size_t PaintLayout::memoryBytes() const {
  return sizeof(*this) + texel_.capacity() * sizeof(uint32_t) + position_.capacity() * sizeof(Vector3) +
         area_.capacity() * sizeof(float) + borderStart_.capacity() * sizeof(uint32_t) +
         borderTexel_.capacity() * sizeof(uint32_t) + cellStart_.capacity() * sizeof(uint32_t) +
         (cellCenter_.capacity() + cellHalf_.capacity()) * sizeof(Vector3) + painted_.capacity() * sizeof(int);
}

// Möller-Trumbore test that accepts both sides of the triangle. The distance is in multiples of
// d's length: a hit 6 m away with d of length 2 gives 3. On false, distance is left untouched.
bool RayTriangle(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c,
                 float& distance) {
  const Vector3 e1 = b - a, e2 = c - a;
  const Vector3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  // The ray runs parallel to the triangle's plane, or the triangle has no area; dividing by det
  // would blow up.
  if (std::fabs(det) < 1e-12f) return false;
  const float invDet = 1.f / det;
  const Vector3 s = o - a;
  const float u = glm::dot(s, p) * invDet;
  if (u < 0 || u > 1) return false;
  const Vector3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) * invDet;
  if (v < 0 || u + v > 1) return false;
  const float t = glm::dot(e2, q) * invDet;
  if (t < 0) return false;
  distance = t;
  return true;
}

// Tests every triangle and keeps the nearest hit, so the cost grows with the triangle count. On a
// miss neither output is written; on a tie the lower triangle index stays. The optional triangle
// may be null.
bool RaycastMesh(const Mesh& mesh, const Vector3& origin, const Vector3& direction, float& distance,
                 uint32_t* triangle) {
  bool hit = false;
  float best = 0;
  const size_t vCount = mesh.vertexCount();
  for (size_t t = 0; t < mesh.triangleCount(); ++t) {
    const uint32_t ia = mesh.indices[t * 3], ib = mesh.indices[t * 3 + 1], ic = mesh.indices[t * 3 + 2];
    // Unlike the two builders, which refuse the whole mesh, this skips just the triangles with an
    // index out of range.
    if (ia >= vCount || ib >= vCount || ic >= vCount) continue;
    float d;
    if (RayTriangle(origin, direction, mesh.positions[ia], mesh.positions[ib], mesh.positions[ic], d) &&
        (!hit || d < best)) {
      hit = true;
      best = d;
      if (triangle) *triangle = static_cast<uint32_t>(t);
    }
  }
  if (hit) distance = best;
  return hit;
}

}  // namespace engine
