#pragma once
// The item templates (prefabs) and the data loaders of the collectable items.
#include "engine/core/engine.h"

namespace content {

// The loader of the items spawn settings; it refuses a template that is not one of the item prefabs.
void RegisterItemDataLoaders();
// Every item template, by resource path.
void RegisterItemPrefabs(engine::Engine& e);
// The box a scrap car lies on the ground with (width, height, length), for laying out what holds them.
engine::Vector3 ScrapCarBox();

}  // namespace content
