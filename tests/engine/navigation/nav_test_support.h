#pragma once
// Shared pieces of the navigation tests: an Engine per test with the 20 x 20 m ground (top at y = 0)
// and, unless a test leaves it out, a 4 x 4 m machine in the middle; object builders; geometry checks
// against the machine's box measured in the xz plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/navigation/navigation.h"

namespace engine::nav_test {

constexpr float kDt = 1.f / 60.f;
constexpr float kRadius = 0.4f;  // the default agent radius the meshes are built with
// How much closer than the radius the mesh may bring an agent to an edge: the outline of the walkable
// area is simplified by up to 1.3 cells (0.1 m each) across the rounded corners that erosion leaves.
constexpr float kOutlineSlack = 0.15f;

// An open floor edge keeps agents the radius away, and up to one cell more: Recast drops the last
// column of a floor as a ledge unless a side face of the floor lands in the column beyond it, which
// depends on which side of the grid the edge is. Both are fine; walking off is not.
constexpr float kRimFar = 10.f - kRadius;         // of the 20 m ground, centred on the origin
constexpr float kRimNear = 10.f - kRadius - 0.1f;
inline bool OnRim(float coordinate) {
  const float a = std::fabs(coordinate);
  return a >= kRimNear - 0.01f && a <= kRimFar + 0.01f;
}

// An axis-aligned footprint in xz.
struct Rect {
  float minX, minZ, maxX, maxZ;
  // Distance in xz from p to the rectangle; 0 inside.
  float Distance(const Vector3& p) const {
    const float dx = std::max({minX - p.x, 0.f, p.x - maxX});
    const float dz = std::max({minZ - p.z, 0.f, p.z - maxZ});
    return std::sqrt(dx * dx + dz * dz);
  }
};

inline Rect RectAround(const Vector3& center, const Vector3& size) {
  return {center.x - size.x / 2, center.z - size.z / 2, center.x + size.x / 2, center.z + size.z / 2};
}

// Closest approach in xz of the polyline to the rectangle, sampled every centimetre.
inline float ClosestApproach(const std::vector<Vector3>& line, const Rect& r) {
  float best = 1e9f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Vector3 a = line[i], b = line[i + 1];
    const int n = std::max(1, static_cast<int>(Distance(a, b) / 0.01f));
    for (int k = 0; k <= n; ++k) best = std::min(best, r.Distance(a + (b - a) * (static_cast<float>(k) / n)));
  }
  if (line.size() == 1) best = r.Distance(line[0]);
  return best;
}

class NavTest : public ::testing::Test {
 public:
  static constexpr float kGroundHalf = 10.f;
  const Vector3 machineCenter{0, 1, 0};
  const Vector3 machineSize{4, 2, 4};

  GameObject* Ground(const Vector3& center = Vector3(0, -0.5f, 0), const Vector3& size = Vector3(20, 1, 20)) {
    GameObject* go = engine.CreateGameObject("ground");
    go->transform().SetPosition(center);
    auto* w = go->AddComponent<NavWalkable>();
    w->SetSize(size);
    return go;
  }
  GameObject* Obstacle(const Vector3& center, const Vector3& size, const std::string& name = "machine") {
    GameObject* go = engine.CreateGameObject(name);
    go->transform().SetPosition(center);
    go->AddComponent<NavObstacle>()->SetSize(size);
    return go;
  }
  // The standard yard: ground and the machine, built with default settings.
  void BuildYard() {
    Ground();
    Obstacle(machineCenter, machineSize);
    report = Navigation::Build(engine);
    ASSERT_TRUE(report.ok) << report.error;
  }
  NavMeshAgent* Agent(const Vector3& at, const std::string& name = "walker") {
    GameObject* go = engine.CreateGameObject(name);
    go->transform().SetPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }
  Rect machine() const { return RectAround(machineCenter, machineSize); }
  Vector3 Pos(const NavMeshAgent* a) const { return a->gameObject()->transform().position(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kDt);
  }
  bool OnMesh(const Vector3& p, float within = 0.01f) {
    NavMeshHit hit;
    return Navigation::SamplePosition(engine, p, within, hit);
  }
  NavigationSystem& nav() { return NavigationSystem::Of(engine); }

  Engine engine;
  NavBuildReport report;
};

}  // namespace engine::nav_test
