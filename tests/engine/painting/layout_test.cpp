// The paint layout of a mesh: charts that never share texels, texels that stand for the surface
// exactly, and a mesh that still draws as before.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/painting/paint_layout.h"
#include "engine/render/mesh_builders.h"
#include "painting_fixture.h"

namespace {

using namespace engine;
using painting_test::SurfaceArea;

// One row of the layout table. `make` is a plain function pointer, so only lambdas without
// captures fit, and the test that calls it builds its own mesh. `painted` lists sub-mesh indices,
// and an empty list means every sub-mesh.
struct MeshCase {
  const char* name;
  MeshPtr (*make)();
  std::vector<int> painted;
  int resolution;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `MeshCase`. Failures then show the case's name instead of raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

const MeshCase kMeshes[] = {
    {"box", [] { return MeshBuilder::Box({2, 1, 0.5f}); }, {}, 128},
    {"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2, 16); }, {}, 128},
    {"sphere", [] { return MeshBuilder::Icosphere(1, 2); }, {}, 256},
    {"car body paint only", [] { return MeshBuilder::CarBody(); }, {0}, 256},
    // Triangles far smaller than a texel still bring their area.
    {"fine plane on a coarse mask", [] { return MeshBuilder::Plane(1, 1, 40, 40); }, {}, 16},
};

class Layouts : public ::testing::TestWithParam<MeshCase> {};

TEST_P(Layouts, CoverTheSurfaceExactlyWithoutOverlap) {
  const MeshCase& c = GetParam();
  MeshPtr src = c.make();
  MeshPtr mesh = UnwrapForPaint(*src, c.painted, c.resolution);
  ASSERT_TRUE(mesh);
  auto layout = PaintLayout::Build(mesh, c.resolution, c.painted);
  ASSERT_TRUE(layout);

  // The expected area comes from the source mesh, not the unwrapped one, so a triangle lost while
  // unwrapping shows up as missing area. The tolerance is relative: the 2 x 1 x 0.5 box has 7
  // square metres and may be off by 0.0007.
  double expected = 0;
  for (size_t s = 0; s < src->subMeshCount(); ++s)
    if (c.painted.empty() || layout->paints(s)) expected += SurfaceArea(*src, {static_cast<int>(s)});
  EXPECT_NEAR(layout->totalArea(), expected, expected * 1e-4);

  // Every uv2 inside the square, and no texel centre strictly inside triangles of two different
  // places of the layout (triangles meeting at an edge of one chart share only that edge).
  for (const Vector2& uv : mesh->uv2) {
    EXPECT_GE(uv.x, 0.f);
    EXPECT_LE(uv.x, 1.f);
    EXPECT_GE(uv.y, 0.f);
    EXPECT_LE(uv.y, 1.f);
  }
  const int res = c.resolution;
  std::vector<int> hits(static_cast<size_t>(res * res), 0);
  for (size_t s = 0; s < mesh->subMeshCount(); ++s) {
    if (!layout->paints(s)) continue;
    const SubMesh sm = mesh->subMesh(s);
    for (uint32_t i = sm.indexStart; i < sm.indexStart + sm.indexCount; i += 3) {
      // Scaled by the resolution, uv2 is in texel units, so the centre of texel (x, y) lies at (x
      // + 0.5, y + 0.5).
      const Vector2 A = mesh->uv2[mesh->indices[i]] * float(res), B = mesh->uv2[mesh->indices[i + 1]] * float(res),
                    C = mesh->uv2[mesh->indices[i + 2]] * float(res);
      auto cross = [](Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; };
      // Twice the signed area. Dividing by it below cancels the sign, so both windings work.
      // Triangles collapsed to almost nothing are skipped, as they have no inside and would divide
      // by about zero.
      const float d = cross(B - A, C - A);
      if (std::fabs(d) < 1e-9f) continue;
      for (int y = 0; y < res; ++y)
        for (int x = 0; x < res; ++x) {
          const Vector2 P(x + 0.5f, y + 0.5f);
          // Barycentric weights of the texel centre. With A (0,0), B (4,0), C (0,4) and P (1.5,
          // 0.5), d is 16, wb 0.375, wc 0.125 and wa 0.5, so P is inside. P (2.5, 1.5) gives wa 0:
          // it lies on the edge BC and counts for neither neighbour.
          const float wb = cross(P - A, C - A) / d, wc = cross(B - A, P - A) / d, wa = 1 - wb - wc;
          if (wa > 1e-3f && wb > 1e-3f && wc > 1e-3f) ++hits[static_cast<size_t>(y * res + x)];
        }
    }
  }
  EXPECT_LE(*std::max_element(hits.begin(), hits.end()), 1) << "two triangles lay paint on one texel";

  // Each covered texel stands for a point of the surface: its position lies on the mesh.
  for (size_t i = 0; i < layout->texelCount(); i += 7) {
    const Vector3 p = layout->position(i);
    // Starts huge, so a texel that falls in no triangle's box fails the check.
    float best = 1e9f;
    for (size_t t = 0; t < mesh->triangleCount(); ++t) {
      const Vector3 a = mesh->positions[mesh->indices[t * 3]], b = mesh->positions[mesh->indices[t * 3 + 1]],
                    cc = mesh->positions[mesh->indices[t * 3 + 2]];
      const Vector3 n = glm::normalize(glm::cross(b - a, cc - a));
      const float along = std::fabs(glm::dot(p - a, n));
      // Close to the plane and within the triangle's box is enough to show it lies on the surface.
      const Vector3 lo = glm::min(a, glm::min(b, cc)) - 1e-3f, hi = glm::max(a, glm::max(b, cc)) + 1e-3f;
      // The order of arguments to `std::min` matters: a degenerate triangle has a NaN normal and
      // distance, and with `best` first the comparison is false and `best` is kept.
      if (glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi))) best = std::min(best, along);
    }
    EXPECT_LT(best, 1e-3f) << "texel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, Layouts, ::testing::ValuesIn(kMeshes));

TEST(Unwrap, KeepsTrianglesSubMeshesAndBlendShapesWhileSplittingSharedVertices) {
  // A cube of eight shared corners: every corner sits on three faces, so it must be split three ways.
  Mesh cube;
  // The bits of i choose the signs of x, y and z: corner 5 is binary 101, so (1, -1, 1).
  for (int i = 0; i < 8; ++i) cube.positions.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
  cube.colors.assign(8, Vector4(1));
  // A different red for each corner, so a vertex copied from the wrong corner is noticed.
  for (int i = 0; i < 8; ++i) cube.colors[static_cast<size_t>(i)].r = static_cast<float>(i) / 8;
  // Corners go round each face, which lets the loop below cut it into a fan: 0, 1, 3, 2 becomes
  // triangles 0 1 3 and 0 3 2.
  const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces)
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) cube.indices.push_back(f[k]);
  cube.subMeshes = {{0, 18}, {18, 18}};
  BlendShape grow{"Grow", {}, {}};
  for (const Vector3& p : cube.positions) grow.deltaPositions.push_back(p * 0.5f);
  ASSERT_TRUE(cube.AddBlendShape(grow));
  cube.MarkChanged();

  MeshPtr out = UnwrapForPaint(cube, {}, 64);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->vertexCount(), 24u) << "one corner per face";
  ASSERT_EQ(out->indices.size(), cube.indices.size());
  ASSERT_EQ(out->blendShapeCount(), 1);
  EXPECT_EQ(out->subMeshes.size(), 2u);
  EXPECT_EQ(out->subMesh(1).indexStart, 18u);
  // Vertex numbers change when corners are split, but index slot k must still name the same corner
  // of the same triangle. Attributes are therefore compared through the two index lists, and
  // exactly, since they should be carried over and not recomputed.
  for (size_t k = 0; k < cube.indices.size(); ++k) {
    const uint32_t o = cube.indices[k], n = out->indices[k];
    EXPECT_EQ(out->positions[n], cube.positions[o]) << k;
    EXPECT_EQ(out->colors[n], cube.colors[o]) << k;
    EXPECT_EQ(out->blendShapes()[0].deltaPositions[n], grow.deltaPositions[o]) << k;
  }
  EXPECT_EQ(out->uv2.size(), out->vertexCount());
}

TEST(Unwrap, LeavesUnpaintedSubMeshesOutOfTheMask) {
  MeshPtr body = MeshBuilder::CarBody();
  const int paintOnly[] = {0};
  MeshPtr out = UnwrapForPaint(*body, paintOnly, 128);
  ASSERT_TRUE(out);
  const SubMesh glass = out->subMesh(1);
  // Goes through the index list because only that tells which vertices belong to the glass.
  for (uint32_t i = glass.indexStart; i < glass.indexStart + glass.indexCount; ++i)
    EXPECT_EQ(out->uv2[out->indices[i]], Vector2(0)) << "glass vertex " << i;
  auto layout = PaintLayout::Build(out, 128, paintOnly);
  ASSERT_TRUE(layout);
  EXPECT_NEAR(layout->totalArea(), SurfaceArea(*body, {0}), 1e-3);
  // The glass must account for more than 0.1, far above the 1e-3 tolerance of the previous check,
  // so that check could not pass with the windows counted.
  EXPECT_LT(layout->totalArea(), SurfaceArea(*body) - 0.1) << "the windows are not counted";
}

TEST(Unwrap, RefusesWhatCannotTakePaint) {
  // Four thousand separate triangles do not fit on an 8 x 8 mask, even one texel each.
  Mesh crowd;
  for (int i = 0; i < 4000; ++i) {
    // Triangles are one unit wide and three apart, so none touch or share a vertex. An 8 x 8 mask
    // has 64 texels for 4000 of them.
    const float x = static_cast<float>(i) * 3;
    for (Vector3 p : {Vector3(x, 0, 0), Vector3(x + 1, 0, 0), Vector3(x, 0, 1)}) crowd.positions.push_back(p);
    for (uint32_t k = 0; k < 3; ++k) crowd.indices.push_back(static_cast<uint32_t>(i * 3) + k);
  }
  EXPECT_FALSE(UnwrapForPaint(crowd, {}, 8));

  Mesh broken;
  broken.positions = {{0, 0, 0}, {1, 0, 0}};
  broken.indices = {0, 1, 2};  // names a vertex that is not there
  EXPECT_FALSE(UnwrapForPaint(broken, {}, 64));

  MeshPtr noUv2 = MeshBuilder::Box();
  EXPECT_FALSE(PaintLayout::Build(noUv2, 64, {})) << "the layout needs a uv2 per vertex";
  MeshPtr ok = UnwrapForPaint(*noUv2, {}, 64);
  EXPECT_FALSE(PaintLayout::Build(ok, 4, {})) << "a mask too small to be one";
}

struct RayCase {
  const char* name;
  // The direction need not have unit length, and the distance is in multiples of it: the slanted
  // ray (0.5, -1, 0.5) from height 1 lands at (0.5, 0, 0.5) with distance 1.
  Vector3 origin, direction;
  bool hit;
  float distance;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

// The triangle (0,0,0) (2,0,0) (0,0,2) on the ground.
const RayCase kRays[] = {
    {"straight down inside", {0.5f, 3, 0.5f}, {0, -1, 0}, true, 3},
    {"from below, the back face", {0.5f, -2, 0.5f}, {0, 1, 0}, true, 2},
    {"slanted", {0, 1, 0}, {0.5f, -1, 0.5f}, true, 1},
    {"on the long edge", {1, 1, 1}, {0, -1, 0}, true, 1},
    {"past the long edge", {1.1f, 1, 1}, {0, -1, 0}, false, 0},
    {"pointing away", {0.5f, 3, 0.5f}, {0, 1, 0}, false, 0},
    {"parallel above", {-1, 1, 0.5f}, {1, 0, 0}, false, 0},
    {"outside the corner", {-0.1f, 1, -0.1f}, {0, -1, 0}, false, 0},
};

class Rays : public ::testing::TestWithParam<RayCase> {};

TEST_P(Rays, MeetTheTriangleWhereGeometrySays) {
  const RayCase& c = GetParam();
  float d = -1;
  const bool hit = RayTriangle(c.origin, c.direction, {0, 0, 0}, {2, 0, 0}, {0, 0, 2}, d);
  EXPECT_EQ(hit, c.hit);
  // The distance is compared only for hits; the value left after a miss is not part of what is
  // tested.
  if (c.hit) {
    EXPECT_NEAR(d, c.distance, 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Triangle, Rays, ::testing::ValuesIn(kRays));

TEST(RaycastMesh, ReportsTheNearestOfSeveralTriangles) {
  MeshPtr box = MeshBuilder::Box({2, 2, 2});
  float d = 0;
  uint32_t tri = 999;
  ASSERT_TRUE(RaycastMesh(*box, {0, 10, 0}, {0, -1, 0}, d, &tri));
  // The box is centred on the origin and 2 high, so its top is at y = 1, 9 below the ray's start.
  EXPECT_NEAR(d, 9, 1e-5f) << "the top face, not the bottom one at 11";
  // `tri` counts triangles, so its corners start at index `tri * 3`. The cross product of two
  // edges gives the side the winding faces.
  const Vector3 n = glm::cross(box->positions[box->indices[tri * 3 + 1]] - box->positions[box->indices[tri * 3]],
                               box->positions[box->indices[tri * 3 + 2]] - box->positions[box->indices[tri * 3]]);
  EXPECT_GT(n.y, 0) << "the triangle reported faces up";
  EXPECT_FALSE(RaycastMesh(*box, {3, 10, 0}, {0, -1, 0}, d));
}

}  // namespace
