/*
 * Holds the physics settings of the current engine and forwards static queries to its
 * PhysicsSystem. Setters write into one shared Settings object and do not touch the world
 * directly. Gravity, ground height, ground on/off and cell size raise revision, which
 * PhysicsSystem::ApplySettings compares at its next sync to wake the bodies and, for a new cell
 * size, rebuild the grids. Changes to the layer matrix raise matrixRevision instead.
 */
#include "engine/physics/settings.h"

#include <algorithm>
#include <set>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

namespace physics_detail {

void Settings::Reset() {
  for (auto& n : names) n.clear();
  names[0] = "Default";
  for (auto& row : collide) row = 0xffffffffu;
  gravity = Vector3(0, -9.81f, 0);
  groundHeight = 0;
  groundEnabled = true;
  groundLayer = 0;
  cellSize = 4;
  sleepSteps = 25;
  // Counted up rather than zeroed, so whoever remembers an earlier number sees that the values
  // changed.
  ++revision;
  ++matrixRevision;
}

Settings& GlobalSettings() { return Engine::Current().Module<Settings>(); }

}  // namespace physics_detail

using physics_detail::GlobalSettings;

// --- Layers ------------------------------------------------------------------------------------------

int PhysicsLayers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this an empty name would match the first of
  // them.
  if (name.empty()) return -1;
  const auto& s = GlobalSettings();
  for (int i = 0; i < kCount; ++i)
    if (s.names[i] == name) return i;
  return -1;
}

const std::string& PhysicsLayers::LayerToName(int layer) {
  // Gives the returned reference something to point at when the layer is out of range.
  static const std::string empty;
  if (layer < 0 || layer >= kCount) return empty;
  return GlobalSettings().names[layer];
}

bool PhysicsLayers::SetLayerName(int layer, std::string name) {
  // Layer 0 is refused too, so it keeps the name "Default".
  if (layer <= 0 || layer >= kCount) return false;
  // An empty name finds no layer and so passes, which clears this layer's name; several layers may
  // be unnamed at once.
  int other = NameToLayer(name);
  if (other >= 0 && other != layer) return false;
  GlobalSettings().names[layer] = std::move(name);
  return true;
}

// Unknown names are skipped, so a mask of 0 means none was found. "Default" is layer 0 and
// contributes 1u << 0 = 1.
uint32_t PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

// --- Matrix and settings -----------------------------------------------------------------------------

void Physics::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a >= PhysicsLayers::kCount || b < 0 || b >= PhysicsLayers::kCount) return;
  auto& s = GlobalSettings();
  if (collide) {
    // Both rows are written to keep the matrix symmetric: for layers 2 and 5, bit 5 of row 2 and
    // bit 2 of row 5.
    s.collide[a] |= 1u << b;
    s.collide[b] |= 1u << a;
  } else {
    s.collide[a] &= ~(1u << b);
    s.collide[b] &= ~(1u << a);
  }
  ++s.matrixRevision;
}

bool Physics::GetLayersCollide(int a, int b) { return GlobalSettings().Meet(a, b); }

// Replaces the whole layer setup or nothing: names and matrix are built in local tables and copied
// over only after every check has passed. Layers not named here lose their names, and pairs not
// listed collide again.
bool Physics::ConfigureLayers(const std::vector<std::string>& names,
                              const std::vector<std::pair<std::string, std::string>>& ignoredPairs,
                              std::string* error) {
  // Messages state what was expected, then what was given; keep new ones in that form.
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (names.size() > static_cast<size_t>(PhysicsLayers::kCount))
    return fail("at most " + std::to_string(PhysicsLayers::kCount) + " layers, got " +
                std::to_string(names.size()));
  if (!names.empty() && !names[0].empty() && names[0] != "Default")
    return fail("layer 0 to be \"Default\", got \"" + names[0] + "\"");
  std::string table[PhysicsLayers::kCount];
  table[0] = "Default";
  // Seeded with "Default" so that no later layer can take that name.
  std::set<std::string> seen{"Default"};
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    if (!seen.insert(names[i]).second) return fail("unique layer names, \"" + names[i] + "\" is used twice");
    table[i] = names[i];
  }
  auto find = [&](const std::string& n) {
    for (int i = 0; i < PhysicsLayers::kCount; ++i)
      if (!n.empty() && table[i] == n) return i;
    return -1;
  };
  uint32_t collide[PhysicsLayers::kCount];
  for (auto& row : collide) row = 0xffffffffu;
  for (const auto& [a, b] : ignoredPairs) {
    int la = find(a), lb = find(b);
    if (la < 0) return fail("a layer name in an ignored pair, got \"" + a + "\"");
    if (lb < 0) return fail("a layer name in an ignored pair, got \"" + b + "\"");
    collide[la] &= ~(1u << lb);
    collide[lb] &= ~(1u << la);
  }
  auto& s = GlobalSettings();
  for (int i = 0; i < PhysicsLayers::kCount; ++i) {
    s.names[i] = std::move(table[i]);
    s.collide[i] = collide[i];
  }
  ++s.matrixRevision;
  return true;
}

void Physics::SetGravity(const Vector3& g) {
  auto& s = GlobalSettings();
  s.gravity = g;
  ++s.revision;
}
Vector3 Physics::gravity() { return GlobalSettings().gravity; }

void Physics::SetGroundHeight(float y) {
  auto& s = GlobalSettings();
  s.groundHeight = y;
  ++s.revision;
}
float Physics::groundHeight() { return GlobalSettings().groundHeight; }

void Physics::SetGroundEnabled(bool enabled) {
  auto& s = GlobalSettings();
  s.groundEnabled = enabled;
  ++s.revision;
}
bool Physics::groundEnabled() { return GlobalSettings().groundEnabled; }

void Physics::SetGroundLayer(int layer) {
  if (layer >= 0 && layer < PhysicsLayers::kCount) GlobalSettings().groundLayer = layer;
}
int Physics::groundLayer() { return GlobalSettings().groundLayer; }

void Physics::SetGridCellSize(float metres) {
  // Negated so that NaN is rejected as well; a refused size leaves the old one in place.
  if (!(metres > 0.01f)) return;
  auto& s = GlobalSettings();
  s.cellSize = metres;
  ++s.revision;
}
float Physics::gridCellSize() { return GlobalSettings().cellSize; }

// Clamped before the cast, since a negative count would wrap to a huge unsigned one.
void Physics::SetSleepSteps(int steps) { GlobalSettings().sleepSteps = static_cast<uint32_t>(std::max(steps, 1)); }
int Physics::sleepSteps() { return static_cast<int>(GlobalSettings().sleepSteps); }

// --- Queries -----------------------------------------------------------------------------------------

bool Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                            std::vector<Collider*>& out, bool includeTriggers) {
  // Cleared before the engine check, so a caller without an engine gets an empty list, not old
  // results.
  out.clear();
  Engine* e = Engine::TryCurrent();
  return e && PhysicsSystem::Of(*e).OverlapSphere(center, radius, layerMask, out, includeTriggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers) {
  Engine* e = Engine::TryCurrent();
  // Without a current engine this returns false and leaves hit as it was.
  return e && PhysicsSystem::Of(*e).Raycast(origin, direction, maxDistance, layerMask, hit, includeTriggers);
}

void Physics::SyncTransforms() {
  if (Engine* e = Engine::TryCurrent()) PhysicsSystem::Of(*e).SyncTransforms();
}

}  // namespace engine
