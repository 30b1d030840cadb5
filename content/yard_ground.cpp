/*
 * Lays flat painted quads over the yard's floor and puts obstacle props along its long sides.
 * AddYardGround first gathers the points that must stay free from the settings, the scene's
 * trigger colliders and the machine chain, painting a bay under a press on the way. PropPlaces
 * then thins a fixed grid of candidates against that list. Triggers are read from the scene, so
 * the zones must exist before the call.
 */
#include "content/yard_ground.h"

#include <cmath>
#include <string>

#include "content/yard_looks.h"
#include "content/yard_settings.h"
#include "engine/navigation/nav_sources.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"

namespace content {

namespace {

using engine::Vector3;
using engine::Vector4;

constexpr Vector4 kAsphalt{0.45f, 0.43f, 0.41f, 1};
constexpr Vector4 kPaintWhite{0.92f, 0.92f, 0.88f, 1};
constexpr Vector4 kPaintLine{0.93f, 0.9f, 0.8f, 1};  // worn cream, apart from the gold of coins and arrows
constexpr Vector4 kTyre{0.13f, 0.13f, 0.14f, 1};
constexpr Vector4 kDrumColours[] = {{0.2f, 0.45f, 0.75f, 1}, {0.78f, 0.25f, 0.2f, 1}, {0.3f, 0.55f, 0.3f, 1}};
constexpr float kPropClearance = 3.5f;

// The height comes from y alone; at.y is ignored. Callers keep layers a few millimetres apart,
// asphalt at 0.008 and its edges at 0.011, so overlapping quads don't flicker against each other.
void Flat(engine::Engine& e, engine::Transform* parent, const char* name, float w, float d, const Vector4& c, const Vector3& at,
          float y) {
  looks::AddMesh(e, parent, name, engine::MeshBuilder::Plane(w, d, 1, 1, c, 1), looks::Lit(c), {at.x, y, at.z})->castShadow = false;
}

float FlatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Rows run from z = -8 in steps of 5.5 up to 25, as the next, 30.5, is past the limit: seven rows,
// 14 candidates. An empty keepClear returns them all, x = -14 before x = 14 in each row.
std::vector<Vector3> PropPlaces(const std::vector<Vector3>& keepClear, float clearance) {
  std::vector<Vector3> candidates;
  for (float z = -8.f; z <= 30.f; z += 5.5f) {
    candidates.push_back({-14.f, 0, z});
    candidates.push_back({14.f, 0, z});
  }
  std::vector<Vector3> out;
  for (const Vector3& c : candidates) {
    bool clear = true;
    // A candidate exactly at the clearance stays. With 3.5, a point at (11, 0, 3) is 3 away from
    // (14, 0, 3) and removes it.
    for (const Vector3& p : keepClear) clear = clear && FlatDistance(c, p) >= clearance;
    if (clear) out.push_back(c);
  }
  return out;
}

void AddYardGround(engine::Engine& e) {
  engine::GameObject* root = e.CreateGameObject("GroundAreas");
  engine::Transform* t = &root->transform();
  const YardChainSettings& chain = YardChain();
  std::vector<Vector3> keepClear = {YardPlayer().start, chain.startMoney};
  for (const Vector3& p : YardLoot().freeSpots) keepClear.push_back(p);
  // Every zone of the yard too (upgrade zones, the press input, drop-offs), built or still hidden.
  std::vector<engine::Collider*> colliders;
  e.FindObjectsOfType(colliders, true);
  for (const engine::Collider* c : colliders)
    if (c->isTrigger()) keepClear.push_back(c->transform().position());
  for (const YardChainEntry& m : chain.machines) {
    keepClear.push_back(m.zone);
    keepClear.push_back(m.site);
    for (const Vector3& p : m.spots) keepClear.push_back(p);
    if (m.kind != YardMachineKind::kPress) continue;
    // The press stands on an asphalt bay with painted edges.
    const Vector3 bay = m.site + Vector3{0, 0, 1.f};
    Flat(e, t, "PressBay", 4.4f, 17.f, kAsphalt, bay, 0.008f);
    // Centred 2.05 out and 0.14 wide, a stripe ends at 2.12, inside the bay's half width of 2.2.
    for (float x : {-2.05f, 2.05f}) Flat(e, t, "BayEdge", 0.14f, 17.f, kPaintWhite, bay + Vector3{x, 0, 0}, 0.011f);
  }
  // Dashed walkway lines up the middle of the yard.
  for (float x : {-2.4f, 2.4f})
    for (float z = -8.f; z <= 31.f; z += 1.8f) Flat(e, t, "WalkwayDash", 0.14f, 0.9f, kPaintLine, {x, 0, z}, 0.012f);
  // Props along the fences: a stack of tyres or an oil drum, each an obstacle.
  int n = 0;
  for (const Vector3& at : PropPlaces(keepClear, kPropClearance)) {
    engine::GameObject* prop = e.CreateGameObject("Prop", t);
    prop->transform().SetPosition(at);
    if (n % 2 == 0) {
      for (int i = 0; i < 3; ++i)
        looks::AddMesh(e, &prop->transform(), "Tyre", engine::MeshBuilder::Cylinder(0.42f, 0.28f, 10), looks::Lit(kTyre),
                       {0.05f * static_cast<float>(i % 2), 0.14f + 0.28f * static_cast<float>(i), 0});
    } else {
      // Only odd n come here, so n / 2 counts the drums: 1, 3, 5, 7 give colours 0, 1, 2 and 0
      // again.
      looks::AddMesh(e, &prop->transform(), "Drum", engine::MeshBuilder::Cylinder(0.32f, 0.9f, 10),
                     looks::Lit(kDrumColours[static_cast<size_t>(n / 2) % 3]), {0, 0.45f, 0});
    }
    auto* obstacle = prop->AddComponent<engine::NavObstacle>();
    obstacle->SetSize({1.f, 1.f, 1.f});
    obstacle->SetCenter({0, 0.5f, 0});
    ++n;
  }
}

}  // namespace content
