#pragma once
// This game's scenes, prefabs and data assets.
#include "engine/core/engine.h"

namespace content {

// Registers the JSON loaders of every data asset type and loads each shipped asset once, so a bad file
// stops start-up (engine::DataError) before anything runs.
void LoadDataAssets();
// Registers the scenes by build index (0 bootstrap, 1 yard) and every prefab by resource path.
void RegisterContent(engine::Engine& engine);

}  // namespace content
