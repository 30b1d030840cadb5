#pragma once
// Physics of the engine: named layers and their collision matrix, sphere and box colliders (trigger or
// solid), rigid bodies with gravity, ground and body-body contact, trigger enter/exit, and queries.
//
// Settings (layer names, matrix, gravity, ground, grid cell) and the simulated world (see PhysicsSystem)
// belong to one Engine, so a new Engine starts from the defaults, only "Default" named. The static calls
// act on Engine::Current().
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class PhysicsLayers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;

  // -1 for a name no layer carries.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed or out-of-range layer.
  static const std::string& LayerToName(int layer);
  // Layer 0 keeps "Default"; a name already used by another layer is refused. False when refused.
  static bool SetLayerName(int layer, std::string name);
  // Bit mask of the named layers; names no layer carries add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // --- Layers and the collision matrix (symmetric; every pair meets until told otherwise) ---
  static void SetLayersCollide(int a, int b, bool collide);
  static bool GetLayersCollide(int a, int b);
  // Replaces the whole layer setup from data: names[i] names layer i (empty leaves it unnamed; names[0]
  // must be "Default" or empty), every pair meets except ignoredPairs. Nothing changes when the data is
  // wrong; then false, and *error says what was expected.
  static bool ConfigureLayers(const std::vector<std::string>& names,
                              const std::vector<std::pair<std::string, std::string>>& ignoredPairs,
                              std::string* error = nullptr);

  // --- World settings ---
  static void SetGravity(const Vector3& g);  // default (0, -9.81, 0)
  static Vector3 gravity();
  // Dynamic bodies rest on an infinite plane at this height whatever their layer; rays hit it when the
  // mask has groundLayer().
  static void SetGroundHeight(float y);
  static float groundHeight();
  static void SetGroundEnabled(bool enabled);
  static bool groundEnabled();
  static void SetGroundLayer(int layer);  // default 0
  static int groundLayer();
  // Edge of a broad-phase cell on the ground plane; a few times the size of a typical collider.
  static void SetGridCellSize(float metres);  // default 4
  static float gridCellSize();
  // A body that stays slow for this many fixed steps in a row, with every body it presses on, sleeps:
  // it is not simulated, and its contacts are not gathered, until something wakes it.
  static void SetSleepSteps(int steps);  // default 25 (half a second of 0.02 s steps); at least 1
  static int sleepSteps();

  // --- Queries on the current Engine's world, as its transforms are now; results in creation order ---
  // Colliders whose shape meets the sphere; `out` is cleared first. True when any.
  static bool OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                            std::vector<Collider*>& out, bool includeTriggers = false);
  // Nearest hit within maxDistance. A ray that starts inside a shape does not hit that shape.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers = false);
  static void SyncTransforms();
};

}  // namespace engine
