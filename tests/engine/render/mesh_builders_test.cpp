// The procedural meshes are closed (except the plane), wound so the outward normal is
// cross(b - a, c - a) on every triangle, and carry normals that agree with that winding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "engine/render/mesh_builders.h"

namespace {

using namespace engine;

constexpr double kPi = 3.14159265358979;

struct Topology {
  int unpairedEdges = 0;   // a directed edge without its reverse: a hole or a flipped neighbour
  int duplicateEdges = 0;  // the same directed edge twice: two faces wound the same way on one edge
  int degenerate = 0;      // triangles with no area
  int normalsAgainstWinding = 0;
  double volume = 0;  // signed: positive when the winding points outward
};

Topology Inspect(const Mesh& m) {
  Topology t;
  // Flat meshes repeat a corner for every face; weld by position to see the surface.
  std::map<std::tuple<long, long, long>, int> ids;
  auto Id = [&](const Vector3& p) {
    auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> edges;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const uint32_t v[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
    const Vector3 a = m.positions[v[0]], b = m.positions[v[1]], c = m.positions[v[2]];
    const Vector3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-8f) {
      ++t.degenerate;
      continue;
    }
    t.volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    for (uint32_t k : v)
      if (glm::dot(m.normals[k], glm::normalize(n)) < 0.99f) ++t.normalsAgainstWinding;
    const int id[3] = {Id(a), Id(b), Id(c)};
    for (int e = 0; e < 3; ++e) ++edges[{id[e], id[(e + 1) % 3]}];
  }
  for (const auto& [e, count] : edges) {
    if (count > 1) ++t.duplicateEdges;
    if (!edges.count({e.second, e.first})) ++t.unpairedEdges;
  }
  return t;
}

double PolygonArea(int sides, double radius) { return 0.5 * sides * radius * radius * std::sin(2 * kPi / sides); }

struct ClosedCase {
  const char* name;
  std::function<MeshPtr()> build;
  double minVolume, maxVolume;
  Vector3 boundsMin, boundsMax;
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }


class ClosedMeshes : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedMeshes, AreClosedOutwardWoundAndCarryMatchingNormals) {
  const ClosedCase& c = GetParam();
  MeshPtr m = c.build();
  ASSERT_TRUE(m);
  ASSERT_GT(m->triangleCount(), 0u);
  ASSERT_EQ(m->normals.size(), m->vertexCount());
  ASSERT_EQ(m->colors.size(), m->vertexCount());
  ASSERT_EQ(m->indices.size() % 3, 0u);
  for (uint32_t i : m->indices) ASSERT_LT(i, m->vertexCount());
  for (const Vector3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);

  Topology t = Inspect(*m);
  EXPECT_EQ(t.unpairedEdges, 0) << c.name;
  EXPECT_EQ(t.duplicateEdges, 0) << c.name;
  EXPECT_EQ(t.degenerate, 0) << c.name;
  EXPECT_EQ(t.normalsAgainstWinding, 0) << c.name;
  EXPECT_GE(t.volume, c.minVolume) << c.name;
  EXPECT_LE(t.volume, c.maxVolume) << c.name;

  EXPECT_NEAR(m->bounds().min().x, c.boundsMin.x, 1e-4f) << c.name;
  EXPECT_NEAR(m->bounds().min().y, c.boundsMin.y, 1e-4f) << c.name;
  EXPECT_NEAR(m->bounds().min().z, c.boundsMin.z, 1e-4f) << c.name;
  EXPECT_NEAR(m->bounds().max().x, c.boundsMax.x, 1e-4f) << c.name;
  EXPECT_NEAR(m->bounds().max().y, c.boundsMax.y, 1e-4f) << c.name;
  EXPECT_NEAR(m->bounds().max().z, c.boundsMax.z, 1e-4f) << c.name;
}

const Vector2 kHexagon[] = {{-1, 0}, {1, 0}, {1.5f, 1}, {1, 2}, {-1, 2}, {-1.5f, 1}};
const double kHexagonArea = 2 * 2 + 2 * 0.5 * 2 * 0.5;  // a 2 x 2 square and two side triangles

INSTANTIATE_TEST_SUITE_P(
    Builders, ClosedMeshes,
    ::testing::Values(
        ClosedCase{"box", [] { return MeshBuilder::Box({2, 3, 4}); }, 24 - 1e-3, 24 + 1e-3, {-1, -1.5f, -2}, {1, 1.5f, 2}},
        ClosedCase{"cylinder", [] { return MeshBuilder::Cylinder(1, 2, 8); }, PolygonArea(8, 1) * 2 - 1e-3,
                   PolygonArea(8, 1) * 2 + 1e-3, {-1, -1, -1}, {1, 1, 1}},
        ClosedCase{"triangular cylinder (segments clamped to 3)", [] { return MeshBuilder::Cylinder(1, 1, 1); },
                   PolygonArea(3, 1) - 1e-3, PolygonArea(3, 1) + 1e-3, {-0.5f, -0.5f, -std::sqrt(3.f) / 2},
                   {1, 0.5f, std::sqrt(3.f) / 2}},
        // An inscribed polyhedron holds less than the sphere; a finer one holds more of it.
        ClosedCase{"icosahedron", [] { return MeshBuilder::Icosphere(1, 0); }, 2.5, 2.6, {-0.8507f, -0.8507f, -0.8507f},
                   {0.8507f, 0.8507f, 0.8507f}},
        ClosedCase{"icosphere 2", [] { return MeshBuilder::Icosphere(1, 2); }, 4.0, 4 * kPi / 3, {-1, -1, -1}, {1, 1, 1}},
        ClosedCase{"prism", [] { return MeshBuilder::Prism(kHexagon, 3); }, kHexagonArea * 3 - 1e-3,
                   kHexagonArea * 3 + 1e-3, {-1.5f, 0, -1.5f}, {1.5f, 2, 1.5f}},
        ClosedCase{"wheel", [] { return MeshBuilder::Wheel(0.5f, 0.2f, 10); }, PolygonArea(10, 0.5) * 0.2 - 1e-4,
                   PolygonArea(10, 0.5) * 0.2 + 1e-4, {-0.1f, -0.5f, -0.47553f}, {0.1f, 0.5f, 0.47553f}},
        ClosedCase{"car body", [] { return MeshBuilder::CarBody(); }, 4.0, 4 * 1.8 * 1.25, {-0.9f, 0.3f, -2},
                   {0.9f, 1.55f, 2}}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(PlaneMesh, FacesUpWithTilingUvAndIsOpenOnlyAtItsRim) {
  MeshPtr m = MeshBuilder::Plane(10, 6, 5, 3, MeshBuilder::kWhite, 2);
  ASSERT_EQ(m->vertexCount(), 6u * 4u);
  ASSERT_EQ(m->triangleCount(), 5u * 3u * 2u);
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    Vector3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], c = m->positions[m->indices[i + 2]];
    Vector3 n = glm::cross(b - a, c - a);
    EXPECT_GT(n.y, 0) << "triangle " << i / 3 << " faces down";
  }
  Topology t = Inspect(*m);
  EXPECT_EQ(t.duplicateEdges, 0);
  EXPECT_EQ(t.normalsAgainstWinding, 0);
  EXPECT_EQ(t.unpairedEdges, 2 * (5 + 3));  // the rim only
  // One texture repeat per two metres: corner to corner spans 5 x 3 repeats.
  EXPECT_FLOAT_EQ(m->uvs.back().x - m->uvs.front().x, 5);
  EXPECT_FLOAT_EQ(m->uvs.back().y - m->uvs.front().y, 3);
  EXPECT_NEAR(m->bounds().extents.x, 5, 1e-5f);
  EXPECT_NEAR(m->bounds().extents.y, 0, 1e-5f);
}

TEST(CarBodyMesh, SplitsPaintAndGlassWithTheRoofInPaint) {
  MeshPtr m = MeshBuilder::CarBody();
  ASSERT_EQ(m->subMeshCount(), 2u);
  SubMesh paint = m->subMesh(0), glass = m->subMesh(1);
  EXPECT_EQ(paint.indexStart, 0u);
  EXPECT_EQ(glass.indexStart, paint.indexCount);
  EXPECT_EQ(paint.indexCount + glass.indexCount, m->indices.size());
  ASSERT_GT(glass.indexCount, 0u);
  // The highest up-facing triangle is the roof, and the roof is painted.
  float roofY = m->bounds().max().y;
  int roofTriangles = 0;
  for (uint32_t i = 0; i < m->indices.size(); i += 3) {
    const Vector3& n = m->normals[m->indices[i]];
    bool onRoof = n.y > 0.99f && std::fabs(m->positions[m->indices[i]].y - roofY) < 1e-4f;
    if (!onRoof) continue;
    ++roofTriangles;
    EXPECT_LT(i, paint.indexCount) << "roof triangle in the glass sub-mesh";
  }
  EXPECT_GT(roofTriangles, 0);
}

}  // namespace
