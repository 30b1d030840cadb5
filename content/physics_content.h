#pragma once
// The yard's physics layers and which of them never meet, from assets/Config/Physics.json.
//
// Loading checks the file (start-up stops on a bad one, also one without a layer the game's code looks
// up by name, such as loot's "ItemGiver"); applying it is a separate step, made once the game's Engine
// exists, so that reading the data never changes the process-wide physics settings.
#include <string>
#include <utility>
#include <vector>

namespace content {

struct PhysicsLayerSettings {
  static constexpr const char* Path = "Config/Physics";

  std::vector<std::string> layers;  // layers[i] names layer i; "" leaves it unnamed; layers[0] is "Default"
  std::vector<std::pair<std::string, std::string>> ignoredPairs;  // every other pair of layers meets
  int sleepSteps = 0;  // fixed steps at rest before a body sleeps; 0 (field absent) keeps the engine's
};

// The loader of PhysicsLayerSettings.
void RegisterPhysicsDataLoaders();
// Puts the loaded layer names, matrix and sleep steps into the physics settings. Start-up has already loaded and
// checked the file; should it still be unusable, one log line says so and the settings stay as they are.
void ApplyPhysicsLayers();

}  // namespace content
